#include "payroll/forms/PayrollCommands.h"

#include "core/Prompter.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/forms/BonusSetup.h"
#include "payroll/forms/EmpsetBD.h"
#include "payroll/forms/FBV.h"
#include "payroll/forms/FixedData.h"
#include "payroll/forms/InitYear.h"
#include "payroll/forms/InitYearWizard.h"
#include "payroll/forms/SelFrq.h"
#include "payroll/forms/SelYearRun.h"
#include "payroll/forms/TaxBands.h"
#include "payroll/forms/UNiRates.h"
#include "shell/forms/Main.h"

#include <QDate>

namespace lark::payroll {
namespace {

std::optional<Frequency> askFrequency(QWidget* parent)
{
    const QString code = TfrmSelFrq::choose(parent);
    if (code.isEmpty())
        return std::nullopt;
    return frequencyFromCode(code);
}

}  // namespace

void installPayrollCommands(shell::TfrmMain& main, shell::DataModule& data, const Settings& settings,
                            std::function<RunScreenWindows()> windows)
{
    shell::TfrmMain* w = &main;
    shell::DataModule* d = &data;
    const Settings* s = &settings;
    auto sideWindows = [windows] { return windows ? windows() : RunScreenWindows(); };

    // The rate windows offer the latest installed set up to this year (this
    // year's may not be shipped yet); the clerk may choose another year.
    const auto offered = [](const QString& fileName) {
        return latestInstalledYear(fileName, QDate::currentDate().year());
    };
    main.setCommand(QStringLiteral("NIRates1"), [w, d, offered] {
        TfrmNiRates window(d->pay(), w);
        window.setDefaultsYear(offered(niDefaultsFileName(false)));
        window.exec();
    });
    main.setCommand(QStringLiteral("SingleTaxBands1"), [w, d, offered] {
        TfrmTaxBands window(d->pay(), QStringLiteral("Single"), w);
        window.setDefaultsYear(offered(taxDefaultsFileName(QStringLiteral("Single"))));
        window.exec();
    });
    main.setCommand(QStringLiteral("MarriedTaxBands1"), [w, d, offered] {
        TfrmTaxBands window(d->pay(), QStringLiteral("Married"), w);
        window.setDefaultsYear(offered(taxDefaultsFileName(QStringLiteral("Married"))));
        window.exec();
    });
    main.setCommand(QStringLiteral("BonusesSetup1"), [w, d, offered] {
        TfrmBonSet window(d->pay(), w);
        window.setDefaultsYear(offered(QString::fromLatin1(kBonusDefaultsFileName)));
        window.exec();
    });
    main.setCommand(QStringLiteral("InitialisePayrollYear1"), [w, d] {
        TfrmInitYear window(d->pay(), w);
        window.exec();
    });
    main.setCommand(QStringLiteral("PayrollYearStartUpWizard1"), [w, d] {
        TfrmInitYearWizard window(d->pay(), d->address(), w);
        window.exec();
    });
    main.setCommand(QStringLiteral("PayrollRun1"), [w, d, s, sideWindows] {
        if (const auto f = askFrequency(w))
            TfrmRun::processPayroll(d->pay(), *s, *f, sideWindows(), w);
    });
    main.setCommand(QStringLiteral("ViewPayrollData1"), [w, d, s, sideWindows] {
        const rPaySel pick = TfrmSelYearRun::choose(d->pay(), w, QStringLiteral("View Payroll Data"));
        if (pick.cancelled())
            return;
        const auto f = frequencyFromCode(pick.frq);
        const auto run = f ? PayrunRepository(d->pay()).find(*f, pick.year, pick.runNo) : std::nullopt;
        if (!run) {
            prompter().error(QStringLiteral("Run not Found !"));
            return;
        }
        TfrmRun::viewPayroll(d->pay(), *s, *run, sideWindows(), w);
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
        TfrmEmpsetBD window(d->pay(), w);
        window.exec();
    });
    main.setCommand(QStringLiteral("FixedPayrollData1"), [w, d] {
        TfrmFixedData window(d->pay(), 0, w);
        window.exec();
    });
    main.setCommand(QStringLiteral("FringeBenefits1"), [w, d] {
        TfrmFBV window(d->pay(), 0, w);
        window.exec();
    });
}

}  // namespace lark::payroll
