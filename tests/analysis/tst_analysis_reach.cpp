// The pay analysis is reached the ways a clerk reaches it in larkmain: the
// Reports menu's department and section items, the run screen's "Print
// Analysis" and the employee window's "Payroll Analysis"; each shows the
// run selection with its own panels, then the report in the preview.
#include "core/Prompter.h"
#include "shell/forms/Main.h"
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

namespace {

// Runs `open` (which shows a modal window and returns when it closes) and,
// meanwhile, `work` on the top-level window named `name` once it shows and
// `ready` says so. Returns whether it showed; a window left open is closed.
bool whileOpen(const char* name, const std::function<void()>& open, const std::function<void(QWidget*)>& work,
               const std::function<bool(QWidget*)>& ready = {})
{
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && t->objectName() == QLatin1String(name))
                w = t;
        if (!w || (ready && !ready(w)))
            return;
        watch.stop();
        shown = true;
        work(w);
        if (w->isVisible())
            w->close();
    });
    watch.start(10);
    open();
    return shown;
}

// The run selection: the panels shown, monthly runs of the demo's year.
struct Expect {
    bool department = false;
    bool section = false;
};

}  // namespace

class TestAnalysisReach : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    ScriptedPrompter m_script;

    // Chooses the runs in the open selection and returns the preview's title.
    QString chooseAndPreview(const std::function<void()>& open, Expect expect, const QString& frq = {})
    {
        QString title;
        const auto select = [&] {
            whileOpen("frmSelPayFromTo", open, [&](QWidget* range) {
                QCOMPARE(range->windowTitle(), QStringLiteral("Select Payroll Runs"));
                QCOMPARE(range->findChild<QGroupBox*>("pnlDep") != nullptr, expect.department);
                QCOMPARE(range->findChild<QGroupBox*>("pnlSec") != nullptr, expect.section);
                QVERIFY(range->findChild<QCheckBox*>("chkNewPage"));
                auto* frqBox = child<QComboBox>(range, "cmbFrq");
                if (!frq.isEmpty())
                    QCOMPARE(frqBox->currentData().toString(), frq);
                frqBox->setCurrentIndex(frqBox->findData(QStringLiteral("M")));
                QVERIFY(child<QComboBox>(range, "cmbFromRun")->count() > 0);
                if (expect.department) {
                    auto* all = child<QCheckBox>(range, "chkAllDep");
                    QVERIFY(all->isChecked());
                    QVERIFY(!child<QComboBox>(range, "cmbDep")->isEnabled());
                }
                child<QPushButton>(range, "btnOK")->click();
            });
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
        options.run = [&](shell::TfrmMain& main) {
            visit(main, *company, reached);
            main.close();
            return 0;
        };
        QCOMPARE(shell::runLarkMain(options), 0);
        QCOMPARE(reached, (QStringList{"print analysis", "mnuDepAnal", "mnusecanal", "payroll analysis"}));
    }

private:
    // Each way in, in turn; `reached` names those that showed the report.
    void visit(shell::TfrmMain& main, shell::DataModule& company, QStringList& reached)
    {
        {
            db::Database& pay = company.pay();
            const int monthly = pay.scalar("select min(EmpNo) from tblEmp where FRQ = 'M' and DOT is null").toInt();
            m_script.clear();

            // The run screen's "Print Analysis" (the pass processes the monthly run
            // the other ways then find).
            test::whenShown("frmSelFrq", [](QWidget* w) {
                auto* list = child<QListWidget>(w, "lstFrq");
                list->setCurrentRow(list->row(list->findItems("Monthly", Qt::MatchExactly).value(0)));
                child<QPushButton>(w, "btnOK")->click();
            });
            const auto passOver = [](QWidget* run) { return child<QTableWidget>(run, "grdEmployees")->isEnabled(); };
            whileOpen("frmRun", [&] { main.menuItem("PayrollRun1")->trigger(); }, [&](QWidget* run) {
                auto* print = child<QPushButton>(run, "btnPrintAnal");
                QVERIFY(print->isEnabled());
                QCOMPARE(chooseAndPreview([&] { print->click(); }, Expect{true, false}),
                         QStringLiteral("Department Payroll Analysis Report"));
                reached << "print analysis";
            }, passOver);

            for (const auto& [item, expect, title] :
                 {std::tuple{"mnuDepAnal", Expect{true, false}, "Department Payroll Analysis Report"},
                  std::tuple{"mnusecanal", Expect{false, true}, "Section Payroll Analysis Report"}}) {
                QAction* a = main.menuItem(QLatin1String(item));
                QVERIFY(a && a->isEnabled());
                QCOMPARE(chooseAndPreview([&] { a->trigger(); }, expect), QLatin1String(title));
                reached << QLatin1String(item);
            }

            // The employee window's "Payroll Analysis", his frequency chosen.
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
                QVERIFY(anal->isEnabled());
                QCOMPARE(chooseAndPreview([&] { anal->click(); }, Expect{}, QStringLiteral("M")),
                         QStringLiteral("Employee Payroll Analysis Report"));
                reached << "payroll analysis";
            });
            QCOMPARE(m_script.texts(), QStringList{});  // no message on the way
        }
    }
};

QTEST_MAIN(TestAnalysisReach)
#include "tst_analysis_reach.moc"
