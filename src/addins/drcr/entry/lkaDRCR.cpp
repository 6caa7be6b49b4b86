// lkaDRCR: bank direct credits as an add-in library of larkmain.
#include "addins/common/AddinFrame.h"
#include "addins/drcr/forms/DirectCreditsWindow.h"
#include "core/ProgramFolder.h"

#include <QWidget>

namespace {

void runDirectCredits(const lark::addins::AddinCall& call)
{
    lark::SecretStore secrets;
    lark::drcr::DirectCreditsWindow window(call.db, lark::ProgramFolder::file(QStringLiteral("drs.ini")), secrets,
                                           static_cast<QWidget*>(call.ownerWindow));
    window.exec();
}

}  // namespace

LARK_EXPORT_ADDIN(runDirectCredits)
