// lkafs5: the FS5 monthly return as an add-in library of larkmain.
#include "addins/common/AddinFrame.h"
#include "addins/fs5/forms/Fs5Window.h"

#include <QWidget>

namespace {

void runFs5(const lark::addins::AddinCall& call)
{
    const lark::Settings settings;
    lark::fs5::Fs5Window window(call.db, settings, static_cast<QWidget*>(call.ownerWindow));
    window.exec();
}

}  // namespace

LARK_EXPORT_ADDIN(runFs5)
