#include "LarkMainCommands.h"

#include "addins/common/forms/AddinCommands.h"
#include "payroll/forms/FBV.h"
#include "payroll/forms/FixedData.h"
#include "payroll/forms/PayrollCommands.h"
#include "payroll/forms/TaxNiCommands.h"
#include "payroll/forms/WageIncreaseCommand.h"
#include "records/forms/RecordCommands.h"
#include "reports/lists/forms/ListCommands.h"
#include "reports/payslip/forms/PayslipCommands.h"
#include "reports/payslip/forms/ShowPayslips.h"
#include "search/forms/Search.h"

namespace lark {

void installLarkMainCommands(shell::TfrmMain& main, shell::DataModule& data, Settings& settings)
{
    shell::TfrmMain* window = &main;
    shell::DataModule* company = &data;
    const Settings* options = &settings;
    const search::EmployeeSearchFn employeeSearch =
        search::employeeSearchOver([company]() -> db::Database& { return company->pay(); });
    payroll::installPayrollCommands(main, data, settings, [window, company, options, employeeSearch] {
        payroll::RunScreenWindows w;
        // The run screen's find searches by name over the employees.
        w.findEmployee = [employeeSearch](QWidget* owner) {
            return employeeSearch(owner, QStringLiteral("Select Name, Surname, EmpNo, DOE, DOT from tblEmp"),
                                  QString::fromLatin1(search::kEmployeeKey));
        };
        w.printPayslip = [window, company, options](const payroll::RunContext& run, int empNo) {
            reports::payslip::PayslipContext ctx;
            ctx.db = &company->pay();
            ctx.settings = options;
            ctx.currency = reports::payslip::PayslipCurrency::fromSymbols(window->currency().primary,
                                                                         window->currency().secondary);
            ctx.fontRatio = window->fontRatio();
            reports::payslip::ShowPayslips(ctx, empNo, run.year, run.runNo, run.frq, -1, -1, true, window);
        };
        return w;
    });
    payroll::installWageIncreaseCommand(main, data);
    payroll::installTaxNiCommands(main, data);
    records::TfrmEmps::PayrollWindows employeePayroll;
    employeePayroll.fringeBenefits = [window, company](int empNo) {
        payroll::TfrmFBV w(company->pay(), empNo, window);
        w.exec();
    };
    employeePayroll.fixedData = [window, company](int empNo) {
        payroll::TfrmFixedData w(company->pay(), empNo, window);
        w.exec();
    };
    records::installRecordCommands(main, data, settings, employeeSearch, employeePayroll);
    reports::installListCommands(main, data);
    reports::installPayslipCommands(main, data);
    addins::installAddinCommands(main, data);
}

}  // namespace lark
