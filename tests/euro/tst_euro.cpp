// A lira company's euro copy: the arithmetic, the statements, the copy and
// its registration, the refusals (a euro company, the copy's target being
// the lira database itself), a table that fails, and a converted company
// that pays the same lines as one set up in euro from the start.
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "database/Companies.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"
#include "euro/EuroConversion.h"
#include "euro/forms/EuroWindow.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/RunSession.h"
#include "support/Files.h"
#include "support/Larkctl.h"
#include "support/MoneyLiteral.h"
#include "support/Screenshots.h"
#include "support/TestDatabases.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QProgressBar>
#include <QPushButton>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

using namespace lark;
using namespace lark::euro;
using lark::test::TestDatabases;
using lark::test::m;

namespace {

// Lira inputs of the fixture; the euro company made directly gets each of
// them through liraToEuro.
struct Inputs {
    std::function<Money(Money)> money = [](Money x) { return x; };
    int eurState = 0;
};

// A company of three monthly employees (category C, above the ceiling, a
// student capped by the category F maxima) with N.I. rates, tax bands and
// bonus rates of its own.
// The rates are dated in the year of the runs: a run is never worked out on
// another year's rates.
void fill(db::Database& db, const Inputs& in)
{
    const std::function<Money(Money)> v = in.money ? in.money : [](Money x) { return x; };
    db::Transaction tx(db);
    db.exec("update tblCmp set Eur_State = ?", {in.eurState});
    db.exec("delete from tblNIRate");
    db.exec("delete from tblTaxBands");
    db.exec("update tblBonuses set BonRate = ?", {db::moneyValue(v(m("4.66")))});
    db.exec("insert into tblNIRate (EDate, MinWage, MaxWage, NIA, NIAE, NIB, NIBE, NIC, NICE, NID, NIDE, NIE, NIEE, "
            "NIEmax, NIEEmax, NIF, NIFE, NIFmax, NIFEmax, MatRate) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            {QDate(2026, 1, 1), db::moneyValue(v(m("30"))), db::moneyValue(v(m("100"))), db::moneyValue(v(m("3"))),
             db::moneyValue(v(m("3"))), db::moneyValue(v(m("5"))), db::moneyValue(v(m("5"))), db::moneyValue(m("0.10")),
             db::moneyValue(m("0.10")), db::moneyValue(v(m("10"))), db::moneyValue(v(m("10"))),
             db::moneyValue(m("0.10")), db::moneyValue(m("0.10")), db::moneyValue(v(m("2.50"))),
             db::moneyValue(v(m("2.50"))), db::moneyValue(m("0.10")), db::moneyValue(m("0.10")),
             db::moneyValue(v(m("4"))), db::moneyValue(v(m("4.20"))), db::moneyValue(m("0.03"))});
    const char* bands[][4] = {{"0", "1500", "0", "0"}, {"1501", "3000", "0.15", "225"}, {"3001", "999999", "0.25", "525"}};
    for (const auto& b : bands)
        db.exec("insert into tblTaxBands (BandType, EDate, FromAmt, ToAmt, Rate, Rebate) values (?,?,?,?,?,?)",
                {"Single", QDate(2026, 1, 1), db::moneyValue(v(m(b[0]))), db::moneyValue(v(m(b[1]))),
                 db::moneyValue(m(b[2])), db::moneyValue(v(m(b[3])))});
    for (int month = 1; month <= 12; ++month)
        db.exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto) values (?,?,?,?,?)",
                {"M", 2026, month, QDate(2026, month, 1), QDate(2026, month, QDate(2026, month, 1).daysInMonth())});
    const struct {
        int empNo;
        const char* salary;
        int typId;
    } people[] = {{1, "4000", 1}, {2, "9000", 1}, {3, "3000", 3}};
    for (const auto& p : people) {
        db.exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, TypId, weekhours, TaxStat, "
                "PayBon, PayTax, PayNI, DOB, ASal, defOTRate) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {p.empNo, QString("%1M").arg(p.empNo), "Name", "Surname", "Single", "M", "N", QDate(2020, 1, 1),
                 p.typId, 40.0, "Single", true, true, true, QDate(1980, 5, 17), db::moneyValue(v(m(p.salary))),
                 db::moneyValue(v(m("2.90")))});
        db.exec("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)",
                {p.empNo, db::moneyValue(v(m(p.salary))), QDate(2020, 1, 1)});
    }
    tx.commit();
}

// Processes January 2026 and returns its lines, in a fixed order.
QStringList processJanuary(db::Database& db, const QString& settingsFile)
{
    Settings settings(settingsFile);
    const auto run = payroll::PayrunRepository(db).find(payroll::Frequency::Monthly, 2026, 1);
    if (!run)
        return {"no run"};
    payroll::RunSession session(db, settings, payroll::RunMode::Process, *run);
    if (!session.processAll())
        return {"not processed"};
    db::Query q = db.query("select EmpNo, FieldCode, Hrs, Rate, Amount from tblRuns where RunYear = 2026 and RunNo = 1 "
                           "order by EmpNo, FieldCode");
    q.exec();
    QStringList out;
    while (q.next())
        out << QString("%1,%2,%3,%4,%5")
                   .arg(q.integer("EmpNo"))
                   .arg(q.text("FieldCode"))
                   .arg(q.real("Hrs"))
                   .arg(q.money("Rate").toString(4), q.money("Amount").toString(4));
    return out;
}

Money moneyOf(db::Database& db, const QString& sql) { return Money::fromRaw(db.scalar(sql).toLongLong()); }

}  // namespace

class TestEuro : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    ScriptedPrompter m_script;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<db::Database> m_registry;
    std::unique_ptr<db::DataSourceRegistry> m_sources;
    QStringList m_pgClones;
    QString m_program;

    // A program folder with a registry and the lira company "Lira Ltd"
    // (code LIRA) on `backend`; returns its location.
    // `under`: folders between the temporary folder and the program folder
    // (the program folder is m_home itself when empty).
    db::ConnectionSpec liraCompany(db::Backend backend, const QString& under = {})
    {
        m_home = std::make_unique<QTemporaryDir>();
        m_program = under.isEmpty() ? m_home->path() : m_home->filePath(under);
        QDir().mkpath(m_program);
        ProgramFolder::init(m_program);
        m_registry = db::CompanyRegistry::openOrCreate(m_program + "/db/larkc.db");
        m_sources = std::make_unique<db::DataSourceRegistry>(m_program + "/cfg/datasources.ini");
        db::NewCompany c{"LIRA", "Lira Ltd", {}};
        db::ConnectionSpec location;
        if (backend == db::Backend::PostgreSQL) {
            location = m_dbs.fresh(backend);
            m_sources->write({"LIRA", location});
            c.dataSource = "LIRA";
            m_pgClones << location.database + "_eur" << location.database + "_eur_new" << location.database + "_eur_old";
        }
        db::createCompany(*m_registry, *m_sources, c);
        const auto ds = m_sources->find("LIRA");
        return ds ? ds->location : location;
    }

private Q_SLOTS:
    void init()
    {
        m_script.clear();
        setPrompter(&m_script);
    }
    void cleanup() { setPrompter(nullptr); }
    void cleanupTestCase()
    {
        if (m_pgClones.isEmpty())
            return;
        try {
            auto admin = db::Database::open(db::ConnectionSpec::fromPgConnInfo(qEnvironmentVariable("LARK_TEST_PG")));
            for (const QString& name : m_pgClones)
                admin->exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name));
        } catch (...) {
        }
    }

    void liraToEuro_data()
    {
        QTest::addColumn<QString>("lira");
        QTest::addColumn<QString>("euro");
        QTest::newRow("bonus rate") << "4.66" << "10.85";
        QTest::newRow("rounds up") << "135.10" << "314.70";
        QTest::newRow("a cent") << "0.01" << "0.02";
        QTest::newRow("zero") << "0" << "0.00";
        QTest::newRow("thousand") << "1000" << "2329.37";
        QTest::newRow("the rate itself") << "0.4293" << "1.00";
        QTest::newRow("negative") << "-4.66" << "-10.85";
        QTest::newRow("four places") << "1.0001" << "2.33";
    }
    void liraToEuro()
    {
        QFETCH(QString, lira);
        QFETCH(QString, euro);
        QCOMPARE(euro::liraToEuro(*Money::parse(lira)).toString(2), euro);
    }

    void statementText_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("statement");
        QTest::newRow("emptied") << "tblfs5" << QStringList{} << "delete from tblfs5";
        QTest::newRow("one column") << "tblBonuses" << QStringList{"BonRate"}
                                    << "update tblBonuses set BonRate = case when BonRate < 0 then -((-BonRate * 200 + "
                                       "4293) / 8586) else (BonRate * 200 + 4293) / 8586 end * 100";
        QTest::newRow("two columns")
            << "tblRuns" << QStringList{"Amount", "Rate"}
            << "update tblRuns set Amount = case when Amount < 0 then -((-Amount * 200 + 4293) / 8586) else (Amount * "
               "200 + 4293) / 8586 end * 100, Rate = case when Rate < 0 then -((-Rate * 200 + 4293) / 8586) else (Rate "
               "* 200 + 4293) / 8586 end * 100";
    }
    void statementText()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QString, statement);
        QCOMPARE(conversionStatement({table, columns}), statement);
    }

    // The statement gives in the database what liraToEuro gives, on both
    // backends, for amounts of either sign and for an empty value.
    void statementInTheDatabase_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("lira");
        QTest::addColumn<QString>("euro");
        const char* cases[][2] = {{"4.66", "10.85"}, {"135.10", "314.70"}, {"-135.10", "-314.70"},
                                  {"0.4293", "1.00"},  {"12345.6789", "28757.70"}, {"", ""}};
        QList<std::pair<const char*, db::Backend>> backends{{"sqlite", db::Backend::SQLite}};
        if (TestDatabases::havePostgres())
            backends.append({"postgres", db::Backend::PostgreSQL});
        for (const auto& [name, backend] : backends)
            for (const auto& c : cases)
                QTest::newRow(qPrintable(QString("%1 %2").arg(name, c[0]))) << backend << c[0] << c[1];
    }
    void statementInTheDatabase()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, lira);
        QFETCH(QString, euro);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        db->exec("delete from tblBonuses");
        db->exec("insert into tblBonuses (BonCode, BonRate) values (?, ?)",
                 {"X", lira.isEmpty() ? QVariant() : db::moneyValue(*Money::parse(lira))});
        db->exec(conversionStatement({"tblBonuses", {"BonRate"}}));
        const QVariant stored = db->scalar("select BonRate from tblBonuses");
        if (euro.isEmpty())
            QVERIFY(stored.isNull());
        else
            QCOMPARE(Money::fromRaw(stored.toLongLong()).toString(4), Money::parse(euro)->toString(4));
    }

    // Every column named exists in a payroll database; the fractions are
    // left alone and every N.I. maximum is converted.
    void conversionTableMatchesTheSchema()
    {
        auto db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        QCOMPARE(int(conversionTable().size()), 16);
        for (const TableRule& r : conversionTable()) {
            QVERIFY2(db->hasTable(r.table), qPrintable(r.table));
            QStringList have;
            for (const QString& c : db->columns(r.table))
                have << c.toLower();
            for (const QString& c : r.columns)
                QVERIFY2(have.contains(c.toLower()), qPrintable(r.table + "." + c));
        }
        const auto columnsOf = [](const QString& table) {
            for (const TableRule& r : conversionTable())
                if (r.table == table)
                    return r.columns;
            return QStringList{"missing"};
        };
        const QStringList ni = columnsOf("tblNIRate");
        for (const char* c : {"NIEmax", "NIEEmax", "NIFmax", "NIFEmax", "MinWage", "MaxWage", "NIA", "NIDE61"})
            QVERIFY2(ni.contains(c), c);
        for (const char* c : {"NIC", "NICE", "NIE", "NIF", "NIC61", "MatRate"})
            QVERIFY2(!ni.contains(c), c);
        QVERIFY(!columnsOf("tblTaxBands").contains("Rate"));
        // A run's set-up keeps the employee's amounts (previous emoluments
        // and tax enter the tax of later runs); the fixed amounts are paid
        // by every later run.
        QCOMPARE(columnsOf("tblRunsEmpSet"), columnsOf("tblEmp"));
        QCOMPARE(columnsOf("tblFixedData"), QStringList{"Amount"});
    }

    // The whole conversion: the copy is converted and registered once, the
    // lira company is untouched, the copy pays what a company set up in euro
    // pays, a second conversion asks twice, a euro company is refused.
    void convertsACopy_data() { TestDatabases::addBackendRows(); }
    void convertsACopy()
    {
        QFETCH(db::Backend, backend);
        const db::ConnectionSpec liraLocation = liraCompany(backend);
        {
            auto lira = db::openDatabase(liraLocation, db::DatabaseKind::Payroll);
            fill(*lira, Inputs{});
        }
        EuroConversion conversion(*m_registry, *m_sources);
        QList<int> steps;
        const Outcome outcome = conversion.convert("Lira Ltd", [&](int done, int total) {
            QCOMPARE(total, 16);
            steps << done;
        });
        QVERIFY2(outcome.result == Outcome::Result::Completed, qPrintable(m_script.texts().join("\n---\n")));
        QCOMPARE(steps.size(), 17);
        QCOMPARE(steps.last(), 16);
        QCOMPARE(m_script.texts().size(), 2);
        QVERIFY(m_script.texts().at(0).startsWith("Database File Successfully Cloned !\r\rSource: "));
        QVERIFY(m_script.texts().at(0).endsWith("\r\rClick 'OK' to proceed with Data Conversion."));
        QCOMPARE(m_script.texts().at(1), QStringLiteral("Conversion Complete !"));
        QVERIFY(outcome.registered);

        db::CompanyRegistry registry(*m_registry);
        const auto row = registry.findByName("Lira Ltd (Euro)");
        QVERIFY(row);
        QCOMPARE(row->dbPath, QStringLiteral("lira_eur"));
        const auto cloneSource = m_sources->find("lira_eur");
        QVERIFY(cloneSource);
        if (backend == db::Backend::SQLite)
            QCOMPARE(cloneSource->location.database, m_home->filePath("db/lira_eur/lark.db"));

        auto lira = db::openDatabase(liraLocation, db::DatabaseKind::Payroll);
        auto clone = db::openDatabase(cloneSource->location, db::DatabaseKind::Payroll);
        QCOMPARE(lira->scalar("select Eur_State from tblCmp").toInt(), 0);
        QCOMPARE(clone->scalar("select Eur_State from tblCmp").toInt(), 1);
        QCOMPARE(moneyOf(*lira, "select max(BonRate) from tblBonuses"), m("4.66"));
        QCOMPARE(moneyOf(*clone, "select max(BonRate) from tblBonuses"), m("10.85"));
        QCOMPARE(moneyOf(*clone, "select ASal from tblSalaries where EmpNo = 2"), m("20964.36"));
        QCOMPARE(moneyOf(*clone, "select NIC from tblNIRate"), m("0.10"));
        QCOMPARE(moneyOf(*clone, "select NIFEmax from tblNIRate"), m("9.78"));
        QCOMPARE(moneyOf(*clone, "select Rate from tblTaxBands where FromAmt > 0 order by FromAmt"), m("0.15"));

        // The copy pays what the same company set up in euro pays.
        auto direct = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        fill(*direct, Inputs{[](Money x) { return euro::liraToEuro(x); }, 1});
        const QStringList expected = processJanuary(*direct, m_home->filePath("direct.ini"));
        const QStringList got = processJanuary(*clone, m_home->filePath("clone.ini"));
        QVERIFY(expected.size() > 10);
        QCOMPARE(got, expected);
        const QStringList basic = expected.filter(QRegularExpression("^2,BASIC,"));
        QCOMPARE(basic.size(), 1);
        QVERIFY2(basic.first().endsWith(",1747.0300"), qPrintable(basic.first()));
        QCOMPARE(lira->scalar("select count(*) from tblRuns").toInt(), 0);
        clone.reset();
        lira.reset();

        // Again: asked once, the copy replaced, one registry row.
        m_script.clear();
        m_script.answer(Answer::Yes);
        const Outcome again = conversion.convert("Lira Ltd");
        QVERIFY2(again.result == Outcome::Result::Completed, qPrintable(m_script.texts().join("\n---\n")));
        QVERIFY(!again.registered);
        QCOMPARE(m_script.texts().at(0),
                 QStringLiteral("Company Lira Ltd seems to be already converted !\r\rRunning the conversion again will "
                                "OVERWRITE the data and updates will be LOST !\r\rAre You Sure ?"));
        QVERIFY(m_script.texts().at(1).startsWith("Database File Successfully Cloned !"));
        QCOMPARE(m_registry->scalar("select count(*) from tblConfig where CMPNAM like ?", {"%(Euro)%"}).toInt(), 1);
        clone = db::openDatabase(cloneSource->location, db::DatabaseKind::Payroll);
        QCOMPARE(clone->scalar("select count(*) from tblRuns").toInt(), 0);  // the copy was made afresh
        QCOMPARE(moneyOf(*clone, "select max(BonRate) from tblBonuses"), m("10.85"));
        clone.reset();

        // A "No" stops before anything is copied.
        m_script.clear();
        m_script.answer(Answer::No);
        QVERIFY(conversion.convert("Lira Ltd").result == Outcome::Result::Cancelled);
        QCOMPARE(m_script.texts().size(), 1);
    }

    // A euro company is never divided again: by its name, or by its
    // currency state.
    void secondConversionRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("eurState");
        QTest::newRow("named (Euro)") << "Acme (Euro)" << 0;
        QTest::newRow("euro first") << "Acme" << 1;
        QTest::newRow("euro only") << "Acme" << 2;
    }
    void secondConversionRefused()
    {
        QFETCH(QString, name);
        QFETCH(int, eurState);
        const db::ConnectionSpec location = liraCompany(db::Backend::SQLite);
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            fill(*db, Inputs{{}, eurState});
        }
        m_registry->exec("update tblConfig set CMPNAM = ?", {name});
        const QByteArray before = test::fileHash(location.database);
        EuroConversion conversion(*m_registry, *m_sources);
        QVERIFY(conversion.convert(name).result == Outcome::Result::Refused);
        QCOMPARE(m_script.texts(), QStringList{"Company already in Euro. Cannot Select !"});
        QVERIFY(!m_sources->exists("lira_eur"));
        QVERIFY(!QFileInfo::exists(m_home->filePath("db/lira_eur")));
        QCOMPARE(m_registry->scalar("select count(*) from tblConfig").toInt(), 1);
        QCOMPARE(test::fileHash(location.database), before);
    }

    // The copy's target is the lira database itself: refused before anything
    // is written (the lira database is never replaced).
    void sourceEqualToDestinationRefused_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("euro data source names the lira file") << "datasource";
        QTest::newRow("lira file outside a folder of its name") << "folder";
    }
    void sourceEqualToDestinationRefused()
    {
        QFETCH(QString, how);
        db::ConnectionSpec location = liraCompany(db::Backend::SQLite);
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            fill(*db, Inputs{});
        }
        if (how == "datasource") {
            // Another spelling of the same file.
            db::ConnectionSpec same = location;
            same.database = m_home->filePath("db/LIRA/../LIRA/lark.db");
            m_sources->write({"lira_eur", same});
        } else {
            QVERIFY(QFile::rename(location.database, m_home->filePath("lira.db")));
            location.database = m_home->filePath("lira.db");
            m_sources->write({"LIRA", location});
        }
        const QByteArray before = test::fileHash(location.database);
        EuroConversion conversion(*m_registry, *m_sources);
        QVERIFY(conversion.convert("Lira Ltd").result == Outcome::Result::Refused);
        QCOMPARE(m_script.texts().size(), 1);
        QVERIFY2(m_script.texts().first().startsWith("Could not Copy Database File.\r\rSource: "),
                 qPrintable(m_script.texts().first()));
        QCOMPARE(test::fileHash(location.database), before);
        QCOMPARE(m_registry->scalar("select count(*) from tblConfig").toInt(), 1);
        auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
        QCOMPARE(moneyOf(*db, "select max(BonRate) from tblBonuses"), m("4.66"));
    }

    // A table that cannot be converted is reported and the others are still
    // tried, so every failing table is named; then nothing is converted: no
    // euro database, data source or company is left, and a euro company
    // converted before stays as it was.
    void failingTableReported_data() { TestDatabases::addBackendRows(); }
    void failingTableReported()
    {
        QFETCH(db::Backend, backend);
        const db::ConnectionSpec location = liraCompany(backend);
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            fill(*db, Inputs{});
            db->exec("drop table tblfs3ss");
        }
        EuroConversion conversion(*m_registry, *m_sources);
        const Outcome outcome = conversion.convert("Lira Ltd");
        QVERIFY(outcome.result == Outcome::Result::Failed);
        QCOMPARE(outcome.failedTables, QStringList{"tblfs3ss"});
        const QStringList texts = m_script.texts();
        QCOMPARE(texts.size(), 3);
        QVERIFY(texts.at(1).startsWith("Error Converting tblfs3ss !\r\rdelete from tblfs3ss\r\rTable conversion SKIPPED "
                                       "!\r\r"));
        QVERIFY(texts.at(1).endsWith("\r\rPlease TAKE NOTE and contact Corvane !"));
        QVERIFY(texts.at(2).contains("1 of 16 tables could not be converted (tblfs3ss)"));
        QVERIFY(texts.at(2).contains("Nothing was converted"));
        QVERIFY(!texts.contains("Conversion Complete !"));
        QVERIFY(!db::CompanyRegistry(*m_registry).findByCode("lira_eur"));
        QVERIFY(!m_sources->find("lira_eur"));
        if (backend == db::Backend::SQLite) {
            QCOMPARE(QDir(m_program + "/db/lira_eur").entryList(QDir::Files | QDir::Hidden), QStringList());
        } else {
            auto admin = db::Database::open(db::ConnectionSpec::fromPgConnInfo(qEnvironmentVariable("LARK_TEST_PG")));
            QCOMPARE(admin->scalar("select count(*) from pg_database where datname like ?", {location.database + "_eur%"})
                         .toInt(),
                     0);
        }
    }

    void failedAgainKeepsTheEuroCompany_data() { TestDatabases::addBackendRows(); }
    void failedAgainKeepsTheEuroCompany()
    {
        QFETCH(db::Backend, backend);
        const db::ConnectionSpec location = liraCompany(backend);
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            fill(*db, Inputs{});
        }
        EuroConversion conversion(*m_registry, *m_sources);
        QVERIFY(conversion.convert("Lira Ltd").result == Outcome::Result::Completed);
        const db::ConnectionSpec euroLocation = m_sources->find("lira_eur")->location;
        {
            auto euro = db::openDatabase(euroLocation, db::DatabaseKind::Payroll);
            euro->exec("update tblEmp set Name = 'Kept' where EmpNo = 1");
        }
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            db->exec("drop table tblfs3ss");
        }
        m_script.clear();
        m_script.answer(Answer::Yes);
        QVERIFY(conversion.convert("Lira Ltd").result == Outcome::Result::Failed);
        auto euro = db::openDatabase(euroLocation, db::DatabaseKind::Payroll);
        QCOMPARE(euro->scalar("select Name from tblEmp where EmpNo = 1").toString(), QStringLiteral("Kept"));
        QCOMPARE(euro->scalar("select Eur_State from tblCmp").toInt(), 1);
        QCOMPARE(moneyOf(*euro, "select max(BonRate) from tblBonuses"), m("10.85"));
        QCOMPARE(m_registry->scalar("select count(*) from tblConfig where DBPATH = 'lira_eur'").toInt(), 1);
    }

    // The copy goes beside the company's own folder, whatever the folders
    // above the program folder are called (one named like the company's
    // code included).
    void copyBesideTheCompanysFolder()
    {
        const db::ConnectionSpec location = liraCompany(db::Backend::SQLite, "lira/LIRA/lark");
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            fill(*db, Inputs{});
        }
        EuroConversion conversion(*m_registry, *m_sources);
        QVERIFY2(conversion.convert("Lira Ltd").result == Outcome::Result::Completed,
                 qPrintable(m_script.texts().join("\n---\n")));
        const QString expected = m_program + "/db/lira_eur/lark.db";
        QCOMPARE(m_sources->find("lira_eur")->location.database, expected);
        QVERIFY(QFileInfo::exists(expected));
        QVERIFY(!QFileInfo::exists(m_home->filePath("lira_eur")));
        QVERIFY(!QFileInfo::exists(m_home->filePath("lira/lira_eur")));
    }

    // Tax bands that met in liri (..., 1500 | 1501, ...) still meet in
    // euro: no income between two bands pays nothing.
    void bandsStillMeet_data() { TestDatabases::addBackendRows(); }
    void bandsStillMeet()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        db->exec("delete from tblTaxBands");
        const char* bands[][2] = {{"0", "1500"}, {"1501", "3000"}, {"3001", "12000"}, {"12001", "999999"}};
        for (const auto& b : bands)
            db->exec("insert into tblTaxBands (BandType, EDate, FromAmt, ToAmt, Rate, Rebate) values (?,?,?,?,?,?)",
                     {"Single", QDate(2007, 1, 1), db::moneyValue(m(b[0])), db::moneyValue(m(b[1])),
                      db::moneyValue(m("0.15")), db::moneyValue(m("0"))});
        for (const TableRule& rule : conversionTable())
            if (rule.table == "tblTaxBands")
                db->exec(conversionStatement(rule));
        db::Query q(*db, "select FromAmt, ToAmt from tblTaxBands order by FromAmt");
        q.exec();
        QStringList got;
        while (q.next())
            got << q.money("FromAmt").toString(2) + "-" + q.money("ToAmt").toString(2);
        // 1500 / 0.4293 = 3494.06; 3000 / 0.4293 = 6988.12; 12000 / 0.4293 = 27952.48
        QCOMPARE(got, (QStringList{"0.00-3494.06", "3495.06-6988.12", "6989.12-27952.48", "27953.48-2329371.07"}));
    }

    // larkctl killed at seeded random moments of a conversion run again over
    // a euro company: after every kill the euro company is whole, old or new
    // (marked euro, every table in euro), never half converted; a last
    // conversion then goes through and leaves no temporary copy.
    void killedConversionsLeaveTheEuroCompanyWhole_data() { TestDatabases::addBackendRows(); }
    void killedConversionsLeaveTheEuroCompanyWhole()
    {
        QFETCH(db::Backend, backend);
        QTemporaryDir dir;
        test::Larkctl ctl(dir.path(), "LIRA");
        test::LarkctlResult created;
        const db::ConnectionSpec lira = ctl.createCompany("Lira Ltd", backend, m_dbs, created);
        QVERIFY2(created.code == 0, qPrintable(created.err));
        if (backend == db::Backend::PostgreSQL)
            m_pgClones << lira.database + "_eur" << lira.database + "_eur_new" << lira.database + "_eur_old";
        {
            auto db = db::openDatabase(lira, db::DatabaseKind::Payroll);
            fill(*db, Inputs{});
        }
        const QStringList convert{"euro", "convert", "LIRA", "--yes"};
        QElapsedTimer clock;
        clock.start();
        const test::LarkctlResult first = ctl.run(convert);
        QVERIFY2(first.code == 0, qPrintable(first.err));
        const quint32 span = quint32(qMax<qint64>(40, clock.elapsed()));
        const db::ConnectionSpec euroLocation =
            db::DataSourceRegistry(ctl.cfg() + "/lark/datasources.ini").find("lira_eur")->location;

        QRandomGenerator rng(20261213);
        int killed = 0;
        for (int i = 0; i < 12; ++i) {
            {
                auto euro = db::openDatabase(euroLocation, db::DatabaseKind::Payroll);
                euro->exec("update tblEmp set Name = 'Before' where EmpNo = 1");
            }
            auto p = ctl.start(convert);
            if (!p->waitForFinished(int(span / 4 + rng.bounded(span * 3 / 4 + 1)))) {
                p->kill();  // SIGKILL, as kill -9
                p->waitForFinished();
                ++killed;
            }
            auto euro = db::openDatabase(euroLocation, db::DatabaseKind::Payroll);
            QCOMPARE(euro->scalar("select Eur_State from tblCmp").toInt(), 1);
            QCOMPARE(moneyOf(*euro, "select max(BonRate) from tblBonuses"), m("10.85"));
            QCOMPARE(moneyOf(*euro, "select ASal from tblSalaries where EmpNo = 2"), m("20964.36"));
            QCOMPARE(moneyOf(*euro, "select ASal from tblEmp where EmpNo = 2"), m("20964.36"));
            QCOMPARE(moneyOf(*euro, "select NIFEmax from tblNIRate"), m("9.78"));
            QCOMPARE(ctl.run({"company", "list"}).out.count("Lira Ltd (Euro)"), 1);
        }
        qInfo("12 conversions over the euro company: %d killed", killed);
        // The last one goes through (a killed session of the server may hold
        // its lock for a moment).
        test::LarkctlResult last;
        for (int tries = 0; tries < 20; ++tries) {
            last = ctl.run(convert);
            if (last.code == 0)
                break;
            QThread::msleep(250);
        }
        QVERIFY2(last.code == 0, qPrintable(last.err));
        auto euro = db::openDatabase(euroLocation, db::DatabaseKind::Payroll);
        QCOMPARE(euro->scalar("select Name from tblEmp where EmpNo = 1").toString(), QStringLiteral("Name"));
        if (backend == db::Backend::SQLite)
            QCOMPARE(QDir(ctl.home() + "/db/lira_eur").entryList({"*.converting*"}, QDir::Files | QDir::Hidden),
                     QStringList());
    }

    // larkctl's command: refuses without --yes, converts with it.
    void larkctlConverts()
    {
        QTemporaryDir dir;
        test::Larkctl ctl(dir.path(), "LIRA");
        QCOMPARE(ctl.run({"company", "create", "LIRA", "Lira Ltd"}).code, 0);
        {
            db::ConnectionSpec s;
            s.database = ctl.home() + "/db/LIRA/lark.db";
            auto db = db::openDatabase(s, db::DatabaseKind::Payroll);
            fill(*db, Inputs{});
        }
        const test::LarkctlResult refused = ctl.run({"euro", "convert", "LIRA"});
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains("--yes"), qPrintable(refused.err));
        QVERIFY(!QFileInfo::exists(ctl.home() + "/db/lira_eur"));
        const test::LarkctlResult done = ctl.run({"euro", "convert", "LIRA", "--yes"});
        QVERIFY2(done.code == 0, qPrintable(done.err));
        QVERIFY(done.out.contains("Conversion Complete !"));
        const test::LarkctlResult list = ctl.run({"company", "list"});
        QVERIFY2(list.out.contains("Lira Ltd (Euro)"), qPrintable(list.out));
        const test::LarkctlResult again = ctl.run({"euro", "convert", "lira_eur", "--yes"});
        QCOMPARE(again.code, 1);
        QVERIFY(again.err.contains("Company already in Euro. Cannot Select !"));
    }

    // eurofix's window: the list, Update enabled by a selection, the
    // progress bar during the conversion, a picture to look at.
    void window()
    {
        const db::ConnectionSpec location = liraCompany(db::Backend::SQLite);
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            fill(*db, Inputs{});
        }
        EuroConversion conversion(*m_registry, *m_sources);
        EuroCompanyChooser w(conversion);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("LARK Euro DATA Conversion  Module"));
        auto* list = w.findChild<QListWidget*>("lstCompanies");
        auto* update = w.findChild<QPushButton*>("btnUpdate");
        auto* bar = w.findChild<QProgressBar*>("pbConvert");
        QVERIFY(list && update && bar);
        QCOMPARE(list->count(), 1);
        QVERIFY(!update->isEnabled());
        list->setCurrentRow(0);
        QVERIFY(update->isEnabled());
        // The bar as it stands after the fifth table, for the picture.
        QList<int> seen;
        QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
            seen << v;
            if (v == 50 && bar->isVisible())
                w.grab().save(test::screenshotFolder() + "/eurofix-progress.png");
        });
        QTest::mouseClick(update, Qt::LeftButton);
        QCOMPARE(seen.last(), 160);
        QVERIFY(seen.contains(10) && seen.contains(150));
        QVERIFY(!bar->isVisible());
        QCOMPARE(m_script.texts().last(), QStringLiteral("Conversion Complete !"));
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), QStringLiteral("Lira Ltd (Euro)"));
        w.grab().save(test::screenshotFolder() + "/eurofix.png");
    }
};

QTEST_MAIN(TestEuro)
#include "tst_euro.moc"
