#include "records/forms/RecordCommands.h"

#include "core/Prompter.h"
#include "records/Employee.h"
#include "records/forms/Cmp.h"
#include "records/forms/Emps.h"
#include "records/forms/FeildsGlac.h"
#include "records/forms/OrgCodes.h"
#include "records/forms/UInputPCN.h"
#include "shell/Session.h"
#include "shell/forms/Main.h"

#include <QPointer>

#include <memory>

namespace lark::records {

namespace {

// The kept employee window and what it was built for.
struct EmployeeWindow {
    QPointer<TfrmEmps> window;
    db::Database* db = nullptr;
    QString company;
    bool salaryRestricted = false;
    bool directCreditRestricted = false;
};

}  // namespace

EmployeeWindowOpener installRecordCommands(shell::TfrmMain& main, shell::DataModule& data, Settings& settings,
                                           EmployeeSearchFn search, TfrmEmps::PayrollWindows payroll,
                                           TfrmEmps::AttendanceActions attendance)
{
    shell::TfrmMain* mainWindow = &main;
    shell::DataModule* module = &data;
    Settings* ini = &settings;
    auto kept = std::make_shared<EmployeeWindow>();

    main.setCommand(QStringLiteral("mnuCmpSet"), [mainWindow, module] {
        TfrmCmp w(module->pay(), mainWindow);
        w.exec();
        // The company row is read again: a new name or euro state shows at once.
        mainWindow->companyOpened();
    });
    main.setCommand(QStringLiteral("Sections1"), [mainWindow, module] {
        TfrmSections w(module->pay(), mainWindow);
        w.exec();
    });
    main.setCommand(QStringLiteral("Departments1"), [mainWindow, module] {
        TfrmDepts w(module->pay(), mainWindow);
        w.exec();
    });
    main.setCommand(QStringLiteral("DefineLedgerACsFieldLevel1"), [mainWindow, module] {
        TfrmFieldsGlac w(module->pay(), mainWindow);
        w.exec();
    });
    main.setCommand(QStringLiteral("BadgeNosBulkInput1"), [mainWindow, module, search] {
        TfrmInputPCN w(module->pay(), search, mainWindow);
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
            kept->window = new TfrmEmps(db, user, mainWindow);
            kept->db = &db;
            kept->company = module->address();
            kept->salaryRestricted = user.salaryRestricted;
            kept->directCreditRestricted = user.directCreditRestricted;
            kept->window->setEmployeeSearch(search);
            kept->window->setPayrollWindows(payroll);
            kept->window->setAttendanceActions(attendance);
        }
        kept->window->setAttendanceType(ini->get(Keys::AttendType));
        kept->window->ShowEmployee(mode, empNo);
    };
    main.setCommand(QStringLiteral("Insert1"), [employees] { employees(EmpMode::Insert, -1); });
    main.setCommand(QStringLiteral("Edit1"), [employees] { employees(EmpMode::Edit, -1); });
    main.setCommand(QStringLiteral("View1"), [employees] { employees(EmpMode::View, -1); });
    return employees;
}

}  // namespace lark::records
