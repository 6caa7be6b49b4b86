// larkleave's main window, headless: typing a row into the statement grid
// posts it with the sign rules, the balance rows follow, a locked row is not
// edited, and deleting asks first; the reports menu asks its questions and
// prints nothing when one is cancelled; the department chooser, the date
// prompt and the public-holiday dialog; the employee navigator and search.
// Leaves pictures of the windows.
#include "core/Prompter.h"
#include "core/Settings.h"
#include "database/SchemaManager.h"
#include "leave/forms/LeaveReportDialogs.h"
#include "leave/forms/LeaveWindow.h"
#include "leave/forms/PublicHolidaysDialog.h"
#include "reports/PageModel.h"
#include "support/Screenshots.h"
#include "support/TestDatabases.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include "core/forms/DateBox.h"
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <QToolButton>

using namespace lark;
using namespace lark::leave;
using lark::test::TestDatabases;

namespace {

// Rita (3, Sales) and Joseph (7, Works) employed; Paul (9) left in 2019, so
// he is on no list of this year. Rita took 8 hours of vacation on 3 March
// and has a reset row on 31 December.
std::unique_ptr<db::Database> company(TestDatabases& dbs)
{
    auto d = db::createDatabase(dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
    d->exec(QStringLiteral("insert into tblDep (DepId, Department, DepAbv) values (1, 'Sales', 'SAL')"));
    d->exec(QStringLiteral("insert into tblDep (DepId, Department, DepAbv) values (2, 'Works', 'WRK')"));
    const struct {
        int no;
        const char* name;
        int dep;
        QDate dot;
    } emps[] = {{3, "Rita", 1, {}}, {7, "Joseph", 2, {}}, {9, "Paul", 2, QDate(2019, 6, 30)}};
    for (const auto& e : emps)
        d->exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, DOT, DepId) "
                               "values (?, 'I', ?, 'Camilleri', 'Active', 'M', 'N', ?, ?, ?)"),
                {e.no, QString::fromLatin1(e.name), QVariant::fromValue(QDate(2018, 1, 1)),
                 e.dot.isValid() ? QVariant::fromValue(e.dot) : QVariant(), e.dep});
    const int year = QDate::currentDate().year();
    d->exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac) values (3, 'APP', ?, -8)"),
            {QVariant::fromValue(QDate(year, 3, 3))});
    d->exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Sick) values (3, 'RST', ?, -4)"),
            {QVariant::fromValue(QDate(year, 12, 31))});
    return d;
}

QStringList pageTexts(const reports::PageModel& m)
{
    QStringList texts;
    for (const reports::TextHit& t : m.texts())
        texts << t.text;
    return texts;
}

}  // namespace

class TestLeaveWindow : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

private Q_SLOTS:
    void statementGrid()
    {
        auto d = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        for (int n : {3, 7})
            d->exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE) "
                                   "values (?, 'I', ?, 'Camilleri', 'Active', 'M', 'N', ?)"),
                    {n, n == 3 ? QStringLiteral("Joseph") : QStringLiteral("Rita"), QVariant::fromValue(QDate(2020, 1, 1))});
        const int year = QDate::currentDate().year();
        d->exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac, Sick, RunNo) values (7, 'ENT', ?, 80, 40, 0)"),
                {QVariant::fromValue(QDate(year, 1, 1))});
        d->exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac, RunNo) values (7, 'APP', ?, -16, 100)"),
                {QVariant::fromValue(QDate(year, 2, 3))});
        Settings settings(m_dbs.dir() + QStringLiteral("/larkset.ini"));
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        LeaveWindow w(*d, settings, QStringLiteral("Demo Company Ltd"));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("LARK - Leave Management System  v4.2.8 [Demo Company Ltd] {LARK}"));
        auto* grid = w.findChild<QTableWidget*>(QStringLiteral("grdLeave"));
        auto* balance = w.findChild<QTableWidget*>(QStringLiteral("grdBalance"));
        QVERIFY(grid && balance);
        w.selectEmployee(7);
        QCOMPARE(w.currentEmployee(), 7);
        QCOMPARE(grid->rowCount(), 3);  // two rows and the empty one
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("16.00"));  // leave taken shows positive
        QCOMPARE(balance->item(0, 2)->text(), QStringLiteral("64.00"));

        // A new row: 8 vacation with no type is stored as APP -8.
        grid->item(2, 2)->setText(QStringLiteral("8"));
        grid->item(2, 0)->setText(QStringLiteral("10/03/%1").arg(year));
        QCOMPARE(balance->item(0, 2)->text(), QStringLiteral("56.00"));
        QCOMPARE(d->scalar(QStringLiteral("select Vac from tblLveTrans where LeaveDate = ?"),
                           {QVariant::fromValue(QDate(year, 3, 10))}).toDouble(), -8.0);

        // A date outside the period is refused with its message.
        grid->item(3, 3)->setText(QStringLiteral("4"));
        grid->item(3, 0)->setText(QStringLiteral("10/03/%1").arg(year + 1));
        QCOMPARE(prompts.lastText(), QStringLiteral("Invalid Date Input !"));
        QCOMPARE(d->scalar(QStringLiteral("select count(*) from tblLveTrans")).toInt(), 3);

        // Locked rows are bold and keep their amounts when typed over.
        prompts.answer(Answer::Yes);
        w.lockAll(true);
        QVERIFY(grid->item(0, 2)->font().bold());
        grid->item(0, 2)->setText(QStringLiteral("1"));
        QCOMPARE(balance->item(0, 2)->text(), QStringLiteral("56.00"));

        QTest::qWait(50);
        w.grab().save(test::screenshotFolder() + QStringLiteral("/larkleave-main.png"));

        // Delete: No to the question keeps the row.
        grid->setCurrentCell(2, 0);
        prompts.answer(Answer::No);
        w.deleteRecord();
        QCOMPARE(d->scalar(QStringLiteral("select count(*) from tblLveTrans")).toInt(), 3);
        prompts.answer(Answer::Yes);
        w.deleteRecord();
        QCOMPARE(d->scalar(QStringLiteral("select count(*) from tblLveTrans")).toInt(), 2);
        QCOMPARE(balance->item(0, 2)->text(), QStringLiteral("64.00"));
    }

    // Leave dated in a final run of the employee's frequency is asked about
    // (the payroll will not pay or deduct it): No stores nothing, Yes
    // stores it; a date in a run not final is not asked about.
    void leaveInAFinalRunIsAsked()
    {
        auto d = company(m_dbs);
        const int year = QDate::currentDate().year();
        d->exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) "
                               "values (?, 2, 'M', ?, ?, ?, ?)"),
                {year, true, true, QDate(year, 2, 1), QDate(year, 2, QDate(year, 2, 1).daysInMonth())});
        d->exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) "
                               "values (?, 4, 'M', ?, ?, ?, ?)"),
                {year, false, false, QDate(year, 4, 1), QDate(year, 4, 30)});
        Settings settings(m_dbs.dir() + QStringLiteral("/larkset.ini"));
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        LeaveWindow w(*d, settings, QStringLiteral("Demo Company Ltd"));
        w.show();
        auto* grid = w.findChild<QTableWidget*>(QStringLiteral("grdLeave"));
        w.selectEmployee(7);
        const auto count = [&] { return d->scalar(QStringLiteral("select count(*) from tblLveTrans where EmpNo = 7")).toInt(); };

        prompts.answer(Answer::No);
        grid->item(0, 2)->setText(QStringLiteral("16"));
        grid->item(0, 0)->setText(QStringLiteral("14/02/%1").arg(year));
        QCOMPARE(prompts.lastText(),
                 QStringLiteral("14/02/%1 falls in Monthly run 2 of %1, which is final: the payroll has already paid "
                                "that period and will not pay or deduct this leave.\r\rPost it all the same ?")
                     .arg(year));
        QCOMPARE(count(), 0);

        prompts.clear();
        grid->item(0, 2)->setText(QStringLiteral("8"));
        grid->item(0, 0)->setText(QStringLiteral("14/04/%1").arg(year));
        QVERIFY(prompts.texts().isEmpty());
        QCOMPARE(count(), 1);

        prompts.answer(Answer::Yes);
        grid->item(1, 2)->setText(QStringLiteral("16"));
        grid->item(1, 0)->setText(QStringLiteral("14/02/%1").arg(year));
        QCOMPARE(prompts.texts().size(), 1);
        QCOMPARE(count(), 2);
    }

    // Each report of the menu: its questions in order, and what is printed.
    // A cancelled date or department prints nothing.
    void reportsMenu_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("dates");       // dates answered before a cancel (2: both)
        QTest::addColumn<int>("department");  // the chooser's answer; -99 cancels
        QTest::addColumn<QString>("expected");  // a text on the pages; empty: nothing printed
        QTest::newRow("balances, all") << "mnuBalances" << 0 << -1 << "As At 31/12/%1 [All Departments]";
        QTest::newRow("balances, cancelled") << "mnuBalances" << 0 << -99 << "";
        QTest::newRow("taken, Sales") << "mnuTaken" << 2 << 1 << "Department: Sales";
        QTest::newRow("taken, From cancelled") << "mnuTaken" << 0 << 1 << "";
        QTest::newRow("taken, To cancelled") << "mnuTaken" << 1 << 1 << "";
        QTest::newRow("taken, department cancelled") << "mnuTaken" << 2 << -99 << "";
        QTest::newRow("negative, Works") << "mnuNegative" << 0 << 2 << "As At 31/12/%1 [Department: Works]";
        QTest::newRow("negative, cancelled") << "mnuNegative" << 0 << -99 << "";
        QTest::newRow("on leave by date") << "mnuOnLeaveDate" << 2 << 0 << "Employees having Leave on 03/03/%1";
        QTest::newRow("on leave by employee") << "mnuOnLeaveEmp" << 2 << 0
                                              << "Number of Leave Days for Rita Camilleri : 1";
        QTest::newRow("on leave, cancelled") << "mnuOnLeaveEmp" << 1 << 0 << "";
        QTest::newRow("statement") << "mnuStatement" << 0 << 0 << "Leave Statement as from 01/01/%1 to 31/12/%1";
    }
    void reportsMenu()
    {
        QFETCH(QString, action);
        QFETCH(int, dates);
        QFETCH(int, department);
        QFETCH(QString, expected);
        auto d = company(m_dbs);
        const int year = QDate::currentDate().year();
        Settings settings(m_dbs.dir() + QStringLiteral("/larkset.ini"));
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        LeaveWindow w(*d, settings, QStringLiteral("Demo Company Ltd"));
        w.selectEmployee(3);
        QStringList questions;
        std::vector<QStringList> shown;
        int datesLeft = dates;
        LeaveWindow::ReportHooks hooks;
        hooks.askDate = [&](const QString& q, const QDate& initial) -> std::optional<QDate> {
            questions << q;
            if (initial != QDate::currentDate())
                return std::nullopt;  // the prompt starts at today
            if (datesLeft-- <= 0)
                return std::nullopt;
            return q == u"Enter Date FROM" ? QDate(year, 1, 1) : QDate(year, 12, 31);
        };
        hooks.chooseDepartment = [&](const std::vector<std::pair<int, QString>>& deps) {
            questions << QStringLiteral("department");
            if (deps.size() != 2 || deps[0].second != u"Sales")
                return -99;
            return department;
        };
        hooks.show = [&](const reports::PageModel& m) { shown.push_back(pageTexts(m)); };
        w.setReportHooks(hooks);
        if (action == u"mnuBalances" && department != -99)
            prompts.answer(Answer::Yes);  // show the terminated
        auto* a = w.findChild<QAction*>(action);
        QVERIFY(a);
        a->trigger();
        QVERIFY(prompts.scriptUsedUp());
        if (expected.isEmpty()) {
            QVERIFY(shown.empty());
            return;
        }
        QCOMPARE(int(shown.size()), 1);
        const QString text = expected.contains(u"%1") ? expected.arg(year) : expected;
        QVERIFY2(shown[0].contains(text), qPrintable(shown[0].join(u'|')));
        if (action == u"mnuTaken")
            QCOMPARE(questions, (QStringList{"Enter Date FROM", "Enter Date TO", "department"}));
        if (action == u"mnuBalances")
            QCOMPARE(prompts.lastText(), QStringLiteral("Show Currently Terminated Employees?"));
    }

    void noOneOnLeave()
    {
        auto d = company(m_dbs);
        Settings settings(m_dbs.dir() + QStringLiteral("/larkset.ini"));
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        LeaveWindow w(*d, settings, QStringLiteral("Demo Company Ltd"));
        int shown = 0;
        w.setReportHooks({[](const auto&) { return -1; },
                          [](const QString& q, const QDate&) -> std::optional<QDate> {
                              return q == u"Enter Date FROM" ? QDate(2001, 1, 1) : QDate(2001, 1, 31);
                          },
                          [&](const reports::PageModel&) { ++shown; }});
        w.onLeaveReport(false);
        QCOMPARE(shown, 0);
        QCOMPARE(prompts.lastText(),
                 QStringLiteral("No Employee is recorded as having leave between 01/01/2001 and 31/01/2001"));
    }

    void departmentChooser_data()
    {
        QTest::addColumn<bool>("untickAll");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("chosen");
        QTest::newRow("all") << false << 0 << true << -1;
        QTest::newRow("first department") << true << 0 << true << 10;
        QTest::newRow("second department") << true << 1 << true << 20;
        QTest::newRow("cancelled") << true << 1 << false << -99;
    }
    void departmentChooser()
    {
        QFETCH(bool, untickAll);
        QFETCH(int, index);
        QFETCH(bool, accept);
        QFETCH(int, chosen);
        const std::vector<std::pair<int, QString>> deps{{10, QStringLiteral("Sales")}, {20, QStringLiteral("Works")}};
        DepartmentChooser dialog(deps);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select a Department"));
        auto* all = dialog.findChild<QCheckBox*>(QStringLiteral("chkAll"));
        auto* list = dialog.findChild<QComboBox*>(QStringLiteral("cboDep"));
        QVERIFY(all && list);
        QVERIFY(all->isChecked());
        QVERIFY(!list->isEnabled());
        if (untickAll) {
            all->click();
            QVERIFY(list->isEnabled());
            QCOMPARE(list->currentText(), QStringLiteral("Sales"));
            list->setCurrentIndex(index);
            dialog.grab().save(test::screenshotFolder() + QStringLiteral("/larkleave-department.png"));
        }
        dialog.findChild<QPushButton*>(accept ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
        const int result = dialog.result() == QDialog::Accepted ? dialog.chosen() : kNoDepartmentChosen;
        QCOMPARE(result, chosen);
    }

    void datePrompt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<bool>("taken");  // OK closes the prompt with the date
        QTest::newRow("OK") << "08/07/2025" << true << true;
        QTest::newRow("OK, typed ddmmyyyy") << "08072025" << true << true;
        QTest::newRow("cancelled") << "08/07/2025" << false << false;
        QTest::newRow("no such day: told, prompt stays") << "31022025" << true << false;
        QTest::newRow("empty: told, prompt stays") << "" << true << false;
    }
    void datePrompt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(bool, taken);
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        DatePrompt dialog(QStringLiteral("Enter Date FROM"), QDate(2025, 5, 6));
        dialog.show();
        auto* date = dialog.findChild<DateBox*>(QStringLiteral("dtDate"));
        QVERIFY(date);
        QCOMPARE(date->date(), QDate(2025, 5, 6));
        date->setText(typed);
        dialog.findChild<QPushButton*>(accept ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
        QCOMPARE(dialog.result() == QDialog::Accepted, taken);
        if (taken)
            QCOMPARE(dialog.date(), QDate(2025, 7, 8));
        if (accept && !taken) {
            QVERIFY(dialog.isVisible());
            QVERIFY2(prompts.lastText().contains(QStringLiteral("Enter Date FROM")), qPrintable(prompts.lastText()));
        }
    }

    // Typing a holiday stores it with its year; a date of another year is
    // refused and not stored; the year list shows each year's own holidays.
    void publicHolidays()
    {
        auto d = company(m_dbs);
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        d->exec(QStringLiteral("insert into tblPub (PubYear, PubDesc, PubDate) values (2024, 'Christmas Day', ?)"),
                {QVariant::fromValue(QDate(2024, 12, 25))});
        PublicHolidaysDialog dialog(*d);
        QCOMPARE(dialog.year(), QDate::currentDate().year());
        QVERIFY(PublicHolidaysDialog::years(2026).contains(QStringLiteral("2027")));
        QCOMPARE(PublicHolidaysDialog::years(2010).constLast(), QStringLiteral("2020"));
        dialog.setYear(2025);
        auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("grdPub"));
        QCOMPARE(grid->rowCount(), 1);  // none yet: the empty row
        grid->item(0, 1)->setText(QStringLiteral("Freedom Day"));
        grid->item(0, 0)->setText(QStringLiteral("31/03/2025"));
        QCOMPARE(d->scalar(QStringLiteral("select PubYear from tblPub where PubDesc = 'Freedom Day'")).toInt(), 2025);
        QCOMPARE(grid->rowCount(), 2);
        grid->item(1, 0)->setText(QStringLiteral("01/05/2026"));
        QCOMPARE(prompts.lastText(), QStringLiteral("Invalid Date Entry"));
        grid->item(1, 0)->setText(QStringLiteral("32/05/2025"));
        QCOMPARE(prompts.texts().count(QStringLiteral("Invalid Date Entry")), 2);
        QCOMPARE(d->scalar(QStringLiteral("select count(*) from tblPub")).toInt(), 2);
        grid->item(1, 0)->setText(QStringLiteral("01/05/2025"));
        grid->item(1, 1)->setText(QStringLiteral("Worker's Day"));
        QCOMPARE(d->scalar(QStringLiteral("select PubDesc from tblPub where PubDate = ?"),
                           {QVariant::fromValue(QDate(2025, 5, 1))}).toString(),
                 QStringLiteral("Worker's Day"));
        dialog.show();
        QTest::qWait(20);
        dialog.grab().save(test::screenshotFolder() + QStringLiteral("/larkleave-holidays.png"));

        dialog.setYear(2024);
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Christmas Day"));
        grid->setCurrentCell(0, 0);
        prompts.answer(Answer::Yes);
        dialog.deleteCurrent();
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(d->scalar(QStringLiteral("select count(*) from tblPub")).toInt(), 2);
    }

    // The reset one by one: per employee Yes resets, No skips, Cancel
    // abandons the command with nothing written.
    void resetOneByOne_data()
    {
        QTest::addColumn<QList<int>>("answers");  // for Rita (3) and Joseph (7), in list order
        QTest::addColumn<QList<int>>("reset");    // employees with a reset row written
        QTest::addColumn<QString>("last");
        const int yes = int(Answer::Yes), no = int(Answer::No), cancel = int(Answer::Cancel);
        QTest::newRow("both") << QList<int>{yes, yes} << QList<int>{3, 7} << "Update Complete !";
        QTest::newRow("second skipped") << QList<int>{yes, no} << QList<int>{3} << "Update Complete !";
        QTest::newRow("first skipped") << QList<int>{no, yes} << QList<int>{7} << "Update Complete !";
        QTest::newRow("cancelled at the second") << QList<int>{yes, cancel} << QList<int>{} << "Operation Aborted !";
        QTest::newRow("cancelled at once") << QList<int>{cancel} << QList<int>{} << "Operation Aborted !";
    }
    void resetOneByOne()
    {
        QFETCH(QList<int>, answers);
        QFETCH(QList<int>, reset);
        QFETCH(QString, last);
        auto d = company(m_dbs);
        const int year = QDate::currentDate().year();
        Settings settings(m_dbs.dir() + QStringLiteral("/larkset.ini"));
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        LeaveWindow w(*d, settings, QStringLiteral("Demo Company Ltd"));
        w.selectEmployee(7);
        prompts.answer(Answer::Yes)    // one by one
            .answer(Answer::No)        // from the beginning of the list
            .answerText(QStringLiteral("30/06/%1").arg(year))
            .answer(Answer::Yes)       // vacation too
            .answer(Answer::Yes);      // the warning
        for (int a : answers)
            prompts.answer(Answer(a));
        w.resetLeave();
        QVERIFY(prompts.scriptUsedUp());
        QCOMPARE(prompts.lastText(), last);
        const auto& shown = prompts.shown();
        const auto employeeQuestion = std::find_if(shown.begin(), shown.end(), [](const auto& s) {
            return s.text.startsWith(u"Employee No. 3 - Rita Camilleri");
        });
        QVERIFY(employeeQuestion != shown.end());
        QVERIFY(employeeQuestion->buttons == Buttons::YesNoCancel);
        QVERIFY(employeeQuestion->text.contains(QStringLiteral("Vacation Leave Balance - -8.00")));
        QList<int> written;
        db::Query q = d->query(QStringLiteral("select EmpNo from tblLveTrans where Oper = 'RST' and LeaveDate = ? "
                                              "order by EmpNo"));
        q.bind(QDate(year, 6, 30)).exec();
        while (q.next())
            written << q.value(0).toInt();
        QCOMPARE(written, reset);
        QCOMPARE(w.currentEmployee(), 3);  // back on the first employee
    }

    void navigator_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<int>("employee");
        QTest::newRow("last") << QStringList{"btnLast"} << 7;
        QTest::newRow("next") << QStringList{"btnFirst", "btnNext"} << 7;
        QTest::newRow("next past the end") << QStringList{"btnLast", "btnNext"} << 7;
        QTest::newRow("prior") << QStringList{"btnLast", "btnPrior"} << 3;
        QTest::newRow("prior at the start") << QStringList{"btnFirst", "btnPrior"} << 3;
    }
    void navigator()
    {
        QFETCH(QStringList, buttons);
        QFETCH(int, employee);
        auto d = company(m_dbs);
        Settings settings(m_dbs.dir() + QStringLiteral("/larkset.ini"));
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        LeaveWindow w(*d, settings, QStringLiteral("Demo Company Ltd"));
        for (const QString& b : buttons)
            QTest::mouseClick(w.findChild<QToolButton*>(b), Qt::LeftButton);
        QCOMPARE(w.currentEmployee(), employee);
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("edtEmpNo"))->text(), QString::number(employee));
    }

    // The search's choice: an employee on the list becomes current; one
    // not on it (Paul left long ago) is told; a cancelled search changes
    // nothing.
    void search_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("employee");
        QTest::addColumn<QString>("message");
        QTest::newRow("on the list") << 7 << 7 << "";
        QTest::newRow("not on the list") << 9 << 3 << "Employee not on List !";
        QTest::newRow("cancelled") << -1 << 3 << "";
    }
    void search()
    {
        QFETCH(int, chosen);
        QFETCH(int, employee);
        QFETCH(QString, message);
        auto d = company(m_dbs);
        Settings settings(m_dbs.dir() + QStringLiteral("/larkset.ini"));
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        LeaveWindow w(*d, settings, QStringLiteral("Demo Company Ltd"));
        w.show();
        QString select;
        w.setEmployeeSearch([&](QWidget*, const QString& s, const QString& key) {
            select = s + u'|' + key;
            return chosen;
        });
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btnSearch")), Qt::LeftButton);
        QCOMPARE(select, QStringLiteral("Select Name, Surname, EmpNo, DOE, DOT, Tel, Mobile, email, Locality from tblEmp|empno"));
        QCOMPARE(w.currentEmployee(), employee);
        QCOMPARE(prompts.lastText(), message);
        if (employee == 7) {
            QTest::qWait(20);
            w.grab().save(test::screenshotFolder() + QStringLiteral("/larkleave-search.png"));
        }
    }
};

QTEST_MAIN(TestLeaveWindow)
#include "tst_leave_window.moc"
