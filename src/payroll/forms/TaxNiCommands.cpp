#include "payroll/forms/TaxNiCommands.h"

#include "core/Prompter.h"
#include "payroll/forms/reconsNIB.h"
#include "shell/Session.h"
#include "shell/forms/Main.h"

namespace lark::payroll {

void installTaxNiCommands(shell::TfrmMain& main, shell::DataModule& data)
{
    shell::TfrmMain* mainWindow = &main;
    shell::DataModule* module = &data;
    main.setCommand(QStringLiteral("NIBDownSystemCheck1"), [mainWindow, module] {
        if (mainWindow->user().securityLevel != 0) {
            prompter().error(QString::fromLatin1(kNiCheckHighestLevelOnly));
            return;
        }
        TfrmReconsNIB w(module->pay(), mainWindow);
        w.exec();
    });
}

}  // namespace lark::payroll
