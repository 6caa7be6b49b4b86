// Every window of the payroll and employee screens is reached the way a clerk
// reaches it in larkmain: from the menu, then from the buttons of the window
// it opened. The run screen's find, "+" buttons and "Employee Setup", and the
// employee window's "Fringe Benefits", "Fixed Payroll Data" and "Payslips"
// each open their window for the employee shown; the add-ins installed with
// the suite have their menu items.
#include "core/IniFile.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "leave/forms/LeaveWindow.h"
#include "punch/forms/PunchWindow.h"
#include "reports/forms/ReportPreview.h"
#include "shell/forms/MainWindow.h"
#include "support/DemoLarkMain.h"
#include "support/Screenshots.h"
#include "support/Windows.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace lark;
using lark::test::child;
using lark::test::screenshotFolder;
using lark::test::whileOpen;

namespace {

// A clerk's laptop screen, 1366x768, less a task bar and the window's title.
const QSize kLaptop(1366, 700);

// The window fits that screen: it can be made that small and keeps its
// content; the picture of it at that size is saved as `picture`.
void fitsTheLaptop(QWidget* w, const QString& picture)
{
    QVERIFY2(w->minimumSizeHint().height() <= kLaptop.height() && w->minimumSizeHint().width() <= kLaptop.width(),
             qPrintable(w->objectName() + QStringLiteral(" needs %1x%2").arg(w->minimumSizeHint().width())
                                             .arg(w->minimumSizeHint().height())));
    QVERIFY2(w->minimumHeight() <= kLaptop.height() && w->minimumWidth() <= kLaptop.width(), qPrintable(w->objectName()));
    if (!w->isMaximized())
        QVERIFY2(w->height() <= kLaptop.height() && w->width() <= kLaptop.width(),
                 qPrintable(w->objectName() + QStringLiteral(" opens at %1x%2").arg(w->width()).arg(w->height())));
    const Qt::WindowStates state = w->windowState();
    w->setWindowState(Qt::WindowNoState);
    w->resize(kLaptop);
    QCOMPARE(w->size(), kLaptop);
    // Every window names itself once: Qt's application display name would
    // be added to every caption under X11.
    QVERIFY(!w->windowTitle().contains(u"\u2014"));
    QVERIFY(QApplication::applicationDisplayName() == QApplication::applicationName());
    w->grab().save(screenshotFolder() + u'/' + picture);
    w->setWindowState(state);
}

// The employee search: the first name typed and searched, the row of the
// employee number taken.
void pickInSearch(QWidget* search, const QString& name, int empNo)
{
    child<QLineEdit>(search, "edtSearchText")->setText(name);
    child<QPushButton>(search, "btnSearch")->click();
    auto* grid = child<QTableView>(search, "grdSearch");
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->index(r, c).data().toString() == QString::number(empNo)) {
                grid->setCurrentIndex(grid->model()->index(r, 0));
                child<QPushButton>(search, "btnOK")->click();
                return;
            }
    QFAIL(qPrintable(QStringLiteral("employee %1 not found in the search for %2").arg(empNo).arg(name)));
}

}  // namespace

class TestReach : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    ScriptedPrompter m_script;

private Q_SLOTS:
    void initTestCase()
    {
        test::useFreshHome(m_tmp.filePath("home"));
        setPrompter(&m_script);
    }
    void cleanupTestCase() { setPrompter(nullptr); }

    void runScreenAndEmployeeWindowButtons()
    {
        shell::DataModule* company = nullptr;
        shell::OpenAuthenticator login;
        shell::StartupOptions options = test::demoLarkMainOptions(company, login);
        m_script.answer(Answer::Yes);  // the demo company on first start
        test::whenShown("frmCmpSel", [](QWidget* w) { child<QPushButton>(w, "btnEnter")->click(); });

        QStringList reached;
        options.run = [&](shell::MainWindow& main) {
            db::Database& pay = company->pay();
            fitsTheLaptop(&main, "laptop-main.png");
            const int monthly =
                pay.scalar("select min(EmpNo) from tblEmp where FRQ = 'M' and DOT is null").toInt();
            const QString monthlyName = pay.scalar("select Name from tblEmp where EmpNo = ?", {monthly}).toString();
            const int weekly = pay.scalar("select min(EmpNo) from tblEmp where FRQ <> 'M' and DOT is null").toInt();
            const QString weeklyName = pay.scalar("select Name from tblEmp where EmpNo = ?", {weekly}).toString();

            // Payroll Process -> Process Payroll -> Monthly: the run screen.
            test::whenShown("frmSelFrq", [](QWidget* w) {
                auto* list = child<QListWidget>(w, "lstFrq");
                list->setCurrentRow(list->row(list->findItems("Monthly", Qt::MatchExactly).value(0)));
                child<QPushButton>(w, "btnOK")->click();
            });
            // The screen shows while the pass runs; the list is enabled again
            // when it ends.
            const auto passOver = [](QWidget* run) { return child<QTableWidget>(run, "grdEmployees")->isEnabled(); };
            whileOpen("frmRun", [&] { main.menuItem("PayrollRun1")->trigger(); }, [&](QWidget* run) {
                QVERIFY(run->isMaximized());
                reached << "run";

                // Find: someone of another frequency is not in this run.
                m_script.clear();
                whileOpen("frmSearch", [&] { child<QPushButton>(run, "btnFind")->click(); },
                          [&](QWidget* s) { pickInSearch(s, weeklyName, weekly); });
                QCOMPARE(m_script.texts(), QStringList{"Employee not found in this Run !"});
                // ... and a monthly employee is found and shown.
                whileOpen("frmSearch", [&] { child<QPushButton>(run, "btnFind")->click(); },
                          [&](QWidget* s) { pickInSearch(s, monthlyName, monthly); });
                QTRY_COMPARE(child<QLabel>(run, "lblEmployee")->text().section(')', 0, 0),
                             QStringLiteral("Employee: (%1").arg(monthly));
                run->grab().save(screenshotFolder() + "/reach-run.png");
                fitsTheLaptop(run, "laptop-run.png");
                QVERIFY(!child<QLabel>(run, "lblTotGross")->text().isEmpty());

                // The "+" buttons of the NI, TFB and NTFB lines.
                const std::pair<const char*, const char*> plus[] = {
                    {"btnPlusNI", "frmNIBD"}, {"btnPlusTFB", "frmFBV"}, {"btnPlusNTFB", "frmFBV"}};
                for (const auto& [button, window] : plus) {
                    auto* b = run->findChild<QToolButton*>(QString::fromLatin1(button));
                    QVERIFY2(b, button);
                    if (whileOpen(window, [&] { b->click(); }, [](QWidget*) {}))
                        reached << QString::fromLatin1(button);
                }

                // Employee Setup: the employee window on this employee, then
                // the question about re-processing with the master's changes.
                m_script.clear();
                m_script.answer(Answer::Yes);
                whileOpen("frmEmps", [&] { child<QPushButton>(run, "btnEmpSetup")->click(); }, [&](QWidget* emps) {
                    QCOMPARE(child<QLineEdit>(emps, "edtEmpNo")->text().toInt(), monthly);
                    reached << "employee setup";
                });
                QCOMPARE(m_script.texts().size(), 1);
                QVERIFY(m_script.texts()[0].startsWith("Do you wish to re-process this Employee with the changes"));
            }, passOver);

            // Employee Master -> Edit: the search, then the employee window
            // and its buttons.
            const auto editEmployee = [&] {
                whileOpen("frmSearch", [&] { main.menuItem("Edit1")->trigger(); },
                          [&](QWidget* s) { pickInSearch(s, monthlyName, monthly); });
            };
            whileOpen("frmEmps", editEmployee, [&](QWidget* emps) {
                emps->grab().save(screenshotFolder() + "/reach-employee.png");
                fitsTheLaptop(emps, "laptop-employee.png");
                if (whileOpen("frmFBV", [&] { child<QPushButton>(emps, "btnFringe")->click(); }, [](QWidget*) {}))
                    reached << "fringe benefits";
                if (whileOpen("frmFixedData", [&] { child<QPushButton>(emps, "btnFixedData")->click(); },
                              [](QWidget*) {}))
                    reached << "fixed data";
                // Payslips: the runs (the employee's frequency chosen), then
                // a preview for each.
                m_script.clear();
                m_script.answer(Answer::Yes);
                int previews = 0;
                const auto chooseRuns = [&] {
                    whileOpen("frmSelPayFromTo", [&] { child<QPushButton>(emps, "btnPayslips")->click(); },
                              [&](QWidget* range) {
                                  QCOMPARE(child<QComboBox>(range, "cmbFrq")->currentData().toString(), "M");
                                  child<QPushButton>(range, "btnOK")->click();
                              });
                };
                whileOpen("frmPreview", chooseRuns, [&](QWidget* preview) {
                    ++previews;
                    preview->grab().save(screenshotFolder() + "/reach-employee-payslip.png");
                    fitsTheLaptop(preview, "laptop-payslip.png");
                });
                QCOMPARE(m_script.texts(), QStringList{"Show preview for each payslip?"});
                QCOMPARE(previews, 1);
                reached << "payslips";
            });
            // Reports -> Hours Report and Attendance Report: the runs (the
            // processed monthly ones offered), then the report.
            for (const auto& [item, picture] : {std::pair{"HoursReport1", "reach-hours.png"},
                                                std::pair{"mnuPAMAttend1", "reach-attendance.png"}}) {
                QAction* action = main.menuItem(QLatin1String(item));
                if (!action || !action->isEnabled()) {
                    QTest::qFail(item, __FILE__, __LINE__);
                    return 1;
                }
                const auto choose = [&, action = action] {
                    whileOpen("frmSelPayFromTo", [&] { action->trigger(); }, [](QWidget* range) {
                        QCOMPARE(child<QComboBox>(range, "cmbFrq")->currentData().toString(), "M");
                        QVERIFY(child<QComboBox>(range, "cmbToRun")->currentIndex() >= 0);
                        child<QPushButton>(range, "btnOK")->click();
                    });
                };
                if (whileOpen("frmPreview", choose, [&, picture = picture](QWidget* preview) {
                        preview->grab().save(screenshotFolder() + u'/' + QLatin1String(picture));
                        fitsTheLaptop(preview, QStringLiteral("laptop-") + QLatin1String(picture).mid(6));
                    }))
                    reached << QLatin1String(item);
            }
            // Reports -> FS5 Monthly Return: the add-in installed with the
            // suite, loaded from beside the programs, shows its window.
            if (QAction* fs5 = main.menuItem("lkafs5"); fs5 && main.itemCaption("lkafs5") == u"FS5 Monthly Return")
                if (whileOpen("Form1", [&] { fs5->trigger(); }, [](QWidget* w) { fitsTheLaptop(w, "laptop-fs5.png"); }))
                    reached << "fs5";
            // The other add-ins' windows fit the laptop too.
            const std::pair<const char*, const char*> addins[] = {{"lkafs3", "Form1"},
                                                                  {"lkafs3EL", "Form1"},
                                                                  {"lkafs7", "Form1"},
                                                                  {"lkachq", "Tfrmchqdialog"},
                                                                  {"lkaDRCR", "Tfrmdrcrdialog"}};
            for (const auto& [id, window] : addins) {
                QAction* item = main.menuItem(QLatin1String(id));
                if (!item)
                    continue;
                m_script.clear();
                const QString picture = QStringLiteral("laptop-%1.png").arg(QString::fromLatin1(id).toLower());
                if (whileOpen(window, [&, item = item] { item->trigger(); },
                              [&](QWidget* w) { fitsTheLaptop(w, picture); }))
                    reached << QLatin1String(id);
            }
            // The companions' main windows, on this company.
            {
                Settings settings(m_tmp.filePath("home/larkset.ini"));
                leave::LeaveWindow leaveWindow(pay, settings, QStringLiteral("Demo Trading Ltd"));
                leaveWindow.show();
                fitsTheLaptop(&leaveWindow, "laptop-larkleave.png");
                IniFile ini(m_tmp.filePath("punch.ini"));
                punch::PunchWindow punchWindow(pay, ini, [] { return std::unique_ptr<db::Database>(); });
                punchWindow.show();
                fitsTheLaptop(&punchWindow, "laptop-clockcard.png");
                reached << "companions";
            }
            main.close();
            return 0;
        };
        QCOMPARE(shell::runLarkMain(options), 0);
        QCOMPARE(reached, (QStringList{"run", "btnPlusNI", "btnPlusTFB", "btnPlusNTFB", "employee setup",
                                       "fringe benefits", "fixed data", "payslips", "HoursReport1", "mnuPAMAttend1",
                                       "fs5", "lkafs3", "lkafs3EL", "lkafs7", "lkachq", "lkaDRCR", "companions"}));
    }
};

QTEST_MAIN(TestReach)
#include "tst_reach.moc"
