// The FS3 statements: the amount rules and limits, the period, the weeks
// without pay, and compiling a small year on each backend.
#include "Fs3Fixture.h"
#include "addins/fs3/Fs3Statement.h"
#include "database/SchemaManager.h"
#include "payroll/PayrollCalendar.h"
#include "support/MoneyLiteral.h"
#include "support/TestDatabases.h"

#include <QTest>

using namespace lark;
using namespace lark::fs3;
using lark::test::Fs3Fixture;
using lark::test::TestDatabases;
using lark::test::m;

namespace {

QDate d(const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

}  // namespace

class TestFs3 : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;

private Q_SLOTS:
    void amountsAreCutOrRounded_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("fraction below a half") << "1234.4999" << "1234.00" << "1234.00";
        QTest::newRow("a half goes up") << "1234.50" << "1234.00" << "1235.00";
        QTest::newRow("near a unit") << "99.99" << "99.00" << "100.00";
        QTest::newRow("negative") << "-10.50" << "-10.00" << "-11.00";
    }
    void amountsAreCutOrRounded()
    {
        QFETCH(QString, amount);
        QFETCH(QString, cut);
        QFETCH(QString, rounded);
        const Money a = *Money::parse(amount);
        QCOMPARE(cutUnits(a).toString(2), cut);
        QCOMPARE(roundUnitsHalfUp(a).toString(2), rounded);
    }

    void partTimeLimitsAndPartTimersPayingNi_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("c1");
        QTest::addColumn<QString>("c2");
        QTest::addColumn<QString>("d1");
        QTest::addColumn<QString>("d2");
        QTest::addColumn<bool>("paidNi");
        QTest::addColumn<bool>("ignore");
        QTest::addColumn<QString>("expected");  // c1,c2,d1,d2
        QTest::newRow("2007: C2 above 3000, D2 above 450")
            << 2007 << "0" << "3500" << "0" << "500" << false << false << "500.00,3000.00,50.00,450.00";
        QTest::newRow("2007: C2 at the limit stays") << 2007 << "0" << "3000" << "0" << "500" << false << false
                                                     << "0.00,3000.00,0.00,500.00";
        QTest::newRow("2008: C2 above 7000 and D2 above 1050")
            << 2008 << "100" << "7500" << "10" << "1100" << false << false << "600.00,7000.00,60.00,1050.00";
        QTest::newRow("2008: C2 above 7000, D2 within") << 2008 << "0" << "7001" << "0" << "900" << false << false
                                                        << "1.00,7000.00,0.00,900.00";
        QTest::newRow("2007 limit does not apply in 2008") << 2008 << "0" << "3500" << "0" << "500" << false << false
                                                           << "0.00,3500.00,0.00,500.00";
        QTest::newRow("part-timer paying NI is full-time") << 2010 << "0" << "2000" << "0" << "100" << true << false
                                                           << "2000.00,0.00,100.00,0.00";
        QTest::newRow("unless the option is ticked") << 2010 << "0" << "2000" << "0" << "100" << true << true
                                                     << "0.00,2000.00,0.00,100.00";
        QTest::newRow("not with some full-time gross") << 2010 << "5" << "2000" << "0" << "100" << true << false
                                                       << "5.00,2000.00,0.00,100.00";
    }
    void partTimeLimitsAndPartTimersPayingNi()
    {
        QFETCH(int, year);
        QFETCH(QString, c1);
        QFETCH(QString, c2);
        QFETCH(QString, d1);
        QFETCH(QString, d2);
        QFETCH(bool, paidNi);
        QFETCH(bool, ignore);
        QFETCH(QString, expected);
        Fs3Figures f;
        f.c1 = *Money::parse(c1);
        f.c2 = *Money::parse(c2);
        f.d1 = *Money::parse(d1);
        f.d2 = *Money::parse(d2);
        f.d3 = m("7");
        f.c5 = m("10");
        f.c8 = m("4");
        applyPartTimeRules(f, year, paidNi, ignore);
        QCOMPARE(QStringList({f.c1.toString(), f.c2.toString(), f.d1.toString(), f.d2.toString()}).join(u','),
                 expected);
        QCOMPARE(f.c3, m("6"));
        QCOMPARE(f.c4, f.c1 + f.c2 + m("6"));
        QCOMPARE(f.d4, f.d1 + f.d2 + m("7"));
    }

    void frequencyOfMixedLines_data()
    {
        QTest::addColumn<QString>("lo");
        QTest::addColumn<QString>("hi");
        QTest::addColumn<QString>("merged");
        QTest::newRow("same") << "W" << "W" << "W";
        QTest::newRow("weekly and monthly") << "M" << "W" << "M";
        QTest::newRow("four-weekly and weekly") << "K" << "W" << "K";
        QTest::newRow("fortnightly and weekly") << "F" << "W" << "F";
        QTest::newRow("four-weekly and monthly") << "K" << "M" << "M";
    }
    void frequencyOfMixedLines()
    {
        QFETCH(QString, lo);
        QFETCH(QString, hi);
        QFETCH(QString, merged);
        QCOMPARE(mergedFrequency(lo, hi), merged);
    }

    void weeksWithoutPayMakePeriods_data()
    {
        QTest::addColumn<QStringList>("weeks");
        QTest::addColumn<QStringList>("periods");  // from/to/weeks
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("7 days apart: one period") << QStringList{"2026-01-05", "2026-01-12", "2026-01-19"}
                                                  << QStringList{"2026-01-05/2026-01-19/3"};
        QTest::newRow("14 days apart: two periods") << QStringList{"2026-01-05", "2026-01-19"}
                                                    << QStringList{"2026-01-05/2026-01-05/1", "2026-01-19/2026-01-19/1"};
    }
    void weeksWithoutPayMakePeriods()
    {
        QFETCH(QStringList, weeks);
        QFETCH(QStringList, periods);
        std::vector<QDate> dates;
        for (const QString& w : weeks)
            dates.push_back(QDate::fromString(w, Qt::ISODate));
        QStringList got;
        for (const NoPayPeriod& p : noPayPeriods(dates))
            got << QStringLiteral("%1/%2/%3").arg(p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate)).arg(p.weeks);
        QCOMPARE(got, periods);
    }

    void periodsArePlacedOnLines_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("periods");
        QTest::addColumn<int>("total");   // lines after placing
        QTest::addColumn<int>("carried"); // contribution lines carrying a period
        QTest::newRow("fewer periods than lines") << 3 << 2 << 3 << 2;
        QTest::newRow("more periods than lines") << 2 << 5 << 5 << 2;
        QTest::newRow("15 periods") << 2 << 15 << 15 << 2;
        QTest::newRow("16 periods: all on their own lines") << 2 << 16 << 18 << 0;
        QTest::newRow("30 periods are all kept") << 1 << 30 << 31 << 0;
    }
    void periodsArePlacedOnLines()
    {
        QFETCH(int, lines);
        QFETCH(int, periods);
        QFETCH(int, total);
        QFETCH(int, carried);
        std::vector<SsLine> ss(std::size_t(lines), SsLine{m("100"), 4, QStringLiteral("A"), m("10"), m("10"), {}});
        std::vector<NoPayPeriod> ps;
        for (int i = 0; i < periods; ++i)
            ps.push_back({d("2026-01-05").addDays(14 * i), d("2026-01-05").addDays(14 * i), 1});
        placeNoPayPeriods(ss, ps);
        QCOMPARE(int(ss.size()), total);
        int onContributionLines = 0, seen = 0;
        for (std::size_t i = 0; i < ss.size(); ++i) {
            if (i < std::size_t(lines))
                onContributionLines += ss[i].noPay ? 1 : 0;
            else {
                QVERIFY(ss[i].cat.isEmpty());
                QCOMPARE(ss[i].weeks, 0);
                QVERIFY(ss[i].employee.isZero());
            }
            if (ss[i].noPay)
                QCOMPARE(ss[i].noPay->from, ps[std::size_t(seen++)].from);  // in order
        }
        QCOMPARE(onContributionLines, carried);
        QCOMPARE(seen, periods);
    }

    void periodOfEmployment_data()
    {
        QTest::addColumn<QDate>("runsStart");
        QTest::addColumn<QDate>("runsEnd");
        QTest::addColumn<bool>("runOne");
        QTest::addColumn<bool>("lastRun");
        QTest::addColumn<QDate>("engaged");
        QTest::addColumn<QDate>("terminated");  // invalid: still employed
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("whole year") << d("2025-12-29") << d("2026-12-27") << true << true << d("2020-01-01") << QDate()
                                    << d("2026-01-01") << d("2026-12-31");
        QTest::newRow("engaged mid-year") << d("2026-03-02") << d("2026-12-27") << false << true << d("2026-03-04")
                                          << QDate() << d("2026-03-04") << d("2026-12-31");
        QTest::newRow("left mid-year") << d("2025-12-29") << d("2026-06-14") << true << false << d("2020-01-01")
                                       << d("2026-06-10") << d("2026-01-01") << d("2026-06-10");
        QTest::newRow("last run not the year's last") << d("2026-01-05") << d("2026-11-29") << false << false
                                                      << d("2020-01-01") << QDate() << d("2026-01-05")
                                                      << d("2026-11-29");
    }
    void periodOfEmployment()
    {
        QFETCH(QDate, runsStart);
        QFETCH(QDate, runsEnd);
        QFETCH(bool, runOne);
        QFETCH(bool, lastRun);
        QFETCH(QDate, engaged);
        QFETCH(QDate, terminated);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        PeriodInputs in;
        in.year = 2026;
        in.runsStart = runsStart;
        in.runsEnd = runsEnd;
        in.firstRunIsRunOne = runOne;
        in.lastRunIsYearsLast = lastRun;
        in.earliestEngaged = engaged;
        in.latestTerminated = terminated;
        if (terminated.isValid())
            in.terminated = terminated;
        QCOMPARE(employmentPeriod(in), (Period{from, to}));
    }

    // A year is compiled from finished work only: while another clerk's
    // pass holds a payroll, the compilation is refused and stores nothing.
    void aPassUnderWayRefusesTheCompilation_data() { TestDatabases::addBackendRows(); }
    void aPassUnderWayRefusesTheCompilation()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        Fs3Fixture f(*db);
        f.weeklyRuns(2026, 2);
        f.employee(10, "111A", d("2020-01-01"));
        f.week(10, 2026, 1, "Married", 1, m("300.60"), m("30.25"), m("10"));
        auto other = db::openDatabase(db->location(), db::DatabaseKind::Payroll);
        {
            const auto pass = payroll::lockFrequency(*other, payroll::Frequency::Weekly);
            QVERIFY_THROWS_EXCEPTION(db::LockBusy, Fs3Compiler(*db).compile(2026, Fs3Selection::all()));
            QCOMPARE(db->scalar("select count(*) from tblfs3").toInt(), 0);
        }
        QCOMPARE(int(Fs3Compiler(*db).compile(2026, Fs3Selection::all()).statements.size()), 1);
    }

    void compilesAYear_data() { TestDatabases::addBackendRows(); }
    void compilesAYear()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        Fs3Fixture f(*db);
        f.weeklyRuns(2026, 52);
        // Person A: employee 10 up to week 20, re-engaged as 30 from week 30.
        f.employee(10, "111A", d("2020-01-01"), d("2026-05-17"));
        f.employee(30, "111A", d("2026-07-20"));
        for (int r = 1; r <= 20; ++r)
            f.week(10, 2026, r, "Married", 1, m("300.60"), m("30.25"), r == 5 ? Money() : m("10"));
        for (int r = 30; r <= 52; ++r)
            f.week(30, 2026, r, "Married", 1, m("300.60"), m("30.25"), m("10"));
        // Person B: employee 20, single then married from week 27; a no-pay week 40.
        f.employee(20, "222B", d("2019-01-01"));
        for (int r = 1; r <= 52; ++r)
            f.week(20, 2026, r, r < 27 ? "Single" : "Married", 2, m("100"), m("10"), r == 40 ? Money() : m("5"));
        f.line(20, 2026, 3, "TFB", m("20"));

        Fs3Compiler c(*db);
        Fs3Compilation all = c.compile(2026, Fs3Selection::all());
        QCOMPARE(int(all.statements.size()), 3);
        std::vector<StoredStatement> st = storedStatements(*db, 2026);
        QCOMPARE(int(st.size()), 3);
        std::map<QString, StoredStatement> byKey;
        for (const StoredStatement& s : st)
            byKey[s.idNo + u'/' + s.status] = s;
        // A: one statement under the higher number, both spells summed.
        const StoredStatement a = byKey.at(QStringLiteral("111A/Married"));
        QCOMPARE(a.empNo, 30);
        QCOMPARE(a.grossFt.toString(2), QStringLiteral("12925.00"));  // 43 weeks of 300.60, cut
        QCOMPARE(a.taxft, m("1301"));  // 1300.75, rounded
        QCOMPARE(a.from, d("2026-01-01"));
        QCOMPARE(a.to, d("2026-12-31"));
        // B: two statements by status, each with its own period; part-timer paying NI reported full-time.
        const StoredStatement b1 = byKey.at(QStringLiteral("222B/Single"));
        const StoredStatement b2 = byKey.at(QStringLiteral("222B/Married"));
        QCOMPARE(b1.grossFt, m("2580"));  // 26 weeks x 100 less the 20 cash benefit
        QCOMPARE(b1.grossPt, Money());
        QCOMPARE(b2.grossFt, m("2600"));
        QCOMPARE(b1.from, d("2026-01-01"));
        QCOMPARE(b1.to, Fs3Fixture::monday(2026, 26).addDays(6));
        QCOMPARE(b2.from, Fs3Fixture::monday(2026, 27));
        QCOMPARE(b1.ssLines.size(), std::size_t(1));
        QCOMPARE(b1.ssLines.front().weeks, 26);
        QCOMPARE(b2.ssLines.front().weeks, 25);
        QCOMPARE(b2.to, d("2026-12-31"));
        QCOMPARE(b2.weeksNoPay, QStringLiteral("1"));
        // B's married statement has the period without pay on its first line.
        QVERIFY(!b2.ssLines.empty());
        QCOMPARE(b2.ssLines.front().noPayFrom, Fs3Fixture::monday(2026, 40));
        QCOMPARE(b2.ssLines.front().noPayWeeks, std::optional<int>(1));

        // A range by employee numbers: the statement stored under 30 belongs
        // to 25-40; compiling it twice leaves one statement, others untouched.
        c.compile(2026, Fs3Selection::range(25, 40));
        c.compile(2026, Fs3Selection::range(25, 40));
        QCOMPARE(int(storedStatements(*db, 2026).size()), 3);
        QCOMPARE(int(storedStatements(*db, 2026, 25, 40).size()), 1);
        QCOMPARE(int(c.compute(2026, Fs3Selection::range(5, 15), false).size()), 0);

        // One employee by the lower number: stored under 30, with the warning.
        Fs3Compilation one = c.compile(2026, Fs3Selection::one(10));
        QCOMPARE(int(one.statements.size()), 1);
        QCOMPARE(one.otherEmpNo, std::optional<int>(30));
        QVERIFY(one.warnings.value(0).startsWith(QStringLiteral("The process encountered a diifferent Employee No. 30")));
        QCOMPARE(int(storedStatements(*db, 2026).size()), 3);
        QCOMPARE(int(storedStatements(*db, 2026, 10, 10).size()), 0);
    }
};

QTEST_GUILESS_MAIN(TestFs3)
#include "tst_fs3.moc"
