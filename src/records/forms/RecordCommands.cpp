#include "records/forms/RecordCommands.h"

#include "core/Prompter.h"
#include "records/Employee.h"
#include "records/forms/CompanyWindow.h"
#include "records/forms/EmployeeWindow.h"
#include "records/forms/FieldsGlAccountsWindow.h"
#include "records/forms/OrgCodesWindows.h"
#include "records/forms/BadgeNumbersWindow.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

#include <QPointer>

#include <memory>

namespace lark::records {

namespace {

// The kept employee window and what it was built for.
struct KeptEmployeeWindow {
    QPointer<EmployeeWindow> window;
    db::Database* db = nullptr;
    QString company;
    bool salaryRestricted = false;
    bool directCreditRestricted = false;
};

}  // namespace

EmployeeWindowOpener installRecordCommands(shell::MainWindow& main, shell::DataModule& data, Settings& settings,
                                           EmployeeSearchFn search, EmployeeWindow::PayrollWindows payroll,
                                           EmployeeWindow::AttendanceActions attendance)
{
    shell::MainWindow* mainWindow = &main;
    shell::DataModule* module = &data;
    Settings* ini = &settings;
    auto kept = std::make_shared<KeptEmployeeWindow>();

    main.setCommand(QStringLiteral("mnuCmpSet"), [mainWindow, module] {
        CompanyWindow w(module->pay(), mainWindow);
        w.exec();
        // The company row is read again: a new name or euro state shows at once.
        mainWindow->companyOpened();
    });
    main.setCommand(QStringLiteral("Sections1"), [mainWindow, module] {
        SectionsWindow w(module->pay(), mainWindow);
        w.exec();
    });
    main.setCommand(QStringLiteral("Departments1"), [mainWindow, module] {
        DepartmentsWindow w(module->pay(), mainWindow);
        w.exec();
    });
    main.setCommand(QStringLiteral("DefineLedgerACsFieldLevel1"), [mainWindow, module] {
        FieldsGlAccountsWindow w(module->pay(), mainWindow);
        w.exec();
    });
    main.setCommand(QStringLiteral("BadgeNosBulkInput1"), [mainWindow, module, search] {
        BadgeNumbersWindow w(module->pay(), search, mainWindow);
        w.exec();
    });

    auto employees = [mainWindow, module, ini, kept, search, payroll, attendance](EmpMode mode, int empNo) {
        db::Database& db = module->pay();
        if (mode != EmpMode::View) {
            // Rows left undated by older versions go before the window opens;
            // this version never leaves one.
            EmployeeRepository(db).purgeUndatedSalaries();
        }
        const shell::UserRights& user = mainWindow->user();
        if (!kept->window || kept->db != &db || kept->company != module->address() ||
            kept->salaryRestricted != user.salaryRestricted ||
            kept->directCreditRestricted != user.directCreditRestricted) {
            delete kept->window.data();
            kept->window = new EmployeeWindow(db, user, mainWindow);
            kept->db = &db;
            kept->company = module->address();
            kept->salaryRestricted = user.salaryRestricted;
            kept->directCreditRestricted = user.directCreditRestricted;
            kept->window->setEmployeeSearch(search);
            kept->window->setPayrollWindows(payroll);
            kept->window->setAttendanceActions(attendance);
        }
        kept->window->setAttendanceType(ini->get(Keys::AttendType));
        kept->window->showEmployee(mode, empNo);
    };
    main.setCommand(QStringLiteral("Insert1"), [employees] { employees(EmpMode::Insert, -1); });
    main.setCommand(QStringLiteral("Edit1"), [employees] { employees(EmpMode::Edit, -1); });
    main.setCommand(QStringLiteral("View1"), [employees] { employees(EmpMode::View, -1); });
    return employees;
}

}  // namespace lark::records
