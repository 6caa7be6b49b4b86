// lkafs3: the FS3 payee statements as an add-in library of larkmain.
#include "addins/common/AddinFrame.h"
#include "addins/fs3/forms/Fs3Window.h"

#include <QWidget>

namespace {

void runFs3(const lark::addins::AddinCall& call)
{
    lark::fs3::Fs3Window window(call.db, call.wildcard, static_cast<QWidget*>(call.ownerWindow));
    window.exec();
}

}  // namespace

LARK_EXPORT_ADDIN(runFs3)
