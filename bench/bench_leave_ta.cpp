// Leave exchanged with time-and-attendance at size, on SQLite:
//  - a "Live" tick fetching a year of leave (365 transactions) for one
//    employee from the attendance simulator, over 50 employees, in ms per
//    tick, beside the same transactions read by one query per employee; and
//    a tick that finds nothing new (the steady state of "Live");
//  - the write-back of 1,000 ledger rows to the clockings database, beside
//    one transaction inserting the same 1,000 clockings.
#include "Harness.h"

#include "attendance/Clockings.h"
#include "attendance/TimeSpaceSimulator.h"
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "leave/AttendanceExchange.h"
#include "leave/Ledger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace lark;
using namespace lark::leave;

namespace {

// 50 employees × 365 days puts 18,250 absences and 18,250 leave transactions in the attendance
// database.
constexpr int kEmployees = 50;
constexpr int kDays = 365;
constexpr int kWriteBacks = 1000;
const QDate kFirst(2025, 1, 1);

// Only the database path is set, under the temporary directory.
db::ConnectionSpec sqlite(const QTemporaryDir& dir, const char* name)
{
    db::ConnectionSpec s;
    s.database = dir.filePath(QLatin1String(name));
    return s;
}

void addEmployee(db::Database& db, int n)
{
    db.exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE) "
                           "values (?, ?, ?, 'Vella', 'Active', 'M', ?, ?)"),
            {n, QStringLiteral("I%1").arg(n), QStringLiteral("Name%1").arg(n), QStringLiteral("N%1").arg(n),
             QVariant::fromValue(QDate(2005, 1, 1))});
}

// A year of one hour of annual leave a day for every employee, written as
// the product writes it, in one transaction.
void fillProduct(db::Database& ts)
{
    // Everything is written in one transaction. Payroll employee e is user number 1000 + e on this
    // side, and event numbers each transaction from 1 to 18,250.
    db::Transaction tx(ts);
    int event = 0;
    for (int e = 1; e <= kEmployees; ++e) {
        ts.exec(QStringLiteral("insert into users (id, no, name, surname) values (?, ?, 'N', 'S')"), {e, 1000 + e});
        for (int d = 0; d < kDays; ++d) {
            const QDate day = kFirst.addDays(d);
            ts.exec(QStringLiteral("insert into sim_absences (UserNo, day, categid, minutes) values (?, ?, 1, 60)"),
                    {1000 + e, QVariant::fromValue(day)});
            // Each transaction is dated at 09:00 on its day, with trProcessed 0.
            ts.exec(QStringLiteral("insert into LRK_Lvetrans (UserNo, trDate, trAction, trCateg, trEvTransId, trProcessed) "
                                   "values (?, ?, 'ADD', 'GRP_Leave', ?, 0)"),
                    {1000 + e, QDateTime(day, QTime(9, 0)), ++event});
        }
    }
    tx.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    ScriptedPrompter quiet;  // the write-back asks nothing without offsets
    ScopedPrompter scoped(quiet);

    // Payroll employees 1 to 50 match users 1001 to 1050, so each fetch request finds its
    // transactions.
    auto pay = db::createDatabase(sqlite(dir, "lark.db"), db::DatabaseKind::Payroll);
    {
        db::Transaction tx(*pay);
        for (int e = 1; e <= kEmployees; ++e)
            addEmployee(*pay, e);
        tx.commit();
    }
    const db::ConnectionSpec tsLocation = sqlite(dir, "ts.db");
    // The simulator database is created with the same application user and password that every
    // fetch request carries.
    attendance::TimeSpaceSimulator::createDatabase(tsLocation, QStringLiteral("lark"), QStringLiteral("pw"));
    attendance::TimeSpaceSimulator product(tsLocation);
    fillProduct(product.database());

    // Each request covers the whole of kFirst's year, with a round step of 15.
    auto request = [](int empNo) {
        FetchRequest r;
        r.empNo = empNo;
        r.from = kFirst;
        r.to = QDate(kFirst.year(), 12, 31);
        r.roundStep = 15;
        r.appUser = QStringLiteral("lark");
        r.appPassword = QStringLiteral("pw");
        return r;
    };

    // Baseline: the same transactions read by one query per employee.
    QElapsedTimer t;
    // The baseline is timed once rather than as a best of rounds. It runs before any fetch, so it
    // reads all 50 × 365 = 18,250 unprocessed rows.
    t.start();
    long read = 0;
    for (int e = 1; e <= kEmployees; ++e) {
        db::Query q = product.database().query(QStringLiteral(
            "select Id, trDate, trAction, trCateg, trEvTransId from LRK_Lvetrans where UserNo = ? and trDate >= ? "
            "and trDate < ? and trProcessed = 0"));
        q.bind(1000 + e).bind(QDateTime(kFirst, QTime(0, 0))).bind(QDateTime(kFirst.addYears(1), QTime(0, 0))).exec();
        while (q.next())
            ++read;
    }
    // The elapsed time is converted to milliseconds and divided by 50, giving milliseconds per
    // employee.
    const double baselineMs = double(t.nsecsElapsed()) / 1e6 / kEmployees;

    // The first pass over all 50 employees is the tick that posts leave, and posted adds up what
    // each fetch reports.
    TimeSpaceFetch fetch(*pay, product);
    t.restart();
    int posted = 0;
    for (int e = 1; e <= kEmployees; ++e)
        posted += fetch.fetch(request(e)).posted;
    const double tickMs = double(t.nsecsElapsed()) / 1e6 / kEmployees;

    // The same 50 requests are repeated after the first pass, and this is reported as the tick
    // that finds nothing new.
    t.restart();
    for (int e = 1; e <= kEmployees; ++e)
        fetch.fetch(request(e));
    const double idleMs = double(t.nsecsElapsed()) / 1e6 / kEmployees;

    std::printf("transactions read %ld, ledger rows posted %d\n", read, posted);
    std::printf("%-44s %9.2f ms/tick   baseline %-26s %8.2f ms   ratio %7.1f\n", "Live tick, a year of leave posted",
                tickMs, "one query of the same rows", baselineMs, tickMs / baselineMs);
    std::printf("%-44s %9.2f ms/tick   baseline %-26s %8.2f ms   ratio %7.1f\n", "Live tick, nothing new", idleMs,
                "one query of the same rows", baselineMs, idleMs / baselineMs);

    // Write-back of 1,000 ledger rows.
    auto clocks = attendance::createClockings(sqlite(dir, "clocks.db"));
    // A single clockings employee with punch card 0001 is set up for the write-backs.
    clocks->exec(QStringLiteral("insert into TblEmp (IdCardNo, punchcardno, name, surname) values ('1', '0001', 'N', 'S')"));
    std::vector<int> trids;
    {
        // 1,000 applied-leave rows of −8 vacation hours are written for payroll employee 1, with
        // dates cycling through the year by i % 365. insert returns each row's trid for the
        // write-back.
        db::Transaction tx(*pay);
        for (int i = 0; i < kWriteBacks; ++i)
            trids.push_back(int(pay->insert(QStringLiteral("tblLveTrans"),
                                            {QStringLiteral("EmpNo"), QStringLiteral("Oper"), QStringLiteral("LeaveDate"),
                                             QStringLiteral("Vac")},
                                            {1, kApplied, QVariant::fromValue(kFirst.addDays(i % 365)), -8.0},
                                            QStringLiteral("trid"))));
        tx.commit();
    }
    ClockingsWriter writer(*pay, *clocks, {});
    // Every round writes back the same 1,000 trids again, and the best of 3 rounds is kept per
    // row.
    const double writeNs = bench::timePerItem(kWriteBacks, [&] {
        for (int trid : trids)
            writer.writeBack(trid, false);
    }, 3);
    // Each round first deletes the previous round's RAW rows inside its transaction, so every
    // round inserts 1,000 fresh clockings.
    const double insertNs = bench::timePerItem(kWriteBacks, [&] {
        db::Transaction tx(*clocks);
        clocks->exec(QStringLiteral("delete from tblClocks where ExternalID like 'RAW%'"));
        db::Query q = clocks->query(QStringLiteral(
            "insert into tblClocks (cardid, EventDesc, event, trTime, origin, InOut, state, empno, empname, trdisabled, "
            "valid, trDate, lveHrs, lveHrsBNT, EmpRef, ExternalID) values ('0001', 'Vacation', '0', '00:00', 'MN(lhr)', "
            "'LVE', 'PC', '1#1', 'N S', ?, ?, ?, 8, 0, 1, ?)"));
        for (int i = 0; i < kWriteBacks; ++i)
            q.bind(false).bind(true).bind(kFirst.addDays(i % 365)).bind(QStringLiteral("RAW%1").arg(i)).exec();
        tx.commit();
    }, 3);
    bench::report("write-back, per ledger row", writeNs, "one-transaction insert", insertNs);
    // Only ExternalIDs starting with LKH are counted, which leaves out the baseline's RAW rows.
    std::printf("clockings after the write-backs: %d\n",
                clocks->scalar(QStringLiteral("select count(*) from tblClocks where ExternalID like 'LKH%'")).toInt());
    return 0;
}
