#include "LarkMainCommands.h"

#include "addins/common/forms/AddinCommands.h"
#include "attendance/forms/AttendanceCommands.h"
#include "core/Prompter.h"
#include "payroll/forms/FringeBenefitsWindow.h"
#include "payroll/forms/FixedDataWindow.h"
#include "payroll/forms/PayrollCommands.h"
#include "payroll/forms/RunRangeDialog.h"
#include "payroll/forms/TaxNiCommands.h"
#include "payroll/forms/WageIncreaseCommand.h"
#include "records/forms/RecordCommands.h"
#include "reports/analysis/forms/AnalysisCommands.h"
#include "reports/analysis/forms/AnalysisWindow.h"
#include "reports/lists/forms/ListCommands.h"
#include "reports/payslip/forms/PayslipCommands.h"
#include "reports/payslip/forms/ShowPayslips.h"
#include "search/forms/SearchWindow.h"
#include "updates/SupportMail.h"
#include "updates/forms/UpdateWindows.h"

namespace lark {

namespace {

// The payslip report's context in larkmain: the company, the settings and
// the main window's currency and screen font ratio.
reports::payslip::PayslipContext payslipContext(shell::MainWindow* window, shell::DataModule* company,
                                                const Settings* options)
{
    reports::payslip::PayslipContext ctx;
    ctx.db = &company->pay();
    ctx.settings = options;
    ctx.currency =
        reports::payslip::PayslipCurrency::fromSymbols(window->currency().primary, window->currency().secondary);
    ctx.fontRatio = window->fontRatio();
    return ctx;
}

}  // namespace

void installLarkMainCommands(shell::MainWindow& main, shell::DataModule& data, Settings& settings)
{
    shell::MainWindow* window = &main;
    shell::DataModule* company = &data;
    const Settings* options = &settings;
    const search::EmployeeSearchFn employeeSearch =
        search::employeeSearchOver([company]() -> db::Database& { return company->pay(); });
    records::EmployeeWindow::PayrollWindows employeePayroll;
    employeePayroll.fringeBenefits = [window, company](int empNo) {
        payroll::FringeBenefitsWindow w(company->pay(), empNo, window);
        w.exec();
    };
    employeePayroll.fixedData = [window, company](int empNo) {
        payroll::FixedDataWindow w(company->pay(), empNo, window);
        w.exec();
    };
    // "Payslips": the runs, then whether to preview each one or print them.
    employeePayroll.payslips = [window, company, options](int empNo, const QString& frq) {
        const payroll::RunRange range =
            payroll::RunRangeDialog::choose(company->pay(), window, QStringLiteral("Payslips"), frq);
        if (range.cancelled())
            return;
        const bool preview = prompter().confirm(QStringLiteral("Show preview for each payslip?"));
        reports::payslip::ShowEmployeePayslips(payslipContext(window, company, options), empNo, range.frq,
                                               range.year, range.firstRun, range.lastRun, preview, window);
    };
    // "Payroll Analysis": the employee's analysis, run by run.
    employeePayroll.analysis = [window, company, options](int empNo, const QString& frq) {
        reports::analysis::AnalysisRequest request;
        request.kind = reports::analysis::AnalysisKind::Employee;
        request.empNo = empNo;
        request.frequency = frq;
        reports::analysis::openAnalysis(company->pay(), request,
                                        reports::analysis::analysisHeading(company->pay(), window->currency().primary),
                                        *options, window);
    };
    // "Time && Space Configuration", and the employee window's attendance menu.
    const records::EmployeeWindow::AttendanceActions employeeAttendance =
        attendance::installAttendanceCommands(main, data, settings);
    const records::EmployeeWindowOpener openEmployee =
        records::installRecordCommands(main, data, settings, employeeSearch, employeePayroll, employeeAttendance);
    payroll::installPayrollCommands(main, data, settings, [window, company, options, employeeSearch, openEmployee] {
        payroll::RunScreenWindows w;
        // "Employee Setup": the employee window on this employee.
        w.employeeSetup = [openEmployee](int empNo) {
            openEmployee(records::EmpMode::Edit, empNo);
            return true;
        };
        // The run screen's find searches by name over the employees.
        w.findEmployee = [employeeSearch](QWidget* owner) {
            return employeeSearch(owner, QStringLiteral("Select Name, Surname, EmpNo, DOE, DOT from tblEmp"),
                                  QString::fromLatin1(search::kEmployeeKey));
        };
        w.printPayslip = [window, company, options](const payroll::RunContext& run, int empNo) {
            reports::payslip::ShowPayslips(payslipContext(window, company, options), empNo, run.year, run.runNo,
                                           run.frq, -1, -1, true, window);
        };
        // "Print Analysis": the department analysis.
        w.printAnalysis = [window, company, options] {
            reports::analysis::openAnalysis(company->pay(), {},
                                            reports::analysis::analysisHeading(company->pay(), window->currency().primary),
                                            *options, window);
        };
        return w;
    });
    payroll::installWageIncreaseCommand(main, data);
    payroll::installTaxNiCommands(main, data);
    reports::installListCommands(main, data);
    reports::installAnalysisCommands(main, data, settings);
    reports::installPayslipCommands(main, data);
    addins::installAddinCommands(main, data);
    // System: the update window, and the database sent to support.
    main.setCommand(QStringLiteral("CheckforUpdates1"), [window] {
        SecretStore secrets;
        updates::UpdateWindow w(updates::UpdatePlaces::ofProgramFolder(), secrets, window);
        w.exec();
    });
    main.setCommand(QStringLiteral("SendDatabasebyEMail1"), [company] {
        SecretStore secrets;
        updates::sendDatabaseToSupport(company->pay().location(), company->connectionText(), secrets);
    });
}

}  // namespace lark
