#include "reports/lists/forms/ListCommands.h"

#include "reports/lists/forms/EmployeeListWindow.h"
#include "reports/lists/forms/BirthdaysWindow.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

namespace lark::reports {

void installListCommands(lark::shell::MainWindow& main, lark::shell::DataModule& data)
{
    shell::MainWindow* mainWindow = &main;
    shell::DataModule* module = &data;
    main.setCommand(QStringLiteral("EmployeesList1"), [mainWindow, module] {
        lists::ListUser user;
        user.salaryRestricted = mainWindow->user().salaryRestricted;
        user.currencySymbol = mainWindow->currency().primary;
        lists::EmployeeListWindow w(module->pay(), user, mainWindow);
        w.exec();
    });
    main.setCommand(QStringLiteral("BirthdaysReport1"), [mainWindow, module] {
        lists::BirthdaysWindow w(module->pay(), mainWindow);
        w.exec();
    });
}

}  // namespace lark::reports
