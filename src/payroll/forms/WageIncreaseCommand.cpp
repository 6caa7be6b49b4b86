#include "payroll/forms/WageIncreaseCommand.h"

#include "payroll/forms/BWInc.h"
#include "shell/Session.h"
#include "shell/forms/Main.h"

namespace lark::payroll {

void installWageIncreaseCommand(shell::TfrmMain& main, shell::DataModule& data)
{
    shell::TfrmMain* mainWindow = &main;
    shell::DataModule* module = &data;
    main.setCommand(QStringLiteral("BulkWageIncrease1"), [mainWindow, module] {
        TfrmBWInc w(module->pay(), mainWindow);
        w.exec();
    });
}

}  // namespace lark::payroll
