// lkafs7: the FS7 annual reconciliation as an add-in library of larkmain.
#include "addins/common/AddinFrame.h"
#include "addins/fs7/forms/Fs7Window.h"

#include <QWidget>

namespace {

void runFs7(const lark::addins::AddinCall& call)
{
    lark::fs7::Fs7Window window(call.db, static_cast<QWidget*>(call.ownerWindow));
    window.exec();
}

}  // namespace

LARK_EXPORT_ADDIN(runFs7)
