// The payroll calendar: periods of every frequency, the year lists, the
// BonCode states, which run processing, finalising and undo take, N, and the
// undo chain on both backends.
#include "payroll/PayrollCalendar.h"
#include "payroll/YearInit.h"
#include "payroll/PayrollTestSupport.h"

#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::test::d;
using lark::test::TestDatabases;

Q_DECLARE_METATYPE(lark::payroll::Frequency)
Q_DECLARE_METATYPE(lark::payroll::WeekStart)

namespace {

// The calendar of one frequency and year, written straight to the table.
void makeYear(db::Database& db, int year, Frequency f, const CalendarInputs& in = {})
{
    YearInitialiser(db).apply(year, {f}, in);
}

CalendarInputs monthlyOnly() { return {}; }

}  // namespace

class TestPayrollCalendar : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

private Q_SLOTS:
    void periods_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<Frequency>("frq");
        QTest::addColumn<QString>("start");  // first Monday, or the 4-weekly first day
        QTest::addColumn<WeekStart>("weekStart");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstFrom");
        QTest::addColumn<QString>("firstTo");
        QTest::addColumn<QString>("lastFrom");
        QTest::addColumn<QString>("lastTo");
        const auto S = WeekStart::Sunday;
        const auto M = WeekStart::Monday;
        QTest::newRow("monthly 2008") << 2008 << Frequency::Monthly << "" << S << 12 << "01/01/2008" << "31/01/2008"
                                      << "01/12/2008" << "31/12/2008";
        // 1 January 2018 is a Monday: the first period starts on 31/12/2017
        // with Sunday weeks, and a period may still start on 30 December.
        QTest::newRow("fortnightly, Sunday, 1 Jan a Monday")
            << 2018 << Frequency::Fortnightly << "01/01/2018" << S << 27 << "31/12/2017" << "13/01/2018" << "30/12/2018"
            << "12/01/2019";
        QTest::newRow("fortnightly, Monday") << 2018 << Frequency::Fortnightly << "01/01/2018" << M << 26 << "01/01/2018"
                                             << "14/01/2018" << "17/12/2018" << "30/12/2018";
        QTest::newRow("weekly, Sunday") << 2018 << Frequency::Weekly << "01/01/2018" << S << 53 << "31/12/2017"
                                        << "06/01/2018" << "30/12/2018" << "05/01/2019";
        QTest::newRow("weekly, Monday") << 2018 << Frequency::Weekly << "01/01/2018" << M << 52 << "01/01/2018"
                                        << "07/01/2018" << "24/12/2018" << "30/12/2018";
        // 2017: a Sunday week lands on 31 December, which never starts a period.
        QTest::newRow("weekly, no start on 31 December") << 2017 << Frequency::Weekly << "02/01/2017" << S << 52
                                                         << "01/01/2017" << "07/01/2017" << "24/12/2017" << "30/12/2017";
        QTest::newRow("fortnightly 2009, Sunday") << 2009 << Frequency::Fortnightly << "05/01/2009" << S << 26
                                                  << "04/01/2009" << "17/01/2009" << "20/12/2009" << "02/01/2010";
        QTest::newRow("4-weekly stops at 13 runs") << 2009 << Frequency::FourWeekly << "01/12/2008" << S << 13
                                                   << "01/12/2008" << "28/12/2008" << "02/11/2009" << "29/11/2009";
        // No Sunday shift for 4-weekly pay, and the day need not be a Monday.
        QTest::newRow("4-weekly from a Wednesday") << 2009 << Frequency::FourWeekly << "07/01/2009" << S << 13
                                                   << "07/01/2009" << "03/02/2009" << "09/12/2009" << "05/01/2010";
        QTest::newRow("4-weekly stopped by 31 December") << 2009 << Frequency::FourWeekly << "01/06/2009" << S << 8
                                                         << "01/06/2009" << "28/06/2009" << "14/12/2009" << "10/01/2010";
    }
    void periods()
    {
        QFETCH(int, year);
        QFETCH(Frequency, frq);
        QFETCH(QString, start);
        QFETCH(WeekStart, weekStart);
        QFETCH(int, count);
        QFETCH(QString, firstFrom);
        QFETCH(QString, firstTo);
        QFETCH(QString, lastFrom);
        QFETCH(QString, lastTo);
        CalendarInputs in;
        const QDate s = start.isEmpty() ? QDate() : *Format::parseDate(start);
        in.fortnightlyMonday = in.weeklyMonday = in.fourWeeklyStart = s;
        in.fortnightlyStart = in.weeklyStart = weekStart;
        const auto p = generatePeriods(year, frq, in);
        QCOMPARE(int(p.size()), count);
        QCOMPARE(Format::date(p.front().from), firstFrom);
        QCOMPARE(Format::date(p.front().to), firstTo);
        QCOMPARE(Format::date(p.back().from), lastFrom);
        QCOMPARE(Format::date(p.back().to), lastTo);
        // Numbered 1.. in order, each period right after the one before.
        for (size_t i = 0; i < p.size(); ++i) {
            QCOMPARE(p[i].runNo, int(i) + 1);
            if (i > 0 && frq != Frequency::Monthly)
                QCOMPARE(p[i].from, p[i - 1].to.addDays(1));
            QVERIFY(p[i].from != QDate(year, 12, 31));
        }
    }

    void februaryOfEachYearKind_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("lastDay");
        QTest::newRow("2008, leap") << 2008 << "29/02/2008";
        QTest::newRow("2009") << 2009 << "28/02/2009";
        QTest::newRow("2000, divisible by 400") << 2000 << "29/02/2000";
        QTest::newRow("2100, divisible by 100") << 2100 << "28/02/2100";
    }
    void februaryOfEachYearKind()
    {
        QFETCH(int, year);
        QFETCH(QString, lastDay);
        const auto p = generatePeriods(year, Frequency::Monthly, {});
        QCOMPARE(Format::date(p.at(1).to), lastDay);
        QCOMPARE(Format::date(p.at(2).from), QString("01/03/%1").arg(year));
    }

    void noDateNoPeriods()
    {
        QVERIFY(generatePeriods(2009, Frequency::Weekly, {}).empty());
        QVERIFY(generatePeriods(2009, Frequency::FourWeekly, {}).empty());
    }

    void yearListRunsToNextYear()
    {
        const QList<int> years = payrollYears(d("15/06/2026"));
        QCOMPARE(years.front(), 2001);
        QCOMPARE(years.back(), 2027);
        QCOMPARE(years.size(), 27);
        QCOMPARE(payrollYears(d("31/12/2030")).back(), 2031);
    }

    void bonCodeStates_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("process finds SEP") << "process" << "SEP" << "d-SEP";
        QTest::newRow("process finds none") << "process" << "" << "";
        QTest::newRow("finalise drops d-") << "finalise" << "d-SEP" << "SEP";
        QTest::newRow("finalise an undone run") << "finalise" << "u-DEC" << "DEC";
        QTest::newRow("finalise a bare code") << "finalise" << "MAR" << "MAR";
        QTest::newRow("finalise nothing") << "finalise" << "" << "";
        QTest::newRow("undo puts u- in front") << "undo" << "SEP" << "u-SEP";
        QTest::newRow("undo nothing") << "undo" << "" << "";
        QTest::newRow("undo never stacks prefixes") << "undo" << "d-JUN" << "u-JUN";
    }
    void bonCodeStates()
    {
        QFETCH(QString, op);
        QFETCH(QString, before);
        QFETCH(QString, after);
        const QString got = op == u"process"    ? BonCode::processed(before)
                            : op == u"finalise" ? BonCode::finalised(before)
                                                : BonCode::undone(before);
        QCOMPARE(got, after);
        QVERIFY(got.size() <= 5);
    }

    // ------------------------------------------------ in the database

    void runChoice_data() { TestDatabases::addBackendRows(); }
    void runChoice()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        PayrunRepository runs(*db);
        QVERIFY(!runs.runToProcess(Frequency::Monthly));
        QVERIFY(!runs.runToFinalise(Frequency::Monthly));
        QVERIFY(!runs.runToUndo(Frequency::Monthly));
        QCOMPARE(runs.runsInYear(2009, Frequency::Monthly), 0);

        makeYear(*db, 2009, Frequency::Monthly, monthlyOnly());
        CalendarInputs k;
        k.fourWeeklyStart = d("01/12/2008");
        makeYear(*db, 2009, Frequency::FourWeekly, k);
        QCOMPARE(runs.runsInYear(2009, Frequency::Monthly), 12);
        QCOMPARE(runs.runsInYear(2009, Frequency::FourWeekly), 13);
        QCOMPARE(runs.runsInYear(2010, Frequency::Monthly), 0);
        QVERIFY(runs.yearHasRuns(2009));
        QVERIFY(!runs.yearHasRuns(2010));

        // Runs 1 to 4 final, run 5 processed, run 6 open.
        for (int r = 1; r <= 5; ++r) {
            QVERIFY(runs.markProcessed(Frequency::Monthly, 2009, r, QString()));
            if (r <= 4)
                QVERIFY(runs.finalise(runs.find(Frequency::Monthly, 2009, r)->runId));
        }
        QCOMPARE(runs.runToProcess(Frequency::Monthly)->runNo, 5);  // processed runs open again
        QCOMPARE(runs.runToFinalise(Frequency::Monthly)->runNo, 5);
        QCOMPARE(runs.runToUndo(Frequency::Monthly)->runNo, 4);
        QCOMPARE(runs.processedRunNumbers(Frequency::Monthly, 2009), (QList<int>{1, 2, 3, 4, 5}));
        // The other frequency is untouched.
        QCOMPARE(runs.runToProcess(Frequency::FourWeekly)->runNo, 1);
        QVERIFY(!runs.runToUndo(Frequency::FourWeekly));

        // Undo reopens run 4 only; a second undo reopens run 3.
        QVERIFY(runs.undo(runs.runToUndo(Frequency::Monthly)->runId));
        const auto r4 = runs.find(Frequency::Monthly, 2009, 4);
        QVERIFY(!r4->final);
        QVERIFY(r4->decoy);
        QCOMPARE(runs.runToUndo(Frequency::Monthly)->runNo, 3);
        QCOMPARE(runs.runToProcess(Frequency::Monthly)->runNo, 4);
        QVERIFY(runs.undo(runs.runToUndo(Frequency::Monthly)->runId));
        QCOMPARE(runs.runToProcess(Frequency::Monthly)->runNo, 3);
        QCOMPARE(runs.runToFinalise(Frequency::Monthly)->runNo, 3);
        QCOMPARE(runs.runToUndo(Frequency::Monthly)->runNo, 2);

        // With runs 3 and 4 processed, finalising takes run 3, then run 4.
        QVERIFY(runs.finalise(runs.runToFinalise(Frequency::Monthly)->runId));
        QCOMPARE(runs.runToFinalise(Frequency::Monthly)->runNo, 4);
        QCOMPARE(runs.runToProcess(Frequency::Monthly)->runNo, 4);
    }

    void earlierYearComesFirst_data() { TestDatabases::addBackendRows(); }
    void earlierYearComesFirst()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        PayrunRepository runs(*db);
        // The later year is created first: the order must come from the year.
        makeYear(*db, 2010, Frequency::Monthly);
        makeYear(*db, 2009, Frequency::Monthly);
        QCOMPARE(runs.runToProcess(Frequency::Monthly)->year, 2009);
        for (int r = 1; r <= 12; ++r) {
            runs.markProcessed(Frequency::Monthly, 2009, r, std::nullopt);
            runs.finalise(runs.find(Frequency::Monthly, 2009, r)->runId);
        }
        const auto next = runs.runToProcess(Frequency::Monthly);
        QCOMPARE(next->year, 2010);
        QCOMPARE(next->runNo, 1);
        QCOMPARE(next->dateFrom, d("01/01/2010"));
        QCOMPARE(next->dateTo, d("31/01/2010"));
        runs.markProcessed(Frequency::Monthly, 2010, 1, std::nullopt);
        runs.finalise(runs.find(Frequency::Monthly, 2010, 1)->runId);
        const auto last = runs.runToUndo(Frequency::Monthly);
        QCOMPARE(last->year, 2010);
        QCOMPARE(last->runNo, 1);
    }

    void undoChain_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("found");   // the bonus the processing finds
        QTest::addColumn<QStringList>("codes");  // after process, finalise, undo, process
        const QList<db::Backend> backends = TestDatabases::havePostgres()
                                                ? QList<db::Backend>{db::Backend::SQLite, db::Backend::PostgreSQL}
                                                : QList<db::Backend>{db::Backend::SQLite};
        for (db::Backend b : backends) {
            const char* name = b == db::Backend::SQLite ? "sqlite" : "postgres";
            QTest::addRow("%s: SEP", name) << b << "SEP" << QStringList{"d-SEP", "SEP", "u-SEP", "d-SEP"};
            QTest::addRow("%s: no bonus", name) << b << "" << QStringList{"", "", "", ""};
        }
    }
    void undoChain()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, found);
        QFETCH(QStringList, codes);
        auto db = test::freshCompany(m_dbs, backend);
        PayrunRepository runs(*db);
        makeYear(*db, 2009, Frequency::Monthly);
        const int runId = runs.find(Frequency::Monthly, 2009, 9)->runId;
        for (int r = 1; r <= 8; ++r) {
            runs.markProcessed(Frequency::Monthly, 2009, r, QString());
            runs.finalise(runs.find(Frequency::Monthly, 2009, r)->runId);
        }
        QVERIFY(runs.markProcessed(Frequency::Monthly, 2009, 9, BonCode::processed(found)));
        QCOMPARE(runs.findById(runId)->bonCode, codes[0]);
        QVERIFY(runs.finalise(runId));
        QCOMPARE(runs.findById(runId)->bonCode, codes[1]);
        QVERIFY(runs.findById(runId)->final);
        QVERIFY(runs.undo(runId));
        QCOMPARE(runs.findById(runId)->bonCode, codes[2]);
        QVERIFY(!runs.findById(runId)->final);
        QCOMPARE(runs.runToProcess(Frequency::Monthly)->runId, runId);
        QVERIFY(runs.markProcessed(Frequency::Monthly, 2009, 9, BonCode::processed(found)));
        QCOMPARE(runs.findById(runId)->bonCode, codes[3]);
        // The other runs kept their state.
        QVERIFY(runs.find(Frequency::Monthly, 2009, 8)->final);
        QVERIFY(!runs.find(Frequency::Monthly, 2009, 10)->decoy);
    }

    void editingOnlyKeepsTheBonusCode_data() { TestDatabases::addBackendRows(); }
    void editingOnlyKeepsTheBonusCode()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        PayrunRepository runs(*db);
        makeYear(*db, 2009, Frequency::Monthly);
        runs.markProcessed(Frequency::Monthly, 2009, 6, QString("d-JUN"));
        QVERIFY(runs.markProcessed(Frequency::Monthly, 2009, 6, std::nullopt));
        QCOMPARE(runs.find(Frequency::Monthly, 2009, 6)->bonCode, QString("d-JUN"));
        QVERIFY(!runs.markProcessed(Frequency::Monthly, 2009, 13, std::nullopt));
    }

    void unknownRunChangesNothing_data() { TestDatabases::addBackendRows(); }
    void unknownRunChangesNothing()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        PayrunRepository runs(*db);
        makeYear(*db, 2009, Frequency::Monthly);
        QVERIFY(!runs.finalise(987654));
        QVERIFY(!runs.undo(987654));
        QCOMPARE(db->scalar("select count(*) from tblPayrun where Final = ?", {true}).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPayrollCalendar)
#include "tst_payroll_calendar.moc"
