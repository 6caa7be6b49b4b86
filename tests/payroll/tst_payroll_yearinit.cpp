// Year initialisation and re-setting, and the wizard's record of its steps.
#include "core/IniFile.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/YearInit.h"
#include "payroll/YearWizardRecord.h"
#include "payroll/PayrollTestSupport.h"

#include <QTemporaryDir>
#include <QTest>

#include <deque>

using namespace lark;
using namespace lark::payroll;
using lark::test::d;
using lark::test::TestDatabases;

namespace {

// Answers the questions from a list and records every text.
class ScriptedDialogue : public YearInitDialogue {
public:
    // Answers are taken from the front of the deque in order. Each text is recorded with a prefix:
    // "? " for questions, "E " for errors and "I " for information.
    explicit ScriptedDialogue(std::deque<bool> answers = {}) : m_answers(std::move(answers)) {}
    bool confirm(const QString& q) override
    {
        texts << "? " + q;
        // A question with no queued answer throws, so an unexpected question fails the test
        // instead of getting a default answer.
        if (m_answers.empty())
            throw std::logic_error("unexpected question: " + q.toStdString());
        const bool a = m_answers.front();
        m_answers.pop_front();
        return a;
    }
    void error(const QString& t) override { texts << "E " + t; }
    void information(const QString& t) override { texts << "I " + t; }
    // usedUp tells a test that every queued answer was asked for.
    bool usedUp() const { return m_answers.empty(); }
    QStringList texts;

private:
    std::deque<bool> m_answers;
};

// 05/01/2009 is a Monday and serves both the fortnightly and weekly runs. The 4-weekly year starts
// on 01/12/2008. Each frequency is switched on by its own flag.
YearInitRequest request2009(bool m, bool f, bool w, bool k)
{
    YearInitRequest r;
    r.year = 2009;
    r.monthly = m;
    r.fortnightly = f;
    r.weekly = w;
    r.fourWeekly = k;
    r.dates.fortnightlyMonday = d("05/01/2009");
    r.dates.weeklyMonday = d("05/01/2009");
    r.dates.weeklyStart = WeekStart::Monday;
    r.dates.fourWeeklyStart = d("01/12/2008");
    return r;
}

// Lists the run identifiers of one frequency and year, so a test can tell whether runs were kept
// or recreated.
QList<int> runIds(db::Database& db, int year, Frequency f)
{
    QList<int> out;
    for (const PayrunRow& r : PayrunRepository(db).runs(f, year))
        out << r.runId;
    return out;
}

// Counts runs of every frequency and year together.
int rowCount(db::Database& db) { return db.scalar("select count(*) from tblPayrun").toInt(); }

}  // namespace

class TestPayrollYearInit : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

private Q_SLOTS:
    // An empty refusal means the request is accepted. 06/01/2009 is a Tuesday. The 4-weekly start
    // is the only date not required to be a Monday, but it must fall in 2008 or 2009.
    void requestChecks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("all fine") << "" << "";
        QTest::newRow("nothing ticked") << "none" << "Nothing to Initialise !";
        QTest::newRow("fortnightly on a Tuesday") << "F Tuesday" << "ERROR: Not a Valid Monday !";
        QTest::newRow("weekly on a Tuesday") << "W Tuesday" << "ERROR: Not a Valid Monday !";
        QTest::newRow("weekly date missing") << "W none" << "ERROR: Not a Valid Monday !";
        QTest::newRow("4-weekly on a Tuesday is fine") << "K Tuesday" << "";
        QTest::newRow("weekly Monday of another year")
            << "W 2010" << "ERROR: The 1st Monday for Weekly Pay must fall in 2009 !";
        QTest::newRow("4-weekly two years early")
            << "K 2007" << "ERROR: The 1st Day for 4-Weekly Pay must fall in 2008 or 2009 !";
    }
    void requestChecks()
    {
        QFETCH(QString, change);
        QFETCH(QString, refusal);
        YearInitRequest r = request2009(true, true, true, true);
        if (change == u"none")
            r.monthly = r.fortnightly = r.weekly = r.fourWeekly = false;
        else if (change == u"F Tuesday")
            r.dates.fortnightlyMonday = d("06/01/2009");
        else if (change == u"W Tuesday")
            r.dates.weeklyMonday = d("06/01/2009");
        else if (change == u"W none")
            r.dates.weeklyMonday = QDate();
        else if (change == u"K Tuesday")
            r.dates.fourWeeklyStart = d("06/01/2009");
        else if (change == u"W 2010")
            r.dates.weeklyMonday = d("04/01/2010");
        else if (change == u"K 2007")
            r.dates.fourWeeklyStart = d("03/12/2007");
        // checkRequest returns an empty string for an accepted request and the refusal text
        // otherwise.
        QCOMPARE(checkRequest(r), refusal);
    }

    void allFrequenciesInOneGo_data() { TestDatabases::addBackendRows(); }
    void allFrequenciesInOneGo()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        ScriptedDialogue dlg;
        // All four frequencies are written in one call, with one information message each, in the
        // order monthly, fortnightly, weekly, 4-weekly.
        const auto out = YearInitialiser(*db).run(request2009(true, true, true, true), dlg);
        QVERIFY(!out.stopped);
        QCOMPARE(int(out.initialised.size()), 4);
        QCOMPARE(dlg.texts, (QStringList{"I Year 2009 [Monthly Payroll], Initialised !",
                                         "I Year 2009 [Fortnightly Payroll], Initialised !",
                                         "I Year 2009 [Weekly Payroll], Initialised !",
                                         "I Year 2009 [4-Weekly Payroll], Initialised !"}));
        PayrunRepository runs(*db);
        // A full year gives 12 monthly, 26 fortnightly, 52 weekly and 13 four-weekly runs.
        QCOMPARE(runs.runsInYear(2009, Frequency::Monthly), 12);
        QCOMPARE(runs.runsInYear(2009, Frequency::Fortnightly), 26);
        QCOMPARE(runs.runsInYear(2009, Frequency::Weekly), 52);
        QCOMPARE(runs.runsInYear(2009, Frequency::FourWeekly), 13);
        const auto w1 = runs.find(Frequency::Weekly, 2009, 1);
        // Weekly run 1 runs Monday to Sunday, 05/01 to 11/01, and starts with no decoy, no final
        // flag and an empty bonus code.
        QCOMPARE(w1->dateFrom, d("05/01/2009"));  // Monday weeks
        QCOMPARE(w1->dateTo, d("11/01/2009"));
        QVERIFY(!w1->decoy);
        QVERIFY(!w1->final);
        QVERIFY(w1->bonCode.isEmpty());
        // Fortnightly run 1 starts on Sunday 04/01, the day before the given Monday.
        QCOMPARE(runs.find(Frequency::Fortnightly, 2009, 1)->dateFrom, d("04/01/2009"));  // Sunday weeks
        QCOMPARE(runs.find(Frequency::Monthly, 2009, 2)->dateTo, d("28/02/2009"));
    }

    void aTuesdayInitialisesNothing_data() { TestDatabases::addBackendRows(); }
    void aTuesdayInitialisesNothing()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        // Monthly is valid here, but the bad weekly date stops the whole request before anything
        // is written.
        YearInitRequest r = request2009(true, false, true, false);
        r.dates.weeklyMonday = d("06/01/2009");
        ScriptedDialogue dlg;
        const auto out = YearInitialiser(*db).run(r, dlg);
        QVERIFY(out.stopped);
        QCOMPARE(dlg.texts, QStringList{"E ERROR: Not a Valid Monday !"});
        QCOMPARE(rowCount(*db), 0);  // not even the monthly runs
    }

    void initialisingTwiceAsksToReset_data() { TestDatabases::addBackendRows(); }
    void initialisingTwiceAsksToReset()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        YearInitialiser init(*db);
        ScriptedDialogue first;
        init.run(request2009(true, false, false, false), first);
        const QList<int> before = runIds(*db, 2009, Frequency::Monthly);
        QCOMPARE(before.size(), 12);

        // A No to the re-set question lists Monthly in out.skipped and leaves its run identifiers
        // unchanged.
        ScriptedDialogue no({false});
        auto out = init.run(request2009(true, false, false, false), no);
        QCOMPARE(no.texts, QStringList{"? Year 2009 has already been set for Monthly payroll.\r\rDO YOU WANT TO RE-SET ?"});
        QCOMPARE(out.skipped, std::vector<Frequency>{Frequency::Monthly});
        QCOMPARE(runIds(*db, 2009, Frequency::Monthly), before);

        ScriptedDialogue yes({true});
        // A Yes replaces the runs. The new identifiers share none with the old ones, and the total
        // stays 12, so the old rows are gone rather than added to.
        out = init.run(request2009(true, false, false, false), yes);
        QCOMPARE(yes.texts.last(), QString("I Year 2009 [Monthly Payroll], Initialised !"));
        const QList<int> after = runIds(*db, 2009, Frequency::Monthly);
        QCOMPARE(after.size(), 12);
        for (int id : after)
            QVERIFY(!before.contains(id));  // new run identifiers
        QCOMPARE(rowCount(*db), 12);
    }

    // The rows are built by hand, pairing each backend with two cases. PostgreSQL rows are added
    // only when it is available.
    void resetIsRefusedPerFrequency_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        const QList<db::Backend> backends = TestDatabases::havePostgres()
                                                ? QList<db::Backend>{db::Backend::SQLite, db::Backend::PostgreSQL}
                                                : QList<db::Backend>{db::Backend::SQLite};
        for (db::Backend b : backends) {
            const char* name = b == db::Backend::SQLite ? "sqlite" : "postgres";
            QTest::addRow("%s: a final run", name) << b << "final" << "E Some Runs have been Finalised. Cannot Re-Set !";
            QTest::addRow("%s: runs with lines", name) << b << "lines" << "E Some Runs have been Processed. Cannot Re-Set !";
        }
    }
    void resetIsRefusedPerFrequency()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, what);
        QFETCH(QString, message);
        auto db = test::freshCompany(m_dbs, backend);
        YearInitialiser init(*db);
        ScriptedDialogue first;
        init.run(request2009(false, true, false, false), first);
        PayrunRepository runs(*db);
        if (what == u"final") {
            // The run is marked processed before it is finalised.
            runs.markProcessed(Frequency::Fortnightly, 2009, 1, std::nullopt);
            runs.finalise(runs.find(Frequency::Fortnightly, 2009, 1)->runId);
        } else {
            // A single tblRuns line for fortnightly run 1 is enough to block the re-set, even for
            // employee 7, who is not in the company.
            db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values (?, ?, ?, ?, ?, ?)",
                     {"F", 2009, 1, 7, "BASIC", db::moneyValue(Money::fromUnits(100))});
        }
        const QList<int> before = runIds(*db, 2009, Frequency::Fortnightly);
        // Monthly and weekly are new; fortnightly asks, is refused, and the
        // others still go ahead.
        ScriptedDialogue dlg({true});
        const auto out = init.run(request2009(true, true, true, false), dlg);
        // The fortnightly question and its refusal come before the monthly message, even though
        // monthly is written first. All questions are settled before any frequency is written, and
        // a refused frequency lists in out.refused without stopping the others.
        QCOMPARE(dlg.texts, (QStringList{"? Year 2009 has already been set for Fortnightly payroll.\r\rDO YOU WANT TO RE-SET ?",
                                         message, "I Year 2009 [Monthly Payroll], Initialised !",
                                         "I Year 2009 [Weekly Payroll], Initialised !"}));
        QCOMPARE(out.refused, std::vector<Frequency>{Frequency::Fortnightly});
        QCOMPARE(runIds(*db, 2009, Frequency::Fortnightly), before);
        QCOMPARE(runs.runsInYear(2009, Frequency::Monthly), 12);
        QCOMPARE(runs.runsInYear(2009, Frequency::Weekly), 52);
    }

    void oneTransactionForAllFrequencies_data() { TestDatabases::addBackendRows(); }
    void oneTransactionForAllFrequencies()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        YearInitialiser init(*db);
        // apply writes the given frequencies with no questions asked.
        init.apply(2009, {Frequency::Monthly, Frequency::Weekly}, request2009(true, false, true, false).dates);
        const QList<int> monthly = runIds(*db, 2009, Frequency::Monthly);
        // Another program finalises a weekly run after the questions were
        // answered: the whole write is refused, monthly included.
        PayrunRepository runs(*db);
        // Marking a weekly run final behind the initialiser's back makes the second apply throw
        // DbError.
        db->exec("update tblPayrun set Decoy = ?, Final = ? where FRQ = 'W' and RYear = 2009 and RunNo = 3", {true, true});
        QVERIFY_THROWS_EXCEPTION(db::DbError, init.apply(2009, {Frequency::Monthly, Frequency::Weekly},
                                                         request2009(true, false, true, false).dates));
        // Monthly runs keep their identifiers and weekly still has 52, so the failed apply wrote
        // nothing for either frequency and left no transaction open.
        QCOMPARE(runIds(*db, 2009, Frequency::Monthly), monthly);
        QCOMPARE(runs.runsInYear(2009, Frequency::Weekly), 52);
        QVERIFY(!db->inTransaction());
    }

    // The row labels give the Eur_State values: 0 lira, 1 euro beside lira, 2 euro only. The euro
    // question is expected only for a lira company initialising 2009, not 2007.
    void liraCompanyIsAskedAboutTheEuro_data()
    {
        QTest::addColumn<int>("eurState");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("lira, 2009, No") << 0 << 2009 << true << false << 0;
        QTest::newRow("lira, 2009, Yes") << 0 << 2009 << true << true << 12;
        QTest::newRow("lira, 2007") << 0 << 2007 << false << false << 12;
        QTest::newRow("euro beside lira, 2009") << 1 << 2009 << false << false << 12;
        QTest::newRow("euro only, 2009") << 2 << 2009 << false << false << 12;
    }
    void liraCompanyIsAskedAboutTheEuro()
    {
        QFETCH(int, eurState);
        QFETCH(int, year);
        QFETCH(bool, asked);
        QFETCH(bool, answer);
        QFETCH(int, rows);
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        db->exec("update tblCmp set Eur_State = ?", {eurState});
        YearInitRequest r = request2009(true, false, false, false);
        r.year = year;
        // An answer is queued only when the question is expected. A question without one throws,
        // and usedUp confirms an expected answer was taken.
        ScriptedDialogue dlg(asked ? std::deque<bool>{answer} : std::deque<bool>{});
        const auto out = YearInitialiser(*db).run(r, dlg);
        QVERIFY(dlg.usedUp());
        QCOMPARE(dlg.texts.first().startsWith("? This database is not in EURO Currency !"), asked);
        // Refusing the euro question stops everything, with "I Aborted !" last and no runs
        // written.
        if (asked && !answer) {
            QVERIFY(out.stopped);
            QCOMPARE(dlg.texts.last(), QString("I Aborted !"));
        }
        QCOMPARE(rowCount(*db), rows);
    }

    // ------------------------------------------------ the wizard's record

    void wizardStepsAreKeptPerCompanyAndYear()
    {
        // Both companies share one ini file. Progress is kept per company and per year, in a
        // section named "company/year".
        QTemporaryDir dir;
        const QString path = dir.filePath("initYr.ini");
        YearWizardRecord acme("ACME", path);
        YearWizardRecord beta("BETA", path);
        QVERIFY(!acme.isDone(2009, WizardStep::Periods));
        QVERIFY(acme.setDone(2009, WizardStep::Periods, true));
        QVERIFY(acme.setDone(2009, WizardStep::NiRates, true));
        QVERIFY(acme.isDone(2009, WizardStep::Periods));
        QVERIFY(!beta.isDone(2009, WizardStep::Periods));  // each company its own progress
        QVERIFY(!acme.isDone(2010, WizardStep::Periods));  // each year its own
        // Clearing a step stores "0" rather than removing the key, as the Per read below shows.
        QVERIFY(acme.setDone(2009, WizardStep::Periods, false));
        QVERIFY(!acme.isDone(2009, WizardStep::Periods));
        QVERIFY(acme.isDone(2009, WizardStep::NiRates));

        const IniFile ini(path);
        QCOMPARE(ini.readString("ACME/2009", "NI"), QString("1"));
        QCOMPARE(ini.readString("ACME/2009", "Per"), QString("0"));
        // A record without a company uses the year alone, as a single-company
        // file has it ("ni" in any case).
        IniFile plain(path);
        // With no company, the record reads the section named by the year alone. The lower-case
        // "ni" key is still found, so the key's case does not matter.
        plain.writeString("2009", "ni", "1");
        QVERIFY(plain.save());
        QVERIFY(YearWizardRecord(QString(), path).isDone(2009, WizardStep::NiRates));
        QVERIFY(!YearWizardRecord(QString(), path).isDone(2009, WizardStep::SingleBands));
    }
};

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPayrollYearInit)
#include "tst_payroll_yearinit.moc"
