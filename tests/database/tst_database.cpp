// The databases on both backends: layout, names in any case, exact money,
// text lengths, dates and booleans, upgrades and refusals.
#include "support/Files.h"
#include "database/Companies.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"
#include "database/Seeds.h"
#include "support/Larkctl.h"
#include "support/TestDatabases.h"

#include "core/IniFile.h"
#include "core/ProgramFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace lark;
using namespace lark::db;
using lark::test::Larkctl;
using lark::test::LarkctlResult;
using lark::test::TestDatabases;

using lark::test::fileHash;

namespace {

ConnectionSpec fileSpec(const QString& path)
{
    ConnectionSpec s;
    s.database = path;
    return s;
}

// A database of the older kind: the tables of an Access-era payroll file,
// without the layout mark, some columns and some indexes.
void makeOlderPayroll(Database& db)
{
    createSchema(db, DatabaseKind::Payroll);
    db.exec("DROP TABLE lark_meta");
    db.exec("DROP INDEX tblEmp_idx_EmpNo");
    db.exec("DROP TABLE tblHRTrain");
    db.exec("ALTER TABLE tblEmp DROP COLUMN FSSEXAMT");
    db.exec("ALTER TABLE tblRunsEmpSet DROP COLUMN EnforceNIC");
}

}  // namespace

class TestDatabase : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

private Q_SLOTS:
    void newDatabaseHoldsExactlyTheDescription_data() { TestDatabases::addBackendRows(); }
    void newDatabaseHoldsExactlyTheDescription()
    {
        QFETCH(Backend, backend);
        auto db = createDatabase(m_dbs.fresh(backend), DatabaseKind::Payroll);
        QCOMPARE(compareSchema(*db, DatabaseKind::Payroll), QStringList());
        QCOMPARE(db->scalar("select count(*) from tblCmp").toInt(), 1);
        QCOMPARE(db->scalar("select Eur_State from tblCmp").toInt(), 2);
        QCOMPARE(db->scalar("select count(*) from tblEmpType").toInt(), 5);
        QCOMPARE(storedVersion(*db), payrollSchema().version);
        // Every named index is there under its stored name.
        const QStringList indexes = db->indexes();
        QVERIFY(indexes.contains("tblRuns_ux_Year_Run_Emp_Field_Frq", Qt::CaseInsensitive));
        QVERIFY(indexes.contains("tblNoPayMon_idx_EmpNo_Mon", Qt::CaseInsensitive));
        QVERIFY(indexes.contains("tblRunsNi_idx_EmpNo_Mon", Qt::CaseInsensitive));

        auto reg = createDatabase(m_dbs.fresh(backend), DatabaseKind::Registry);
        QCOMPARE(compareSchema(*reg, DatabaseKind::Registry), QStringList());
    }

    void namesInAnyCaseReachTheSameTables_data() { TestDatabases::addBackendRows(); }
    void namesInAnyCaseReachTheSameTables()
    {
        QFETCH(Backend, backend);
        auto db = createDatabase(m_dbs.fresh(backend), DatabaseKind::Payroll);
        db->exec("insert into tblpayrun (RYEAR, runno, Frq, decoy, FINAL) values (?, ?, ?, ?, ?)",
                 {2026, 1, "M", false, false});
        db->exec("insert into TBLRUNS (runyear, RUNNO, empno, fieldcode, amount) values (?, ?, ?, ?, ?)",
                 {2026, 1, 7, "BASIC", moneyValue(*Money::parse(u"1234.56"))});
        db->exec("insert into tblemp (EMPNO, idno, name, surname, status, frq, nino) values (?,?,?,?,?,?,?)",
                 {7, "123456M", "Anna", "Borg", "Active", "M", "A1"});
        QCOMPARE(db->scalar("select count(*) from tblPayrun where RYear = ?", {2026}).toInt(), 1);
        // An employee number is one employee's only.
        QVERIFY_THROWS_EXCEPTION(db::DbError, db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo) "
                                                       "values (?,?,?,?,?,?,?)",
                                                       {7, "999M", "Other", "Person", "Single", "M", "A2"}));
        Query q = db->query("select Amount, FIELDCODE from tblRuns r join TBLEMP e on e.EmpNo = r.EMPNO");
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.money("amount"), *Money::parse(u"1234.56"));
        QCOMPARE(q.text("FieldCode"), QStringLiteral("BASIC"));
        // Texts compare without regard to case, on both backends.
        QCOMPARE(db->scalar("select count(*) from tblEmp where Surname = ?", {"BORG"}).toInt(), 1);
        QCOMPARE(db->scalar("select count(*) from tblEmp where Surname like ?", {"bo%"}).toInt(), 1);
    }

    void smallestAmountsSumExactly_data() { TestDatabases::addBackendRows(); }
    void smallestAmountsSumExactly()
    {
        QFETCH(Backend, backend);
        auto db = createDatabase(m_dbs.fresh(backend), DatabaseKind::Payroll);
        {
            Transaction tx(*db);
            Query q = db->query("insert into tblRuns (RunYear, RunNo, EmpNo, FieldCode, Amount) values (?, ?, ?, ?, ?)");
            for (int i = 0; i < 10000; ++i) {
                q.bind(2026).bind(1).bind(i).bind("BASIC").bind(Money::fromRaw(1));
                q.exec();
            }
            tx.commit();
        }
        Query sum = db->query("select sum(Amount) as total from tblRuns");
        sum.exec();
        QVERIFY(sum.next());
        QCOMPARE(sum.money("total"), Money::fromUnits(1));
        QCOMPARE(sum.money("total").toString(4), QStringLiteral("1.0000"));
    }

    void textOverItsLengthIsRefused_data() { TestDatabases::addBackendRows(); }
    void textOverItsLengthIsRefused()
    {
        QFETCH(Backend, backend);
        auto db = createDatabase(m_dbs.fresh(backend), DatabaseKind::Payroll);
        db->exec("update tblCmp set CmpName = ?", {QString(50, u'x')});
        QCOMPARE(db->scalar("select CmpName from tblCmp").toString().size(), 50);
        try {
            db->exec("update tblCmp set CmpName = ?", {QString(51, u'x')});
            QFAIL("a 51-character name was stored");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("tblCmp_CmpName_len", Qt::CaseInsensitive), qPrintable(e.message()));
        }
        QCOMPARE(db->scalar("select CmpName from tblCmp").toString().size(), 50);
        // Required columns refuse NULL.
        QVERIFY_THROWS_EXCEPTION(DbError, db->exec("insert into tblSection (Section) values (?)", {"Sales"}));
    }

    void datesAndBooleansCompareAndSortAlike_data() { TestDatabases::addBackendRows(); }
    void datesAndBooleansCompareAndSortAlike()
    {
        QFETCH(Backend, backend);
        auto db = createDatabase(m_dbs.fresh(backend), DatabaseKind::Payroll);
        const QList<std::tuple<int, QDate, bool>> runs = {
            {3, QDate(2026, 3, 1), false}, {1, QDate(2026, 1, 1), true},
            {12, QDate(2026, 12, 1), false}, {2, QDate(2026, 2, 1), true}};
        for (const auto& [no, from, fin] : runs)
            db->exec("insert into tblPayrun (RYear, RunNo, FRQ, Datefrom, Dateto, Final) values (?, ?, ?, ?, ?, ?)",
                     {2026, no, "M", from, from.addMonths(1).addDays(-1), fin});
        auto runNumbers = [&](const QString& sql, const QVariantList& values) {
            Query q = db->query(sql);
            for (const QVariant& v : values)
                q.bind(v);
            q.exec();
            QList<int> out;
            while (q.next())
                out << q.integer("RunNo");
            return out;
        };
        QCOMPARE(runNumbers("select RunNo from tblPayrun order by Datefrom", {}), (QList<int>{1, 2, 3, 12}));
        QCOMPARE(runNumbers("select RunNo from tblPayrun order by Datefrom desc", {}), (QList<int>{12, 3, 2, 1}));
        QCOMPARE(runNumbers("select RunNo from tblPayrun where Datefrom <= ? and Dateto >= ? order by RunNo",
                            {QDate(2026, 2, 14), QDate(2026, 2, 14)}),
                 QList<int>{2});
        QCOMPARE(runNumbers("select RunNo from tblPayrun where Final = ? order by RunNo", {true}), (QList<int>{1, 2}));
        QCOMPARE(runNumbers("select RunNo from tblPayrun where not Final order by RunNo", {}), (QList<int>{3, 12}));
        QCOMPARE(runNumbers("select RunNo from tblPayrun order by Final, RunNo", {}), (QList<int>{3, 12, 1, 2}));
        // A date reads back as the same QDate, a boolean as bool, a null date as null.
        Query q = db->query("select Datefrom, Final, BonCode from tblPayrun where RunNo = ?");
        q.bind(2).exec();
        QVERIFY(q.next());
        QCOMPARE(q.date("Datefrom"), QDate(2026, 2, 1));
        QCOMPARE(q.boolean("Final"), true);
        QVERIFY(q.isNull("BonCode"));
        // Decoy was not given: false, never null.
        QCOMPARE(db->scalar("select count(*) from tblPayrun where Decoy is null").toInt(), 0);
    }

    void transactionRollsBackWhenLeftEarly_data() { TestDatabases::addBackendRows(); }
    void transactionRollsBackWhenLeftEarly()
    {
        QFETCH(Backend, backend);
        auto db = createDatabase(m_dbs.fresh(backend), DatabaseKind::Payroll);
        try {
            Transaction tx(*db);
            db->exec("insert into tblSection (Section, SecAbv) values (?, ?)", {"Sales", "SAL"});
            {
                Transaction inner(*db);
                db->exec("insert into tblSection (Section, SecAbv) values (?, ?)", {"Admin", "ADM"});
                inner.commit();
            }
            db->exec("insert into tblSection (Section, SecAbv) values (?, ?)", {"Too long a section name", "X"});
            tx.commit();
        } catch (const DbError&) {
        }
        QCOMPARE(db->scalar("select count(*) from tblSection").toInt(), 0);
        QCOMPARE(db->insert("tblSection", {"Section", "SecAbv"}, {"Works", "WRK"}, "SecId") > 0, true);
    }

    void olderDatabaseIsUpgraded_data() { TestDatabases::addBackendRows(); }
    void olderDatabaseIsUpgraded()
    {
        QFETCH(Backend, backend);
        const ConnectionSpec location = m_dbs.fresh(backend);
        {
            auto db = Database::open(location, true);
            if (backend == Backend::PostgreSQL)
                db->exec("CREATE EXTENSION IF NOT EXISTS citext");
            makeOlderPayroll(*db);
            db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo) values (?,?,?,?,?,?,?)",
                     {1, "1M", "Joe", "Vella", "Active", "M", "N1"});
            QVERIFY(!compareSchema(*db, DatabaseKind::Payroll).isEmpty());
            QCOMPARE(recognise(*db, DatabaseKind::Payroll).version, 0);
        }
        auto db = openDatabase(location, DatabaseKind::Payroll);
        QCOMPARE(compareSchema(*db, DatabaseKind::Payroll), QStringList());
        QCOMPARE(storedVersion(*db), payrollSchema().version);
        QCOMPARE(db->scalar("select Surname from tblEmp where EmpNo = ?", {1}).toString(), QStringLiteral("Vella"));
        QCOMPARE(db->scalar("select count(*) from tblEmp where FSSEXAMT is null").toInt(), 1);
        // Opening again changes nothing.
        QVERIFY(!upgradeSchema(*db, DatabaseKind::Payroll));
    }

    // A company written by the first layout lacks the indexes on one
    // employee's run rows; opening it adds them and keeps the rows.
    void firstLayoutGainsEmployeeIndexes_data() { TestDatabases::addBackendRows(); }
    void firstLayoutGainsEmployeeIndexes()
    {
        QFETCH(Backend, backend);
        const ConnectionSpec location = m_dbs.fresh(backend);
        const QStringList added{"tblRuns_idx_Emp_Year_Run", "tblRunsFBV_idx_Emp_Yr_Run", "tbleHrs_idx_Year_Run_Emp",
                                "tblFixedData_idx_EmpNo", "tblFBV_idx_EmpNo"};
        {
            auto db = createDatabase(location, DatabaseKind::Payroll);
            for (const QString& idx : added)
                db->exec(QStringLiteral("DROP INDEX %1").arg(idx));
            db->exec("update lark_meta set value = '1' where name = 'version'");
            db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values (?,?,?,?,?,?)",
                     {"M", 2026, 1, 7, "GROSS", moneyValue(Money::fromCents(123456))});
            QCOMPARE(compareSchema(*db, DatabaseKind::Payroll).size(), added.size());
        }
        auto db = openDatabase(location, DatabaseKind::Payroll);
        QCOMPARE(compareSchema(*db, DatabaseKind::Payroll), QStringList());
        QCOMPARE(storedVersion(*db), payrollSchema().version);
        Query q = db->query("select Amount from tblRuns where EmpNo = ?");
        q.bind(7).exec();
        QVERIFY(q.next());
        QCOMPARE(q.money("Amount"), Money::fromCents(123456));
    }

    // The second layout let two passes write a run's lines twice. Opening
    // such a company keeps the first line of each field of a run that is
    // not final and marks that run unprocessed; a final run holding doubled
    // lines stops the upgrade and nothing changes.
    void secondLayoutLosesDoubledLines_data() { TestDatabases::addBackendRows(); }
    void secondLayoutLosesDoubledLines()
    {
        QFETCH(Backend, backend);
        auto secondLayout = [&](bool runOneFinal) {
            const ConnectionSpec location = m_dbs.fresh(backend);
            auto db = createDatabase(location, DatabaseKind::Payroll);
            db->exec("DROP INDEX tblRuns_ux_Year_Run_Emp_Field_Frq");
            db->exec("CREATE INDEX tblRuns_idx_Year_Run_Emp_Field ON tblRuns (RunYear, RunNo, EmpNo, FieldCode)");
            db->exec("DROP TABLE lark_locks");
            db->exec("update lark_meta set value = '2' where name = 'version'");
            for (int run : {1, 2})
                db->exec("insert into tblPayrun (FRQ, RYear, RunNo, Decoy, Final) values (?,?,?,?,?)",
                         {"M", 2026, run, true, run == 2 || runOneFinal});
            const QList<std::pair<int, const char*>> lines{{1, "GROSS"}, {1, "NET"}, {1, "GROSS"}, {1, "NET"}, {2, "GROSS"}};
            int cents = 100;
            for (const auto& [run, code] : lines)
                db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values (?,?,?,?,?,?)",
                         {"M", 2026, run, 7, code, moneyValue(Money::fromCents(cents++))});
            return location;
        };
        {
            auto db = openDatabase(secondLayout(false), DatabaseKind::Payroll);
            QCOMPARE(compareSchema(*db, DatabaseKind::Payroll), QStringList());
            Query q = db->query("select RunNo, FieldCode, Amount from tblRuns order by RunNo, FieldCode");
            q.exec();
            QStringList kept;
            while (q.next())
                kept << QString("%1 %2 %3").arg(q.integer("RunNo")).arg(q.text("FieldCode"), q.money("Amount").toString(2));
            QCOMPARE(kept, (QStringList{"1 GROSS 1.00", "1 NET 1.01", "2 GROSS 1.04"}));
            QCOMPARE(db->scalar("select Decoy from tblPayrun where RunNo = 1").toBool(), false);
            QCOMPARE(db->scalar("select Decoy from tblPayrun where RunNo = 2").toBool(), true);
            QVERIFY_THROWS_EXCEPTION(DbError, db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode) "
                                                       "values (?,?,?,?,?)", {"M", 2026, 2, 7, "GROSS"}));
        }
        const ConnectionSpec finalRun = secondLayout(true);
        try {
            openDatabase(finalRun, DatabaseKind::Payroll);
            QFAIL("a final run with doubled lines was upgraded");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("The final run 1 / 2026 (frequency M) holds 2 lines written twice"),
                     qPrintable(e.message()));
        }
        auto db = Database::open(finalRun);
        QCOMPARE(storedVersion(*db), 2);
        QCOMPARE(db->scalar("select count(*) from tblRuns").toInt(), 5);
    }

    // The seventh layout held accounts of 30 characters and no BIC. Opening
    // such a company keeps its rows (and the counters of new rows) and takes
    // an IBAN of 34 characters in the master and the run copy; 35 are still
    // refused.
    void seventhLayoutTakesIbans_data() { TestDatabases::addBackendRows(); }
    void seventhLayoutTakesIbans()
    {
        QFETCH(Backend, backend);
        const ConnectionSpec location = m_dbs.fresh(backend);
        const QString account30(30, '7');
        {
            auto db = createDatabase(location, DatabaseKind::Payroll);
            for (const char* name : {"tblEmp", "tblRunsEmpSet", "tblCmp"}) {
                TableDef old = *payrollSchema().table(name);
                std::erase_if(old.columns, [](const ColumnDef& c) {
                    return c.name == u"BIC" || c.name.startsWith(u"Debtor");
                });
                for (ColumnDef& c : old.columns)
                    if (c.name == u"BankAcNo")
                        c.length = 30;
                db->exec(QStringLiteral("DROP TABLE %1").arg(old.name));
                for (const QString& sql : createTableSql(old, backend))
                    db->exec(sql);
            }
            db->exec("update lark_meta set value = '7' where name = 'version'");
            db->exec("insert into tblCmp (CmpName) values (?)", {"Old Ltd"});
            for (int no : {1, 2})
                db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, BankAcNo) "
                         "values (?,?,?,?,?,?,?,?)",
                         {no, QString("%1M").arg(no), "Joe", "Vella", "Active", "M", "N1", account30});
            db->exec("delete from tblEmp where EmpNo = 2");  // its counter value is not given out again
            db->exec("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, BankAcNo) values (?,?,?,?)",
                     {2026, 1, 1, account30});
            QVERIFY_THROWS_EXCEPTION(DbError, db->exec("update tblEmp set BankAcNo = ? where EmpNo = 1",
                                                       {QString(31, '7')}));
            QVERIFY(!compareSchema(*db, DatabaseKind::Payroll).isEmpty());
        }
        auto db = openDatabase(location, DatabaseKind::Payroll);
        QCOMPARE(compareSchema(*db, DatabaseKind::Payroll), QStringList());
        QCOMPARE(storedVersion(*db), payrollSchema().version);
        QCOMPARE(db->scalar("select BankAcNo from tblEmp where EmpNo = 1").toString(), account30);
        QCOMPARE(db->scalar("select BankAcNo from tblRunsEmpSet where EmpNo = 1").toString(), account30);
        QCOMPARE(db->scalar("select CmpName from tblCmp").toString(), QStringLiteral("Old Ltd"));
        const QString account34(34, '8');
        db->exec("update tblEmp set BankAcNo = ?, BIC = ? where EmpNo = 1", {account34, "VALLMTMTXXX"});
        db->exec("update tblRunsEmpSet set BankAcNo = ?, BIC = ? where EmpNo = 1", {account34, "VALLMTMT"});
        db->exec("update tblCmp set DebtorIBAN = ?, DebtorBIC = ?, DebtorName = ?",
                 {"MT84MALT011000012345MTLCAST001S", "MALTMTMT", "Old Ltd"});
        QVERIFY_THROWS_EXCEPTION(DbError, db->exec("update tblEmp set BankAcNo = ? where EmpNo = 1", {QString(35, '7')}));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db->exec("update tblRunsEmpSet set BankAcNo = ? where EmpNo = 1", {QString(35, '7')}));
        const qint64 next = db->insert("tblEmp", {"EmpNo", "IDno", "Name", "Surname", "Status", "FRQ", "NINo"},
                                       {3, "3M", "Ann", "Borg", "Active", "M", "N3"}, "EmpId");
        QVERIFY2(next > 2, qPrintable(QString::number(next)));
        QVERIFY(!upgradeSchema(*db, DatabaseKind::Payroll));
    }

    void olderRegistryGainsPasswordAndHiddenColumns()
    {
        const ConnectionSpec location = m_dbs.fresh(Backend::SQLite);
        {
            auto db = Database::open(location, true);
            db->exec("CREATE TABLE tblConfig (CMPNAM TEXT, DBPATH TEXT)");
            db->exec("insert into tblConfig values (?, ?)", {"O'Brien Ltd", "OBR"});
        }
        auto db = openDatabase(location, DatabaseKind::Registry);
        CompanyRegistry registry(*db);
        const auto list = registry.list(false);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].name, QStringLiteral("O'Brien Ltd"));
        QVERIFY(!list[0].hidden);
        registry.setHidden("O'Brien Ltd", true);
        QCOMPARE(registry.list(false).size(), 0);
        QCOMPARE(registry.list(true).at(0).displayName(), QStringLiteral("O'Brien Ltd (*H*)"));
    }

    void damagedOrForeignFilesAreRefusedAndUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("createSql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not a database") << QByteArray("this is a spreadsheet, not a database\n") << QString()
                                        << "is damaged or is not a LARK company payroll database";
        QTest::newRow("truncated header") << QByteArray("SQLite format 3") << QString() << "is damaged";
        QByteArray garbage("SQLite format 3\0", 16);
        garbage += QByteArray(4096, '\x5a');
        QTest::newRow("damaged body") << garbage << QString() << "is damaged";
        QTest::newRow("someone else's database")
            << QByteArray() << "CREATE TABLE invoices (id INTEGER, total REAL)" << "is not a LARK company payroll database";
        QTest::newRow("a registry, not a payroll")
            << QByteArray() << "REGISTRY" << "is a LARK registry database, not a LARK company payroll database";
        QTest::newRow("from a newer program") << QByteArray() << "NEWER" << "written by a newer version of LARK";
        QTest::newRow("empty database") << QByteArray() << "EMPTY" << "is empty";
    }
    void damagedOrForeignFilesAreRefusedAndUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, createSql);
        QFETCH(QString, expected);
        const ConnectionSpec location = m_dbs.fresh(Backend::SQLite);
        if (!content.isEmpty()) {
            QFile f(location.database);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        } else if (createSql == "REGISTRY") {
            createDatabase(location, DatabaseKind::Registry)->exec("PRAGMA journal_mode = DELETE");
        } else if (createSql == "NEWER") {
            auto db = createDatabase(location, DatabaseKind::Payroll);
            db->exec("update lark_meta set value = '999' where name = 'version'");
            db->exec("PRAGMA journal_mode = DELETE");
        } else {
            auto db = Database::open(location, true);
            if (createSql == "EMPTY")
                db->exec("PRAGMA user_version = 1");  // a valid, empty file
            else
                db->exec(createSql);
        }
        const QByteArray before = fileHash(location.database);
        try {
            openDatabase(location, DatabaseKind::Payroll);
            QFAIL("the file was opened");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
        QCOMPARE(fileHash(location.database), before);
        QVERIFY(!QFile::exists(location.database + "-wal"));
    }

    void missingFileIsNotCreated()
    {
        const ConnectionSpec location = m_dbs.fresh(Backend::SQLite);
        QVERIFY_THROWS_EXCEPTION(DbError, openDatabase(location, DatabaseKind::Payroll));
        QVERIFY(!QFile::exists(location.database));
    }

    void seedValuesAreChecked()
    {
        auto db = createDatabase(m_dbs.fresh(Backend::SQLite), DatabaseKind::Payroll);
        const QList<QPair<QString, QString>> bad = {
            {"tblSection", "Section,SecAbv\nSales,TOOLONG\n"},
            {"tblBonuses", "BonCode,BonRate\nMAR,12.3.4\n"},
            {"tblPayrun", "RYear,Datefrom\n2026,31/02/2026\n"},
            {"tblPayrun", "RYear,Final\n2026,yes\n"},
            {"tblPayrun", "RYear,NoSuchColumn\n2026,1\n"},
            {"tblPayrun", "RYear,RunNo\n2026\n"},
        };
        for (const auto& [table, csv] : bad)
            QVERIFY_THROWS_EXCEPTION(DbError, loadCsvRows(*db, table, csv, "test.csv"));
        QCOMPARE(loadCsvRows(*db, "tblSection", "Section,SecAbv\n\"Sales, North\",SN\r\nAdmin,ADM\n", "ok.csv"), 2);
        QCOMPARE(db->scalar("select Section from tblSection where SecAbv = ?", {"SN"}).toString(),
                 QStringLiteral("Sales, North"));
        QCOMPARE(parseCsv("a,\"b \"\"q\"\"\",\n"), (QList<QStringList>{{"a", "b \"q\"", ""}}));
    }

    void dataSourcesAndConnectionTexts()
    {
        DataSourceRegistry sources(m_dbs.dir() + "/cfg/lark/datasources.ini");
        QVERIFY(!sources.exists("ACME"));
        ConnectionSpec file;
        file.database = "/data/lark/db/ACME/lark.db";
        sources.write({"ACME", file});
        ConnectionSpec pg;
        pg.backend = Backend::PostgreSQL;
        pg.database = "acme_payroll";
        pg.host = "db.example";
        pg.port = 5433;
        pg.user = "clerk";
        sources.write({"ACMEPG", pg});
        QCOMPARE(sources.names(), (QStringList{"ACME", "ACMEPG"}));
        const ConnectionSpec a = ConnectionText::resolve(ConnectionText::forDataSource("acme"), sources);
        QCOMPARE(a.backend, Backend::SQLite);
        QCOMPARE(a.database, file.database);
        const ConnectionSpec p = ConnectionText::resolve("ODBC DSN=ACMEPG", sources);
        QCOMPARE(p.backend, Backend::PostgreSQL);
        QCOMPARE(p.port, 5433);
        QCOMPARE(p.user, QStringLiteral("clerk"));
        QCOMPARE(ConnectionText::resolve("DATABASE NAME=/tmp/x.db", sources).database, QStringLiteral("/tmp/x.db"));
        QVERIFY_THROWS_EXCEPTION(DbError, ConnectionText::resolve("ODBC DSN=NOPE", sources));
        QVERIFY_THROWS_EXCEPTION(DbError, ConnectionText::resolve("Server=x", sources));
        QFile f(sources.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().toLower().contains("pass"));
        sources.remove("ACME");
        QCOMPARE(sources.names(), QStringList{"ACMEPG"});
    }

    // sslmode takes libpq's six values and nothing else. A refused value is
    // never written; one written by hand stops the data source, naming the
    // file, before any connection is tried.
    void sslModes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("none: libpq's default") << "" << true;
        for (const char* mode : {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"})
            QTest::newRow(mode) << mode << true;
        QTest::newRow("other case") << "Require" << false;
        QTest::newRow("misspelt") << "verify_full" << false;
        QTest::newRow("unknown") << "on" << false;
        QTest::newRow("quoted") << "'require'" << false;
        QTest::newRow("another key after a space") << "disable sslrootcert=/tmp/evil.crt" << false;
        QTest::newRow("another key after a semicolon") << "require;sslmode=disable" << false;
    }
    void sslModes()
    {
        QFETCH(QString, mode);
        QFETCH(bool, accepted);
        DataSourceRegistry sources(m_dbs.dir() + "/ssl-cfg/lark/datasources.ini");
        ConnectionSpec pg;
        pg.backend = Backend::PostgreSQL;
        pg.database = "acme_payroll";
        pg.host = "db.example";
        pg.user = "clerk";
        pg.sslMode = mode;
        QCOMPARE(pg.tlsProblem().isEmpty(), accepted);
        if (accepted) {
            sources.write({"TLS", pg});
            QCOMPARE(ConnectionText::resolve("ODBC DSN=TLS", sources).sslMode, mode);
            QCOMPARE(pg.pgConnectOptions().contains(QStringLiteral("sslmode='%1'").arg(mode)), !mode.isEmpty());
            return;
        }
        const QString why = QStringLiteral("sslmode \"%1\" is not one of disable, allow, prefer, require, verify-ca, "
                                           "verify-full.")
                                .arg(mode);
        try {
            sources.write({"TLS", pg});
            QFAIL("a data source with a wrong sslmode was written");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("The data source TLS is not written: ") + why);
        }
        QVERIFY(!sources.exists("TLS") || sources.find("TLS")->location.sslMode != mode);
        IniFile ini(sources.path());
        ini.writeString("HAND", "Driver", "QPSQL");
        ini.writeString("HAND", "Database", "acme_payroll");
        ini.writeString("HAND", "sslmode", mode);
        QVERIFY(ini.save());
        try {
            ConnectionText::resolve("ODBC DSN=HAND", sources);
            QFAIL("a data source with a wrong sslmode was used");
        } catch (const DbError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("The data source HAND in %1 cannot be used: %2").arg(sources.path(), why));
        }
        try {
            Database::open(pg);
            QFAIL("a connection with a wrong sslmode was opened");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot open clerk@db.example/acme_payroll: ") + why);
        }
    }

    // The certificate paths reach libpq as one value each, whatever they
    // hold: quoted by libpq's rules, and a ";" (which Qt's driver turns into
    // a separator, inside quotes too) refused. What libpq reads back is what
    // was set, and no other keyword.
    void tlsPathsCannotAddKeywords_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "/etc/lark/root.crt" << true;
        QTest::newRow("spaces") << "/home/anna/My Certificates/root.crt" << true;
        QTest::newRow("quote and keyword") << "/x' sslmode='disable" << true;
        QTest::newRow("backslashes") << "C:\\certs\\root.crt\\" << true;
        QTest::newRow("keyword after a space") << "/x sslmode=disable" << true;
        QTest::newRow("semicolon") << "/x;sslmode=disable" << false;
        QTest::newRow("line break") << "/x\nsslmode=disable" << false;
    }
    void tlsPathsCannotAddKeywords()
    {
        QFETCH(QString, path);
        QFETCH(bool, accepted);
        ConnectionSpec pg;
        pg.backend = Backend::PostgreSQL;
        pg.database = "acme_payroll";
        pg.sslMode = "verify-full";
        pg.sslRootCert = path;
        pg.sslCert = path + "1";
        pg.sslKey = path + "2";
        pg.sslCrl = path + "3";
        QCOMPARE(pg.tlsProblem().isEmpty(), accepted);
        if (!accepted) {
            QVERIFY_THROWS_EXCEPTION(DbError, pg.pgConnectOptions());
            QVERIFY_THROWS_EXCEPTION(DbError, Database::open(pg));
            DataSourceRegistry sources(m_dbs.dir() + "/ssl-paths/lark/datasources.ini");
            QVERIFY_THROWS_EXCEPTION(DbError, sources.write({"TLS", pg}));
            return;
        }
        // What libpq is given: the options with each ";" made a space, as
        // Qt's driver does, after the connect timeout.
        QString conninfo = pg.pgConnectOptions();
        QVERIFY(conninfo.startsWith("connect_timeout=10;"));
        conninfo.replace(u';', u' ');
        const ConnectionSpec read = ConnectionSpec::fromPgConnInfo(conninfo);
        QCOMPARE(read.sslMode, QStringLiteral("verify-full"));
        QCOMPARE(read.sslRootCert, path);
        QCOMPARE(read.sslCert, path + "1");
        QCOMPARE(read.sslKey, path + "2");
        QCOMPARE(read.sslCrl, path + "3");
        // Through datasources.ini and back.
        DataSourceRegistry sources(m_dbs.dir() + "/ssl-paths/lark/datasources.ini");
        sources.write({"TLS", pg});
        const ConnectionSpec back = ConnectionText::resolve("ODBC DSN=TLS", sources);
        QCOMPARE(back.sslRootCert, path);
        QCOMPARE(back.sslKey, path + "2");
    }

    // libpq connection strings, as LARK_TEST_PG and the benchmarks give them.
    void pgConnInfoReadsTlsKeys()
    {
        const ConnectionSpec s = ConnectionSpec::fromPgConnInfo(
            "host=127.0.0.1 port = 5433 user=clerk dbname=acme sslmode=verify-ca "
            "sslrootcert='/etc/My Certs/root.crt' sslcert=/c/client.crt sslkey='it\\'s.key' sslcrl=/c\\ rl "
            "application_name=ignored");
        QCOMPARE(s.backend, Backend::PostgreSQL);
        QCOMPARE(s.host, QStringLiteral("127.0.0.1"));
        QCOMPARE(s.port, 5433);
        QCOMPARE(s.user, QStringLiteral("clerk"));
        QCOMPARE(s.database, QStringLiteral("acme"));
        QCOMPARE(s.sslMode, QStringLiteral("verify-ca"));
        QCOMPARE(s.sslRootCert, QStringLiteral("/etc/My Certs/root.crt"));
        QCOMPARE(s.sslCert, QStringLiteral("/c/client.crt"));
        QCOMPARE(s.sslKey, QStringLiteral("it's.key"));
        QCOMPARE(s.sslCrl, QStringLiteral("/c rl"));
        QCOMPARE(ConnectionSpec::fromPgConnInfo("host=h dbname=d").sslMode, QString());
    }

    // The options reach the server's connection: sslmode=disable connects
    // without TLS, also when a certificate path tries to slip in
    // sslmode=require; sslmode=require from a data source, against the test
    // server (which has no TLS), fails with libpq's own message.
    void postgresTlsModes()
    {
        if (!TestDatabases::havePostgres())
            QSKIP("no PostgreSQL server named by LARK_TEST_PG");
        ConnectionSpec location = m_dbs.fresh(Backend::PostgreSQL);
        location.sslMode = "disable";
        location.sslRootCert = "/nowhere' sslmode='require";
        {
            auto db = Database::open(location);
            QVERIFY2(db->handle().connectOptions().contains("sslmode='disable'"),
                     qPrintable(db->handle().connectOptions()));
            QCOMPARE(db->scalar("select ssl from pg_stat_ssl where pid = pg_backend_pid()").toBool(), false);
        }
        DataSourceRegistry sources(m_dbs.dir() + "/pg-tls/lark/datasources.ini");
        location.sslRootCert.clear();
        location.sslMode = "require";
        sources.write({"PGTLS", location});
        try {
            auto db = Database::open(ConnectionText::resolve("ODBC DSN=PGTLS", sources));
            QFAIL("connected without TLS under sslmode=require");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("server does not support SSL, but SSL was required"), qPrintable(e.message()));
        }
    }

    void companyCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("ok");
        QTest::newRow("letters") << "ABC" << true;
        QTest::newRow("digits dash underscore") << "AB_1-2" << true;
        QTest::newRow("space") << "A B" << false;
        QTest::newRow("path") << "../etc" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("quote") << "O'B" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("too long") << QString(51, u'A') << false;
    }
    void companyCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, ok);
        QCOMPARE(checkCompanyCode(code).isEmpty(), ok);
    }

    void createCompanyLeavesNothingBehindOnFailure()
    {
        ProgramFolder::init(m_dbs.dir() + "/home");
        DataSourceRegistry sources(m_dbs.dir() + "/home-cfg/datasources.ini");
        auto reg = CompanyRegistry::openOrCreate(m_dbs.dir() + "/home/db/larkc.db");
        createCompany(*reg, sources, {"ACME", "Acme Ltd", {}});
        const QString file = m_dbs.dir() + "/home/db/ACME/lark.db";
        QVERIFY(QFile::exists(file));
        QVERIFY(sources.exists("ACME"));
        CompanyRegistry registry(*reg);
        QCOMPARE(registry.findByCode("acme")->name, QStringLiteral("Acme Ltd"));
        {
            auto db = openDatabase(ConnectionText::resolve("ODBC DSN=ACME", sources), DatabaseKind::Payroll);
            QCOMPARE(db->scalar("select CmpName from tblCmp").toString(), QStringLiteral("Acme Ltd"));
        }
        // Same code again, a bad code, an empty name: refused, nothing changed.
        QVERIFY_THROWS_EXCEPTION(DbError, createCompany(*reg, sources, {"ACME", "Other", {}}));
        QVERIFY_THROWS_EXCEPTION(DbError, createCompany(*reg, sources, {"A B", "Other", {}}));
        QVERIFY_THROWS_EXCEPTION(DbError, createCompany(*reg, sources, {"OTHER", "  ", {}}));
        QCOMPARE(registry.list(true).size(), 1);
        QVERIFY(!QFile::exists(m_dbs.dir() + "/home/db/OTHER/lark.db"));
        // A file already where the new database would go.
        QVERIFY(QDir().mkpath(m_dbs.dir() + "/home/db/TAKEN"));
        QFile taken(m_dbs.dir() + "/home/db/TAKEN/lark.db");
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("keep me");
        taken.close();
        try {
            createCompany(*reg, sources, {"TAKEN", "Taken Ltd", {}});
            QFAIL("created over an existing file");
        } catch (const DbError& e) {
            QVERIFY2(e.message().startsWith("Cannot Create Database File.\r\rdb/TAKEN/lark.db is there and is not a database"),
                     qPrintable(e.message()));
        }
        QCOMPARE(fileHash(taken.fileName()), QCryptographicHash::hash("keep me", QCryptographicHash::Sha256));
        QVERIFY(!registry.findByCode("TAKEN"));
        QVERIFY(!sources.exists("TAKEN"));
    }

    void postgresCompanyThroughDataSource()
    {
        if (!TestDatabases::havePostgres())
            QSKIP("no PostgreSQL server named by LARK_TEST_PG");
        ProgramFolder::init(m_dbs.dir() + "/pghome");
        DataSourceRegistry sources(m_dbs.dir() + "/pg-cfg/datasources.ini");
        sources.write({"PGCO", m_dbs.fresh(Backend::PostgreSQL)});
        auto reg = CompanyRegistry::openOrCreate(m_dbs.dir() + "/pghome/db/larkc.db");
        createCompany(*reg, sources, {"IGNORED", "Postgres Co", "PGCO"});
        auto db = openDatabase(ConnectionText::resolve("ODBC DSN=PGCO", sources), DatabaseKind::Payroll);
        QCOMPARE(db->scalar("select CmpName from tblCmp").toString(), QStringLiteral("Postgres Co"));
        QCOMPARE(compareSchema(*db, DatabaseKind::Payroll), QStringList());
        // A second company cannot take the same database.
        QVERIFY_THROWS_EXCEPTION(DbError, createCompany(*reg, sources, {"X", "Again", "PGCO"}));
    }

    // "template write" builds beside the target and never replaces a
    // database; an existing file of another kind only with --force.
    void templateWriteNeverReplacesADatabase_data()
    {
        QTest::addColumn<QString>("existing");  // what is at PATH beforehand
        QTest::addColumn<bool>("force");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << "" << false << 0 << "";
        QTest::newRow("a text file") << "text" << false << 1 << "already exists; give --force to replace it";
        QTest::newRow("a text file, --force") << "text" << true << 0 << "";
        QTest::newRow("a database, --force") << "database" << true << 1 << "is a database: it is never overwritten";
        QTest::newRow("a database at PATH.new, --force") << "database.new" << true << 1 << "lark.dbi.new\" is a database";
        QTest::newRow("a text file at PATH.new") << "text.new" << false << 1 << "lark.dbi.new\" already exists";
        QTest::newRow("a text file at PATH.new, --force") << "text.new" << true << 0 << "";
        QTest::newRow("in the db folder") << "in-db" << true << 1 << "companies' databases";
    }
    void templateWriteNeverReplacesADatabase()
    {
        QFETCH(QString, existing);
        QFETCH(bool, force);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        static int n = 0;
        const Larkctl ctl(m_dbs.dir() + QStringLiteral("/tpl%1").arg(++n), "X");
        const QString home = ctl.home();
        QDir().mkpath(home + "/dbi");
        QString path = home + "/dbi/lark.dbi";
        QString occupied = existing.endsWith(".new") ? path + ".new" : path;
        if (existing == "in-db")
            path = occupied = home + "/db/lark.dbi";
        if (existing.startsWith("text")) {
            QFile f(occupied);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        } else if (existing.startsWith("database")) {
            createDatabase(fileSpec(occupied), DatabaseKind::Registry)->exec("PRAGMA journal_mode = DELETE");
        }
        const QByteArray before = fileHash(occupied);
        QStringList args{"template", "write", path};
        if (force)
            args << "--force";
        const LarkctlResult r = ctl.run(args, 60000);
        QVERIFY(r.finished);
        const QString err = r.err;
        QVERIFY2(r.code == exitCode, qPrintable(err));
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(!QFileInfo::exists(path + ".new") || (exitCode != 0 && occupied == path + ".new"));
        if (exitCode == 0) {
            auto db = openDatabase(fileSpec(path), DatabaseKind::Payroll);
            QCOMPARE(compareSchema(*db, DatabaseKind::Payroll), QStringList());
        } else {
            QCOMPARE(fileHash(occupied), before);
            if (occupied != path)
                QVERIFY(!QFileInfo::exists(path));
        }
    }

    void larkctlCreatesListsAndChecks()
    {
        const Larkctl ctl(m_dbs.dir() + "/ctl", "DEMO2");
        const QString home = ctl.home();
        auto run = [&](const QStringList& args, QString* output = nullptr) {
            const LarkctlResult r = ctl.run(args, 60000);
            if (output)
                *output = r.out + r.err;
            return r.code;
        };
        QString text;
        QCOMPARE(run({"company", "create", "DEMO2", "Demo Two Ltd"}, &text), 0);
        QCOMPARE(run({"company", "create", "BAD CODE", "Bad"}, &text), 1);
        QVERIFY2(text.contains("letters, digits"), qPrintable(text));
        QCOMPARE(run({"company", "list"}, &text), 0);
        QCOMPARE(text.trimmed(), QStringLiteral("DEMO2\tDemo Two Ltd"));
        QCOMPARE(run({"--company", "DEMO2", "db", "check"}, &text), 0);
        QVERIFY2(text.contains(QStringLiteral("layout %1").arg(payrollSchema().version)), qPrintable(text));
        QCOMPARE(run({"db", "check", "--file", home + "/nowhere.db"}, &text), 1);
        QCOMPARE(run({"company"}, &text), 2);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
