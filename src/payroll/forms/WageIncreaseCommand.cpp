#include "payroll/forms/WageIncreaseCommand.h"

#include "payroll/forms/WageIncreaseWindow.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

namespace lark::payroll {

void installWageIncreaseCommand(shell::MainWindow& main, shell::DataModule& data)
{
    shell::MainWindow* mainWindow = &main;
    shell::DataModule* module = &data;
    main.setCommand(QStringLiteral("BulkWageIncrease1"), [mainWindow, module] {
        WageIncreaseWindow w(module->pay(), mainWindow);
        w.exec();
    });
}

}  // namespace lark::payroll
