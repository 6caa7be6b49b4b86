// lkafs3EL: the FS3 electronic lodgement as an add-in library of larkmain.
#include "addins/common/AddinFrame.h"
#include "addins/fs3el/forms/LodgementWindow.h"

#include <QWidget>

namespace {

void runLodgement(const lark::addins::AddinCall& call)
{
    lark::fs3el::LodgementWindow window(call.db, static_cast<QWidget*>(call.ownerWindow));
    window.exec();
}

}  // namespace

LARK_EXPORT_ADDIN(runLodgement)
