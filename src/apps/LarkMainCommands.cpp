#include "LarkMainCommands.h"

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
    payroll::installPayrollCommands(main, data, settings, [window, company, options] {
        payroll::RunScreenWindows w;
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
    records::installRecordCommands(main, data, settings, search::employeeSearchOver([company]() -> db::Database& {
                                       return company->pay();
                                   }));
    reports::installListCommands(main, data);
    reports::installPayslipCommands(main, data);
}

}  // namespace lark
