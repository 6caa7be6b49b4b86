// larkleave with time-and-attendance, headless, end to end on the
// attendance simulator: leave typed into the statement lands in the
// clockings database and leaves it when the row is deleted; an absence
// recorded in the product comes into the ledger on "Refresh"; a Live tick
// during a running fetch starts no second fetch; the break-down window and
// the "Copy Leave" dialog. Leaves pictures of both windows.
#include "attendance/Clockings.h"
#include "attendance/TimeSpaceSimulator.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "database/SchemaManager.h"
#include "leave/AttendanceExchange.h"
#include "leave/forms/CopyLeaveDialog.h"
#include "leave/forms/LeaveWindow.h"
#include "leave/forms/TimeSpaceLeaveWindow.h"
#include "support/Screenshots.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

using namespace lark;
using namespace lark::leave;
using lark::attendance::TimeSpaceSimulator;
using lark::test::TestDatabases;

namespace {

const QString kUser = QStringLiteral("lark");
const QString kPass = QStringLiteral("s3cret");

int clockings(db::Database& d, const QString& where)
{
    return d.scalar(QStringLiteral("select count(*) from tblClocks where ") + where).toInt();
}

}  // namespace

class TestLeaveExchangeWindow : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

private Q_SLOTS:
    void endToEnd_data() { TestDatabases::addBackendRows(); }
    void endToEnd()
    {
        QFETCH(db::Backend, backend);
        const int year = QDate::currentDate().year();
        auto pay = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        pay->exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE) "
                                 "values (3, 'I', 'Rita', 'Camilleri', 'Active', 'M', 'N', ?)"),
                  {QVariant::fromValue(QDate(2020, 1, 1))});
        auto clocks = attendance::createClockings(m_dbs.fresh(backend));
        clocks->exec(QStringLiteral("insert into TblEmp (IdCardNo, punchcardno, name, surname) values "
                                    "('3', '0042', 'Rita', 'Camilleri')"));
        const db::ConnectionSpec tsLocation = m_dbs.fresh(backend);
        TimeSpaceSimulator::createDatabase(tsLocation, kUser, kPass);
        TimeSpaceSimulator product(tsLocation);
        product.database().exec(QStringLiteral("insert into users (id, no, name, surname) values (3, 1001, 'Rita', 'C')"));

        Settings settings(m_dbs.dir() + QStringLiteral("/larkset-%1.ini").arg(int(backend)));
        settings.set(Keys::AttendType, QStringLiteral("Spica"));
        settings.set(Keys::LeaveLink, QStringLiteral("taclocks"));
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        LeaveWindow w(*pay, settings, QStringLiteral("Demo Company Ltd"));
        AttendanceLinks links;
        links.clockings = clocks.get();
        links.openTimeSpace = [&] { return std::make_unique<TimeSpaceSimulator>(tsLocation); };
        links.appUser = kUser;
        links.appPassword = kPass;
        w.setAttendanceLinks(links);
        w.show();
        QVERIFY(w.findChild<QCheckBox*>(QStringLiteral("chkLive"))->isVisible());
        QVERIFY(w.findChild<QCheckBox*>(QStringLiteral("chkNightShift"))->isVisible());
        // A clockings link takes "Copy Leave" away outside the demonstration edition.
        QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("btnCopy"))->isEnabled());

        // Leave typed into the statement goes to the clockings database.
        auto* grid = w.findChild<QTableWidget*>(QStringLiteral("grdLeave"));
        grid->item(0, 2)->setText(QStringLiteral("8"));
        grid->item(0, 0)->setText(QStringLiteral("10/03/%1").arg(year));
        const int trid = pay->scalar(QStringLiteral("select trid from tblLveTrans")).toInt();
        QCOMPARE(clockings(*clocks, QStringLiteral("ExternalID = 'LKH%1' and lveHrs = 8 and EventDesc = 'Vacation'")
                                        .arg(trid)),
                 1);
        // Deleted in larkleave: gone from the clockings too.
        grid->setCurrentCell(0, 0);
        prompts.answer(Answer::Yes);
        w.deleteRecord();
        QCOMPARE(clockings(*clocks, QStringLiteral("1 = 1")), 0);

        // An absence recorded in the product comes in on "Refresh" and, being
        // leave applied, goes on to the clockings database.
        product.recordAbsence(1001, QDateTime(QDate(year, 4, 7), QTime(8, 0)), QStringLiteral("SCK"), 240);
        w.findChild<QPushButton*>(QStringLiteral("btnRefresh"))->click();
        QCOMPARE(pay->scalar(QStringLiteral("select Sick from tblLveTrans where RunNo = 100")).toDouble(), -4.0);
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("4.00"));
        QCOMPARE(clockings(*clocks, QStringLiteral("EventDesc = 'Sick' and lveHrs = 4")), 1);
        QVERIFY(prompts.scriptUsedUp());

        // A Live tick that comes while a fetch runs starts no second fetch.
        product.recordAbsence(1001, QDateTime(QDate(year, 4, 8), QTime(8, 0)), QStringLiteral("ANL"), 480);
        int inner = 0;
        w.setFetchPump([&] {
            ++inner;
            w.liveTick();
        });
        const int started = w.fetchesStarted();
        w.liveTick();
        QCOMPARE(inner, 1);
        QCOMPARE(w.fetchesStarted(), started + 1);
        QCOMPARE(pay->scalar(QStringLiteral("select count(*) from tblLveTrans where Vac = -8")).toInt(), 1);
        w.setFetchPump({});

        // The break-down window: the caption line, the days and the totals.
        w.showTimeSpaceBreakDown();
        TimeSpaceLeaveWindow* bd = w.timeSpaceWindow();
        QVERIFY(bd->isVisible());
        QCOMPARE(bd->findChild<QLabel*>(QStringLiteral("lblEmp"))->text(), QStringLiteral("Emp# 3 : Rita Camilleri"));
        auto* bdGrid = bd->findChild<QTableWidget*>(QStringLiteral("grdTSLeave"));
        QCOMPARE(bdGrid->rowCount(), 3);  // the day, the spacer, the totals
        QCOMPARE(bdGrid->item(2, 0)->text(), QStringLiteral("TOTALS"));
        QCOMPARE(bdGrid->item(2, 1)->text(), QStringLiteral("8.00"));
        QCOMPARE(bdGrid->item(0, 0)->text(), QLocale::c().toString(QDate(year, 4, 8), QStringLiteral("ddd dd/MM/yyyy")));
        QTest::qWait(50);
        if (backend == db::Backend::SQLite)
            bd->grab().save(test::screenshotFolder() + QStringLiteral("/larkleave-ts-breakdown.png"));
        // Closing keeps the rounding for the next time.
        bd->findChild<QSpinBox*>()->setValue(20);
        bd->close();
        QCOMPARE(settings.get(Keys::LeaveRound), 20);
    }

    // The copy dialog: an empty date, then a week copied with the weekend skipped.
    void copyDialog()
    {
        auto pay = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        pay->exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE) "
                                 "values (3, 'I', 'Rita', 'Camilleri', 'Active', 'M', 'N', ?)"),
                  {QVariant::fromValue(QDate(2020, 1, 1))});
        Posting source;
        source.oper = kApplied;
        source.leaveDate = QDate(2025, 6, 2);
        source.amounts[0] = -8;
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        CopyLeaveDialog dialog(*pay, source, 3, nullptr, {});
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Function - Copy Leave To Other Dates (Bulk Posting)"));
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblKind"))->text(), QStringLiteral("APPLICATION"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("edtAmount0"))->text(), QStringLiteral("-8.00"));
        auto* to = dialog.findChild<QLineEdit*>(QStringLiteral("edtDateTo"));
        to->setText(QStringLiteral("08/06/2025"));
        QTest::qWait(50);
        dialog.grab().save(test::screenshotFolder() + QStringLiteral("/larkleave-copy-leave.png"));

        to->clear();
        dialog.findChild<QPushButton*>(QStringLiteral("btnCopy"))->click();
        QCOMPARE(prompts.lastText(), QStringLiteral("Enter Copy Period !"));
        QVERIFY(dialog.isVisible());

        to->setText(QStringLiteral("08/06/2025"));
        prompts.answer(Answer::Yes).answer(Answer::Yes);  // copy, and overwrite
        dialog.findChild<QPushButton*>(QStringLiteral("btnCopy"))->click();
        QCOMPARE(prompts.lastText(), QStringLiteral("5 records have been posted !"));
        QCOMPARE(pay->scalar(QStringLiteral("select count(*) from tblLveTrans where Vac = -8")).toInt(), 5);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TestLeaveExchangeWindow)
#include "tst_leave_exchange_window.moc"
