#include "payroll/forms/TaxNiCommands.h"

#include "core/Prompter.h"
#include "payroll/forms/ExtraNiWindow.h"
#include "payroll/forms/TaxInformationWindow.h"
#include "payroll/forms/NiBreakdownWindow.h"
#include "payroll/forms/NoPayMondaysWindow.h"
#include "payroll/forms/PartTimeNoNiWindow.h"
#include "payroll/forms/NiReconciliationWindow.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

namespace lark::payroll {

void installTaxNiCommands(shell::MainWindow& main, shell::DataModule& data)
{
    shell::MainWindow* mainWindow = &main;
    shell::DataModule* module = &data;
    main.setCommand(QStringLiteral("NIBDownSystemCheck1"), [mainWindow, module] {
        if (mainWindow->user().securityLevel != 0) {
            prompter().error(QString::fromLatin1(kNiCheckHighestLevelOnly));
            return;
        }
        NiReconciliationWindow w(module->pay(), mainWindow);
        w.exec();
    });
}

TaxNiWindows taxNiWindows(db::Database& db, Frequency f, int year, int runNo, bool viewing, QWidget* parent)
{
    db::Database* d = &db;
    TaxNiWindows w;
    w.extraNi = [=](int emp) {
        ExtraNiWindow form(*d, f, year, runNo, emp, viewing, parent);
        form.exec();
    };
    w.noPayMondays = [=](int emp) {
        NoPayMondaysWindow form(*d, f, year, runNo, emp, parent);
        form.exec();
    };
    w.lessThan8Hours = [=](int emp) {
        PartTimeNoNiWindow form(*d, f, year, runNo, emp, parent);
        form.exec();
    };
    w.niBreakdown = [=](int emp) {
        NiBreakdownWindow form(*d, emp, year, runNo, parent);
        form.exec();
    };
    w.taxInformation = [=](int emp) {
        TaxInformationWindow form(*d, f, year, runNo, emp, parent);
        form.exec();
    };
    return w;
}

}  // namespace lark::payroll
