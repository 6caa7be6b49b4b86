// lkachq: salary cheques as an add-in library of larkmain. It is opened
// through a connection text only, so it exports callAddin and not
// callAddinDAO: a company opened from a database file gets nothing from it.
#include "addins/chq/forms/ChequeWindow.h"
#include "addins/common/AddinFrame.h"
#include "core/ProgramFolder.h"

#include <QWidget>

namespace {

void runCheques(const lark::addins::AddinCall& call)
{
    lark::chq::ChequeWindow window(call.db, lark::ProgramFolder::file(QStringLiteral("larkchq.ini")),
                                   static_cast<QWidget*>(call.ownerWindow));
    window.exec();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int larkAddinContractVersion(void)
{
    return LARK_ADDIN_CONTRACT;
}

extern "C" __attribute__((visibility("default"))) void callAddin(const struct LarkAddinOwner* owner,
                                                                 const char* connectionText)
{
    lark::addins::runAddin(owner, lark::addins::AddinPath::Connection, connectionText, runCheques);
}
