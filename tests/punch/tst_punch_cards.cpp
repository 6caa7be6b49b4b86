// Punch cards on a database (SQLite, and PostgreSQL when one is given): the
// card from clockings, the fill with leave and holidays, a delete that fills
// again, processing that leaves confirmed rows alone, and the overtime
// allocation with its guard.
#include "attendance/Clockings.h"
#include "core/Settings.h"
#include "database/SchemaManager.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/PayrollEngine.h"
#include "punch/PunchCard.h"
#include "support/TestDatabases.h"

#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::punch;
using lark::test::TestDatabases;

namespace {

const QDate kFrom(2025, 3, 3);  // Monday
const QDate kTo(2025, 3, 9);    // Sunday

void addEmployee(db::Database& d, int empNo)
{
    d.exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, weekhours) "
                          "values (?, ?, ?, ?, 'Single', 'M', ?, ?, 40)"),
           {empNo, QStringLiteral("ID%1").arg(empNo), QStringLiteral("Name%1").arg(empNo),
            QStringLiteral("Surname%1").arg(empNo), QStringLiteral("NI%1").arg(empNo),
            QVariant::fromValue(QDate(2020, 1, 1))});
}

void addClocking(db::Database& c, const QString& ref, int day, const char* time, const char* inOut, const char* desc)
{
    c.exec(QStringLiteral("insert into tblClocks (empno, trDate, trTime, InOut, EventDesc) values (?, ?, ?, ?, ?)"),
           {ref, QVariant::fromValue(QDate(2025, 3, day)), QString::fromLatin1(time), QString::fromLatin1(inOut),
            QString::fromLatin1(desc)});
}

QStringList describe(const std::vector<PunchRow>& rows)
{
    QStringList out;
    for (const PunchRow& r : rows)
        out << QStringLiteral("%1 %2 %3-%4").arg(r.date.day()).arg(r.type, r.timeIn, r.timeOut);
    return out;
}

}  // namespace

class TestPunchCards : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

    std::unique_ptr<db::Database> company(db::Backend backend)
    {
        auto d = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        addEmployee(*d, 12);
        addEmployee(*d, 13);
        d->exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Final, Datefrom, Dateto) values (2025, 2, 'M', ?, ?, ?)"),
                {true, QVariant::fromValue(QDate(2025, 2, 1)), QVariant::fromValue(QDate(2025, 2, 28))});
        d->exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Final, Datefrom, Dateto) values (2025, 3, 'M', ?, ?, ?)"),
                {false, QVariant::fromValue(QDate(2025, 3, 1)), QVariant::fromValue(QDate(2025, 3, 31))});
        return d;
    }

private slots:
    void openRunIsFirstNotFinal_data() { TestDatabases::addBackendRows(); }
    void openRunIsFirstNotFinal()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);
        PunchCards cards(*d);
        const std::optional<OpenRun> run = cards.openRun(QStringLiteral("M"));
        QVERIFY(run);
        QCOMPARE(run->runNo, 3);
        QCOMPARE(run->titleSuffix(), QStringLiteral("~ Current Run: Type (M) Year 2025 Run No. 3"));
        QVERIFY(!cards.openRun(QStringLiteral("W")));
    }

    void cardFromClockings_data() { TestDatabases::addBackendRows(); }
    void cardFromClockings()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);
        auto clocks = attendance::createClockings(m_dbs.fresh(backend));
        clocks->exec(QStringLiteral("insert into TblEmp (IdCardNo, name) values (' 12 ', 'Name12')"));
        const int attId = clocks->scalar(QStringLiteral("select EmpId from TblEmp")).toInt();
        const QString ref = attendance::clockingsEmployeeRef(attId, 12);
        addClocking(*clocks, ref, 3, "06:00", "OUT", "Normal");  // no IN yet: dropped
        addClocking(*clocks, ref, 3, "8:02", "IN", "Normal");    // sorts by time, not text
        addClocking(*clocks, ref, 3, "12:00", "OUT", "normal ");
        addClocking(*clocks, ref, 3, "12:10", "IN", "BREAK");
        addClocking(*clocks, ref, 3, "12:40", "OUT", "break");
        addClocking(*clocks, ref, 3, "10:00", "IN", "Sick");     // not imported
        addClocking(*clocks, ref, 4, "22:00", "IN", "Normal");
        addClocking(*clocks, ref, 5, "06:00", "OUT", "Normal");  // night shift: a row of its own
        addClocking(*clocks, ref, 10, "08:00", "IN", "Normal");  // after the period
        addClocking(*clocks, attendance::clockingsEmployeeRef(attId, 13), 3, "07:00", "IN", "Normal");
        // A manual row of the period goes; one before it stays.
        PunchRow before;
        before.empNo = 12;
        before.date = kFrom.addDays(-1);
        PunchCards cards(*d);
        cards.save(before);
        cards.reset(12, kFrom, kTo, 1);

        ClockingsDatabase source(*clocks);
        cards.resetFromClockings(12, kFrom, kTo, 1, source);
        const QStringList expected{"3 Timing 8:02-12:00", "3 Timing 12:10-12:40", "4 Timing 22:00-",
                                   "5 Timing -06:00",     "6 Timing -",           "7 Timing -",
                                   "8 Timing -",          "9 Timing -"};
        QCOMPARE(describe(cards.card(12, kFrom, kTo)), expected);
        QCOMPARE(int(cards.card(12, before.date, before.date).size()), 1);
        QVERIFY(!cards.card(12, kFrom, kTo).front().manual);
    }

    // A missing attendance employee or a period over 31 days leaves the card.
    void refusalsLeaveTheCard_data() { TestDatabases::addBackendRows(); }
    void refusalsLeaveTheCard()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);
        auto clocks = attendance::createClockings(m_dbs.fresh(backend));
        PunchCards cards(*d);
        cards.reset(12, kFrom, kTo, 2);
        const QStringList before = describe(cards.card(12, kFrom, kTo));
        QCOMPARE(before.size(), 14);
        ClockingsDatabase source(*clocks);
        try {
            cards.resetFromClockings(12, kFrom, kTo, 1, source);
            QFAIL("an employee missing from the attendance database was taken");
        } catch (const PunchError& e) {
            QCOMPARE(e.message(), kNotInAttendance);
        }
        try {
            cards.reset(12, kFrom, kFrom.addDays(31), 1);
            QFAIL("32 days were taken");
        } catch (const PunchError& e) {
            QCOMPARE(e.message(), kPeriodTooLong);
        }
        QCOMPARE(describe(cards.card(12, kFrom, kTo)), before);
        cards.reset(12, kFrom, kFrom.addDays(30), 1);
        QCOMPARE(int(cards.card(12, kFrom, kFrom.addDays(30)).size()), 31);
    }

    // Leave and a public holiday fill the days; deleting another row fills
    // again without a second "Away" row.
    void fillAndDelete_data() { TestDatabases::addBackendRows(); }
    void fillAndDelete()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);
        d->exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac, Sick) values (12, 'APP', ?, -6, -2)"),
                {QVariant::fromValue(QDate(2025, 3, 4))});
        d->exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac) values (12, 'ENT', ?, 40)"),
                {QVariant::fromValue(QDate(2025, 3, 5))});
        d->exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac) values (13, 'APP', ?, -8)"),
                {QVariant::fromValue(QDate(2025, 3, 6))});
        d->exec(QStringLiteral("insert into tblPub (PubYear, PubDesc, PubDate) values (2025, 'Holiday', ?)"),
                {QVariant::fromValue(QDate(2025, 3, 5))});
        PunchCards cards(*d);
        cards.reset(12, kFrom, QDate(2025, 3, 5), 1);
        const QStringList expected{"3 Timing -", "4 Away 00:00-08:00", "4 Timing -", "5 Timing 00:00-08:00"};
        QCOMPARE(describe(cards.card(12, kFrom, QDate(2025, 3, 5))), expected);

        const int day3 = cards.card(12, kFrom, kFrom).front().id;
        cards.remove(day3, 12, kFrom, QDate(2025, 3, 5), 1);
        const std::vector<PunchRow> after = cards.card(12, kFrom, QDate(2025, 3, 5));
        QCOMPARE(describe(after), expected);
        QVERIFY(after.front().id != day3);
    }

    void processSkipsConfirmed_data() { TestDatabases::addBackendRows(); }
    void processSkipsConfirmed()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);
        PunchCards cards(*d);
        PunchRow a;
        a.empNo = 12;
        a.date = kFrom;
        a.timeIn = QStringLiteral("08:07");
        a.timeOut = QStringLiteral("16:08");
        PunchRow b = a;
        b.date = kFrom.addDays(1);
        cards.save(a);
        cards.save(b);
        cards.setConfirmed(b.id, true);
        Rounding r;
        r.inStep = r.outStep = 15;
        r.hoursStep = 1;
        cards.process(12, kFrom, kFrom.addDays(1), r);
        QCOMPARE(cards.row(a.id)->hours, 8.25);
        QCOMPARE(cards.row(a.id)->rndTimeIn, QStringLiteral("08:00"));
        QCOMPARE(cards.row(b.id)->hours, 0.0);
        QCOMPARE(cards.row(b.id)->rndTimeIn, QString());
        // Nor can it be edited, or its type changed.
        b.rndTimeIn = QStringLiteral("07:00");
        QVERIFY(!cards.save(b));
        QVERIFY(!cards.setType(b.id, kAway));
        QCOMPARE(cards.row(b.id)->rndTimeIn, QString());
    }

    void invalidTimesRefused_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("in") << 0 << "25:00" << "Invalid Time In !";
        QTest::newRow("out") << 1 << "12:60" << "Invalid Time Out !";
        QTest::newRow("rounded in") << 2 << "8h" << "Invalid Rounded Time In !";
        QTest::newRow("rounded out") << 3 << "1:2:3" << "Invalid Rounded Time Out !";
    }
    void invalidTimesRefused()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        PunchRow r;
        QString* fields[] = {&r.timeIn, &r.timeOut, &r.rndTimeIn, &r.rndTimeOut};
        *fields[field] = text;
        QCOMPARE(invalidTimeMessage(r), message);
        *fields[field] = QStringLiteral("__:__");
        QCOMPARE(invalidTimeMessage(r), QString());
    }

    // Opening creates the row at once; saving is refused once the payroll
    // has taken the hours over, and nothing changes.
    void allocationGuard_data() { TestDatabases::addBackendRows(); }
    void allocationGuard()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);
        PunchCards cards(*d);
        const OpenRun run = *cards.openRun(QStringLiteral("M"));
        OvertimeAllocations allocations(*d);
        QVERIFY(!allocations.find(2025, 3, 12));
        Allocation a = allocations.open(run, 12, kFrom, kTo);
        const std::optional<Allocation> created = allocations.find(2025, 3, 12);
        QVERIFY(created);
        QCOMPARE(created->from, kFrom);
        QCOMPARE(created->to, kTo);
        QCOMPARE(created->runFrq, QStringLiteral("M"));
        QVERIFY(!created->taken);
        QCOMPARE(periodMismatchQuestion(a, kFrom, kTo), QString());
        QVERIFY(periodMismatchQuestion(a, kFrom, QDate(2025, 3, 31)).startsWith(QStringLiteral("Period Mis-Match !")));

        a.ot15 = 4.5;
        QVERIFY(allocations.save(a, QDate(2025, 3, 1), QDate(2025, 3, 31)));
        QCOMPARE(allocations.find(2025, 3, 12)->ot15, 4.5);
        QCOMPARE(allocations.find(2025, 3, 12)->to, QDate(2025, 3, 31));

        d->exec(QStringLiteral("update tbleHrs set eUpdated = ? where Empno = 12"), {true});
        a.ot15 = 9;
        QVERIFY(!allocations.save(a, QDate(2025, 3, 1), QDate(2025, 3, 31)));
        QCOMPARE(allocations.find(2025, 3, 12)->ot15, 4.5);
        QVERIFY(allocations.open(run, 12, kFrom, kTo).taken);
        QCOMPARE(d->scalar(QStringLiteral("select count(*) from tbleHrs")).toInt(), 1);
    }

    // The payroll takes the hours of a run once: an allocation waits for a
    // pass under way (the payroll's lock), the pass pays the hours saved
    // before it and marks them taken, and a later allocation is refused.
    void thePassTakesTheHours_data() { TestDatabases::addBackendRows(); }
    void thePassTakesTheHours()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);
        d->exec(QStringLiteral("update tblEmp set TaxStat = 'Single', TypId = 1"));
        for (int empNo : {12, 13})
            d->exec(QStringLiteral("insert into tblSalaries (EmpNo, ASal, EDate) values (?, ?, ?)"),
                    {empNo, qint64(12000) * 10000, QVariant::fromValue(QDate(2020, 1, 1))});
        const OpenRun run = *PunchCards(*d).openRun(QStringLiteral("M"));
        OvertimeAllocations allocations(*d);
        Allocation a = allocations.open(run, 12, run.from, run.to);
        a.ot15 = 4;
        QVERIFY(allocations.save(a, run.from, run.to));

        {
            // Another clerk's pass holds the monthly payroll.
            auto other = db::openDatabase(d->location(), db::DatabaseKind::Payroll);
            const auto pass = payroll::lockFrequency(*other, payroll::Frequency::Monthly);
            a.ot15 = 6;
            QVERIFY_THROWS_EXCEPTION(db::LockBusy, allocations.save(a, run.from, run.to));
            QCOMPARE(allocations.find(2025, 3, 12)->ot15, 4.0);
        }

        QTemporaryDir home;
        const Settings settings(home.filePath(QStringLiteral("larkset.ini")));
        payroll::PayrollEngine engine(*d, settings);
        const payroll::PassResult pass = engine.processRun(engine.loadRun(payroll::Frequency::Monthly, 2025, 3));
        QCOMPARE(pass.processed, 2);
        QVERIFY(pass.failures.empty());
        QCOMPARE(d->scalar(QStringLiteral("select Hrs from tblRuns where EmpNo = 12 and RunYear = 2025 and RunNo = 3 "
                                          "and FieldCode = 'OT2'"))
                     .toDouble(),
                 4.0);
        QVERIFY(allocations.find(2025, 3, 12)->taken);

        a.ot15 = 6;
        QVERIFY(!allocations.save(a, run.from, run.to));
        QCOMPARE(allocations.find(2025, 3, 12)->ot15, 4.0);
    }
};

QTEST_GUILESS_MAIN(TestPunchCards)
#include "tst_punch_cards.moc"
