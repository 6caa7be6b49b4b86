// larkctl's payroll commands, run as a user would run them: rates load and
// year init on a company of each backend.
#include "core/ProgramFolder.h"
#include "support/Larkctl.h"
#include "database/DataSources.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/RateTables.h"
#include "payroll/PayrollTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::test::d;
using lark::test::m;
using lark::test::TestDatabases;
using lark::test::Larkctl;
using lark::test::LarkctlResult;

namespace {

QString installed(const QString& name) { return QDir(installedRatesFolder()).filePath(name); }

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
    return path;
}

QList<int> runIds(db::Database& db, int year, Frequency f)
{
    QList<int> out;
    for (const PayrunRow& r : PayrunRepository(db).runs(f, year))
        out << r.runId;
    return out;
}

}  // namespace

class TestPayrollLarkctl : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    int m_counter = 0;

    // A company ACME on the backend; returns its location.
    db::ConnectionSpec makeCompany(const Larkctl& ctl, db::Backend backend)
    {
        LarkctlResult r;
        const db::ConnectionSpec location = ctl.createCompany("Acme Ltd", backend, m_dbs, r);
        if (r.code != 0)
            qWarning("%s", qPrintable(r.err));
        return location;
    }
    QString freshDir() { return m_dbs.dir() + QStringLiteral("/ctl%1").arg(++m_counter); }

private Q_SLOTS:
    void ratesLoad_data() { TestDatabases::addBackendRows(); }
    void ratesLoad()
    {
        QFETCH(db::Backend, backend);
        Larkctl ctl(freshDir(), "ACME");
        const db::ConnectionSpec location = makeCompany(ctl, backend);
        LarkctlResult r = ctl.company({"rates", "load", installed("2008/Singletax.lrk"), installed("2008/Marriedtax.lrk"),
                                installed("Singletax.lrk"), installed("Marriedtax.lrk"), installed("NIDef.lrk"),
                                installed("BonDef.lrk")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY(r.out.contains("Singletax.lrk: Single tax bands effective from 01/01/2009 (4 bands)"));
        QVERIFY(r.out.contains("NIDef.lrk: N.I. rates effective from 01/01/2009"));
        QVERIFY(r.out.endsWith("Defaults Loaded !\n"));
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            TaxBandRepository taxes(*db);
            QCOMPARE(taxes.dates("Single"), (QList<QDate>{d("01/01/2008"), d("01/01/2009")}));
            QCOMPARE(taxes.lookUp("Married", m("20500.99"), d("30/06/2008")).rebate, m("1710"));
            QCOMPARE(taxes.lookUp("Married", m("20500.99"), d("30/06/2009")).rebate, m("1785"));
            QCOMPARE(NiRateRepository(*db).inForce(d("05/01/2009")).nib, m("14.65"));
            QCOMPARE(BonusRepository(*db).terms("SEP").rate, m("121.13"));
            TaxBand b = taxes.bands("Single", d("01/01/2009")).at(1);
            b.rebate = m("99");
            taxes.update(b);
        }

        // The set exists: without --yes the command refuses and changes nothing,
        // also for the files that had no question.
        const QString tax2010 = writeFile(ctl.home() + "/Single2010.lrk", "SingleTax\n01/01/2010\n0#9000#0#0\n");
        r = ctl.company({"rates", "load", tax2010, installed("Singletax.lrk")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Tax Rates Effective from 01/01/2009 are already defined.\n\nDo you wish to Overwrite ?"),
                 qPrintable(r.err));
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            TaxBandRepository taxes(*db);
            QCOMPARE(taxes.bands("Single", d("01/01/2009")).at(1).rebate, m("99"));
            QVERIFY(!taxes.exists("Single", d("01/01/2010")));
        }
        // A bad file among good ones: nothing is loaded.
        const QString bad =
            writeFile(ctl.home() + "/bad.lrk", "SingleTax\n01/01/2009\n0#8500#0#0\n8501#14500#0.15#1275\n14501#x#0.25#0\n");
        r = ctl.company({"rates", "load", "--yes", tax2010, bad});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("bad.lrk: Line 5: \"x\" is not an amount (to amount)."), qPrintable(r.err));
        const QString other = writeFile(ctl.home() + "/other.lrk", "Parent 1 ChildTax\n01/01/2009\n0#1#0#0\n");
        r = ctl.company({"rates", "load", other});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("other.lrk: Invalid File Format !"), qPrintable(r.err));
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            QVERIFY(!TaxBandRepository(*db).exists("Single", d("01/01/2010")));
        }
        // With --yes the set is replaced.
        r = ctl.company({"rates", "load", "--yes", tax2010, installed("Singletax.lrk")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            TaxBandRepository taxes(*db);
            QCOMPARE(taxes.bands("Single", d("01/01/2009")).at(1).rebate, m("1275"));
            QCOMPARE(int(taxes.bands("Single", d("01/01/2009")).size()), 4);
            QVERIFY(taxes.exists("Single", d("01/01/2010")));
        }
        QCOMPARE(ctl.company({"rates", "load"}).code, 2);
        QCOMPARE(ctl.run({"rates", "load", installed("NIDef.lrk")}).code, 2);  // no company named
        QCOMPARE(ctl.company({"rates", "load", ctl.home() + "/missing.lrk"}).code, 1);
    }

    void yearInit_data() { TestDatabases::addBackendRows(); }
    void yearInit()
    {
        QFETCH(db::Backend, backend);
        Larkctl ctl(freshDir(), "ACME");
        const db::ConnectionSpec location = makeCompany(ctl, backend);
        LarkctlResult r = ctl.company(
            {"year", "init", "2009", "--frq", "M,F,W,K", "--first-monday", "05/01/2009", "--k-start", "01/12/2008"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(r.out, QString("Year 2009 [Monthly Payroll], Initialised !\nYear 2009 [Fortnightly Payroll], Initialised !\n"
                                "Year 2009 [Weekly Payroll], Initialised !\nYear 2009 [4-Weekly Payroll], Initialised !\n"));
        QList<int> monthly;
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            PayrunRepository runs(*db);
            QCOMPARE(runs.runsInYear(2009, Frequency::Monthly), 12);
            QCOMPARE(runs.runsInYear(2009, Frequency::Fortnightly), 26);
            QCOMPARE(runs.runsInYear(2009, Frequency::Weekly), 52);
            QCOMPARE(runs.runsInYear(2009, Frequency::FourWeekly), 13);
            QCOMPARE(runs.find(Frequency::Weekly, 2009, 1)->dateFrom, d("04/01/2009"));  // Sunday weeks
            monthly = runIds(*db, 2009, Frequency::Monthly);
            runs.markProcessed(Frequency::Weekly, 2009, 1, std::nullopt);
            runs.finalise(runs.find(Frequency::Weekly, 2009, 1)->runId);
        }

        // Re-setting asks: refused without --yes, nothing written.
        r = ctl.company({"year", "init", "2009", "--frq", "M"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith("Year 2009 has already been set for Monthly payroll.\n\nDO YOU WANT TO RE-SET ?\n"),
                 qPrintable(r.err));
        // With --yes: monthly is re-set, weekly (a final run) is refused.
        r = ctl.company({"year", "init", "2009", "--frq", "W,M", "--first-monday", "05/01/2009", "--week-start",
                         "Monday", "--yes"});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, QString("Some Runs have been Finalised. Cannot Re-Set !\n"));
        QCOMPARE(r.out, QString("Year 2009 [Monthly Payroll], Initialised !\n"));
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            const QList<int> again = runIds(*db, 2009, Frequency::Monthly);
            QCOMPARE(again.size(), 12);
            for (int id : again)
                QVERIFY(!monthly.contains(id));
            QCOMPARE(PayrunRepository(*db).find(Frequency::Weekly, 2009, 1)->dateFrom, d("04/01/2009"));
        }

        // A Tuesday initialises nothing at all.
        r = ctl.company({"year", "init", "2010", "--frq", "M,W", "--first-monday", "05/01/2010"});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, QString("ERROR: Not a Valid Monday !\n"));
        // A lira company is asked about the euro.
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            QVERIFY(!PayrunRepository(*db).yearHasRuns(2010));
            db->exec("update tblCmp set Eur_State = ?", {0});
        }
        r = ctl.company({"year", "init", "2010", "--frq", "M"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith("This database is not in EURO Currency !"), qPrintable(r.err));
        r = ctl.company({"year", "init", "2010", "--frq", "M", "--yes"});
        QCOMPARE(r.code, 0);

        // Usage errors.
        QCOMPARE(ctl.company({"year", "init", "2011", "--frq", "W"}).code, 2);  // no first Monday
        QCOMPARE(ctl.company({"year", "init", "2011", "--frq", "X"}).code, 2);
        QCOMPARE(ctl.company({"year", "init", "2011"}).code, 2);
        QCOMPARE(ctl.company({"year", "init", "1999", "--frq", "M"}).code, 2);
        QCOMPARE(ctl.company({"year", "init", "2011", "--frq", "K"}).code, 2);  // no --k-start
        QCOMPARE(ctl.company({"year", "init", "2011", "--frq", "F", "--first-monday", "03/01/2011", "--week-start",
                              "Friday"})
                     .code,
                 2);
        QCOMPARE(ctl.company({"year", "start", "2011"}).code, 2);
    }
};

QTEST_GUILESS_MAIN(TestPayrollLarkctl)
#include "tst_payroll_larkctl.moc"
