// Bulk wage increase: the new salaries, who is listed, the rows added in one
// transaction, the window driven headless and its menu command.
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "database/Companies.h"
#include "payroll/WageIncrease.h"
#include "payroll/forms/WageIncreaseWindow.h"
#include "payroll/forms/WageIncreaseCommand.h"
#include "shell/Login.h"
#include "shell/forms/MainWindow.h"
#include "support/TestDatabases.h"
#include "PayrollTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lark;
using namespace lark::payroll;
using lark::test::d;
using lark::test::m;
using lark::test::TestDatabases;

namespace {

// The increase of the tests: 1.16 a week from 01/07/2026.
const QDate D(2026, 7, 1);

// One employee of the fixture, written as text the way the tests read it: `dot` is the leaving
// date and stays empty for someone still employed, and `salaries` holds (effective date, annual
// amount) pairs, inserted in the order given.
struct Emp {
    int no;
    const char* doe;
    const char* dot;  // "" for none
    const char* frq;
    int depId;
    std::vector<std::pair<const char*, const char*>> salaries;  // date, annual
};

// 1: 5,000.00 since 2020. 2: left the day before D. 3: joins the day after.
// 4: leaves on D itself. 5: no salary before D. 6: 6,000.00 with a rise
// already entered for August. 7: weekly, another department. 8: a rise on the
// day before D.
const std::vector<Emp> kEmployees = {
    {1, "01/01/2020", "", "M", 1, {{"01/01/2020", "5000"}}},
    {2, "01/01/2020", "30/06/2026", "M", 1, {{"01/01/2020", "5000"}}},
    {3, "02/07/2026", "", "M", 1, {{"02/07/2026", "5000"}}},
    {4, "01/01/2020", "01/07/2026", "M", 1, {{"01/01/2020", "7000"}}},
    {5, "01/06/2026", "", "M", 1, {}},
    {6, "01/01/2020", "", "M", 1, {{"01/01/2020", "6000"}, {"01/08/2026", "6500"}}},
    {7, "01/01/2020", "", "W", 2, {{"01/01/2020", "4000"}}},
    {8, "01/01/2020", "", "M", 1, {{"01/01/2020", "4000"}, {"30/06/2026", "4100"}}},
};

// Puts the departments and the employees of kEmployees into a fresh company. Every employee gets
// TypId 1 and SecId 1, so the type and section filters can only match all of them or none of them.
void addEmployees(db::Database& db)
{
    db.exec("insert into tblDep (DepId, Department, DepAbv) values (1, 'Office', 'OFF')");
    db.exec("insert into tblDep (DepId, Department, DepAbv) values (2, 'Works', 'WRK')");
    for (const Emp& e : kEmployees) {
        // `*e.dot` tests the first character. An empty leaving date is stored as NULL, which the
        // listing treats as still employed.
        db.exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, DOT, TypId, DepId, SecId) "
                "values (?,?,?,?,?,?,?,?,?,?,?,?)",
                {e.no, QString("%1M").arg(e.no), QString("Name%1").arg(e.no), QString("Surname%1").arg(e.no), "Single",
                 e.frq, "N", d(e.doe), *e.dot ? QVariant(d(e.dot)) : QVariant(), 1, e.depId, 1});
        // Rows are inserted in vector order, so two rows for one employee on the same date keep
        // that order in their Ids.
        for (const auto& [date, annual] : e.salaries)
            db.exec("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)",
                    {e.no, db::moneyValue(m(annual)), d(date)});
    }
}

// Keeps the order the rows come back in, so comparing against a vector also checks how the list is
// sorted.
std::vector<int> numbers(const std::vector<WageIncreaseRow>& rows)
{
    std::vector<int> out;
    for (const auto& r : rows)
        out.push_back(r.empNo);
    return out;
}

// qFatal stops the whole test run, so a missing employee cannot slip through as a default row.
const WageIncreaseRow& rowOf(const std::vector<WageIncreaseRow>& rows, int empNo)
{
    for (const auto& r : rows)
        if (r.empNo == empNo)
            return r;
    qFatal("employee %d not listed", empNo);
}

// Salary rows dated D, as "emp:amount".
QStringList rowsOnD(db::Database& db)
{
    QStringList out;
    // Sorting by EmpNo and then Id gives a fixed order to compare against, even when one employee
    // has several rows on D.
    db::Query q = db.query("select EmpNo, ASal from tblSalaries where EDate = ? order by EmpNo, Id");
    q.bind(D).exec();
    while (q.next())
        out << QStringLiteral("%1:%2").arg(q.integer("EmpNo")).arg(q.money("ASal").toString(2));
    return out;
}

// Counts every salary row, so any insert at all, including a partial one, changes the result.
int salaryRows(db::Database& db) { return db.scalar("select count(*) from tblSalaries").toInt(); }

}  // namespace

// Each test function builds its own company from m_dbs. m_script captures every message the code
// under test would show and supplies the scripted answers, and init() empties it before each test
// function.
class TestWageIncrease : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    // Serves as the program's home folder in the menu test, so its settings and registry live only
    // in a temporary directory.
    QTemporaryDir m_tmp;
    ScriptedPrompter m_script;

    // Runs `work` on the next modal window that opens.
    void onNextModal(std::function<void(QDialog*)> work)
    {
        // A zero-delay timer fires once the event loop runs again, which includes the loop inside
        // a modal's exec. Until a modal is active it reschedules itself on every turn, and `work`
        // is captured by value so it survives each reschedule.
        QTimer::singleShot(0, this, [this, work] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dlg) {
                onNextModal(work);
                return;
            }
            work(dlg);
        });
    }

    // Focus comes first so the key clicks reach the box. The keys are typed rather than set, so
    // the box's input rules apply to each character.
    static void typeInto(QLineEdit* e, const QString& text)
    {
        e->setFocus();
        e->selectAll();
        e->clear();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);  // leaving the box rebuilds the list
    }

    // Joins a row's cells with '|' and writes a missing item as an empty string, so a row with no
    // note ends in a trailing '|'.
    static QStringList gridRows(QTableWidget* g)
    {
        QStringList out;
        for (int r = 0; r < g->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < g->columnCount(); ++c)
                cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
            out << cells.join(u'|');
        }
        return out;
    }

private Q_SLOTS:
    // QTest calls init() before every test function and every data row, so answers left over from
    // one test never reach the next.
    void init() { m_script.clear(); }

    // The new annual salary is the current one plus 52 weekly increases: 1.16 × 52 = 60.32, giving
    // 5,000.00 + 60.32 = 5,060.32, and 99.99 × 52 = 5,199.48, giving 12,345.67 + 5,199.48 =
    // 17,545.15.
    void newSalary_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("weekly");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1.16 on 5,000.00") << "5000.00" << "1.16" << "5060.32";
        QTest::newRow("no salary before") << "0" << "1.16" << "60.32";
        QTest::newRow("largest increase") << "12345.67" << "99.99" << "17545.15";
        QTest::newRow("nothing") << "8000" << "0" << "8000.00";
    }
    void newSalary()
    {
        QFETCH(QString, current);
        QFETCH(QString, weekly);
        QFETCH(QString, expected);
        // Comparing at four decimals shows any rounding left below the cents.
        QCOMPARE(increasedSalary(*Money::parse(current), *Money::parse(weekly)).toString(4),
                 Money::parse(expected)->toString(4));
    }

    // Accepted amounts run from 0 to 99.99 with at most two decimals. 100, a third decimal and
    // negative amounts are all refused.
    void weeklyIncreaseLimits()
    {
        QVERIFY(isValidWeeklyIncrease(m("0")));
        QVERIFY(isValidWeeklyIncrease(m("1.16")));
        QVERIFY(isValidWeeklyIncrease(m("99.99")));
        QVERIFY(!isValidWeeklyIncrease(m("100")));
        QVERIFY(!isValidWeeklyIncrease(m("1.165")));
        QVERIFY(!isValidWeeklyIncrease(m("-1")));
    }

    // salaryInForce returns the amount of the latest change dated on or before the given date.
    // When two changes share a date, the one later in the list wins, and an empty Money comes back
    // when there is no change up to that date.
    void salaryInForceTheDayBefore()
    {
        const std::vector<SalaryChange> h = {{d("01/01/2020"), m("4000")},
                                             {d("30/06/2026"), m("4100")},
                                             {d("30/06/2026"), m("4150")},  // same day, entered later
                                             {d("01/07/2026"), m("9999")}};
        QCOMPARE(salaryInForce(h, d("31/12/2019")), Money());
        QCOMPARE(salaryInForce(h, d("29/06/2026")), m("4000"));
        // D minus one day is 30/06/2026, which has two entries; the later one, 4,150, is the one
        // in force.
        QCOMPARE(salaryInForce(h, D.addDays(-1)), m("4150"));
        QCOMPARE(salaryInForce(h, D), m("9999"));
        QCOMPARE(salaryInForce({}, D), Money());
    }

    // addBackendRows adds a backend column, so the test runs once against each database backend.
    void whoIsListed_data() { TestDatabases::addBackendRows(); }
    void whoIsListed()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        addEmployees(*db);
        WageIncrease wi(*db);
        WageIncreaseFilter f;
        f.effective = D;
        f.weekly = m("1.16");
        const auto rows = wi.employees(f);
        // Not 2 (left before D) nor 3 (joins after D); 4 leaves on D itself.
        QCOMPARE(numbers(rows), (std::vector<int>{1, 4, 5, 6, 7, 8}));
        QCOMPARE(rowOf(rows, 1).current, m("5000"));
        QCOMPARE(rowOf(rows, 1).proposed, m("5060.32"));
        QCOMPARE(rowOf(rows, 1).name, QStringLiteral("Name1"));
        QCOMPARE(rowOf(rows, 5).current, Money());
        QCOMPARE(rowOf(rows, 5).proposed, m("60.32"));
        // Employee 8's rise dated 30/06/2026 is already in force the day before D, so 4,100 is his
        // current salary.
        QCOMPARE(rowOf(rows, 8).current, m("4100"));
        // Only employee 6's change dated after D is reported. Changes on or before D are not.
        QCOMPARE(rowOf(rows, 6).laterChanges, (std::vector<QDate>{d("01/08/2026")}));
        QVERIFY(rowOf(rows, 1).laterChanges.empty());
        QVERIFY(!rowOf(rows, 1).alreadyDefined);

        f.frq = "W";
        QCOMPARE(numbers(wi.employees(f)), (std::vector<int>{7}));
        f.frq.clear();
        f.depId = 1;
        QCOMPARE(numbers(wi.employees(f)), (std::vector<int>{1, 4, 5, 6, 8}));
        // No department 3 exists, so the list is empty rather than falling back to all
        // departments.
        f.depId = 3;
        QVERIFY(wi.employees(f).empty());
        f.depId.reset();
        // All employees have TypId 1, so type 2 matches nobody.
        f.typId = 2;
        QVERIFY(wi.employees(f).empty());
        f.typId = 1;
        f.secId = 1;
        // With type and section both set to 1, the weekly employee 7 gets 4,000 + 60.32.
        QCOMPARE(rowOf(wi.employees(f), 7).proposed, m("4060.32"));
        // With no effective date there is nothing to list, and the call returns an empty list
        // instead of throwing.
        f.effective = QDate();
        QVERIFY(wi.employees(f).empty());
    }

    void twiceAddsNothing_data() { TestDatabases::addBackendRows(); }
    void twiceAddsNothing()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        addEmployees(*db);
        WageIncrease wi(*db);
        const std::vector<int> all = {1, 4, 5, 6, 7, 8};
        const WageIncreaseOutcome first = wi.apply(D, m("1.16"), all);
        QCOMPARE(first.added.size(), std::size_t(6));
        QVERIFY(first.alreadyDefined.empty());
        // Each row is the salary in force the day before D plus 60.32. Employee 8 starts from
        // 4,100, and employee 6 starts from 6,000 despite his August rise.
        QCOMPARE(rowsOnD(*db), (QStringList{"1:5060.32", "4:7060.32", "5:60.32", "6:6060.32", "7:4060.32",
                                            "8:4160.32"}));
        // The summary separates its parts with '\r', so the full text is checked only up to the
        // count.
        QVERIFY(first.summary().startsWith("Viravidu Successfully Updated !\r\r6 salary rows added."));

        const int before = salaryRows(*db);
        // A second apply on the same date inserts nothing and names every employee as already
        // defined.
        const WageIncreaseOutcome second = wi.apply(D, m("1.16"), all);
        QVERIFY(second.added.empty());
        QCOMPARE(second.alreadyDefined, all);
        QCOMPARE(salaryRows(*db), before);
        QCOMPARE(second.summary(),
                 QStringLiteral("No salary rows were added.\r\rAlready Defined for Employee No. 1, 4, 5, 6, 7, 8"));

        // The list now marks them, with the salary of the day before D.
        WageIncreaseFilter f;
        f.effective = D;
        f.weekly = m("1.16");
        // The current salary stays the one from the day before D (5,000), not the 5,060.32 row
        // just added on D.
        const auto rows = wi.employees(f);
        QVERIFY(rowOf(rows, 1).alreadyDefined);
        QCOMPARE(rowOf(rows, 1).current, m("5000"));

        // An invalid date and a weekly amount outside the limits both throw before anything is
        // written.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, wi.apply(QDate(), m("1"), all));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, wi.apply(D, m("100"), all));
    }

    // All rows of one increase, or none.
    void failureAddsNothing()
    {
        // SQLite only, because the trigger that makes one insert fail is written in SQLite syntax.
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        addEmployees(*db);
        db->exec("create trigger refuse_eight before insert on tblSalaries when new.EmpNo = 8 "
                 "begin select raise(abort, 'employee 8 is locked'); end");
        const int before = salaryRows(*db);
        try {
            // The trigger aborts employee 8's insert, which surfaces as db::DbError.
            WageIncrease(*db).apply(D, m("1.16"), {1, 4, 5, 8});
            QFAIL("the increase was applied");
        } catch (const db::DbError& e) {
            QVERIFY(e.message().contains("employee 8 is locked"));
        }
        // An unchanged count shows that the rows for 1, 4 and 5 did not stay behind either.
        QCOMPARE(salaryRows(*db), before);
    }

    // The window, headless.
    void windowDrivenHeadless_data() { TestDatabases::addBackendRows(); }
    void windowDrivenHeadless()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        addEmployees(*db);
        // While `scoped` lives, prompts go to m_script instead of real message boxes.
        ScopedPrompter scoped(m_script);
        WageIncreaseWindow w(*db);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Bulk Wage Increase"));
        auto* date = w.findChild<QLineEdit*>("edtDate");
        auto* amount = w.findChild<QLineEdit*>("edtAmount");
        auto* grid = w.findChild<QTableWidget*>("grdEmps");
        auto* ok = w.findChild<QPushButton*>("btnOK");
        QVERIFY(date && amount && grid && ok);

        // No date: no list. An impossible date: OK refuses.
        QCOMPARE(grid->rowCount(), 0);
        // 31 February cannot be parsed as a date, so no list is built.
        typeInto(date, "31022026");
        QCOMPARE(grid->rowCount(), 0);
        const int before = salaryRows(*db);
        ok->click();
        QCOMPARE(m_script.texts(), QStringList{"Invalid date Input !"});
        QCOMPARE(m_script.shown().back().kind, MessageKind::Error);
        QCOMPARE(w.focusWidget(), date);
        QCOMPARE(salaryRows(*db), before);

        // A date but no amount: the list shows the salaries as they are; OK refuses.
        typeInto(date, "01072026");
        // With no amount the proposed column repeats the current salary: 5,000.00 in both columns.
        QCOMPARE(gridRows(grid).first(), QStringLiteral("1|Name1|Surname1|5,000.00|5,000.00|"));
        m_script.clear();
        ok->click();
        QCOMPARE(m_script.texts(),
                 QStringList{"Invalid Weekly Increase !\r\rAt most two whole digits and two decimals."});
        QCOMPARE(w.focusWidget(), amount);
        QCOMPARE(salaryRows(*db), before);
        typeInto(date, "31022026");

        // The amount box takes two whole digits and two decimals.
        typeInto(amount, "123.456");
        QCOMPARE(amount->text(), QStringLiteral("12.45"));
        typeInto(amount, "1.16");
        typeInto(date, "01072026");
        // A valid date typed as eight digits is rewritten with slashes.
        QCOMPARE(date->text(), QStringLiteral("01/07/2026"));
        QCOMPARE(grid->rowCount(), 6);
        QCOMPARE(gridRows(grid).first(), QStringLiteral("1|Name1|Surname1|5,000.00|5,060.32|"));
        // Row 2 is employee 5, after employees 1 and 4.
        QCOMPARE(gridRows(grid).at(2), QStringLiteral("5|Name5|Surname5|0.00|60.32|"));
        QCOMPARE(gridRows(grid).at(3),
                 QStringLiteral("6|Name6|Surname6|6,000.00|6,060.32|Salary change dated later: 01/08/2026"));

        // The filters narrow the list at once.
        w.findChild<QRadioButton*>("rbWeekly")->click();
        QCOMPARE(gridRows(grid), QStringList{"7|Name7|Surname7|4,000.00|4,060.32|"});
        w.findChild<QRadioButton*>("rbAllFrq")->click();
        auto* dept = w.findChild<QComboBox*>("cmbDept");
        dept->setCurrentIndex(dept->findText("Works"));
        // Choosing a department narrows nothing while the "All" box is ticked.
        QCOMPARE(grid->rowCount(), 6);  // "All" still ticked
        w.findChild<QCheckBox*>("chkAllDepts")->click();
        QCOMPARE(gridRows(grid), QStringList{"7|Name7|Surname7|4,000.00|4,060.32|"});
        w.findChild<QCheckBox*>("chkAllDepts")->click();
        QCOMPARE(grid->rowCount(), 6);

        // No to the confirmation changes nothing.
        m_script.clear();
        m_script.answer(Answer::No);
        ok->click();
        // Answering No to the confirmation shows "Updates Aborted !" and leaves the salary table
        // as it was.
        QCOMPARE(m_script.texts(), (QStringList{"Confirm Salary updates ?", "Updates Aborted !"}));
        QCOMPARE(salaryRows(*db), before);

        // Yes, and No for the employee with a later change: he is left out.
        m_script.clear();
        // The answers are consumed in order: Yes to the confirmation, then No to the question
        // about later salary changes.
        m_script.answer(Answer::Yes).answer(Answer::No);
        ok->click();
        QCOMPARE(m_script.texts().size(), 3);
        QCOMPARE(m_script.texts().at(1),
                 QStringLiteral("These employees have a salary change dated after 01/07/2026:\r\r"
                                "Employee No. 6 - Name6 Surname6 (01/08/2026)\r\r"
                                "Do you want to add the increase for them as well ?\r\r"
                                "Click YES to add it for them too.\rClick NO to leave them out."));
        QCOMPARE(m_script.lastText(),
                 QStringLiteral("Viravidu Successfully Updated !\r\r5 salary rows added.\r\r"
                                "Left out (salary changes dated later) for Employee No. 6"));
        QCOMPARE(m_script.shown().back().kind, MessageKind::Information);
        QCOMPARE(rowsOnD(*db), (QStringList{"1:5060.32", "4:7060.32", "5:60.32", "7:4060.32", "8:4160.32"}));
        // Every scripted answer was consumed, so each expected question was actually asked.
        QVERIFY(m_script.scriptUsedUp());
        // After applying, the list is rebuilt and marks those employees already defined for D,
        // while still showing their day-before salary.
        QCOMPARE(gridRows(grid).first(), QStringLiteral("1|Name1|Surname1|5,000.00|5,060.32|Already Defined for 01/07/2026"));
        // A picture of the window: five rows added, one left out.
        if (backend == db::Backend::SQLite) {
            // Only the SQLite run saves the picture, so each backend does not overwrite the same
            // file in the current directory.
            w.resize(820, 460);
            const QString shot = QDir(QDir::currentPath()).filePath("BWInc.png");
            QVERIFY(w.grab().save(shot));
            qInfo("window picture: %s", qPrintable(shot));
        }

        // Again, now taking him too: one row, the others named once.
        m_script.clear();
        // Employee 6 still has a later change, so the question is asked again. Yes adds only his
        // row, and the other five are reported once as already defined.
        m_script.answer(Answer::Yes).answer(Answer::Yes);
        ok->click();
        QCOMPARE(m_script.lastText(), QStringLiteral("Viravidu Successfully Updated !\r\r1 salary row added.\r\r"
                                                     "Already Defined for Employee No. 1, 4, 5, 7, 8"));
        QCOMPARE(rowsOnD(*db).size(), 6);
        QVERIFY(rowsOnD(*db).contains("6:6060.32"));

        // A third time: nothing to ask about, nothing added.
        m_script.clear();
        m_script.answer(Answer::Yes);
        ok->click();
        QCOMPARE(m_script.lastText(),
                 QStringLiteral("No salary rows were added.\r\rAlready Defined for Employee No. 1, 4, 5, 6, 7, 8"));
        // outcome() holds the result of the last OK, here with nothing added.
        QCOMPARE(w.outcome()->added.size(), std::size_t(0));
        QVERIFY(m_script.scriptUsedUp());

    }

    // "Bulk Wage Increase" on the main window's menu opens the window.
    void menuCommandOpensTheWindow()
    {
        // Creates a private home folder inside the temporary directory for this test's program
        // folder and settings.
        const QString home = m_tmp.filePath("home");
        QDir().mkpath(home);
        ProgramFolder::init(home);
        // Points Qt's per-user configuration at the temporary home, so the test leaves the user's
        // own settings untouched.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
        Settings settings(home + "/larkset.ini");
        settings.set(Keys::PopupActive, 0);
        db::DataSourceRegistry sources;
        auto registry = db::CompanyRegistry::openOrCreate(settings.registryDatabasePath());
        db::createCompany(*registry, sources, {"ACME", "Acme Ltd", {}});
        shell::DataModule data(sources);
        QString message;
        // QVERIFY2 prints the connection's message if connecting fails.
        QVERIFY2(data.connect({"Acme Ltd", "ACME", {}, "ODBC"}, &message), qPrintable(message));
        addEmployees(data.pay());
        ScopedPrompter scoped(m_script);
        shell::OpenAuthenticator login;
        shell::MainWindow main({&settings, &data, &login, nullptr, {}});
        main.show();
        QVERIFY(main.logIn(false));
        // Until installWageIncreaseCommand runs, the menu item is present but disabled.
        QVERIFY(!main.menuItem("BulkWageIncrease1")->isEnabled());

        installWageIncreaseCommand(main, data);
        QVERIFY(main.menuItem("BulkWageIncrease1")->isEnabled());
        QString opened;
        int listed = -1;
        // The handler has to be queued before trigger(), because trigger() blocks in the window's
        // modal loop and the handler runs inside that loop.
        onNextModal([&](QDialog* dlg) {
            opened = dlg->objectName();
            auto* date = dlg->findChild<QLineEdit*>("edtDate");
            // setText does not emit editingFinished, so the signal is emitted by hand afterwards
            // to rebuild the list.
            date->setText("01/07/2026");
            dlg->findChild<QLineEdit*>("edtAmount")->setText("1.16");
            Q_EMIT date->editingFinished();
            listed = dlg->findChild<QTableWidget*>("grdEmps")->rowCount();
            // Closing the window ends its modal loop, which lets trigger() return and the checks
            // below run.
            dlg->findChild<QPushButton*>("btnClose")->click();
        });
        main.menuItem("BulkWageIncrease1")->trigger();
        QCOMPARE(opened, QStringLiteral("frmBWInc"));
        QCOMPARE(listed, 6);
    }
};

// QTEST_MAIN creates the QApplication that the window tests need and runs each private slot as a
// test.
QTEST_MAIN(TestWageIncrease)
#include "tst_wage_increase.moc"
