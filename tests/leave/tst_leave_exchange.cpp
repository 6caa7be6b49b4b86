// Leave exchanged with time-and-attendance and posted in bulk, on SQLite
// and PostgreSQL: the leave clocking a ledger row makes (vacation and sick,
// the offsets), its write-back to the clockings database, the fetch from the
// attendance simulator (rounding, night shifts, the end of the period,
// locked rows, re-fetching, the messages), the copy over a range of dates
// and the planner import.
#include "attendance/Clockings.h"
#include "attendance/TimeSpaceSimulator.h"
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "leave/AttendanceExchange.h"
#include "leave/BulkLeave.h"
#include "leave/Ledger.h"
#include "support/TestDatabases.h"

#include <QTest>

using namespace lark;
using namespace lark::leave;
using lark::attendance::TimeSpaceSimulator;
using lark::test::TestDatabases;

// Registers Amounts with Qt's meta-type system so QTest::addColumn<Amounts> and QFETCH can carry
// it through the rows of clocking_data.
Q_DECLARE_METATYPE(lark::leave::Amounts)

namespace {

// Application login for the attendance simulator: site() creates the simulator database with it,
// and request() sends it, so a fetch connects unless a row overrides the password.
const QString kUser = QStringLiteral("lark");
const QString kPass = QStringLiteral("s3cret");
// The period every fetch, post and planner import works within; kTo also serves as the day of the
// last-second fetch row.
const QDate kFrom(2025, 3, 1);
const QDate kTo(2025, 3, 31);

// Inserts an active payroll employee whose name is built from the number, so each number gives a
// distinct row; doe becomes the engagement date that copy() later moves for employee 7.
void addEmployee(db::Database& d, int empNo, const QDate& doe)
{
    d.exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE) "
                          "values (?, 'I', ?, 'Camilleri', 'Active', 'M', 'N', ?)"),
           {empNo, QStringLiteral("Name%1").arg(empNo), QVariant::fromValue(doe)});
}

// Starts from a value-initialised Amounts, so every slot not listed is zero, then sets the listed
// indexes; e.g. {{0, -8}, {1, -2}} gives slot 0 -8 and slot 1 -2, and a repeated index keeps its
// last value. The clocking rows show slot 0 read as vacation and slot 1 as sick.
Amounts amountsOf(std::initializer_list<std::pair<int, double>> values)
{
    Amounts a{};
    for (const auto& [i, v] : values)
        a[i] = v;
    return a;
}

// Counts ledger rows matching a raw SQL condition appended after where; the default condition is
// always true, so it counts every row.
int ledgerCount(db::Database& d, const QString& where = QStringLiteral("1 = 1"))
{
    return d.scalar(QStringLiteral("select count(*) from tblLveTrans where ") + where).toInt();
}

}  // namespace

// Qt Test fixture: each slot with a _data partner runs once per data row, and each run builds its
// own databases through m_dbs, so no row sees another row's data.
class TestLeaveExchange : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

    // Employees 3 and 7 on the payroll; 3 is in the clockings database as
    // EmpId 1 (card 0042) and in the attendance product as user 1001.
    struct Site {
        // Payroll database: tblEmp, the leave ledger tblLveTrans, public holidays tblPub and the
        // planner tblLvePlan.
        std::unique_ptr<db::Database> pay;
        // Clockings database with its own TblEmp and tblClocks, the target of write-back.
        std::unique_ptr<db::Database> clocks;
        // Attendance simulator; its database holds users and the interface table LRK_Lvetrans that
        // fetches read.
        std::unique_ptr<TimeSpaceSimulator> ts;
    };
    // Builds all three databases fresh on one backend. The clockings TblEmp row links by IdCardNo
    // '3' to payroll employee 3, while employee 7 gets no clockings row, which the write-back and
    // copy tests rely on.
    Site site(db::Backend backend)
    {
        Site s;
        s.pay = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        addEmployee(*s.pay, 3, QDate(2020, 1, 1));
        addEmployee(*s.pay, 7, QDate(2020, 1, 1));
        s.clocks = attendance::createClockings(m_dbs.fresh(backend));
        s.clocks->exec(QStringLiteral("insert into TblEmp (IdCardNo, punchcardno, name, surname) values "
                                      "('3', '0042', 'Rita', 'Camilleri')"));
        const db::ConnectionSpec tsLocation = m_dbs.fresh(backend);
        // The simulator database must exist before the simulator is constructed on that location;
        // it is created with kUser/kPass, so a request carrying a different password fails to
        // connect.
        TimeSpaceSimulator::createDatabase(tsLocation, kUser, kPass);
        s.ts = std::make_unique<TimeSpaceSimulator>(tsLocation);
        // Maps product user 1001 to id 3; every recordAbsence call uses 1001, and employee 7 has
        // no users row, which the "not a product user" message row depends on.
        s.ts->database().exec(QStringLiteral("insert into users (id, no, name, surname) values (3, 1001, 'Rita', 'C')"));
        return s;
    }

    // Defaults: employee 3, the whole period, step 1 (minutes kept as they are, per the rounding
    // rows), rounding up and no night shift. refetchLocked and fetchMessages use these; fetch
    // passes step 15.
    static FetchRequest request(int step = 1, RoundType type = RoundType::Next, bool nightShift = false)
    {
        FetchRequest r;
        r.empNo = 3;
        r.from = kFrom;
        r.to = kTo;
        r.roundStep = step;
        r.roundType = type;
        r.nightShift = nightShift;
        r.appUser = kUser;
        r.appPassword = kPass;
        return r;
    }

private Q_SLOTS:
    void rounding_data()
    {
        // Worked: 95 rounded Next by 15 gives 105 and Previous gives 90; an exact multiple like 90
        // is unchanged either way; step 0 is treated as 1, leaving 95; 1 minute Next by 60 becomes
        // a whole hour, and 59 Previous by 60 drops to 0.
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("rounded");
        QTest::newRow("95 next 15") << 95 << 15 << int(RoundType::Next) << 105;
        QTest::newRow("95 previous 15") << 95 << 15 << int(RoundType::Previous) << 90;
        QTest::newRow("on a step, next") << 90 << 15 << int(RoundType::Next) << 90;
        QTest::newRow("on a step, previous") << 90 << 15 << int(RoundType::Previous) << 90;
        QTest::newRow("step 0 counts as 1") << 95 << 0 << int(RoundType::Next) << 95;
        QTest::newRow("1 minute next 60") << 1 << 60 << int(RoundType::Next) << 60;
        QTest::newRow("59 previous 60") << 59 << 60 << int(RoundType::Previous) << 0;
    }
    void rounding()
    {
        QFETCH(int, minutes);
        QFETCH(int, step);
        QFETCH(int, type);
        QFETCH(int, rounded);
        // The rounding type travels as an int column and is cast back here.
        QCOMPARE(roundMinutes(minutes, step, RoundType(type)), rounded);
    }

    // The clocking of a row: its description, hours and the questions asked.
    void clocking_data()
    {
        // Inputs are the stored ledger amounts, the sick and leave offsets, how offsets are chosen
        // and the scripted answers; outputs are the description, hours, the vacation-and-sick flag
        // and the exact prompt texts.
        QTest::addColumn<Amounts>("stored");
        QTest::addColumn<double>("sickOffset");
        QTest::addColumn<double>("leaveOffset");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("desc");
        QTest::addColumn<double>("hours");
        QTest::addColumn<bool>("both");
        QTest::addColumn<QStringList>("questions");
        // The question shows the offset with two decimals; the sick row shows the sick offset of
        // 1.00 instead of the leave offset.
        const QString incl = QStringLiteral("Include 0.50 Hours for Attendance purposes ?");
        const int ask = int(OffsetChoice::AskPerType);
        // Vacation -8 with sick -2 reports Vacation at 8 hours, sets the both flag, and asks
        // nothing because both offsets are zero; hours are the size of the negative stored
        // amounts.
        QTest::newRow("vacation and sick") << amountsOf({{0, -8}, {1, -2}}) << 0.0 << 0.0 << ask << QList<bool>{}
                                           << "Vacation" << 8.0 << true << QStringList{};
        // A yes answer adds the 0.5 leave offset, 8 + 0.5 = 8.5; a no answer keeps 8.
        QTest::newRow("vacation, offset yes") << amountsOf({{0, -8}}) << 0.0 << 0.5 << ask << QList<bool>{true}
                                              << "Vacation" << 8.5 << false << QStringList{incl};
        QTest::newRow("vacation, offset no") << amountsOf({{0, -8}}) << 0.0 << 0.5 << ask << QList<bool>{false}
                                             << "Vacation" << 8.0 << false << QStringList{incl};
        // Sick only takes the sick offset: 4 + 1.0 = 5.
        QTest::newRow("sick takes the sick offset") << amountsOf({{1, -4}}) << 1.0 << 0.5 << ask << QList<bool>{true}
                                                   << "Sick" << 5.0 << false
                                                   << QStringList{QStringLiteral("Include 1.00 Hours for Attendance purposes ?")};
        // Slots 2 and 8 report as Other, and each type is asked separately with its name as a
        // prefix; yes then no gives 2 + 0.5 + 1 = 3.5.
        QTest::newRow("other types, asked each") << amountsOf({{2, -2}, {8, -1}}) << 0.0 << 0.5 << ask
                                                 << QList<bool>{true, false} << "Other" << 3.5 << false
                                                 << QStringList{QStringLiteral("Half-Sick: ") + incl,
                                                                QStringLiteral("Un-Paid: ") + incl};
        // IncludeAll adds the offset per type without asking, 2 + 0.5 + 1 + 0.5 = 4; IncludeNone
        // adds nothing and asks nothing.
        QTest::newRow("bulk: all offsets") << amountsOf({{2, -2}, {8, -1}}) << 0.0 << 0.5
                                           << int(OffsetChoice::IncludeAll) << QList<bool>{} << "Other" << 4.0 << false
                                           << QStringList{};
        QTest::newRow("bulk: no offsets") << amountsOf({{0, -8}}) << 0.0 << 0.5 << int(OffsetChoice::IncludeNone)
                                          << QList<bool>{} << "Vacation" << 8.0 << false << QStringList{};
    }
    void clocking()
    {
        QFETCH(Amounts, stored);
        QFETCH(double, sickOffset);
        QFETCH(double, leaveOffset);
        QFETCH(int, choice);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, desc);
        QFETCH(double, hours);
        QFETCH(bool, both);
        QFETCH(QStringList, questions);
        QStringList asked;
        // Each prompt is recorded and answered with the scripted answer at the same position;
        // QList::value gives false past the end, so an unexpected question gets no and shows up as
        // a mismatch in asked.
        const LeaveClocking c = clockingFor(stored, {sickOffset, leaveOffset}, OffsetChoice(choice), [&](const QString& q) {
            asked << q;
            return answers.value(asked.size() - 1);
        });
        QCOMPARE(c.eventDesc, desc);
        QCOMPARE(c.hours, hours);
        QCOMPARE(c.vacationAndSick, both);
        QCOMPARE(asked, questions);
    }

    void offsetSetting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // Settings text that does not parse as a number, including empty text, gives 0.
        QTest::newRow("number") << "0.5" << 0.5;
        QTest::newRow("not a number") << "half" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void offsetSetting()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(offsetValue(text), value);
    }

    // Posting, editing and deleting ledger rows with a clockings link.
    void writeBack_data() { TestDatabases::addBackendRows(); }
    void writeBack()
    {
        QFETCH(db::Backend, backend);
        Site s = site(backend);
        // The scripted prompter hands out queued answers in order and records every text shown;
        // the scoped object installs it for this test, so library prompts reach it and not a user.
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        LeaveLedger ledger(*s.pay);
        // Offsets in the same order as clockingFor's: sick 0.0, leave 0.5.
        ClockingsWriter writer(*s.pay, *s.clocks, {0.0, 0.5});
        Posting first;
        first.leaveDate = QDate(2025, 3, 10);
        first.amounts = amountsOf({{0, 8}, {1, 2}});
        // Posting fills first.trid, which the write-back, the edit and the removal below all use.
        ledger.post(first, 3, kFrom, kTo);
        // A later row of another employee has the highest trid: the write-back
        // must still take the row just posted.
        Posting later;
        later.leaveDate = QDate(2025, 3, 11);
        later.amounts = amountsOf({{0, 1}});
        ledger.post(later, 7, kFrom, kTo);
        // One answer for the single offset question on the vacation part, giving 8 + 0.5 = 8.5 as
        // checked below.
        prompts.answer(Answer::Yes);  // include the 0.50 offset
        QVERIFY(writer.writeBack(first.trid, true));
        // The vacation-and-sick warning comes after the offset question, so it is the last text
        // shown.
        QCOMPARE(prompts.texts().last(), QStringLiteral("Cannot Post Vacation and Sick leave in the same transaction !\r\r"
                                                        "Only Vacation leave will be recorded in Attendance !"));
        // Reads back every column write-back sets; exactly one clocking row must exist.
        db::Query q = s.clocks->query(QStringLiteral(
            "select cardid, EventDesc, event, trTime, origin, InOut, state, empno, empname, trdisabled, valid, trDate, "
            "lveHrs, lveHrsBNT, EmpRef, ExternalID from tblClocks"));
        q.exec();
        QVERIFY(q.next());
        // ExternalID carries the ledger trid after a fixed prefix.
        QCOMPARE(q.text(QStringLiteral("ExternalID")), QStringLiteral("LKH%1").arg(first.trid));
        QCOMPARE(q.text(QStringLiteral("EventDesc")), QStringLiteral("Vacation"));
        QCOMPARE(q.real(QStringLiteral("lveHrs")), 8.5);
        QCOMPARE(q.text(QStringLiteral("cardid")), QStringLiteral("0042"));
        QCOMPARE(q.text(QStringLiteral("empno")), QStringLiteral("1#3"));
        QCOMPARE(q.text(QStringLiteral("empname")), QStringLiteral("Rita Camilleri"));
        QCOMPARE(q.text(QStringLiteral("InOut")), QStringLiteral("LVE"));
        QCOMPARE(q.text(QStringLiteral("origin")), QStringLiteral("MN(lhr)"));
        QCOMPARE(q.text(QStringLiteral("state")), QStringLiteral("PC"));
        // A leave clocking has midnight as its time and the leave date as its date.
        QCOMPARE(q.text(QStringLiteral("trTime")), QStringLiteral("00:00"));
        QCOMPARE(q.date(QStringLiteral("trDate")), QDate(2025, 3, 10));
        QCOMPARE(q.integer(QStringLiteral("EmpRef")), 3);
        QVERIFY(q.boolean(QStringLiteral("valid")));
        QVERIFY(!q.boolean(QStringLiteral("trdisabled")));
        QVERIFY(!q.next());

        // Edited to 4 hours of sick: the clocking is replaced, not added to.
        first.amounts = amountsOf({{1, 4}});
        // Posting first again with its trid set edits that ledger row instead of adding one.
        ledger.post(first, 3, kFrom, kTo);
        // The sick offset is 0, so nothing is asked and 4 hours is written; the queue stays empty,
        // which scriptUsedUp checks at the end.
        QVERIFY(writer.writeBack(first.trid, false));
        QCOMPARE(s.clocks->scalar(QStringLiteral("select count(*) from tblClocks")).toInt(), 1);
        QCOMPARE(s.clocks->scalar(QStringLiteral("select EventDesc from tblClocks")).toString(), QStringLiteral("Sick"));
        QCOMPARE(s.clocks->scalar(QStringLiteral("select lveHrs from tblClocks")).toDouble(), 4.0);

        // Employee 7 is not in the clockings database; a gone row is not found.
        QVERIFY(!writer.writeBack(later.trid, true));
        // Qt text doubles an ampersand to show a single one, so the expected strings contain "&&".
        QCOMPARE(prompts.lastText(), QStringLiteral("T&&A not updated. Cannot locate Employee !"));
        // No ledger row has this trid.
        QVERIFY(!writer.writeBack(999999, false));
        QCOMPARE(prompts.lastText(), QStringLiteral("Record not Found! Could Not Update T&&A Database !"));

        // Deleting the row removes its clocking.
        writer.removeFor(first.trid);
        QCOMPARE(s.clocks->scalar(QStringLiteral("select count(*) from tblClocks")).toInt(), 0);
        // Confirms every queued answer was taken, so a question that went missing would fail here.
        QVERIFY(prompts.scriptUsedUp());
    }

    // Fetching: 95 minutes of annual leave rounded either way, with the
    // day a transaction belongs to (night shifts, the last minute of To).
    void fetch_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<bool>("nightShift");
        QTest::addColumn<int>("type");
        QTest::addColumn<QDate>("day");
        // Worked: 95 minutes at step 15 rounds Next to 105, which is 1.75 hours, and Previous to
        // 90, which is 1.5 hours, stored as negative leave. With night shift, 06:00 belongs to the
        // previous day while 11:00 stays on its own day; without night shift 06:00 stays. Thirty
        // seconds before midnight of kTo is still inside the period.
        QTest::addColumn<double>("vac");
        const int next = int(RoundType::Next);
        const int previous = int(RoundType::Previous);
        auto rows = [&](const QString& b, db::Backend backend) {
            // newRow returns a reference; taking its address lets each line below stream into the
            // row through *row(...), with the backend name prefixed so SQLite and PostgreSQL rows
            // get distinct names.
            auto row = [&](const char* n) { return &QTest::newRow(qPrintable(b + u' ' + QLatin1String(n))); };
            *row("next") << backend << QDateTime(QDate(2025, 3, 12), QTime(9, 0)) << false << next
                         << QDate(2025, 3, 12) << -1.75;
            *row("previous") << backend << QDateTime(QDate(2025, 3, 12), QTime(9, 0)) << false << previous
                             << QDate(2025, 3, 12) << -1.5;
            *row("night shift, 06:00") << backend << QDateTime(QDate(2025, 3, 12), QTime(6, 0)) << true << next
                                       << QDate(2025, 3, 11) << -1.75;
            *row("night shift, 11:00") << backend << QDateTime(QDate(2025, 3, 12), QTime(11, 0)) << true << next
                                       << QDate(2025, 3, 12) << -1.75;
            *row("day shift, 06:00") << backend << QDateTime(QDate(2025, 3, 12), QTime(6, 0)) << false << next
                                     << QDate(2025, 3, 12) << -1.75;
            *row("last minute of To") << backend << QDateTime(kTo, QTime(23, 59, 30)) << false << next << kTo
                                      << -1.75;
        };
        rows(QStringLiteral("sqlite"), db::Backend::SQLite);
        // PostgreSQL rows are added only when a server is available, so the test still runs on
        // SQLite alone.
        if (TestDatabases::havePostgres())
            rows(QStringLiteral("postgres"), db::Backend::PostgreSQL);
    }
    void fetch()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QDateTime, at);
        QFETCH(bool, nightShift);
        QFETCH(int, type);
        QFETCH(QDate, day);
        QFETCH(double, vac);
        Site s = site(backend);
        // The product computes by the day the fetch asks for: the absence is
        // recorded on the leave day itself.
        const int event = s.ts->recordAbsence(1001, QDateTime(day, at.time()), QStringLiteral("ANL"), 95);
        s.ts->database().exec(QStringLiteral("update LRK_Lvetrans set trDate = ? where trEvTransId = ?"), {at, event});
        TimeSpaceFetch fetch(*s.pay, *s.ts);
        std::vector<int> written;
        // Collects each trid passed to the after-post callback, checked against the stored row
        // below.
        fetch.setAfterPost([&](const Posting& p) { written.push_back(p.trid); });
        const FetchResult r = fetch.fetch(request(15, RoundType(type), nightShift));
        // On failure the fetch errors are printed, joined by '|'.
        QVERIFY2(r.ok, qPrintable(r.errors.join(u'|')));
        QCOMPARE(r.posted, 1);
        db::Query q = s.pay->query(QStringLiteral("select trid, EmpNo, Oper, LeaveDate, Vac, RunNo, Third_Party, Locked, "
                                                  "ext_id from tblLveTrans"));
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.date(QStringLiteral("LeaveDate")), day);
        QCOMPARE(q.real(QStringLiteral("Vac")), vac);
        // Fetched rows carry Oper APP, run 100, the Third_Party flag, and ext_id holding the
        // product's event id.
        QCOMPARE(q.text(QStringLiteral("Oper")), QStringLiteral("APP"));
        QCOMPARE(q.integer(QStringLiteral("RunNo")), 100);
        QVERIFY(q.boolean(QStringLiteral("Third_Party")));
        QCOMPARE(q.integer(QStringLiteral("ext_id")), event);
        QCOMPARE(written, std::vector<int>{q.integer(QStringLiteral("trid"))});
        QVERIFY(!q.next());
        // totals are in minutes and negative: a Vac of -1.75 gives -105.
        QCOMPARE(r.totals[0], -int(vac * 60));
        // The fetch marks the transaction processed, which is why the second fetch finds nothing
        // new.
        QCOMPARE(s.ts->database().scalar(QStringLiteral("select trProcessed from LRK_Lvetrans where trEvTransId = ?"),
                                         {event}).toInt(), 1);
        // Fetching again finds nothing new.
        const FetchResult again = fetch.fetch(request(15, RoundType(type), nightShift));
        QCOMPARE(again.posted, 0);
        QCOMPARE(again.notice(), QStringLiteral("No Transactions have been Scanned !"));
        QCOMPARE(ledgerCount(*s.pay), 1);
    }

    // A transaction sent again: an unlocked import is replaced, a locked
    // one is neither deleted nor posted again.
    void refetchLocked_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<bool>("locked");
        auto rows = [&](const QString& b, db::Backend backend) {
            QTest::newRow(qPrintable(b + QStringLiteral(" unlocked"))) << backend << false;
            QTest::newRow(qPrintable(b + QStringLiteral(" locked"))) << backend << true;
        };
        rows(QStringLiteral("sqlite"), db::Backend::SQLite);
        if (TestDatabases::havePostgres())
            rows(QStringLiteral("postgres"), db::Backend::PostgreSQL);
    }
    void refetchLocked()
    {
        QFETCH(db::Backend, backend);
        QFETCH(bool, locked);
        Site s = site(backend);
        // 240 minutes of SCK at the default step 1 becomes Sick -4 on the ledger.
        const int event = s.ts->recordAbsence(1001, QDateTime(QDate(2025, 3, 5), QTime(9, 0)), QStringLiteral("SCK"), 240);
        TimeSpaceFetch fetch(*s.pay, *s.ts);
        QCOMPARE(fetch.fetch(request()).posted, 1);
        const int trid = s.pay->scalar(QStringLiteral("select trid from tblLveTrans")).toInt();
        LeaveLedger(*s.pay).setLocked({trid}, locked);
        // Clearing trProcessed offers the same transaction to the next fetch.
        s.ts->database().exec(QStringLiteral("update LRK_Lvetrans set trProcessed = 0 where trEvTransId = ?"), {event});
        const FetchResult r = fetch.fetch(request());
        QVERIFY(r.ok);
        // Unlocked: the old row is deleted and a new one is posted, so the count stays 1 but the
        // trid changes. Locked: nothing is posted and the original trid stays. Either way Sick is
        // -4.
        QCOMPARE(r.posted, locked ? 0 : 1);
        QCOMPARE(ledgerCount(*s.pay), 1);
        QCOMPARE(s.pay->scalar(QStringLiteral("select trid from tblLveTrans")).toInt() == trid, locked);
        QCOMPARE(s.pay->scalar(QStringLiteral("select Sick from tblLveTrans")).toDouble(), -4.0);
    }

    // What the fetch tells when it cannot or finds nothing to take.
    void fetchMessages_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        auto rows = [&](const QString& b, db::Backend backend) {
            auto row = [&](const char* n) { return &QTest::newRow(qPrintable(b + u' ' + QLatin1String(n))); };
            *row("wrong password") << backend << "password" << false << "Cannot Connect to Time && Space Database !";
            *row("not a product user") << backend << "user" << false << "Employee not found in Time && Space !";
            *row("deletion only") << backend << "deletion" << true
                                  << "Transactions have been Scanned but none found for Editing!";
            *row("work only") << backend << "work" << true << "No Transactions have been Scanned !";
            *row("zero leave") << backend << "prl" << true << "WARNING! Date Found with Zero Leave Total";
            *row("outside the period") << backend << "outside" << false
                                       << "Error Updating Leave from Time && Space !\r\rInvalid Date Input !";
        };
        rows(QStringLiteral("sqlite"), db::Backend::SQLite);
        if (TestDatabases::havePostgres())
            rows(QStringLiteral("postgres"), db::Backend::PostgreSQL);
    }
    void fetchMessages()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, setup);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        Site s = site(backend);
        FetchRequest r = request();
        const QDateTime at(QDate(2025, 3, 5), QTime(9, 0));
        // setup chooses one cause per row: a wrong password, an employee with no product user, or
        // one kind of interface transaction.
        if (setup == u"password")
            r.appPassword = QStringLiteral("wrong");
        else if (setup == u"user")
            r.empNo = 7;
        else if (setup == u"deletion")
            s.ts->recordDeletion(1001, at, 77);
        else if (setup == u"work")
            s.ts->recordAbsence(1001, at, QStringLiteral("WRK"), 480);
        else if (setup == u"prl")
            s.ts->recordAbsence(1001, at, QStringLiteral("PRL"), 60);
        else if (setup == u"outside") {
            // Night shift puts 1 March 06:00 on 28 February, before From.
            s.ts->recordAbsence(1001, QDateTime(QDate(2025, 2, 28), QTime(6, 0)), QStringLiteral("ANL"), 60);
            // The absence is recorded before From and its timestamp then moved to 06:00 on From,
            // so only the night-shift rule puts it outside the period.
            s.ts->database().exec(QStringLiteral("update LRK_Lvetrans set trDate = ?"),
                                  {QDateTime(kFrom, QTime(6, 0))});
            r.nightShift = true;
        }
        const FetchResult result = TimeSpaceFetch(*s.pay, *s.ts).fetch(r);
        QCOMPARE(result.ok, ok);
        // The expected text may arrive as an error, a warning or the notice; any of the three
        // passes.
        const QStringList shown = result.errors + result.warnings + QStringList{result.notice()};
        QVERIFY2(shown.contains(message), qPrintable(shown.join(u'|')));
        // No setup posts a ledger row, not even the zero-leave PRL row, which only warns.
        QCOMPARE(ledgerCount(*s.pay), 0);
        // Work transactions are cleared out of the interface table.
        QCOMPARE(s.ts->database().scalar(QStringLiteral("select count(*) from LRK_Lvetrans where trCateg <> 'GRP_Leave'"))
                     .toInt(),
                 0);
    }

    void copyPeriod_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("problem");
        // An empty string means the period is usable: a missing end or To before From gives a
        // message, while a one-day period passes.
        QTest::newRow("no From") << QDate() << kTo << "Enter Copy Period !";
        QTest::newRow("no To") << kFrom << QDate() << "Enter Copy Period !";
        QTest::newRow("To before From") << kTo << kFrom << "Invalid Period !";
        QTest::newRow("one day") << kFrom << kFrom << "";
    }
    void copyPeriod()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, problem);
        QCOMPARE(copyPeriodProblem(from, to), problem);
    }

    // 8 hours of vacation copied over Monday 2 June .. Sunday 8 June 2025.
    // Employee 7 is engaged on Wednesday; employee 3 has an entitlement row
    // on Tuesday; Thursday 5 June is made a public holiday.
    void copy_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("weekends");  // skip Saturdays and Sundays
        QTest::addColumn<bool>("holidays");
        QTest::addColumn<bool>("overwrite");
        // Digits follow QDate::dayOfWeek, 1 for Monday through 7 for Sunday.
        QTest::addColumn<QString>("days3");  // days of the week employee 3 gets -8 vacation
        QTest::addColumn<QString>("days7");
        // Worked: skipping weekends without overwrite gives Monday, Wednesday, Thursday and Friday
        // (Tuesday's row is kept), which is 4; with overwrite all five weekdays. Every day with
        // holidays skipped drops Tuesday and Thursday: 1, 3, 5, 6, 7, which is 5. For all
        // employees, employee 3 gets five days and employee 7, engaged Wednesday, gets three, for
        // 8.
        QTest::addColumn<int>("count");
        auto rows = [&](const QString& b, db::Backend backend) {
            auto row = [&](const char* n) { return &QTest::newRow(qPrintable(b + u' ' + QLatin1String(n))); };
            *row("weekends skipped, no overwrite") << backend << false << true << false << false << "1345" << "" << 4;
            *row("weekends skipped, overwrite") << backend << false << true << false << true << "12345" << "" << 5;
            *row("every day, holiday skipped") << backend << false << false << true << false << "13567" << "" << 5;
            *row("all employees, engaged mid-week") << backend << true << true << false << true << "12345" << "345"
                                                    << 8;
        };
        rows(QStringLiteral("sqlite"), db::Backend::SQLite);
        if (TestDatabases::havePostgres())
            rows(QStringLiteral("postgres"), db::Backend::PostgreSQL);
    }
    void copy()
    {
        QFETCH(db::Backend, backend);
        QFETCH(bool, all);
        QFETCH(bool, weekends);
        QFETCH(bool, holidays);
        QFETCH(bool, overwrite);
        QFETCH(QString, days3);
        QFETCH(QString, days7);
        QFETCH(int, count);
        Site s = site(backend);
        const QDate monday(2025, 6, 2);
        // Employee 7 is engaged on Wednesday, so the copy must not post for 7 before then.
        s.pay->exec(QStringLiteral("update tblEmp set DOE = ? where EmpNo = 7"), {QVariant::fromValue(monday.addDays(2))});
        // An existing Tuesday row for employee 3 that the copy must skip, or replace when
        // overwriting.
        s.pay->exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac) values (3, 'ENT', ?, 10)"),
                    {QVariant::fromValue(monday.addDays(1))});
        s.pay->exec(QStringLiteral("insert into tblPub (PubYear, PubDesc, PubDate) values (2025, 'Holiday', ?)"),
                    {QVariant::fromValue(monday.addDays(3))});
        CopyRequest r;
        // The rows checked below carry Oper APP, the operation passed here.
        r.oper = kApplied;
        r.amounts = amountsOf({{0, -8}});
        r.from = monday;
        r.to = monday.addDays(6);
        r.empNo = 3;
        r.allEmployees = all;
        // One flag drives both weekend days.
        r.skipSaturdays = r.skipSundays = weekends;
        r.skipHolidays = holidays;
        r.overwrite = overwrite;
        // With a clockings link each copied row is written back once.
        ClockingsWriter writer(*s.pay, *s.clocks, {});
        ScriptedPrompter prompts;
        ScopedPrompter scoped(prompts);
        int writtenBack = 0;
        // Called for each copied row with whether it was added; only employee 3 is in the
        // clockings database, so employee 7's write-backs return false and are not counted.
        QCOMPARE(BulkLeave(*s.pay).copy(r, [&](const Posting& p, bool added) {
            writtenBack += writer.writeBackCopied(p, added, false) ? 1 : 0;
        }), count);
        for (const auto& [emp, days] : {std::pair{3, days3}, std::pair{7, days7}}) {
            QString got;
            db::Query q = s.pay->query(QStringLiteral("select LeaveDate from tblLveTrans where EmpNo = ? and Oper = 'APP' "
                                                      "and Vac = -8 and Third_Party = ? and Locked = ? order by LeaveDate"));
            // Copied rows are expected with both Third_Party and Locked false.
            q.bind(emp).bind(false).bind(false).exec();
            while (q.next())
                got += QString::number(q.date(QStringLiteral("LeaveDate")).dayOfWeek());
            QCOMPARE(got, days);
        }
        // Without overwrite Tuesday's entitlement is untouched; with it the
        // row itself is replaced.
        QCOMPARE(ledgerCount(*s.pay, QStringLiteral("EmpNo = 3 and Oper = 'ENT' and Vac = 10")), overwrite ? 0 : 1);
        // Employee 3 holds one row per copied day, plus the Tuesday row only when it was not
        // overwritten.
        QCOMPARE(ledgerCount(*s.pay, QStringLiteral("EmpNo = 3")), int(days3.size()) + (overwrite ? 0 : 1));
        // Only employee 3 is in the clockings database: one clocking per row.
        QCOMPARE(s.clocks->scalar(QStringLiteral("select count(*) from tblClocks")).toInt(), int(days3.size()));
        QCOMPARE(writtenBack, int(days3.size()));
    }

    // A planner day of 4 hours posts Vac -4; importing again posts nothing
    // unless overwriting, and never a second row.
    void planner_data() { TestDatabases::addBackendRows(); }
    void planner()
    {
        QFETCH(db::Backend, backend);
        Site s = site(backend);
        const QDate day(2025, 3, 14);
        // Employee 3 has 4 hours still to transfer and employee 7 has 8; the next day's row for
        // employee 3 is already flagged txed and must be ignored.
        s.pay->exec(QStringLiteral("insert into tblLvePlan (empno, LPDate, LPVal, txed) values (3, ?, 4, ?)"),
                    {QVariant::fromValue(day), false});
        s.pay->exec(QStringLiteral("insert into tblLvePlan (empno, LPDate, LPVal, txed) values (7, ?, 8, ?)"),
                    {QVariant::fromValue(day), false});
        s.pay->exec(QStringLiteral("insert into tblLvePlan (empno, LPDate, LPVal, txed) values (3, ?, 8, ?)"),
                    {QVariant::fromValue(day.addDays(1)), true});  // already transferred
        BulkLeave bulk(*s.pay);
        QCOMPARE(bulk.pendingPlannerRows(3, kFrom, kTo), 1);
        // -1 selects every employee: two pending rows.
        QCOMPARE(bulk.pendingPlannerRows(-1, kFrom, kTo), 2);
        // LPVal 4 becomes Vac -4 on an APP row.
        QCOMPARE(bulk.importPlanner(3, kFrom, kTo, false), 1);
        QCOMPARE(ledgerCount(*s.pay, QStringLiteral("EmpNo = 3 and Oper = 'APP' and Vac = -4")), 1);
        QCOMPARE(ledgerCount(*s.pay), 1);
        QCOMPARE(bulk.importPlanner(3, kFrom, kTo, false), 0);
        QCOMPARE(ledgerCount(*s.pay), 1);
        // Overwriting changes the vacation of the day's row and keeps its sick leave.
        s.pay->exec(QStringLiteral("update tblLveTrans set Vac = -1, Sick = -2"));
        // 2 counts the overwritten row for employee 3, reset to Vac -4 with its Sick -2 kept, and
        // a new row for employee 7.
        QCOMPARE(bulk.importPlanner(-1, kFrom, kTo, true), 2);
        QCOMPARE(ledgerCount(*s.pay, QStringLiteral("EmpNo = 3 and Vac = -4 and Sick = -2")), 1);
        QCOMPARE(ledgerCount(*s.pay, QStringLiteral("EmpNo = 7 and Vac = -8")), 1);
        QCOMPARE(ledgerCount(*s.pay), 2);
    }
};

// Generates a main without a GUI; the moc include is needed because the Q_OBJECT class is defined
// in this source file.
QTEST_GUILESS_MAIN(TestLeaveExchange)
#include "tst_leave_exchange.moc"
