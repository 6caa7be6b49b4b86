#include "reports/payslip/forms/PayslipCommands.h"

#include "payroll/forms/SelYearRun.h"
#include "reports/payslip/forms/ShowPayslips.h"
#include "shell/Session.h"
#include "shell/forms/Main.h"

namespace lark::reports {

void installPayslipCommands(lark::shell::TfrmMain& main, lark::shell::DataModule& data)
{
    shell::TfrmMain* mainWindow = &main;
    shell::DataModule* module = &data;
    main.setCommand(QStringLiteral("Standard1"), [mainWindow, module] {
        const payroll::rPaySelDepSec choice =
            payroll::TfrmSelYearRunDepSec::choose(module->pay(), mainWindow, QStringLiteral("Payslips"));
        if (choice.run.cancelled())
            return;
        const Settings settings;
        payslip::PayslipContext ctx;
        ctx.db = &module->pay();
        ctx.settings = &settings;
        ctx.currency =
            payslip::PayslipCurrency::fromSymbols(mainWindow->currency().primary, mainWindow->currency().secondary);
        ctx.fontRatio = mainWindow->fontRatio();
        payslip::ShowPayslips(ctx, -1, choice.run.year, choice.run.runNo, choice.run.frq,
                              choice.allDepartments ? -1 : choice.depId, choice.allSections ? -1 : choice.secId, true,
                              mainWindow);
    });
}

}  // namespace lark::reports
