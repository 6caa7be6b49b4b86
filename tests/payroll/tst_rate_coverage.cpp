// A payroll is never worked out on another year's rates without the clerk
// knowing it: a run whose year lacks its N.I. rates or the tax bands of a
// computation is refused, naming what is missing; carrying the latest set
// forward on purpose lets it run and is said on the run screen, in larkctl
// and in the status of the year. Where each set came from, and the
// minimum-wage warnings and the year's COLA.
#include "core/Prompter.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/PayrollEngine.h"
#include "payroll/PayrollTestSupport.h"
#include "payroll/RateSets.h"
#include "payroll/RunSession.h"
#include "payroll/WageFloor.h"
#include "support/Files.h"
#include "support/Larkctl.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::test::d;
using lark::test::m;
using lark::test::addCalendar;
using lark::test::loadShipped;
using lark::test::sourceFile;
using lark::test::TestDatabases;

namespace {

void addEmployee(db::Database& db, int no, const QString& taxStat, Money annual, const QDate& dob = QDate(1980, 5, 17))
{
    db.exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOB, DOE, TypId, weekhours, TaxStat, "
            "PayBon, PayNI, PayTax) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {no, QString("%1M").arg(no), "Name", QString("Surname%1").arg(no), "Single", "M", "N", dob,
             QDate(2020, 1, 1), 1, 40.0, taxStat, false, true, true});
    db.exec("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)",
            {no, db::moneyValue(annual), QDate(2020, 1, 1)});
}

int runLines(db::Database& db, int year)
{
    return db.scalar("select count(*) from tblRuns where RunYear = ?", {year}).toInt();
}

PayrunRow january(db::Database& db, int year) { return *PayrunRepository(db).find(Frequency::Monthly, year, 1); }

}  // namespace

class TestRateCoverage : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_tmp;
    ScriptedPrompter m_script;

private Q_SLOTS:
    void init()
    {
        m_script.clear();
        setPrompter(&m_script);
    }
    void cleanup() { setPrompter(nullptr); }

    // A 2026 company with the N.I. rates of 2023 only: the run is refused
    // with what is missing and nothing is written; carried forward on
    // purpose, the run goes through on the 2023 rates, and the run screen,
    // the run's notes and the year's status say the rates were carried.
    void runWithoutTheYearsNiRates_data() { TestDatabases::addBackendRows(); }
    void runWithoutTheYearsNiRates()
    {
        QFETCH(db::Backend, backend);
        auto db = lark::test::freshCompany(m_dbs, backend);
        loadShipped(*db, "2023/NIDef.lrk");
        loadShipped(*db, "2026/Singletax.lrk");
        addCalendar(*db, 2026);
        addEmployee(*db, 1, "Single", m("31200"));  // 600.00 a week: D
        Settings settings(m_tmp.filePath("larkset.ini"));
        {
            RunSession session(*db, settings, RunMode::Process, january(*db, 2026));
            QVERIFY(!session.processAll());
            QVERIFY2(m_script.lastText().contains("No N.I. rates of 2026: the latest are those of 01/01/2023, official "
                                                  "(cfrcms.gov.mt, Class 1 SSC 2023)."),
                     qPrintable(m_script.lastText()));
            QVERIFY(!m_script.lastText().contains("tax bands"));  // Single has its 2026 bands
            QCOMPARE(runLines(*db, 2026), 0);
            QVERIFY(!january(*db, 2026).decoy);
            QVERIFY(!session.processEmployee(1));  // one employee after an edit: refused alike
            QCOMPARE(runLines(*db, 2026), 0);
        }
        QCOMPARE(carryForward(*db, RateKind::Ni, 2026),
                 QStringLiteral("N.I. rates of 2023 (effective from 01/01/2023) carried forward to 01/01/2026."));
        QVERIFY_THROWS_EXCEPTION(db::DbError, carryForward(*db, RateKind::Ni, 2026));  // the year has its set now
        RunSession session(*db, settings, RunMode::Process, january(*db, 2026));
        QVERIFY2(session.processAll(), qPrintable(m_script.lastText()));
        QCOMPARE(session.rateNotes(), QStringList{"N.I. rates of 2023 carried forward"});
        // January 2026 has four Mondays at the 2023 maximum.
        QCOMPARE(Money::fromRaw(db->scalar("select Amount from tblRuns where EmpNo = 1 and RunYear = 2026 and RunNo = 1 "
                                           "and FieldCode = 'NI'")
                                    .toLongLong()),
                 m("206.40"));  // 4 x 51.60
        const std::vector<RateStatusLine> status = rateStatus(*db, 2026);
        QCOMPARE(status.front().kind, RateKind::Ni);
        QCOMPARE(status.front().eDate, d("01/01/2026"));
        QCOMPARE(status.front().status, QStringLiteral("carried forward from 01/01/2023"));
        // Loading the year's own set replaces the carried one and its note.
        loadShipped(*db, "2026/NIDef.lrk");
        QCOMPARE(carriedNotes(*db, 2026), QStringList());
        QCOMPARE(rateStatus(*db, 2026).front().status,
                 QStringLiteral("official (socialsecurity.gov.mt, Class 1 contributions 2026; E, F as 2000-2023 (not on the page read))"));
    }

    // An employee on a computation without bands in force is never taxed
    // 0: the run is refused before anything is written, and the engine
    // itself stops on him, writing nothing of his.
    void computationWithoutBands_data() { TestDatabases::addBackendRows(); }
    void computationWithoutBands()
    {
        QFETCH(db::Backend, backend);
        auto db = lark::test::freshCompany(m_dbs, backend);
        loadShipped(*db, "2026/NIDef.lrk");
        loadShipped(*db, "2026/Singletax.lrk");
        loadShipped(*db, "2025/Parenttax.lrk");
        addCalendar(*db, 2026);
        addEmployee(*db, 1, "Single", m("26000"));
        addEmployee(*db, 2, "Parent2Plus", m("26226"));  // GROSS 2,185.50 a month
        addEmployee(*db, 3, "Parent", m("26000"));
        Settings settings(m_tmp.filePath("larkset.ini"));
        {
            RunSession session(*db, settings, RunMode::Process, january(*db, 2026));
            QVERIFY(!session.processAll());
            const QString refusal = m_script.lastText();
            QVERIFY2(refusal.contains("No tax bands for Parent in 2026: the latest are those of 01/01/2025, secondary"),
                     qPrintable(refusal));
            QVERIFY(refusal.contains("No tax bands for Parent2Plus in 2026, and none of an earlier year."));
            QVERIFY(!refusal.contains("Single"));
            QVERIFY(!refusal.contains("No N.I. rates"));
            QCOMPARE(runLines(*db, 2026), 0);
            QVERIFY(!january(*db, 2026).decoy);
        }
        // Carrying the tax bands brings Parent's 2025 set to 2026; nothing
        // can be carried for Parent2Plus, which has never had bands.
        QCOMPARE(carryForward(*db, RateKind::Tax, 2026),
                 QStringLiteral("Tax bands carried forward to 01/01/2026: Parent of 01/01/2025."));
        QCOMPARE(carriedNotes(*db, 2026), QStringList{"Tax bands of 2025 carried forward (Parent)"});
        {
            RunSession session(*db, settings, RunMode::Process, january(*db, 2026));
            QVERIFY(!session.processAll());
            QVERIFY(m_script.lastText().contains("No tax bands for Parent2Plus in 2026"));
            QVERIFY(!m_script.lastText().contains("for Parent in"));
        }
        // The engine on its own: employees 1 and 3 are worked out, 2 stops
        // the pass with his name and nothing of his is written.
        PayrollEngine engine(*db, settings);
        const PassResult pass = engine.processRun(engine.loadRun(Frequency::Monthly, 2026, 1), {}, true);
        QCOMPARE(pass.failures.size(), std::size_t(1));
        QCOMPARE(pass.failures.front().first, 2);
        QCOMPARE(pass.failures.front().second,
                 QStringLiteral("Employee No. 2 - Name Surname2: no tax bands for Parent2Plus in 2026"));
        QCOMPARE(db->scalar("select count(*) from tblRuns where EmpNo = 2").toInt(), 0);
        QCOMPARE(db->scalar("select count(*) from tblRunsNi where EmpNo = 2").toInt(), 0);
    }

    // Where each set came from: a shipped file records its status and
    // source; the clerk's own file, or an edit of a shipped set, makes the
    // set his.
    void originOfASet_data() { TestDatabases::addBackendRows(); }
    void originOfASet()
    {
        QFETCH(db::Backend, backend);
        auto db = lark::test::freshCompany(m_dbs, backend);
        RateSetRegistry registry(*db);
        loadShipped(*db, "2025/NIDef.lrk");
        QCOMPARE(registry.origin(RateKind::Ni, {}, d("01/01/2025")).status, SetStatus::Official);
        loadShipped(*db, "2024/NIDef.lrk");
        QCOMPARE(registry.origin(RateKind::Ni, {}, d("01/01/2024")).status, SetStatus::Secondary);
        NiRateRepository rates(*db);
        NiRate r = rates.inForce(d("01/06/2025"));
        r.nib = m("22.19");
        rates.update(r);
        QCOMPARE(registry.origin(RateKind::Ni, {}, d("01/01/2025")).status, SetStatus::Clerk);
        QCOMPARE(registry.origin(RateKind::Ni, {}, d("01/01/2024")).status, SetStatus::Secondary);

        const QString own = m_tmp.filePath("Singletax.lrk");
        QFile::remove(own);
        QVERIFY(QFile::copy(sourceFile("data/rates/2025/Singletax.lrk"), own));
        loadDefaultsFile(*db, own, readDefaultsFile(own));
        QCOMPARE(originText(registry.origin(RateKind::Tax, "Single", d("01/01/2025"))),
                 QStringLiteral("typed by the clerk"));
        loadShipped(*db, "2025/Singletax.lrk");
        QCOMPARE(originText(registry.origin(RateKind::Tax, "Single", d("01/01/2025"))),
                 QStringLiteral("secondary (orbitax.com, Malta individual income tax; rsm.global/malta (parent))"));
        TaxBand band = TaxBandRepository(*db).bands("Single", d("01/01/2025")).front();
        band.toAmt = m("12001");
        QVERIFY_THROWS_EXCEPTION(InvalidRate, TaxBandRepository(*db).update(band));  // overlaps: nothing changes
        QCOMPARE(registry.origin(RateKind::Tax, "Single", d("01/01/2025")).status, SetStatus::Secondary);

        // The bonuses: one set, its year from the file; changed in the
        // window's terms, it is the clerk's.
        loadShipped(*db, "2019/BonDef.lrk");
        QCOMPARE(registry.bonusSet()->first, d("01/01/2019"));
        QCOMPARE(carryForward(*db, RateKind::Bonus, 2026),
                 QStringLiteral("Government bonuses of 2019 carried forward to 2026."));
        QCOMPARE(carriedNotes(*db, 2026), QStringList{"Government bonuses of 2019 carried forward"});
        BonusRepository bonuses(*db);
        std::vector<BonusDef> rows = bonuses.all();
        bonuses.save(rows);  // unchanged: still carried
        QCOMPARE(registry.bonusSet()->second.status, SetStatus::Carried);
        rows.front().rate = m("121.17");
        bonuses.save(rows);
        QVERIFY(!registry.bonusSet().has_value());
        QCOMPARE(rateStatus(*db, 2026).back().status, QStringLiteral("typed by the clerk"));
    }

    // The status of a year: each kind and computation, the set in force on
    // 31 December, its date and where it came from.
    void statusOfAYear_data() { TestDatabases::addBackendRows(); }
    void statusOfAYear()
    {
        QFETCH(db::Backend, backend);
        auto db = lark::test::freshCompany(m_dbs, backend);
        for (const char* f : {"2025/NIDef.lrk", "2025/Singletax.lrk", "2025/Marriedtax.lrk", "2026/BonDef.lrk"})
            loadShipped(*db, f);
        addEmployee(*db, 1, "Parent2Plus", m("20000"));
        QStringList got;
        for (const RateStatusLine& l : rateStatus(*db, 2026))
            got << QStringList{rateKindName(l.kind), l.computation, l.eDate.isValid() ? Format::date(l.eDate) : "",
                               l.status}
                       .join('|');
        QCOMPARE(got, (QStringList{
                          "ni||01/01/2025|official (socialsecurity.gov.mt, Class 1 contributions 2025; E, F as 2000-2023 (not on the page read)) - not of 2026",
                          "tax|Single|01/01/2025|secondary (orbitax.com, Malta individual income tax; rsm.global/malta "
                          "(parent)) - not of 2026",
                          "tax|Married|01/01/2025|secondary (orbitax.com, Malta individual income tax; "
                          "rsm.global/malta (parent)) - not of 2026",
                          "tax|Parent2Plus||none",
                          "bonus||01/01/2026|official (dier.gov.mt, bonus and weekly allowance (in force since "
                          "10/04/2019))",
                      }));
    }

    // larkctl: "rates carry" refuses without --yes, carries with it;
    // "rates status" lists the year as CSV; "run process" refuses a run
    // whose year lacks its rates and runs it once carried.
    void larkctlStatusCarryAndRun_data() { TestDatabases::addBackendRows(); }
    void larkctlStatusCarryAndRun()
    {
        QFETCH(db::Backend, backend);
        lark::test::Larkctl ctl(m_dbs.dir() + "/ctl" + QTest::currentDataTag(), "RATES");
        lark::test::LarkctlResult r;
        const db::ConnectionSpec location = ctl.createCompany("Rates Ltd", backend, m_dbs, r);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        r = ctl.company({"rates", "load", sourceFile("data/rates/2025/NIDef.lrk"),
                         sourceFile("data/rates/2026/Singletax.lrk")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(ctl.company({"year", "init", "2026", "--frq", "M"}).code, 0);
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            addEmployee(*db, 1, "Single", m("26000"));
        }
        r = ctl.company({"run", "process", "--frq", "M"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("No N.I. rates of 2026: the latest are those of 01/01/2025"), qPrintable(r.err));

        r = ctl.company({"rates", "carry", "--kind", "ni", "--to-year", "2026"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Carry the latest ni set forward to 2026"), qPrintable(r.err));
        r = ctl.company({"rates", "carry", "--kind", "ni", "--to-year", "2026", "--yes"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, QString("N.I. rates of 2025 (effective from 01/01/2025) carried forward to 01/01/2026.\n"));
        QCOMPARE(ctl.company({"rates", "carry", "--kind", "vat", "--to-year", "2026", "--yes"}).code, 2);

        r = ctl.company({"rates", "status", "--year", "2026"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"Kind,Computation,Date,Status", "ni,,01/01/2026,carried forward from 01/01/2025",
                              "tax,Single,01/01/2026,secondary (lovinmalta.com and forvismazars.com (unchanged from "
                              "2025))",
                              "bonus,,,typed by the clerk"}));

        r = ctl.company({"run", "process", "--frq", "M"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("N.I. rates of 2025 carried forward\n"), qPrintable(r.out));
    }

    // The minimum wage of a year by age, and the employees of a run paid
    // below it; the COLA of a year as published.
    void minimumWageAndCola_data() { TestDatabases::addBackendRows(); }
    void minimumWageAndCola()
    {
        QFETCH(db::Backend, backend);
        const auto y2023 = wageFloorOf(2023);
        QVERIFY(y2023.has_value());
        QCOMPARE(*y2023->minimumFor(18), m("192.73"));
        QCOMPARE(*y2023->minimumFor(17), m("185.95"));
        QCOMPARE(*y2023->minimumFor(16), m("183.11"));
        QCOMPARE(*y2023->cola, m("9.90"));
        QCOMPARE(*wageFloorOf(2025)->cola, m("5.24"));
        QVERIFY(!wageFloorOf(2026)->cola.has_value());  // not published yet
        QVERIFY(!wageFloorOf(2026)->minimumFor(17).has_value());
        QVERIFY(!wageFloorOf(2019).has_value());

        auto db = lark::test::freshCompany(m_dbs, backend);
        addCalendar(*db, 2026);
        addEmployee(*db, 1, "Single", m("11960"));                    // 230.00 a week
        addEmployee(*db, 2, "Single", m("11856"));                    // 228.00 a week
        addEmployee(*db, 3, "Single", m("9360"), QDate(2010, 1, 1));  // 180.00 at 16: not published for 2026
        addEmployee(*db, 4, "Single", m("5200"));                     // 100.00, a part-timer
        db->exec("update tblEmp set TypId = 2 where EmpNo = 4");
        QCOMPARE(minimumWageWarnings(*db, 2026, "M", d("01/01/2026"), d("31/01/2026")),
                 QStringList{"Employee No. 2 - Name Surname2: basic weekly wage 228.00 is below the minimum wage of "
                             "2026 (229.44 at 18 and over)."});
    }
};

QTEST_GUILESS_MAIN(TestRateCoverage)
#include "tst_rate_coverage.moc"
