#include "payroll/forms/PayrollCommands.h"

#include "core/Prompter.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/forms/BonusSetupWindow.h"
#include "payroll/forms/RunSettingsWindow.h"
#include "payroll/forms/FringeBenefitsWindow.h"
#include "payroll/forms/FixedDataWindow.h"
#include "payroll/forms/YearInitWindow.h"
#include "payroll/forms/YearInitWizard.h"
#include "payroll/forms/FrequencyChooser.h"
#include "payroll/forms/RunChooser.h"
#include "payroll/forms/TaxBandsWindow.h"
#include "payroll/forms/NiRatesWindow.h"
#include "shell/forms/MainWindow.h"

#include <QDate>

namespace lark::payroll {
namespace {

std::optional<Frequency> askFrequency(QWidget* parent)
{
    const QString code = FrequencyChooser::choose(parent);
    if (code.isEmpty())
        return std::nullopt;
    return frequencyFromCode(code);
}

}  // namespace

void installPayrollCommands(shell::MainWindow& main, shell::DataModule& data, const Settings& settings,
                            std::function<RunScreenWindows()> windows)
{
    shell::MainWindow* w = &main;
    shell::DataModule* d = &data;
    const Settings* s = &settings;
    auto sideWindows = [windows] { return windows ? windows() : RunScreenWindows(); };

    // The rate windows offer the latest installed set up to this year (this
    // year's may not be shipped yet); the clerk may choose another year.
    const auto offered = [](const QString& fileName) {
        return latestInstalledYear(fileName, QDate::currentDate().year());
    };
    main.setCommand(QStringLiteral("NIRates1"), [w, d, offered] {
        NiRatesWindow window(d->pay(), w);
        window.setDefaultsYear(offered(niDefaultsFileName(false)));
        window.exec();
    });
    main.setCommand(QStringLiteral("SingleTaxBands1"), [w, d, offered] {
        TaxBandsWindow window(d->pay(), QStringLiteral("Single"), w);
        window.setDefaultsYear(offered(taxDefaultsFileName(QStringLiteral("Single"))));
        window.exec();
    });
    main.setCommand(QStringLiteral("MarriedTaxBands1"), [w, d, offered] {
        TaxBandsWindow window(d->pay(), QStringLiteral("Married"), w);
        window.setDefaultsYear(offered(taxDefaultsFileName(QStringLiteral("Married"))));
        window.exec();
    });
    main.setCommand(QStringLiteral("BonusesSetup1"), [w, d, offered] {
        BonusSetupWindow window(d->pay(), w);
        window.setDefaultsYear(offered(QString::fromLatin1(kBonusDefaultsFileName)));
        window.exec();
    });
    main.setCommand(QStringLiteral("InitialisePayrollYear1"), [w, d] {
        YearInitWindow window(d->pay(), w);
        window.exec();
    });
    main.setCommand(QStringLiteral("PayrollYearStartUpWizard1"), [w, d] {
        YearInitWizard window(d->pay(), d->address(), w);
        window.exec();
    });
    main.setCommand(QStringLiteral("PayrollRun1"), [w, d, s, sideWindows] {
        if (const auto f = askFrequency(w))
            RunWindow::processPayroll(d->pay(), *s, *f, sideWindows(), w);
    });
    main.setCommand(QStringLiteral("ViewPayrollData1"), [w, d, s, sideWindows] {
        const rPaySel pick = RunChooser::choose(d->pay(), w, QStringLiteral("View Payroll Data"));
        if (pick.cancelled())
            return;
        const auto f = frequencyFromCode(pick.frq);
        const auto run = f ? PayrunRepository(d->pay()).find(*f, pick.year, pick.runNo) : std::nullopt;
        if (!run) {
            prompter().error(QStringLiteral("Run not Found !"));
            return;
        }
        RunWindow::viewPayroll(d->pay(), *s, *run, sideWindows(), w);
    });
    main.setCommand(QStringLiteral("FinalPayrollRun1"), [w, d] {
        if (const auto f = askFrequency(w))
            finalisePayroll(d->pay(), *f);
    });
    main.setCommand(QStringLiteral("UNDOFinalRun1"), [w, d] {
        if (const auto f = askFrequency(w))
            undoLastFinalRun(d->pay(), *f);
    });
    // Employee run set-up. The fixed data and fringe benefit items stay
    // hidden in the menu; the windows are reached from the run screen.
    main.setCommand(QStringLiteral("EmployeeRunsSetupCheck1"), [w, d] {
        RunSettingsWindow window(d->pay(), w);
        window.exec();
    });
    main.setCommand(QStringLiteral("FixedPayrollData1"), [w, d] {
        FixedDataWindow window(d->pay(), 0, w);
        window.exec();
    });
    main.setCommand(QStringLiteral("FringeBenefits1"), [w, d] {
        FringeBenefitsWindow window(d->pay(), 0, w);
        window.exec();
    });
}

}  // namespace lark::payroll
