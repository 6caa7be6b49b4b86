// The demo company's year end, start to finish: every run of the year
// processed and finalised, the twelve FS5 returns compiled, the FS3
// statements compiled, both lodgement files written and verified clean, and
// the FS7 of the year set against its twelve returns. The printed FS3 and
// FS7 are left in the screenshots folder to be looked at.
#include "addins/fs3/Fs3Report.h"
#include "addins/fs3el/Lodgement.h"
#include "addins/fs5/Fs5Return.h"
#include "addins/fs7/Fs7Reconciliation.h"
#include "addins/fs7/Fs7Report.h"
#include "apps/DemoCompany.h"
#include "core/Settings.h"
#include "database/SchemaManager.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/PayrollEngine.h"
#include "reports/Render.h"
#include "support/Screenshots.h"
#include "support/TestDatabases.h"

#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::test::TestDatabases;

class TestFs3Year : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;
    QTemporaryDir m_tmp;

private Q_SLOTS:
    void theDemoYearEnds_data() { TestDatabases::addBackendRows(); }
    void theDemoYearEnds()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        demo::DemoOptions o;
        o.employees = 24;
        o.year = 2026;
        const demo::DemoSummary s = demo::fillDemoCompany(*db, o);
        const int year = s.year;
        db->exec("update tblCmp set PENo = '987654'");

        // Every run of the year, in calendar order, processed and finalised.
        Settings settings(m_tmp.filePath("larkset.ini"));
        PayrollEngine engine(*db, settings);
        PayrunRepository runs(*db);
        for (Frequency f : kFrequencies) {
            for (const PayrunRow& run : runs.runs(f, year)) {
                const PassResult r = engine.processRun(engine.loadRun(f, year, run.runNo));
                QVERIFY2(r.failures.empty(), qPrintable(QStringLiteral("%1 run %2").arg(frequencyCode(f)).arg(run.runNo)));
                QVERIFY(runs.markProcessed(f, year, run.runNo, std::nullopt));
                QVERIFY(runs.finalise(runs.find(f, year, run.runNo)->runId));
            }
        }
        // The twelve monthly returns.
        Money returnsTax, returnsNi;
        for (int month = 1; month <= 12; ++month) {
            const fs5::Fs5Compilation c = fs5::compileMonth(*db, year, month);
            returnsTax += c.figures.d4;
            returnsNi += c.figures.d5;
        }
        QVERIFY(returnsTax > Money());

        // The statements: one per person and status, each paid person has one.
        const fs3::Fs3Compilation c = fs3::Fs3Compiler(*db).compile(year, fs3::Fs3Selection::all());
        const int paid = db->scalar("select count(distinct t2.IDno) from tblRuns t1 join tblEmp t2 on t2.EmpNo = "
                                    "t1.EmpNo where t1.RunYear = ? and t1.FieldCode = 'GROSS'",
                                    {year})
                             .toInt();
        QVERIFY(paid > 0);
        QVERIFY(int(c.statements.size()) >= paid);
        for (const fs3::Fs3Statement& st : c.statements) {
            QVERIFY(st.period.from.isValid() && st.period.to.isValid());
            QVERIFY(st.period.from <= st.period.to);
            QCOMPARE(st.figures.c4, st.figures.c1 + st.figures.c2 + st.figures.c3);
            QCOMPARE(st.figures.d4, st.figures.d1 + st.figures.d2 + st.figures.d3);
        }

        // Lodged and verified clean.
        QTemporaryDir out;
        fs3el::LodgementOptions options;
        options.includeWithoutEmoluments = [](const QString&) { return true; };
        const fs3el::LodgementResult r = fs3el::writeLodgement(*db, year, out.path(), options);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.memory.statements, int(c.statements.size()));
        QCOMPARE(fs3el::verify(r.statementsPath, r.contributionsPath, r.memory),
                 QStringList{"Verified OK - No Errors"});

        // The FS7: twelve returns paid, what they paid is what the statements say was due.
        const fs7::Fs7Figures f = fs7::reconcile(*db, year);
        QCOMPARE(f.b1, int(c.statements.size()));
        for (const fs7::MonthPaid& p : f.months)
            QVERIFY(p.stored);
        QCOMPARE(f.paidTax, returnsTax);
        QCOMPARE(f.paidNi, returnsNi);
        QCOMPARE(f.d4, f.paidTax);
        QCOMPARE(f.e1, f.paidNi);
        QCOMPARE(f.taxDifference(), Money());
        QCOMPARE(f.niDifference(), Money());

        if (backend == db::Backend::SQLite) {
            QString error;
            QVERIFY2(reports::writePdf(fs3::buildFs3Forms(fs3::printedStatements(*db, year),
                                                          fs3::PayerDetails::load(*db)),
                                       test::screenshotFolder() + "/fs3-demo.pdf", &error),
                     qPrintable(error));
            QVERIFY2(reports::writePdf(fs7::buildFs7Form(f, fs3::PayerDetails::load(*db), QDate(year + 1, 1, 20)),
                                       test::screenshotFolder() + "/fs7-demo.pdf", &error),
                     qPrintable(error));
        }
    }
};

QTEST_MAIN(TestFs3Year)
#include "tst_fs3_year.moc"
