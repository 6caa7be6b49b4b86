#include "reports/lists/forms/ListCommands.h"

#include "reports/lists/forms/EmpList.h"
#include "reports/lists/forms/bdayrep.h"
#include "shell/Session.h"
#include "shell/forms/Main.h"

namespace lark::reports {

void installListCommands(lark::shell::TfrmMain& main, lark::shell::DataModule& data)
{
    shell::TfrmMain* mainWindow = &main;
    shell::DataModule* module = &data;
    main.setCommand(QStringLiteral("EmployeesList1"), [mainWindow, module] {
        lists::ListUser user;
        user.salaryRestricted = mainWindow->user().salaryRestricted;
        user.currencySymbol = mainWindow->currency().primary;
        lists::TfrmEmpList w(module->pay(), user, mainWindow);
        w.exec();
    });
    main.setCommand(QStringLiteral("BirthdaysReport1"), [mainWindow, module] {
        lists::Tfrmbdayrep w(module->pay(), mainWindow);
        w.exec();
    });
}

}  // namespace lark::reports
