// The pay analysis is reached the ways a clerk reaches it in larkmain: the
// Reports menu's department and section items, the run screen's "Print
// Analysis" and the employee window's "Payroll Analysis". The demo company's
// first monthly run is processed first (the run selection offers processed
// runs only); each way then shows the run selection with its own panels, and
// OK shows the report in the preview.
#include "core/Prompter.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/PayrollEngine.h"
#include "shell/forms/MainWindow.h"
#include "support/DemoLarkMain.h"
#include "support/Windows.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace lark;
using lark::test::child;
using lark::test::whileOpen;

namespace {

// One way in: what the run selection shows and the report it leads to.
struct Way {
    const char* name;
    bool department;  // the department panel shown
    bool section;     // the section panel shown
    const char* frequency;  // the frequency chosen beforehand; empty: none
    const char* title;
};

const Way kWays[] = {
    {"mnuDepAnal", true, false, "", "Department Payroll Analysis Report"},
    {"mnusecanal", false, true, "", "Section Payroll Analysis Report"},
    {"btnPrintAnal", true, false, "", "Department Payroll Analysis Report"},
    {"btnPayAnal", false, false, "M", "Employee Payroll Analysis Report"},
};

}  // namespace

class TestAnalysisReach : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    ScriptedPrompter m_script;

    // In the open run selection: checks its panels, takes the monthly runs
    // and OK; returns the title of the preview that follows (empty: none).
    QString chooseAndPreview(const std::function<void()>& open, const Way& way)
    {
        QString title;
        const auto select = [&] {
            const bool shown = whileOpen("frmSelPayFromTo", open, [&](QWidget* range) {
                QCOMPARE(range->windowTitle(), QStringLiteral("Select Payroll Runs"));
                QCOMPARE(range->findChild<QGroupBox*>("pnlDep") != nullptr, way.department);
                QCOMPARE(range->findChild<QGroupBox*>("pnlSec") != nullptr, way.section);
                auto* frq = child<QComboBox>(range, "cmbFrq");
                if (*way.frequency)
                    QCOMPARE(frq->currentData().toString(), QLatin1String(way.frequency));
                frq->setCurrentIndex(frq->findData(QStringLiteral("M")));
                // The processed monthly run is offered.
                QCOMPARE(child<QComboBox>(range, "cmbFromRun")->currentData().toInt(), 1);
                QCOMPARE(child<QComboBox>(range, "cmbToRun")->currentData().toInt(), 1);
                child<QPushButton>(range, "btnOK")->click();
            });
            QVERIFY2(shown, way.name);
        };
        whileOpen("frmPreview", select, [&](QWidget* preview) { title = preview->windowTitle(); });
        return title;
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::useFreshHome(m_tmp.filePath("home"));
        setPrompter(&m_script);
    }
    void cleanupTestCase() { setPrompter(nullptr); }

    void opensEachWay()
    {
        shell::DataModule* company = nullptr;
        shell::OpenAuthenticator login;
        shell::StartupOptions options = test::demoLarkMainOptions(company, login);
        m_script.answer(Answer::Yes);  // the demo company on first start
        test::whenShown("frmCmpSel", [](QWidget* w) { child<QPushButton>(w, "btnEnter")->click(); });

        QStringList reached;
        options.run = [&](shell::MainWindow& main) {
            processFirstMonthlyRun(company->pay());
            for (const Way& way : kWays)
                if (visit(main, company->pay(), way))
                    reached << QLatin1String(way.name);
            main.close();
            return 0;
        };
        QCOMPARE(shell::runLarkMain(options), 0);
        QCOMPARE(reached, (QStringList{"mnuDepAnal", "mnusecanal", "btnPrintAnal", "btnPayAnal"}));
    }

private:
    // The first monthly run of the demo's year through the engine, marked
    // processed as the run screen's pass marks it.
    void processFirstMonthlyRun(db::Database& pay)
    {
        const int year = pay.scalar("select min(RYear) from tblPayrun where FRQ = 'M'").toInt();
        Settings settings(ProgramFolder::file("larkset.ini"));
        payroll::PayrollEngine engine(pay, settings);
        const payroll::PassResult r = engine.processRun(engine.loadRun(payroll::Frequency::Monthly, year, 1));
        QVERIFY(r.processed > 0);
        QVERIFY(r.failures.empty());
        QVERIFY(payroll::PayrunRepository(pay).markProcessed(payroll::Frequency::Monthly, year, 1, std::nullopt));
    }

    // Reaches the report one way; true when its preview showed with the
    // report's title and no message on the way.
    bool visit(shell::MainWindow& main, db::Database& pay, const Way& way)
    {
        m_script.clear();
        QString title;
        const QString name = QLatin1String(way.name);
        if (name.startsWith(u"mnu")) {
            QAction* a = main.menuItem(name);
            if (!a || !a->isEnabled())
                return false;
            title = chooseAndPreview([&] { a->trigger(); }, way);
        } else if (name == u"btnPrintAnal") {
            // Process Payroll -> Monthly: the run is processed already, so
            // the screen asks whether to process it again; No keeps its
            // lines for editing.
            m_script.answer(Answer::No);
            test::whenShown("frmSelFrq", [](QWidget* w) {
                auto* list = child<QListWidget>(w, "lstFrq");
                list->setCurrentRow(list->row(list->findItems("Monthly", Qt::MatchExactly).value(0)));
                child<QPushButton>(w, "btnOK")->click();
            });
            const auto ready = [](QWidget* run) { return child<QTableWidget>(run, "grdEmployees")->isEnabled(); };
            whileOpen("frmRun", [&] { main.menuItem("PayrollRun1")->trigger(); }, [&](QWidget* run) {
                auto* print = child<QPushButton>(run, "btnPrintAnal");
                if (print->isEnabled())
                    title = chooseAndPreview([&] { print->click(); }, way);
            }, ready);
        } else {
            // Employee Master -> Edit, a monthly employee picked in the search.
            const int monthly = pay.scalar("select min(EmpNo) from tblEmp where FRQ = 'M' and DOT is null").toInt();
            const auto editEmployee = [&] {
                whileOpen("frmSearch", [&] { main.menuItem("Edit1")->trigger(); }, [&](QWidget* s) {
                    child<QLineEdit>(s, "edtSearchText")->setText(
                        pay.scalar("select Name from tblEmp where EmpNo = ?", {monthly}).toString());
                    child<QPushButton>(s, "btnSearch")->click();
                    auto* grid = child<QTableView>(s, "grdSearch");
                    for (int r = 0; r < grid->model()->rowCount(); ++r)
                        for (int c = 0; c < grid->model()->columnCount(); ++c)
                            if (grid->model()->index(r, c).data().toString() == QString::number(monthly))
                                grid->setCurrentIndex(grid->model()->index(r, 0));
                    child<QPushButton>(s, "btnOK")->click();
                });
            };
            whileOpen("frmEmps", editEmployee, [&](QWidget* emps) {
                auto* anal = child<QPushButton>(emps, "btnPayAnal");
                if (anal->isEnabled())
                    title = chooseAndPreview([&] { anal->click(); }, way);
            });
        }
        const QStringList said = m_script.texts();
        const bool asked = name == u"btnPrintAnal";  // the one question about processing again
        if (said.size() != (asked ? 1 : 0))
            qWarning("%s: %s", way.name, qPrintable(said.join(u'|')));
        return title == QLatin1String(way.title) && said.size() == (asked ? 1 : 0);
    }
};

QTEST_MAIN(TestAnalysisReach)
#include "tst_analysis_reach.moc"
