// The demo company: the generator is deterministic, a generated company
// processes a monthly run without failures, larkctl demo creates one, and the
// demo template holds the demo company.
#include "apps/DemoCompany.h"
#include "core/Settings.h"
#include "database/SchemaManager.h"
#include "payroll/PayrollEngine.h"
#include "payroll/RateSets.h"
#include "payroll/DefaultRateFiles.h"
#include "support/Larkctl.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::test::Larkctl;
using lark::test::LarkctlResult;
using lark::test::TestDatabases;

namespace {

// A fingerprint of the generated rows: counts and sums over every table the
// generator fills.
QStringList fingerprint(db::Database& db)
{
    QStringList f;
    for (const char* sql :
         {"select count(*) from tblEmp", "select count(*) from tblDep", "select count(*) from tblSection",
          "select sum(ASal) from tblSalaries", "select count(*) from tblSalaries", "select sum(ASal) from tblEmp",
          "select sum(EmpNo * length(Surname || Name || IDno || NINo)) from tblEmp",
          "select group_concat(FRQ || TaxStat || TypId || DOB || DOE, ',') from tblEmp",
          "select sum(Amount) from tblFixedData", "select count(*) from tblFixedData", "select sum(Amount) from tblFBV",
          "select sum(Vac) + sum(Sick) from tblLveTrans", "select sum(Ot15) + sum(Ot20) from tbleHrs", "select group_concat(LeaveDate, ',') from tblLveTrans"})
        f << db.scalar(QString::fromLatin1(sql)).toString();
    return f;
}

}  // namespace

class TestDemo : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_tmp;

private Q_SLOTS:
    void theSameSeedMakesTheSameCompany()
    {
        demo::DemoOptions o;
        o.employees = 150;
        o.historyYears = 4;
        o.seed = 7;
        o.year = 2026;
        auto a = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        auto b = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        auto c = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        const demo::DemoSummary sa = demo::fillDemoRows(*a, o);
        demo::fillDemoRows(*b, o);
        o.seed = 8;
        demo::fillDemoRows(*c, o);
        QCOMPARE(fingerprint(*a), fingerprint(*b));
        QVERIFY(fingerprint(*a) != fingerprint(*c));

        // What the company holds.
        QCOMPARE(a->scalar("select count(*) from tblEmp").toInt(), 150);
        QCOMPARE(sa.salaryRows, a->scalar("select count(*) from tblSalaries").toInt());
        QCOMPARE(a->scalar("select count(distinct FRQ) from tblEmp").toInt(), 4);
        QVERIFY(a->scalar("select count(*) from tblEmp where FRQ = 'M'").toInt() > 75);
        QCOMPARE(a->scalar("select count(*) from tblEmp where DOB is null or DOE is null or weekhours <> 40").toInt(), 0);
        QCOMPARE(a->scalar("select count(distinct TaxStat) from tblEmp").toInt(), 3);  // single, married, parent
        // Raises: more salary rows than employees, each later row higher.
        QVERIFY(sa.salaryRows > 150);
        QCOMPARE(a->scalar("select count(*) from tblSalaries s join tblSalaries t on s.EmpNo = t.EmpNo and "
                           "t.EDate > s.EDate and t.ASal <= s.ASal")
                     .toInt(),
                 0);
        QVERIFY(sa.fixedRows > 0 && sa.fringeRows > 0 && sa.leaveRows > 0);
        // Leave: one entitlement row a person on 1 January, leave taken
        // stored negative.
        QCOMPARE(a->scalar("select count(*) from tblLveTrans where Oper = 'ENT'").toInt(), 150);
        QCOMPARE(a->scalar("select count(*) from tblLveTrans where Oper = 'ENT' and (LeaveDate <> ? or Vac <> 192 "
                           "or Sick <> 120)",
                           {QDate(2026, 1, 1)})
                     .toInt(),
                 0);
        QCOMPARE(a->scalar("select count(*) from tblLveTrans where Oper not in ('ENT', 'APP') or "
                           "(Oper = 'APP' and (Vac > 0 or Sick > 0 or Vac + Sick = 0))")
                     .toInt(),
                 0);
        QCOMPARE(a->scalar("select count(*) from tblLveTrans").toInt(), sa.leaveRows);

        // Each first name goes with the sex recorded, and both sexes are there.
        const QStringList women{"Maria", "Carmen", "Rita", "Doris", "Grace", "Josette",
                                "Antonella", "Claire", "Marthese", "Sarah", "Roberta", "Elaine"};
        const QStringList men{"Joseph", "Paul", "John", "Anthony", "Mark", "Charles",
                              "Kevin", "Daniel", "Luke", "Matthew", "Karl", "Stephen"};
        db::Query q = a->query("select EmpNo, Name, Sex from tblEmp");
        q.exec();
        int female = 0, male = 0;
        while (q.next()) {
            const QString name = q.text("Name");
            const QString sex = q.text("Sex");
            QVERIFY2(sex == (women.contains(name) ? "Female" : men.contains(name) ? "Male" : "?"),
                     qPrintable(QString::number(q.integer("EmpNo")) + ": " + name + " " + sex));
            ++(sex == u"Female" ? female : male);
        }
        QVERIFY(female > 40 && male > 40);
    }

    void aGeneratedCompanyProcessesItsMonthlyRun_data() { TestDatabases::addBackendRows(); }
    void aGeneratedCompanyProcessesItsMonthlyRun()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        demo::DemoOptions o;
        o.employees = 120;
        o.historyYears = 3;
        o.seed = 11;
        const demo::DemoSummary s = demo::fillDemoCompany(*db, o);
        // The rates in force on the year's dates: the default set and the
        // later years' dated sets (tax bands of 2025, N.I. rates of 2023).
        const QString loaded = s.ratesLoaded.join(u'\n');
        QVERIFY2(loaded.contains("NIDef.lrk: N.I. rates effective from 01/01/2009") &&
                     loaded.contains("NIDef.lrk: N.I. rates effective from 01/01/2023") &&
                     loaded.contains("Singletax.lrk: Single tax bands effective from 01/01/2025") &&
                     loaded.contains("Marriedtax.lrk: Married tax bands effective from 01/01/2025") &&
                     loaded.contains("BonDef.lrk"),
                 qPrintable(loaded));
        // The year runs on its own sets where they are shipped, and on the
        // latest carried forward, said so, where not: no run of it is refused.
        const int niYear = latestInstalledYear("NIDef.lrk", s.year);
        QVERIFY2(loaded.contains(QStringLiteral("NIDef.lrk: N.I. rates effective from 01/01/%1").arg(niYear)),
                 qPrintable(loaded));
        if (niYear == s.year)
            QVERIFY2(!s.ratesCarried.join(u'\n').contains("N.I."), qPrintable(s.ratesCarried.join(u'\n')));
        else
            QVERIFY(s.ratesCarried.contains(
                QStringLiteral("N.I. rates of %1 (effective from 01/01/%1) carried forward to 01/01/%2.")
                    .arg(niYear)
                    .arg(s.year)));
        RateNeeds needs;
        needs.ni = true;
        needs.computations = QStringList{"Single", "Married", "Parent"};
        QVERIFY(rateGaps(*db, s.year, QDate(s.year, 12, 31), needs).empty());
        QVERIFY(db->scalar("select count(*) from tblPayrun where RYear = ? and FRQ = 'M'", {s.year}).toInt() == 12);
        for (const char* frq : {"F", "W", "K"})
            QVERIFY(db->scalar("select count(*) from tblPayrun where RYear = ? and FRQ = ?", {s.year, frq}).toInt() > 0);

        Settings settings(m_tmp.filePath("larkset.ini"));
        PayrollEngine engine(*db, settings);
        const RunContext run = engine.loadRun(Frequency::Monthly, s.year, 1);
        const PassResult r = engine.processRun(run);
        QString failures;
        for (const auto& [emp, why] : r.failures)
            failures += QStringLiteral("%1: %2\n").arg(emp).arg(why);
        QVERIFY2(r.failures.empty(), qPrintable(failures));
        const int monthly = db->scalar("select count(*) from tblEmp where FRQ = 'M'").toInt();
        QCOMPARE(r.processed, monthly);
        QCOMPARE(db->scalar("select count(distinct EmpNo) from tblRuns where RunYear = ? and RunNo = 1 and "
                            "FieldCode = 'NET' and Amount > 0",
                            {s.year})
                     .toInt(),
                 monthly);
        // Overtime, fringe benefits and fixed data reached the run.
        QVERIFY(s.overtimeRows > 0);
        // Overtime hours arrive as the line's units and are paid on the first
        // processing; processing again pays the same.
        const char* overtime = "select count(*) from tblRuns where RunYear = ? and RunNo = 1 and FieldCode = 'OT2' and "
                               "Hrs > 0 and Amount > 0";
        QCOMPARE(db->scalar("select count(*) from tblRuns where RunYear = ? and RunNo = 1 and FieldCode = 'OT2' and "
                            "Hrs > 0",
                            {s.year})
                     .toInt(),
                 db->scalar("select count(*) from tbleHrs h join tblEmp e on e.EmpNo = h.Empno where e.FRQ = 'M' and "
                            "h.RunNo = 1 and h.Ot15 > 0")
                     .toInt());
        const int paid = db->scalar(overtime, {s.year}).toInt();
        QVERIFY(paid > 0);
        const PassResult again = engine.processRun(engine.loadRun(Frequency::Monthly, s.year, 1));
        QVERIFY(again.failures.empty());
        QCOMPARE(db->scalar(overtime, {s.year}).toInt(), paid);
        QVERIFY(db->scalar("select count(*) from tblRuns where RunYear = ? and RunNo = 1 and FieldCode = 'SA' and "
                           "Amount > 0",
                           {s.year})
                    .toInt() > 0);
        QVERIFY(db->scalar("select count(*) from tblRunsFBV where RYear = ? and RunNo = 1", {s.year}).toInt() > 0);
    }

    void larkctlCreatesADemoCompany()
    {
        const Larkctl ctl(m_tmp.filePath("ctl"), "DEMO");
        const LarkctlResult made = ctl.run(
            {"demo", "--employees", "25", "--history-years", "2", "--seed", "5", "DEMO", "Demo Trading Ltd"}, 300000);
        QVERIFY(made.finished);
        const QString out = made.out + made.err;
        QVERIFY2(made.code == 0, qPrintable(out));
        QVERIFY2(out.contains("25 employees"), qPrintable(out));
        db::ConnectionSpec location;
        location.database = ctl.home() + "/db/DEMO/lark.db";
        auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
        QCOMPARE(db->scalar("select count(*) from tblEmp").toInt(), 25);
        QVERIFY(db->scalar("select count(*) from tblPayrun").toInt() > 12);

        // Without the sizes it refuses and creates nothing.
        const LarkctlResult refused = ctl.run({"demo", "OTHER", "Other Ltd"}, 60000);
        QVERIFY(refused.finished);
        QCOMPARE(refused.code, 2);
        QVERIFY(!QFileInfo::exists(ctl.home() + "/db/OTHER"));
    }

    void theDemoTemplateHoldsTheDemoCompany()
    {
        const QString file = QCoreApplication::applicationDirPath() + "/dbi/demolark.dbi";
        QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        // Read a copy: the template itself stays as built.
        const QString copy = m_tmp.filePath("demo-copy.db");
        QVERIFY(QFile::copy(file, copy));
        db::ConnectionSpec location;
        location.database = copy;
        auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
        QCOMPARE(db->scalar("select count(*) from tblEmp").toInt(), 40);
        QCOMPARE(db->scalar("select count(distinct FRQ) from tblEmp").toInt(), 4);
        QVERIFY(db->scalar("select count(*) from tblSalaries").toInt() > 40);
        QCOMPARE(db->scalar("select count(*) from tblPayrun where FRQ = 'M'").toInt(), 12);

        // It is the generator's company: the same rows as a fresh one from
        // the same seed.
        auto fresh = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        demo::DemoOptions o;
        o.employees = 40;
        o.historyYears = 3;
        o.seed = 1;
        o.year = db->scalar("select max(RYear) from tblPayrun").toInt();
        demo::fillDemoRows(*fresh, o);
        QCOMPARE(fingerprint(*db), fingerprint(*fresh));
    }
};

QTEST_MAIN(TestDemo)
#include "tst_demo.moc"
