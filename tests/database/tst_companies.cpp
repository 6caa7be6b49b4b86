// Creating a company leaves a whole company or nothing, even when larkctl is
// killed on the way: what an unfinished creation left is cleared when it
// holds nothing but the template, and reported, never deleted, when it holds
// data. Company names, larkctl's global options, a program folder that does
// not exist, and databases that cannot be written.
#include "support/Files.h"
#include "core/Money.h"
#include "core/ProgramFolder.h"
#include "database/Companies.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"
#include "support/Larkctl.h"
#include "support/TestDatabases.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QTest>

#include <algorithm>
#include <functional>
#include <unistd.h>

using namespace lark;
using namespace lark::db;
using lark::test::Larkctl;
using lark::test::LarkctlResult;
using lark::test::TestDatabases;

using lark::test::fileHash;
using lark::test::writeFile;

namespace {

// Every file of a folder with its content, to show that nothing changed.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    // Keyed by file name, so a file that is added, removed or changed makes two snapshots differ;
    // hidden and system entries are taken too.
    QMap<QString, QByteArray> out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        out.insert(name, fileHash(dir.filePath(name)));
    return out;
}

void addEmployee(Database& db, int empNo)
{
    // The ID number is built from the employee number, 7 giving "7M".
    db.exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo) values (?, ?, ?, ?, ?, ?, ?)",
            {empNo, QString("%1M").arg(empNo), "Joe", "Borg", "Active", "M", "AB123456"});
}

void addRunLine(Database& db)
{
    // One monthly run line for employee 7, run 1 of 2026, with a fixed raw amount converted to the
    // stored money form.
    db.exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values (?, ?, ?, ?, ?, ?)",
            {"M", 2026, 1, 7, "BASIC", moneyValue(Money::fromRaw(1000000))});
}

// A payroll database made as the template is, kept as one file.
void makePayroll(const QString& file, const std::function<void(Database&)>& fill = {})
{
    // The parent folder must exist before the database file can be made there.
    QDir().mkpath(QFileInfo(file).absolutePath());
    ConnectionSpec s;
    s.database = file;
    auto db = createDatabase(s, DatabaseKind::Payroll);
    if (fill)
        fill(*db);
    // Switching out of write-ahead mode last folds any log into the main file, so the leftover and
    // snapshot checks see lark.db with no -wal beside it.
    db->exec("PRAGMA journal_mode = DELETE");
}

ConnectionSpec fileSpec(const QString& path)
{
    // Only the database path is set; every other connection field keeps its default.
    ConnectionSpec s;
    s.database = path;
    return s;
}

// A program folder of its own, with its registry and data sources.
struct Home {
    // Members are built in declaration order, so path is set before sources, and the constructor
    // body runs after both.
    QString path;
    // The data sources file lives in cfg beside home, not inside the program folder.
    DataSourceRegistry sources;
    std::unique_ptr<Database> registry;

    // ProgramFolder::init is process-wide, so making a Home points later calls at this folder
    // until another Home or init replaces it.
    explicit Home(const QString& dir) : path(dir + "/home"), sources(dir + "/cfg/datasources.ini")
    {
        QDir().mkpath(path);
        ProgramFolder::init(path);
        registry = CompanyRegistry::openOrCreate(path + "/db/larkc.db");
    }
    // File companies are laid out as db/<code>/lark.db under the program folder.
    QString file(const QString& code) const { return path + "/db/" + code + "/lark.db"; }
    // Collects dbPath of each entry list(true) gives; the tests expect a file company's code there
    // and, on a server, the data source name.
    QStringList codes() const
    {
        QStringList out;
        for (const CompanyEntry& e : CompanyRegistry(*registry).list(true))
            out << e.dbPath;
        return out;
    }
};

// An effective user id of 0 is root, whom permission bits do not stop.
bool isRoot() { return ::geteuid() == 0; }

// Makes a file or folder unwritable for the user running the test: its mode
// for an ordinary user, the immutable attribute for root. False when
// neither can be done here.
bool makeUnwritable(const QString& path, bool folder)
{
    // setPermissions sets the whole mode, so group and other rights are dropped as well; a folder
    // keeps execute so it can still be entered.
    if (!isRoot())
        return QFile::setPermissions(path, folder ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
    // chattr exits non-zero where the file system lacks the attribute, and the caller then skips
    // its test.
    return QProcess::execute("chattr", {"+i", path}) == 0;
}

void makeWritable(const QString& path)
{
    // The immutable attribute comes off first, because an immutable file refuses a change of mode.
    if (isRoot())
        QProcess::execute("chattr", {"-i", path});
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The company codes `company list` shows, once per line.
QStringList listed(const Larkctl& ctl)
{
    QStringList out;
    // Each non-empty output line is cut at its first tab, leaving the code column.
    for (const QString& line : ctl.run({"company", "list", "--all"}).out.split('\n', Qt::SkipEmptyParts))
        out << line.section('\t', 0, 0);
    return out;
}

}  // namespace

class TestCompanies : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    int m_counter = 0;
    // Each call gives a new folder (c1, c2, ...), so the rows of a data-driven test never share a
    // program folder or registry.
    QString freshDir() { return m_dbs.dir() + QStringLiteral("/c%1").arg(++m_counter); }

private Q_SLOTS:
    // A name is trimmed before it is checked, so surrounding spaces pass and blanks alone are
    // empty. The fifty-character limit is counted after trimming. U+2028 counts as a line break
    // and U+202E as a control character, and a break or tab refusal quotes the text found before
    // it.
    void companyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("refusal");  // empty: accepted
        QTest::newRow("plain") << "Acme Ltd" << "";
        QTest::newRow("Maltese letters") << QString::fromUtf8("Ħal Għargħur Ċafè Żejt Ltd") << "";
        QTest::newRow("spaces round it are trimmed") << "  Acme Ltd  " << "";
        QTest::newRow("exactly fifty") << QString(50, u'A') << "";
        QTest::newRow("line break") << "Acme\nLtd" << "cannot hold a line break (found after \"Acme\")";
        QTest::newRow("carriage return") << "Acme\rLtd" << "cannot hold a line break";
        QTest::newRow("trailing line break") << "Acme Ltd\n" << "cannot hold a line break";
        QTest::newRow("unicode line separator") << QString("Acme") + QChar(0x2028) + "Ltd" << "cannot hold a line break";
        QTest::newRow("tab") << "Acme\tLtd" << "cannot hold a tab (found after \"Acme\")";
        QTest::newRow("bell") << "Acme\aLtd" << "cannot hold a control character (U+0007)";
        QTest::newRow("escape") << "Acme\x1b[31mLtd" << "cannot hold a control character (U+001B)";
        QTest::newRow("right-to-left override") << QString("Acme") + QChar(0x202E) + "Ltd"
                                                << "cannot hold a control character (U+202E)";
        QTest::newRow("blank") << "   " << "cannot be empty";
        QTest::newRow("fifty-one") << QString(51, u'A') << "at most 50 characters";
    }
    void companyNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, refusal);
        // Only whether a refusal is given is compared here; its wording is checked through
        // createCompany below.
        QCOMPARE(checkCompanyName(name).isEmpty(), refusal.isEmpty());
        Home home(freshDir());
        if (refusal.isEmpty()) {
            // The third field, a data source name, is empty, so the company is a file under the
            // program folder.
            createCompany(*home.registry, home.sources, {"NAMED", name, {}});
            auto db = openDatabase(fileSpec(home.file("NAMED")), DatabaseKind::Payroll);
            // Both the company table and the registry get the trimmed name.
            QCOMPARE(db->scalar("select CmpName from tblCmp").toString(), name.trimmed());
            QCOMPARE(CompanyRegistry(*home.registry).findByCode("NAMED")->name, name.trimmed());
            return;
        }
        try {
            createCompany(*home.registry, home.sources, {"NAMED", name, {}});
            QFAIL("the name was taken");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
        }
        // A refused name leaves no registry row, no folder and no data source, so it is refused
        // before anything is written.
        QVERIFY(home.codes().isEmpty());
        QVERIFY(!QFileInfo::exists(home.path + "/db/NAMED"));
        QVERIFY(!home.sources.exists("NAMED"));
    }

    void larkctlRefusesANameWithALineBreak()
    {
        Larkctl ctl(freshDir(), "NL");
        const LarkctlResult r = ctl.run({"company", "create", "NL", "First line\nSecond line"});
        // A refused name exits with 1, where globalOptions shows usage errors exiting with 2.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("A company name cannot hold a line break"), qPrintable(r.err));
        QCOMPARE(listed(ctl), QStringList());
    }

    // What an unfinished creation of ACME left, with no registry row.
    void leftovers_data()
    {
        // An empty refusal means the leftover counts as an unfinished creation and is cleared; any
        // other text is part of the message that must refuse it. Counts are spelled out in the
        // message, singular for one ("1 payroll run line").
        QTest::addColumn<QString>("leftover");
        QTest::addColumn<QString>("refusal");  // empty: cleared and created
        QTest::newRow("temporary file of a killed creation") << "temporary" << "";
        QTest::newRow("database with nothing but the template") << "template" << "";
        QTest::newRow("empty file") << "empty" << "";
        QTest::newRow("database with employees")
            << "employees"
            << "db/ACME/lark.db holds 2 employees but no company is registered under ACME: register it with "
               "\"larkctl company register ACME NAME\" or move it away";
        QTest::newRow("database with run lines only") << "runs" << "db/ACME/lark.db holds 1 payroll run line but";
        QTest::newRow("database with a table of its own") << "table" << "holds the tables notes, which LARK does not make";
        QTest::newRow("a file that is not a database") << "text" << "db/ACME/lark.db is there and is not a database";
        QTest::newRow("someone else's database") << "foreign" << "is not a LARK company payroll database";
        QTest::newRow("a log without its database") << "wal" << "db/ACME/lark.db-wal is there without its database";
        QTest::newRow("a data source that leads elsewhere") << "datasource" << "A data source named ACME already exists";
    }
    void leftovers()
    {
        QFETCH(QString, leftover);
        QFETCH(QString, refusal);
        Home home(freshDir());
        const QString file = home.file("ACME");
        const QString folder = QFileInfo(file).absolutePath();
        // A killed creation had written the data source already.
        home.sources.write({"ACME", fileSpec(file)});
        // A temporary file of a killed creation, with its own half-written log beside it.
        if (leftover == "temporary") {
            makePayroll(file + ".creating-999999");
            writeFile(file + ".creating-999999-wal", "half a log");
        } else if (leftover == "template") {
            // A template whose company name was changed still holds nothing but the template,
            // because a name is not employee or run data.
            makePayroll(file, [](Database& db) { db.exec("update tblCmp set CmpName = 'Killed Ltd'"); });
        } else if (leftover == "empty") {
            // A zero-byte file is treated as nothing and cleared.
            writeFile(file, {});
        } else if (leftover == "employees") {
            makePayroll(file, [](Database& db) {
                addEmployee(db, 7);
                addEmployee(db, 8);
            });
        } else if (leftover == "runs") {
            makePayroll(file, addRunLine);
        } else if (leftover == "table") {
            makePayroll(file, [](Database& db) { db.exec("CREATE TABLE notes (t TEXT)"); });
        } else if (leftover == "text") {
            writeFile(file, "keep me");
        } else if (leftover == "foreign") {
            QDir().mkpath(folder);
            auto db = Database::open(fileSpec(file), true);
            db->exec("CREATE TABLE invoices (id INTEGER, total REAL)");
        } else if (leftover == "wal") {
            writeFile(file + "-wal", "a log");
        } else if (leftover == "datasource") {
            // This replaces the data source written above with one that points away from ACME's
            // file.
            home.sources.write({"ACME", fileSpec(home.path + "/elsewhere/lark.db")});
        }
        // Both are taken before createCompany, so a refusal can be shown to have changed no file
        // and not to have moved the data source.
        const auto before = snapshot(folder);
        const auto sourceBefore = home.sources.find("ACME");

        if (refusal.isEmpty()) {
            const QString note = createCompany(*home.registry, home.sources, {"ACME", "Acme Ltd", {}});
            // On success createCompany returns a note naming what it cleared.
            QVERIFY2(note.startsWith("Cleared what an unfinished creation of ACME left: db/ACME/"), qPrintable(note));
            QCOMPARE(home.codes(), QStringList{"ACME"});
            // Only lark.db is left: temporary files and logs are gone.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"lark.db"});
            // The connection text resolves through the data source the killed creation wrote, and
            // it must lead to the new file.
            auto db = openDatabase(ConnectionText::resolve("ODBC DSN=ACME", home.sources), DatabaseKind::Payroll);
            QCOMPARE(db->location().database, file);
            QCOMPARE(db->scalar("select CmpName from tblCmp").toString(), QStringLiteral("Acme Ltd"));
            QCOMPARE(db->scalar("select count(*) from tblEmp").toInt(), 0);
            // compareSchema gives an empty list when the database matches the payroll layout.
            QCOMPARE(compareSchema(*db, DatabaseKind::Payroll), QStringList());
            return;
        }
        try {
            createCompany(*home.registry, home.sources, {"ACME", "Acme Ltd", {}});
            QFAIL("created over what was there");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
            // File refusals begin with the "Cannot Create Database File." heading; the data source
            // refusal does not.
            if (leftover != "datasource")
                QVERIFY2(e.message().startsWith("Cannot Create Database File.\r\r"), qPrintable(e.message()));
        }
        QCOMPARE(snapshot(folder), before);
        QVERIFY(home.codes().isEmpty());
        // The data source is left pointing where it pointed before the refused create.
        QCOMPARE(home.sources.find("ACME")->location.database, sourceBefore->location.database);
    }

    // The way out the refusal names: the database is registered as it is.
    void aLeftoverWithDataIsRegisteredNotCreated()
    {
        Larkctl ctl(freshDir(), "ACME");
        const QString file = ctl.home() + "/db/ACME/lark.db";
        makePayroll(file, [](Database& db) {
            for (int n = 1; n <= 12; ++n)
                addEmployee(db, n);
        });
        const QByteArray before = fileHash(file);
        // Twelve employees appear in the message as a count, and the file is not touched.
        LarkctlResult r = ctl.run({"company", "create", "ACME", "Acme Ltd"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("db/ACME/lark.db holds 12 employees but no company is registered under ACME"), qPrintable(r.err));
        QCOMPARE(fileHash(file), before);
        QCOMPARE(listed(ctl), QStringList());

        // Registering adopts the database as it stands, which is the way out the refusal names.
        r = ctl.run({"company", "register", "ACME", "Acme Ltd"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(listed(ctl), QStringList{"ACME"});
        r = ctl.company({"db", "check"});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        auto db = openDatabase(fileSpec(file), DatabaseKind::Payroll);
        QCOMPARE(db->scalar("select count(*) from tblEmp").toInt(), 12);
        // Registering twice, or a folder with nothing in it, is refused.
        QCOMPARE(ctl.run({"company", "register", "ACME", "Other Ltd"}).code, 1);
        r = ctl.run({"company", "register", "NONE", "None Ltd"});
        QCOMPARE(r.code, 1);
        // Registering a code with no database file is refused and names the path that was looked
        // for.
        QVERIFY2(r.err.contains("There is no database db/NONE/lark.db to register."), qPrintable(r.err));
    }

    // The same on PostgreSQL: the database of the data source.
    void leftoversOnServer_data()
    {
        QTest::addColumn<QString>("leftover");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("nothing but the template") << "template" << "";
        QTest::newRow("employees") << "employees" << "holds 1 employee but no company is registered under PGCO";
        QTest::newRow("someone else's tables") << "foreign" << "holds tables but is not a LARK company payroll database";
    }
    void leftoversOnServer()
    {
        // The test is skipped when no server is set up; it does not fail.
        if (!TestDatabases::havePostgres())
            QSKIP("no PostgreSQL server named by LARK_TEST_PG");
        QFETCH(QString, leftover);
        QFETCH(QString, refusal);
        Home home(freshDir());
        // Each row gets an empty database of its own, and the data source PGCO points at it.
        const ConnectionSpec location = m_dbs.fresh(Backend::PostgreSQL);
        home.sources.write({"PGCO", location});
        if (leftover == "foreign") {
            // The opened database is closed at the end of this statement, before createCompany
            // runs.
            Database::open(location)->exec("CREATE TABLE invoices (id integer)");
        } else {
            auto db = createDatabase(location, DatabaseKind::Payroll);
            if (leftover == "employees")
                addEmployee(*db, 7);
        }
        if (refusal.isEmpty()) {
            // The code is X, but the company is made in the database of data source PGCO, which
            // codes() reports below.
            const QString note = createCompany(*home.registry, home.sources, {"X", "Server Ltd", "PGCO"});
            QVERIFY2(note.contains("Cleared what an unfinished creation of PGCO left"), qPrintable(note));
            auto db = openDatabase(location, DatabaseKind::Payroll);
            QCOMPARE(db->scalar("select CmpName from tblCmp").toString(), QStringLiteral("Server Ltd"));
            QCOMPARE(compareSchema(*db, DatabaseKind::Payroll), QStringList());
            QCOMPARE(home.codes(), QStringList{"PGCO"});
            return;
        }
        try {
            createCompany(*home.registry, home.sources, {"X", "Server Ltd", "PGCO"});
            QFAIL("created over what was there");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
        }
        QVERIFY(home.codes().isEmpty());
        auto db = Database::open(location);
        // A refused create leaves the employee row or the foreign table in place.
        if (leftover == "employees")
            QCOMPARE(db->scalar("select count(*) from tblEmp").toInt(), 1);
        else
            QVERIFY(db->hasTable("invoices"));
    }

    // larkctl killed at seeded random moments of "company create": after
    // every kill the company is either whole and listed once, or not listed;
    // a create of the same code then goes through. On PostgreSQL the company
    // is made in the database its data source names.
    void killedCreatesLeaveAWholeCompanyOrNothing_data() { TestDatabases::addBackendRows(); }
    void killedCreatesLeaveAWholeCompanyOrNothing()
    {
        QFETCH(Backend, backend);
        Larkctl ctl(freshDir(), "K");
        // larkctl keeps its data sources in this file under its config folder, so the test reads
        // the same one.
        DataSourceRegistry sources(ctl.cfg() + "/lark/datasources.ini");
        // Where the company of `code` is made, and the create command for it.
        const auto prepare = [&](const QString& code) {
            if (backend == Backend::SQLite)
                return QStringList{"company", "create", code, "Company " + code};
            sources.write({code, m_dbs.fresh(Backend::PostgreSQL)});
            return QStringList{"company", "create", code, "Company " + code, "--datasource", code};
        };
        const auto location = [&](const QString& code) {
            return backend == Backend::SQLite ? fileSpec(ctl.home() + "/db/" + code + "/lark.db")
                                              : sources.find(code)->location;
        };
        // Something is there for `code`, yet no company.
        const auto leftOver = [&](const QString& code) {
            if (backend == Backend::SQLite)
                return !QDir(ctl.home() + "/db/" + code).isEmpty();
            return !Database::open(location(code))->tables().isEmpty();
        };

        // The kills fall across the time a whole create takes here: the
        // middle one of three, from the start of the process to its end.
        QStringList done;
        QList<qint64> took;
        // The warm-up creates become companies too, so they go into done and must be listed at the
        // end.
        for (const QString warm : {"W1", "W2", "W3"}) {
            const QStringList create = prepare(warm);
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(ctl.run(create).code, 0);
            took << clock.elapsed();
            done << warm;
        }
        std::sort(took.begin(), took.end());
        // The median of three runs, at least 20 ms; with runs of 150, 180 and 400 ms the span is
        // 180.
        const quint32 span = quint32(qMax<qint64>(20, took.at(1)));

        // A fixed seed repeats the same kill times from run to run.
        QRandomGenerator rng(20260214);
        int k = 0;
        int killed = 0;
        int leftSomething = 0;
        const auto code = [&] { return QStringLiteral("K%1").arg(k); };
        QStringList create = prepare(code());
        for (int i = 0; i < 40; ++i) {
            auto p = ctl.start(create);
            // bounded() excludes its bound, so the wait is from span/4 to span; with span 180 that
            // is 45 to 180 ms. A create that ends sooner is not killed.
            if (!p->waitForFinished(int(span / 4 + rng.bounded(span * 3 / 4 + 1)))) {
                p->kill();  // SIGKILL, as kill -9
                // Waiting again reaps the killed process before the registry is read.
                p->waitForFinished();
                ++killed;
            }
            const QStringList codes = listed(ctl);
            // A kill at any moment may leave a code listed once or not at all, never twice.
            QVERIFY2(codes.count(code()) <= 1, qPrintable(codes.join(',')));
            if (codes.contains(code())) {
                // Whole: its database has its name and every table.
                auto db = openDatabase(location(code()), DatabaseKind::Payroll);
                QCOMPARE(db->scalar("select CmpName from tblCmp").toString(), "Company " + code());
                QCOMPARE(compareSchema(*db, DatabaseKind::Payroll), QStringList());
                if (backend == Backend::SQLite)
                    QCOMPARE(DataSourceRegistry(ctl.cfg() + "/lark/datasources.ini").find(code())->location.database,
                             location(code()).database);
                done << code();
                ++k;
                // Only a whole company moves on to the next code; otherwise the same code is tried
                // again over whatever the kill left.
                create = prepare(code());
            } else if (leftOver(code())) {
                ++leftSomething;
            }
        }
        qInfo("40 creates: %d killed, %d of them leaving something behind and no company", killed, leftSomething);
        // The last create must go through even over what the last kill left.
        const LarkctlResult last = ctl.run(create);
        QVERIFY2(last.code == 0, qPrintable(last.err));
        done << code();
        QStringList codes = listed(ctl);
        codes.sort();
        done.sort();
        // Every completed code, warm-ups included, is listed, and nothing else.
        QCOMPARE(codes, done);
        const LarkctlResult check = ctl.run({"--company", code(), "db", "check"});
        QVERIFY2(check.code == 0, qPrintable(check.out + check.err));
        if (backend == Backend::SQLite)
            QCOMPARE(QDir(ctl.home() + "/db/" + code()).entryList(QDir::Files | QDir::Hidden), QStringList{"lark.db"});
    }

    void globalOptions_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Usage errors exit with 2 and refusals with 1. The rows require that --company followed
        // by a command's name is refused as lacking a value, while the last row's repeated run is
        // taken as a code.
        QTest::newRow("--company takes the command as its value")
            << QStringList{"--company", "run", "process", "--frq", "M"} << 2 << "--company needs a value";
        QTest::newRow("--company as the last word") << QStringList{"--company"} << 2 << "--company needs a value";
        QTest::newRow("--company before an option") << QStringList{"--company", "--home", "x", "company", "list"} << 2
                                                    << "--company needs a value";
        QTest::newRow("--company with a command and nothing else") << QStringList{"--company", "report"} << 2
                                                                   << "--company needs a value";
        QTest::newRow("--home as the last word") << QStringList{"--home"} << 2 << "--home needs a value";
        QTest::newRow("an unknown option") << QStringList{"--colour", "red", "company", "list"} << 2
                                           << "unknown option --colour";
        QTest::newRow("a code that is also a command's name") << QStringList{"--company", "run", "run", "process", "--frq", "M"}
                                                              << 1 << "There is no company run.";
    }
    void globalOptions()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        Larkctl ctl(freshDir(), "ACME");
        QCOMPARE(ctl.run({"company", "create", "ACME", "Acme Ltd"}).code, 0);
        const LarkctlResult r = ctl.run(args);
        QVERIFY2(r.code == exitCode, qPrintable(r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A refusal never takes process, a word after the command, as the company code.
        QVERIFY2(!r.err.contains("There is no company process"), qPrintable(r.err));
    }

    void missingProgramFolder_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("made");
        // Every command but company create refuses with 1 and makes no folder; create makes the
        // folder and the company in it.
        QTest::newRow("company list") << QStringList{"company", "list"} << 1 << "There is no program folder" << false;
        QTest::newRow("a command on a company") << QStringList{"--company", "ACME", "run", "process", "--frq", "M"} << 1
                                                << "There is no program folder" << false;
        QTest::newRow("db check of a company") << QStringList{"--company", "ACME", "db", "check"} << 1
                                               << "There is no program folder" << false;
        QTest::newRow("company create makes it") << QStringList{"company", "create", "ACME", "Acme Ltd"} << 0 << "" << true;
    }
    void missingProgramFolder()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QFETCH(bool, made);
        Larkctl ctl(freshDir(), "ACME");
        // A sibling of the home folder that is never created.
        const QString home = ctl.home() + "/../nowhere";
        const LarkctlResult r = ctl.runIn(home, args);
        QVERIFY2(r.code == exitCode, qPrintable(r.err));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QCOMPARE(QFileInfo::exists(home), made);
        if (made)
            QVERIFY(QFileInfo::exists(home + "/db/ACME/lark.db"));
    }

    // A program folder with no registry yet has no companies; listing them
    // makes nothing.
    void listingAnEmptyProgramFolderMakesNothing()
    {
        Larkctl ctl(freshDir(), "ACME");
        // Listing on a folder with no registry exits 0 and prints nothing.
        const LarkctlResult r = ctl.run({"company", "list"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QString());
        // Not even the registry file is created by a list.
        QCOMPARE(QDir(ctl.home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // A company created on a full disk: the message says so, and nothing
    // is left of it.
    void createOnAFullDisk()
    {
        const QString dir = freshDir();
        const QString db = dir + "/home/db";
        QDir().mkpath(db);
        // A 1 MB tmpfs is mounted over the db folder; it needs root, and the test is skipped
        // without it.
        if (!isRoot() || QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", db}) != 0)
            QSKIP("a small disk to fill needs root's mount");
        // The destructor unmounts on every exit from the test, including early returns from a
        // failed check.
        struct Unmount {
            QString at;
            ~Unmount() { QProcess::execute("umount", {at}); }
        } unmount{db};
        // Home is made after the mount, so the registry lives on the small disk.
        Home home(dir);
        {
            QFile filler(db + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // Writing goes on until a write or a flush falls short, leaving the disk full.
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        try {
            createCompany(*home.registry, home.sources, {"ACME", "Acme Ltd", {}});
            QFAIL("created on a full disk");
        } catch (const DbError& e) {
            // The message gives both the create heading and the cause.
            QVERIFY2(e.message().startsWith("Cannot Create Database File.\r\r"), qPrintable(e.message()));
            QVERIFY2(e.message().contains("the disk is full"), qPrintable(e.message()));
        }
        QVERIFY(home.codes().isEmpty());
        QVERIFY(!home.sources.exists("ACME"));
        // The company's folder holds no file after the failure.
        QCOMPARE(QDir(db + "/ACME").entryList(QDir::Files | QDir::Hidden), QStringList());
        home.registry.reset();
    }

    // A database that cannot be written is not called damaged: the message
    // says what stands in the way.
    void unwritableDatabases_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("message");
        QTest::newRow("read-only file") << "file" << "is read-only";
        QTest::newRow("read-only folder") << "folder" << "is read-only, and the database writes its log beside it";
        QTest::newRow("full disk") << "full" << "the disk is full";
    }
    void unwritableDatabases()
    {
        QFETCH(QString, condition);
        QFETCH(QString, message);
        // Each row gets its own folder, so a read-only or mounted folder does not affect another
        // row.
        const QString folder = freshDir() + "/data";
        QDir().mkpath(folder);
        const QString file = folder + "/lark.db";
        if (condition == "full") {
            // The tmpfs is mounted over the folder before the database is made, so the database
            // lives on it.
            if (!isRoot() || QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", folder}) != 0)
                QSKIP("a small disk to fill needs root's mount");
        }
        // undo runs on every exit, skips and failures included, giving back write rights and
        // unmounting so the temporary folders can be removed.
        struct Restore {
            std::function<void()> undo;
            ~Restore() { undo(); }
        } restore{[&] {
            makeWritable(file);
            makeWritable(folder);
            if (condition == "full")
                QProcess::execute("umount", {folder});
        }};
        // A company database in write-ahead mode, last opened cleanly (no log
        // and no shared-memory file beside it), of an older layout, so that
        // opening it reads through a log and writes the upgrade.
        {
            auto db = createDatabase(fileSpec(file), DatabaseKind::Payroll);
            // The inner block closes the database once its version is set back, so no log or
            // shared-memory file stays behind.
            db->exec("update lark_meta set value = '1' where name = 'version'");
        }
        // The database must have been closed cleanly before the open under test.
        QVERIFY(!QFileInfo::exists(file + "-wal"));
        // The hash is taken before the condition is set up, so the last check shows the failed
        // open left the file as it was.
        const QByteArray before = fileHash(file);
        if (condition == "file") {
            if (!makeUnwritable(file, false))
                QSKIP("the file cannot be made read-only here");
        } else if (condition == "folder") {
            if (!makeUnwritable(folder, true))
                QSKIP("the folder cannot be made read-only here");
        } else {
            QFile filler(folder + "/filler");
            QVERIFY(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            filler.close();
            // Less than one block must be free, or the open might still find room to write.
            QVERIFY(QStorageInfo(folder).bytesAvailable() < 4096);
        }
        try {
            // Opening must fail, because an upgrade has to be written, and must name the cause,
            // not call the database damaged.
            openDatabase(fileSpec(file), DatabaseKind::Payroll);
            QFAIL("the database opened");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QVERIFY2(!e.message().contains("damaged"), qPrintable(e.message()));
        }
        QCOMPARE(fileHash(file), before);
    }
};

QTEST_GUILESS_MAIN(TestCompanies)
#include "tst_companies.moc"
