// The ledger on a database (SQLite, and PostgreSQL when one is given):
// statements at the edges of the period, posting, locking, the year-end
// reset and its single transaction, public holidays.
#include "database/ExclusiveLock.h"
#include "database/SchemaManager.h"
#include "leave/BulkLeave.h"
#include "leave/Ledger.h"
#include "leave/PublicHolidays.h"
#include "leave/Reset.h"
#include "support/TestDatabases.h"

#include <QTest>

using namespace lark;
using namespace lark::leave;
using lark::test::TestDatabases;

namespace {

void addEmployee(db::Database& d, int empNo, const QDate& doe, const QDate& dot = {})
{
    d.exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, DOT) "
                          "values (?, ?, ?, ?, 'Active', 'M', ?, ?, ?)"),
           {empNo, QStringLiteral("ID%1").arg(empNo), QStringLiteral("Name%1").arg(empNo),
            QStringLiteral("Surname%1").arg(empNo), QStringLiteral("NI%1").arg(empNo), QVariant::fromValue(doe),
            dot.isValid() ? QVariant::fromValue(dot) : QVariant()});
}

// A stored row as another program would write it: no posting rules.
void addRow(db::Database& d, int empNo, const QString& oper, const QDate& date, double vac, double sick = 0,
            double halfSick = 0)
{
    d.exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac, Sick, HalfSick) values (?, ?, ?, ?, ?, ?)"),
           {empNo, oper, QVariant::fromValue(date), vac, sick, halfSick});
}

int count(db::Database& d, const QString& where)
{
    return d.scalar(QStringLiteral("select count(*) from tblLveTrans where ") + where).toInt();
}

const QDate kFrom(2025, 3, 1);
const QDate kTo(2025, 3, 31);

}  // namespace

class TestLeaveLedger : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

    std::unique_ptr<db::Database> company(db::Backend backend)
    {
        auto d = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        addEmployee(*d, 1, QDate(2020, 1, 1));
        return d;
    }

    static void crossBackends(const std::function<void(const QString&, db::Backend)>& rows)
    {
        rows(QStringLiteral("sqlite"), db::Backend::SQLite);
        if (TestDatabases::havePostgres())
            rows(QStringLiteral("postgres"), db::Backend::PostgreSQL);
    }

private Q_SLOTS:
    // A row on From counts in the period (not brought forward), a row on To
    // counts in the balance, rows outside fall in b/f or in neither.
    // Positions of every employee at once, for a pay period: balances up to
    // the balance date; leave taken in the period, shown positive, without
    // the entitlements and the reset rows dated in it.
    void positionsForAPeriod_data() { TestDatabases::addBackendRows(); }
    void positionsForAPeriod()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);
        addEmployee(*d, 2, QDate(2020, 1, 1));
        addRow(*d, 1, "ENT", QDate(2025, 1, 1), 200);
        addRow(*d, 1, "APP", QDate(2025, 2, 27), -8);  // before the period
        addRow(*d, 1, "ENT", QDate(2025, 3, 3), 8);   // in it, not taken
        addRow(*d, 1, "APP", QDate(2025, 3, 10), -4, -2, -1);
        addRow(*d, 1, "RST", QDate(2025, 3, 31), -100);  // a reset is not leave taken
        addRow(*d, 1, "APP", QDate(2025, 4, 2), -16);  // after it
        addRow(*d, 2, "APP", QDate(2025, 3, 20), -3.5);
        LeaveLedger ledger(*d);
        const auto at = ledger.positions(kTo, kFrom, kTo);
        QCOMPARE(int(at.size()), 2);
        const LeavePosition& one = at.at(1);
        QCOMPARE(one.balance[0], 200.0 - 8 + 8 - 4 - 100);
        QCOMPARE(one.taken[0], 4.0);
        QCOMPARE(one.taken[1], 2.0);
        QCOMPARE(one.taken[2], 1.0);
        QCOMPARE(one.balance[1], -2.0);
        QCOMPARE(at.at(2).taken[0], 3.5);
        QCOMPARE(at.at(2).balance[0], -3.5);
        // The balance to another day than the period's end.
        QCOMPARE(ledger.positions(QDate(2025, 12, 31), kFrom, kTo).at(1).balance[0], 200.0 - 8 + 8 - 4 - 100 - 16);
        for (int i = 3; i < kLeaveTypeCount; ++i)
            QCOMPARE(one.taken[std::size_t(i)], 0.0);
    }

    void periodEdges_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("bf");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("balance");
        crossBackends([](const QString& b, db::Backend backend) {
            auto row = [&](const char* n) { return &QTest::newRow(qPrintable(b + u' ' + QLatin1String(n))); };
            // Every case: an entitlement of 40 on 01/01/2025 and the row of 8 taken.
            *row("before From") << backend << QDate(2025, 2, 28) << 32.0 << 0 << 32.0;
            *row("on From") << backend << kFrom << 40.0 << 1 << 32.0;
            *row("on To") << backend << kTo << 40.0 << 1 << 32.0;
            *row("after To") << backend << QDate(2025, 4, 1) << 40.0 << 0 << 40.0;
        });
    }
    void periodEdges()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QDate, date);
        QFETCH(double, bf);
        QFETCH(int, rows);
        QFETCH(double, balance);
        auto d = company(backend);
        addRow(*d, 1, QStringLiteral("ENT"), QDate(2025, 1, 1), 40);
        addRow(*d, 1, QStringLiteral("APP"), date, -8);
        LeaveLedger ledger(*d);
        const Statement s = ledger.statement(1, kFrom, kTo);
        QCOMPARE(s.broughtForward[0], bf);
        QCOMPARE(int(s.rows.size()), rows);
        QCOMPARE(s.balance[0], balance);
        // Posting at that date is allowed exactly inside the period.
        Posting p;
        p.leaveDate = date;
        p.amounts[1] = 2;
        if (rows == 1) {
            QCOMPARE(ledger.post(p, 1, kFrom, kTo), LeaveLedger::PostResult::Stored);
            QCOMPARE(ledger.statement(1, kFrom, kTo).balance[1], -2.0);
        } else {
            QVERIFY_THROWS_EXCEPTION(LeaveError, ledger.post(p, 1, kFrom, kTo));
            QCOMPARE(count(*d, QStringLiteral("Sick <> 0")), 0);
        }
    }

    void postAndEdit_data() { TestDatabases::addBackendRows(); }
    void postAndEdit()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);
        LeaveLedger ledger(*d);
        Posting p;  // typed: no type, 8 vacation
        p.leaveDate = QDate(2025, 3, 10);
        p.amounts[0] = 8;
        ledger.post(p, 1, kFrom, kTo);
        QVERIFY(p.trid > 0);
        const std::optional<Posting> stored = ledger.find(p.trid);
        QVERIFY(stored);
        QCOMPARE(stored->oper, QStringLiteral("APP"));
        QCOMPARE(stored->amounts[0], -8.0);
        QCOMPARE(stored->empNo, 1);
        QCOMPARE(ledger.statement(1, kFrom, kTo).balance[0], -8.0);

        // Edited as an entitlement of -2: stored as typed.
        Posting e = *stored;
        e.oper = QStringLiteral("ENT");
        e.amounts[0] = -2;
        ledger.post(e, 1, kFrom, kTo);
        QCOMPARE(ledger.find(p.trid)->amounts[0], -2.0);

        // A locked row is not edited, except by the lock commands.
        ledger.setLocked({p.trid}, true);
        Posting locked = *ledger.find(p.trid);
        QVERIFY(locked.locked);
        locked.amounts[0] = 99;
        QCOMPARE(ledger.post(locked, 1, kFrom, kTo), LeaveLedger::PostResult::LockedRow);
        QCOMPARE(ledger.find(p.trid)->amounts[0], -2.0);
        ledger.setLocked({p.trid}, false);
        QVERIFY(!ledger.find(p.trid)->locked);

        ledger.remove(p.trid);
        QVERIFY(!ledger.find(p.trid));
    }

    // Employees terminated before From or engaged after To are not listed.
    void employeeList_data() { TestDatabases::addBackendRows(); }
    void employeeList()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);                      // 1: engaged 2020
        addEmployee(*d, 2, QDate(2020, 1, 1), QDate(2025, 2, 28));  // left before From
        addEmployee(*d, 3, QDate(2020, 1, 1), kFrom);               // left on From
        addEmployee(*d, 4, QDate(2025, 4, 1));                      // engaged after To
        addEmployee(*d, 5, kTo);                                    // engaged on To
        QList<int> listed;
        for (const ListedEmployee& e : LeaveLedger(*d).employees(kFrom, kTo))
            listed << e.empNo;
        QCOMPARE(listed, (QList<int>{1, 3, 5}));
    }

    // The reset on 31/12: rows dated 31/12 count, rows of the next day do
    // not; after it every reset type's balance is 0.00 and vacation is
    // carried on when it is kept.
    void reset_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<bool>("resetVacation");
        QTest::addColumn<double>("vacAfter");
        crossBackends([](const QString& b, db::Backend backend) {
            QTest::newRow(qPrintable(b + QStringLiteral(" vacation reset"))) << backend << true << 0.0;
            QTest::newRow(qPrintable(b + QStringLiteral(" vacation kept"))) << backend << false << 12.0;
        });
    }
    void reset()
    {
        QFETCH(db::Backend, backend);
        QFETCH(bool, resetVacation);
        QFETCH(double, vacAfter);
        auto d = company(backend);
        addEmployee(*d, 2, QDate(2020, 1, 1));
        const QDate date(2025, 12, 31);
        addRow(*d, 1, QStringLiteral("ENT"), QDate(2025, 1, 1), 40, 16);
        addRow(*d, 1, QStringLiteral("APP"), QDate(2025, 6, 1), -20, -4);
        addRow(*d, 1, QStringLiteral("APP"), date, -8);                     // on the reset date: counts
        addRow(*d, 1, QStringLiteral("APP"), date.addDays(1), -1);          // after: stays
        addRow(*d, 2, QStringLiteral("APP"), QDate(2025, 5, 5), -8, 0, -2);  // negative balances
        LeaveLedger ledger(*d);
        LeaveReset reset(*d);
        const int rows = reset.resetAll(ledger.employees(QDate(2025, 1, 1), date), date, resetVacation);
        QCOMPARE(rows, 2);
        QCOMPARE(ledger.balanceAt(1, date)[0], vacAfter);
        QCOMPARE(ledger.balanceAt(1, date)[1], 0.0);
        QCOMPARE(ledger.balanceAt(2, date)[0], resetVacation ? 0.0 : -8.0);
        QCOMPARE(ledger.balanceAt(2, date)[2], 0.0);
        QCOMPARE(ledger.balanceAt(1, date.addDays(1))[0], vacAfter - 1);

        // Lock All posts every row shown again: the reset rows keep their sign.
        const Statement s = ledger.statement(2, QDate(2025, 1, 1), date);
        for (Posting p : s.rows)
            QCOMPARE(ledger.post(p, 2, QDate(2025, 1, 1), date, true), LeaveLedger::PostResult::Stored);
        std::vector<int> trids;
        for (const Posting& p : s.rows)
            trids.push_back(p.trid);
        ledger.setLocked(trids, true);
        QCOMPARE(ledger.balanceAt(2, date)[2], 0.0);
        QCOMPARE(ledger.balanceAt(2, date)[0], resetVacation ? 0.0 : -8.0);
    }

    // A reset for all that breaks off part-way leaves no reset row behind.
    void resetIsOneTransaction_data() { TestDatabases::addBackendRows(); }
    void resetIsOneTransaction()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);
        for (int n = 2; n <= 6; ++n) {
            addEmployee(*d, n, QDate(2020, 1, 1));
            addRow(*d, n, QStringLiteral("ENT"), QDate(2025, 1, 1), 10 * n);
        }
        LeaveLedger ledger(*d);
        LeaveReset reset(*d);
        const auto everyone = ledger.employees(QDate(2025, 1, 1), QDate(2025, 12, 31));
        QCOMPARE(int(everyone.size()), 6);
        bool broke = false;
        try {
            reset.resetAll(everyone, QDate(2025, 12, 31), true, [](int written) {
                if (written == 4)
                    throw db::DbError(QStringLiteral("connection lost"));
            });
        } catch (const db::DbError&) {
            broke = true;
        }
        QVERIFY(broke);
        QCOMPARE(count(*d, QStringLiteral("Oper = 'RST'")), 0);
        QCOMPARE(ledger.balanceAt(6, QDate(2025, 12, 31))[0], 60.0);
    }

    // A second reset while the first is still writing is refused (the
    // bulk-posting lock); run after it, it finds the balances at nought and
    // leaves them there.
    void aSecondResetNeverDoubles_data() { TestDatabases::addBackendRows(); }
    void aSecondResetNeverDoubles()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);
        addRow(*d, 1, QStringLiteral("ENT"), QDate(2025, 1, 1), 40, 16);
        auto other = db::openDatabase(d->location(), db::DatabaseKind::Payroll);
        const QDate date(2025, 12, 31);
        LeaveLedger ledger(*d);
        const auto everyone = ledger.employees(QDate(2025, 1, 1), date);
        {
            // Another clerk's reset or bulk posting under way.
            const auto held = lockBulkPosting(*other);
            QVERIFY_THROWS_EXCEPTION(db::LockBusy, LeaveReset(*d).resetAll(everyone, date, true));
            QCOMPARE(ledger.balanceAt(1, date)[0], 40.0);
        }
        QCOMPARE(LeaveReset(*d).resetAll(everyone, date, true), 1);
        QCOMPARE(LeaveReset(*other).resetAll(everyone, date, true), 1);
        QCOMPARE(ledger.balanceAt(1, date)[0], 0.0);
        QCOMPARE(ledger.balanceAt(1, date)[1], 0.0);
    }

    void publicHolidays_data() { TestDatabases::addBackendRows(); }
    void publicHolidays()
    {
        QFETCH(db::Backend, backend);
        auto d = company(backend);
        PublicHolidays holidays(*d);
        PublicHoliday h{0, QDate(2025, 12, 25), QStringLiteral("Christmas Day")};
        holidays.save(h, 2025);
        PublicHoliday wrong{0, QDate(2026, 1, 1), QStringLiteral("New Year")};
        QVERIFY_THROWS_EXCEPTION(LeaveError, holidays.save(wrong, 2025));
        const auto list = holidays.ofYear(2025);
        QCOMPARE(int(list.size()), 1);
        QCOMPARE(list[0].date, QDate(2025, 12, 25));
        QCOMPARE(d->scalar(QStringLiteral("select PubYear from tblPub")).toInt(), 2025);
        QVERIFY(holidays.ofYear(2026).empty());
    }
};

QTEST_GUILESS_MAIN(TestLeaveLedger)
#include "tst_leave_ledger.moc"
