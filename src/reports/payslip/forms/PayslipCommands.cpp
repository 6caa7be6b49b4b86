#include "reports/payslip/forms/PayslipCommands.h"

#include "payroll/forms/RunChooser.h"
#include "reports/payslip/forms/ShowPayslips.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

#include <utility>

namespace lark::reports {

void installPayslipCommands(lark::shell::MainWindow& main, lark::shell::DataModule& data)
{
    shell::MainWindow* mainWindow = &main;
    shell::DataModule* module = &data;
    // The standard payslip and the customers' layouts on it, one menu item each.
    const std::pair<const char*, payslip::PayslipVariant> items[] = {
        {"Standard1", payslip::PayslipVariant::Standard},
        {"mnuLombard", payslip::PayslipVariant::Lombard},
        {"mnuBWFPayslip", payslip::PayslipVariant::Brennan},
        {"mnuOKAPayslip", payslip::PayslipVariant::Oakridge},
    };
    for (const auto& [item, variant] : items) {
        main.setCommand(QString::fromLatin1(item), [mainWindow, module, variant = variant] {
            const payroll::rPaySelDepSec choice =
                payroll::RunDepartmentChooser::choose(module->pay(), mainWindow, QStringLiteral("Payslips"));
            if (choice.run.cancelled())
                return;
            const Settings settings;
            payslip::PayslipContext ctx;
            ctx.db = &module->pay();
            ctx.settings = &settings;
            ctx.currency =
                payslip::PayslipCurrency::fromSymbols(mainWindow->currency().primary, mainWindow->currency().secondary);
            ctx.fontRatio = mainWindow->fontRatio();
            ctx.variant = variant;
            payslip::ShowPayslips(ctx, -1, choice.run.year, choice.run.runNo, choice.run.frq,
                                  choice.allDepartments ? -1 : choice.depId, choice.allSections ? -1 : choice.secId,
                                  true, mainWindow);
        });
    }
}

}  // namespace lark::reports
