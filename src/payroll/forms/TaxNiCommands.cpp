#include "payroll/forms/TaxNiCommands.h"

#include "core/Prompter.h"
#include "payroll/forms/ExtraNis.h"
#include "payroll/forms/FSSInfo.h"
#include "payroll/forms/NIBD.h"
#include "payroll/forms/NoPayMon.h"
#include "payroll/forms/PTNONI.h"
#include "payroll/forms/reconsNIB.h"
#include "shell/Session.h"
#include "shell/forms/Main.h"

namespace lark::payroll {

void installTaxNiCommands(shell::TfrmMain& main, shell::DataModule& data)
{
    shell::TfrmMain* mainWindow = &main;
    shell::DataModule* module = &data;
    main.setCommand(QStringLiteral("NIBDownSystemCheck1"), [mainWindow, module] {
        if (mainWindow->user().securityLevel != 0) {
            prompter().error(QString::fromLatin1(kNiCheckHighestLevelOnly));
            return;
        }
        TfrmReconsNIB w(module->pay(), mainWindow);
        w.exec();
    });
}

TaxNiWindows taxNiWindows(db::Database& db, Frequency f, int year, int runNo, bool viewing, QWidget* parent)
{
    db::Database* d = &db;
    TaxNiWindows w;
    w.extraNi = [=](int emp) {
        TfrmExtraNI form(*d, f, year, runNo, emp, viewing, parent);
        form.exec();
    };
    w.noPayMondays = [=](int emp) {
        TfrmNoPayMon form(*d, f, year, runNo, emp, parent);
        form.exec();
    };
    w.lessThan8Hours = [=](int emp) {
        TfrmPTNONI form(*d, f, year, runNo, emp, parent);
        form.exec();
    };
    w.niBreakdown = [=](int emp) {
        TfrmNIBD form(*d, emp, year, runNo, parent);
        form.exec();
    };
    w.taxInformation = [=](int emp) {
        TfrmFSSInfo form(*d, f, year, runNo, emp, parent);
        form.exec();
    };
    return w;
}

}  // namespace lark::payroll
