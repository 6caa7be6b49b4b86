// larkleave's main window, headless: typing a row into the statement grid
// posts it with the sign rules, the balance rows follow, a locked row is not
// edited, and deleting asks first. Leaves a picture of the window.
#include "core/Prompter.h"
#include "core/Settings.h"
#include "database/SchemaManager.h"
#include "leave/forms/LeaveWindow.h"
#include "support/Screenshots.h"
#include "support/TestDatabases.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

using namespace lark;
using namespace lark::leave;
using lark::test::TestDatabases;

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
};

QTEST_MAIN(TestLeaveWindow)
#include "tst_leave_window.moc"
