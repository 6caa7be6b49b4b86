// The main window's logic without windows: the run panel, the version label,
// currency states, the bonus-rate repair, the layout, and opening a company.
#include "core/ProgramFolder.h"
#include "database/Companies.h"
#include "database/SchemaManager.h"
#include "shell/MainState.h"
#include "shell/Session.h"
#include "support/TestDatabases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace lark;
using namespace lark::shell;
using lark::test::TestDatabases;

namespace {

struct Run {
    QString frq;
    int year;
    int no;
    QDate from;
    QDate to;
    bool processed;
    bool final;
};

void addRuns(db::Database& db, const QList<Run>& runs)
{
    for (const Run& r : runs)
        db.exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto, Decoy, Final) values (?,?,?,?,?,?,?)",
                {r.frq, r.year, r.no, r.from, r.to, r.processed, r.final});
}

}  // namespace

class TestShell : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

private Q_SLOTS:
    void runPanel_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QList<Run>>("runs");
        QTest::addColumn<QStringList>("lines");
        const QList<std::pair<const char*, db::Backend>> backends = TestDatabases::havePostgres()
            ? QList<std::pair<const char*, db::Backend>>{{"sqlite", db::Backend::SQLite}, {"postgres", db::Backend::PostgreSQL}}
            : QList<std::pair<const char*, db::Backend>>{{"sqlite", db::Backend::SQLite}};
        for (const auto& [tag, backend] : backends) {
            auto row = [&](const char* name) { return &QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(tag, name))); };
            *row("no runs") << backend << QList<Run>{} << QStringList{"<< No Current Run >> "};
            *row("pending monthly")
                << backend << QList<Run>{{"M", 2008, 5, QDate(2008, 5, 1), QDate(2008, 5, 31), false, false}}
                << QStringList{"Monthly   : 2008 Process 5 (01/05/2008 - 31/05/2008) Pending"};
            *row("processed, not pending")
                << backend << QList<Run>{{"W", 2026, 3, QDate(2026, 1, 12), QDate(2026, 1, 18), true, false}}
                << QStringList{"Weekly    : 2026 Process 3 (12/01/2026 - 18/01/2026)"};
            *row("2007 never shown; a frequency all final says what is next")
                << backend
                << QList<Run>{{"M", 2007, 12, QDate(2007, 12, 1), QDate(2007, 12, 31), false, false},
                              {"M", 2009, 1, QDate(2009, 1, 1), QDate(2009, 1, 31), true, true}}
                << QStringList{"Monthly   : 2009 all final - initialise 2010 (Setup Files -> Initialise Payroll Year)"};
            *row("nothing at all")
                << backend << QList<Run>{} << QStringList{"<< No Current Run >> "};
            *row("lowest year, then lowest run")
                << backend
                << QList<Run>{{"M", 2010, 1, QDate(2010, 1, 1), QDate(2010, 1, 31), false, false},
                              {"M", 2009, 12, QDate(2009, 12, 1), QDate(2009, 12, 31), false, false},
                              {"M", 2009, 11, QDate(2009, 11, 1), QDate(2009, 11, 30), true, false}}
                << QStringList{"Monthly   : 2009 Process 11 (01/11/2009 - 30/11/2009)"};
            *row("all four in order")
                << backend
                << QList<Run>{{"K", 2026, 1, QDate(2025, 12, 29), QDate(2026, 1, 25), false, false},
                              {"W", 2026, 1, QDate(2025, 12, 29), QDate(2026, 1, 4), false, false},
                              {"F", 2026, 1, QDate(2025, 12, 29), QDate(2026, 1, 11), false, false},
                              {"M", 2026, 1, QDate(2026, 1, 1), QDate(2026, 1, 31), false, false}}
                << QStringList{"Monthly   : 2026 Process 1 (01/01/2026 - 31/01/2026) Pending",
                               "F/Nightly : 2026 Process 1 (29/12/2025 - 11/01/2026) Pending",
                               "Weekly    : 2026 Process 1 (29/12/2025 - 04/01/2026) Pending",
                               "4-Weekly  : 2026 Process 1 (29/12/2025 - 25/01/2026) Pending"};
        }
    }
    void runPanel()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QList<Run>, runs);
        QFETCH(QStringList, lines);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        addRuns(*db, runs);
        QCOMPARE(currentRunLines(*db), lines);
    }

    void versionYears_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("text");
        QTest::newRow("last day of 2007 label") << QDate(2008, 7, 31) << "LARK (2007) Version 4.1.3 Build 2";
        QTest::newRow("first day of 2008 label") << QDate(2008, 8, 1) << "LARK (2008) Version 4.1.3 Build 2";
        QTest::newRow("last day of 2008 label") << QDate(2009, 1, 15) << "LARK (2008) Version 4.1.3 Build 2";
        QTest::newRow("2009 label") << QDate(2009, 1, 16) << "LARK (2009) Version 4.1.3 Build 2";
        QTest::newRow("2025") << QDate(2025, 6, 1) << "LARK (2025) Version 4.1.3 Build 2";
        QTest::newRow("today") << QDate(2026, 12, 12) << "LARK (2026) Version 4.1.3 Build 2";
        QTest::newRow("a year this version has no law for") << QDate(2027, 3, 1) << "LARK (2026) Version 4.1.3 Build 2";
    }
    void versionYears()
    {
        QFETCH(QDate, today);
        QFETCH(QString, text);
        QCOMPARE(versionText(today), text);
    }

    void currencyStates_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("secondary");
        QTest::newRow("liri first") << 2 << 0 << "Lm" << "€";
        QTest::newRow("euro first") << 0 << 1 << "€" << "Lm";
        QTest::newRow("euro only") << 0 << 2 << "€" << "";
        QTest::newRow("3 keeps liri first") << 0 << 3 << "Lm" << "€";
        QTest::newRow("3 keeps euro only") << 2 << 3 << "€" << "";
        QTest::newRow("null keeps euro first") << 1 << -1 << "€" << "Lm";
    }
    void currencyStates()
    {
        QFETCH(int, before);
        QFETCH(int, state);
        QFETCH(QString, primary);
        QFETCH(QString, secondary);
        CurrencyState c;
        c.apply(before);
        c.liriPerEuro = Money();
        c.apply(state);
        QCOMPARE(c.primary, primary);
        QCOMPARE(c.secondary, secondary);
        QCOMPARE(c.liriPerEuro.toString(4), QStringLiteral("0.4293"));
    }

    void bonusRateRepairIsIdempotent_data() { TestDatabases::addBackendRows(); }
    void bonusRateRepairIsIdempotent()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        db->exec("delete from tblBonuses");
        for (const char* rate : {"2", "58", "4.66", "121.16"})
            db->exec("insert into tblBonuses (BonCode, BonRate) values (?, ?)",
                     {"X", db::moneyValue(*Money::parse(QString::fromLatin1(rate)))});
        auto rates = [&] {
            QStringList out;
            db::Query q = db->query("select BonRate from tblBonuses order by ID");
            q.exec();
            while (q.next())
                out << q.money("BonRate").toString(2);
            return out;
        };
        fixBonusRates(*db);
        QCOMPARE(rates(), (QStringList{"4.66", "135.10", "4.66", "121.16"}));
        fixBonusRates(*db);
        QCOMPARE(rates(), (QStringList{"4.66", "135.10", "4.66", "121.16"}));
    }

    void layout_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("toolBar");
        QTest::addColumn<QPoint>("at");
        QTest::newRow("even") << QSize(900, 640) << 0 << QPoint(450 - 260, 320 - 130 - 80);
        QTest::newRow("odd halves truncate") << QSize(901, 641) << 0 << QPoint(450 - 260, 320 - 130 - 80);
        QTest::newRow("tool bar height counts") << QSize(900, 640) << 29 << QPoint(190, 320 + 29 - 130 - 80);
    }
    void layout()
    {
        QFETCH(QSize, window);
        QFETCH(int, toolBar);
        QFETCH(QPoint, at);
        QCOMPARE(centrePanelPosition(window, QSize(520, 260), toolBar), at);
        QCOMPARE(minimumMainWindowSize(QSize(520, 260)), QSize(570, 515));
    }

    void fontRatio()
    {
        QCOMPARE(screenFontRatio(96), 1.0);
        QCOMPARE(screenFontRatio(120), 1.25);
        QCOMPARE(screenFontRatio(0), 1.0);
        QCOMPARE(screenFontRatio(144), 1.5);
    }

    void dataModuleOpensOrExplains()
    {
        db::DataSourceRegistry sources(m_dbs.dir() + "/ds.ini");
        const db::ConnectionSpec good = m_dbs.fresh(db::Backend::SQLite);
        db::createDatabase(good, db::DatabaseKind::Payroll);
        sources.write({"GOOD", good});
        db::ConnectionSpec bad = m_dbs.fresh(db::Backend::SQLite);
        {
            QFile f(bad.database);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("garbage, not a database");
        }
        sources.write({"BAD", bad});

        DataModule data(sources);
        QString message;
        QVERIFY(data.connect({"Good Ltd", "GOOD", {}, "ODBC"}, &message));
        QCOMPARE(data.connectionText(), QStringLiteral("ODBC DSN=GOOD"));
        QCOMPARE(data.wildcard(), QStringLiteral("%"));
        QCOMPARE(data.pay().scalar("select count(*) from tblCmp").toInt(), 1);

        QVERIFY(!data.connect({"Bad Ltd", "BAD", {}, "ODBC"}, &message));
        QVERIFY(!data.isConnected());
        QVERIFY2(message.startsWith("Cannot Open Database BAD\r\rDatabase File Not Found or Database File is Corrupted !\r\r"),
                 qPrintable(message));
        QVERIFY(message.contains("is damaged"));
        QVERIFY(!data.connect({"Gone Ltd", "GONE", {}, "ODBC"}, &message));
        QVERIFY(message.contains("no data source named GONE"));
    }

    // Any connection type but "ODBC" opens the database file the registry
    // row names, and hands that file on as "DATABASE NAME=" + path; a
    // relative path is taken under the program folder.
    void fileModeOpensTheNamedFile()
    {
        const db::ConnectionSpec file = m_dbs.fresh(db::Backend::SQLite);
        db::createDatabase(file, db::DatabaseKind::Payroll)->exec("update tblCmp set CmpName = 'File Ltd'");
        DataModule data;
        QString message;
        QVERIFY2(data.connect({"File Ltd", file.database, {}, "MSACCESS"}, &message), qPrintable(message));
        QCOMPARE(data.connectionText(), "DATABASE NAME=" + QDir::cleanPath(file.database));
        QCOMPARE(data.pay().scalar("select CmpName from tblCmp").toString(), QStringLiteral("File Ltd"));

        ProgramFolder::init(QFileInfo(file.database).absolutePath());
        QVERIFY(data.connect({"File Ltd", QFileInfo(file.database).fileName(), {}, "msaccess"}, &message));
        QCOMPARE(data.connectionText(), "DATABASE NAME=" + QDir::cleanPath(file.database));

        QVERIFY(!data.connect({"Gone Ltd", file.database + ".gone", {}, "MSACCESS"}, &message));
        QVERIFY2(message.startsWith("Cannot Open Database " + file.database + ".gone"), qPrintable(message));
        QVERIFY(isFileConnection("MSACCESS") && !isFileConnection("ODBC") && !isFileConnection(" odbc "));
    }

    // The notice that companies can be hidden comes once: when a registry of
    // a version without the hiding column is opened and gains it.
    void hidingNoticeOnlyWhenTheColumnIsAdded()
    {
        const QString path = m_dbs.dir() + "/old-registry.db";
        {
            db::ConnectionSpec location;
            location.backend = db::Backend::SQLite;
            location.database = path;
            auto old = db::Database::open(location, true);
            old->exec("create table tblConfig (CMPNAM varchar(50), DBPATH varchar(150))");
            old->exec("insert into tblConfig (CMPNAM, DBPATH) values ('Old Ltd', 'OLD')");
        }
        bool added = false;
        QVERIFY(db::CompanyRegistry::openOrCreate(path, &added));
        QVERIFY(added);
        QVERIFY(db::CompanyRegistry::openOrCreate(path, &added));
        QVERIFY(!added);
        QVERIFY(db::CompanyRegistry::openOrCreate(m_dbs.dir() + "/new-registry.db", &added));
        QVERIFY(!added);
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "tst_shell.moc"
