// The add-in host: the add-ins list, library names, loading stand-in add-ins
// (two calls, unloading, a missing entry point, another contract, a failing
// add-in), passwords kept out of messages, the log-in hand-over and the
// companion programs.
#include "addins/common/AddinFrame.h"
#include "addins/common/AddinHost.h"
#include "addins/common/Companions.h"
#include "addins/common/LoginHandover.h"
#include "core/Prompter.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"
#include "support/Files.h"
#include "support/TestDatabases.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::addins;
using lark::test::readFile;

namespace {

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// Whether the process has `path` mapped: a library truly unloaded has not.
bool mapped(const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    return !file.isEmpty() && readFile(QStringLiteral("/proc/self/maps")).contains(file.toUtf8());
}

}  // namespace

class TestAddins : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    test::TestDatabases m_dbs;
    QString m_company;  // a SQLite company file

private Q_SLOTS:
    void initTestCase()
    {
        // Data sources of this test only.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tmp.filePath("cfg")));
        const db::ConnectionSpec location = m_dbs.fresh(db::Backend::SQLite);
        db::createDatabase(location, db::DatabaseKind::Payroll);
        m_company = location.database;
        db::DataSourceRegistry().write({QStringLiteral("ACME"), location});
    }

    void theListEndsAtItsFirstGap_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("infoFiles");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("1, 2 and 4: two") << QByteArray("[1]\nid=fs5\n[2]\nid=fs7\n[4]\nid=chq\n")
                                         << QStringList{"fs5", "fs7", "chq"} << QStringList{"fs5", "fs7"} << false;
        QTest::newRow("an empty id ends it") << QByteArray("[1]\nid=fs5\n[2]\nid=\n[3]\nid=chq\n")
                                             << QStringList{"fs5", "chq"} << QStringList{"fs5"} << false;
        QTest::newRow("no info file: skipped") << QByteArray("[1]\nid=fs5\n[2]\nid=fs7\n") << QStringList{"fs7"}
                                               << QStringList{"fs7"} << false;
        QTest::newRow("an id with a folder stops the list")
            << QByteArray("[1]\nid=fs5\n[2]\nid=../fs7\n[3]\nid=chq\n") << QStringList{"fs5", "chq"}
            << QStringList{"fs5"} << true;
    }
    void theListEndsAtItsFirstGap()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, infoFiles);
        QFETCH(QStringList, ids);
        QFETCH(bool, stopped);
        QTemporaryDir folder;
        writeFile(folder.filePath("addins"), list);
        for (const QString& id : infoFiles)
            writeFile(folder.filePath(id), "[Info]\nGroup=Reports\nDesc=The " + id.toUtf8() + "\nFile=lk" +
                                               id.toUtf8() + ".dll\nid=" + id.toUtf8() + "\n");
        const AddinList read = readAddinList(folder.path());
        QStringList got;
        for (const AddinEntry& e : read.entries) {
            got << e.id;
            QCOMPARE(e.group, QStringLiteral("Reports"));
            QCOMPARE(e.desc, QStringLiteral("The ") + e.id);
            QCOMPARE(e.file, QStringLiteral("lk") + e.id + QStringLiteral(".dll"));
        }
        QCOMPARE(got, ids);
        QCOMPARE(!read.error.isEmpty(), stopped);
    }

    void librariesAreNamedByBaseNameOnly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("path");
        QTest::newRow("base name") << "lkafs5" << "/opt/lark/lkafs5.so";
        QTest::newRow("the old .dll name") << "lkafs5.dll" << "/opt/lark/lkafs5.so";
        QTest::newRow(".so") << "LKAfs5.SO" << "/opt/lark/LKAfs5.so";
        QTest::newRow("a folder") << "../lkafs5" << "";
        QTest::newRow("an absolute path") << "/tmp/lkafs5.so" << "";
        QTest::newRow("empty") << "" << "";
    }
    void librariesAreNamedByBaseNameOnly()
    {
        QFETCH(QString, file);
        QFETCH(QString, path);
        QString error;
        const std::optional<QString> got = libraryPath(QStringLiteral("/opt/lark"), file, &error);
        QCOMPARE(got.value_or(QString()), path);
        QCOMPARE(error.isEmpty(), !path.isEmpty());
    }

    void theHostLoadsCallsAndUnloads_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("argument");  // %1: the company's file
        QTest::addColumn<QString>("problem");   // the host's message, first words
        QTest::addColumn<QString>("shown");     // what the add-in showed, each call
        const int conn = int(AddinMode::Connection), file = int(AddinMode::DatabaseFile);
        QTest::newRow("through a data source") << "fake1" << conn << "ODBC DSN=ACME" << "" << "call 1: 5 employee types";
        QTest::newRow("through the file, the old name") << "fake1.dll" << file << "\"%1\"" << ""
                                                        << "call 1: 5 employee types";
        QTest::newRow("no callAddinDAO") << "fake3" << file << "\"%1\"" << "The add-in fake3.so has no entry point callAddinDAO."
                                         << "";
        QTest::newRow("callAddin of the same library") << "fake3" << conn << "DATABASE NAME=%1" << ""
                                                       << "call 1: 5 employee types";
        QTest::newRow("another contract") << "fake4" << conn << "ODBC DSN=ACME"
                                          << "The add-in fake4.so was built to add-in contract 2; this program needs contract 1."
                                          << "";
        QTest::newRow("not installed") << "fake9" << conn << "ODBC DSN=ACME" << "The add-in library fake9.so is not installed"
                                       << "";
        QTest::newRow("an unknown data source") << "fake1" << conn << "ODBC DSN=NOSUCH" << ""
                                                << "There is no data source";
    }
    void theHostLoadsCallsAndUnloads()
    {
        QFETCH(QString, file);
        QFETCH(int, mode);
        QFETCH(QString, argument);
        QFETCH(QString, problem);
        QFETCH(QString, shown);
        ScriptedPrompter p;
        const LarkAddinOwner owner{LARK_ADDIN_CONTRACT, nullptr, &p};
        const AddinLoader loader(QStringLiteral(LARK_FAKE_ADDIN_DIR));
        const QString arg = argument.contains("%1") ? argument.arg(m_company) : argument;
        // The host's own connection stays as it was.
        auto host = db::openDatabase(db::ConnectionText::resolve("ODBC DSN=ACME", db::DataSourceRegistry()),
                                     db::DatabaseKind::Payroll);
        const QStringList connectionsBefore = QSqlDatabase::connectionNames();
        // Two calls in one session: each loads the library afresh.
        for (int call = 0; call < 2; ++call) {
            p.clear();
            const QString got = loader.call(file, AddinMode(mode), owner, arg);
            QVERIFY2(problem.isEmpty() ? got.isEmpty() : got.startsWith(problem), qPrintable(got));
            if (shown.isEmpty())
                QCOMPARE(p.texts(), QStringList());
            else {
                QCOMPARE(p.texts().size(), 1);
                QVERIFY2(p.texts().first().startsWith(shown), qPrintable(p.texts().first()));
            }
            QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
            QCOMPARE(host->scalar("select count(*) from tblEmpType").toInt(), 5);
            const QString path = QStringLiteral(LARK_FAKE_ADDIN_DIR "/") + QFileInfo(file).completeBaseName() + ".so";
            QVERIFY(!mapped(path));
        }
    }

    void aFailingAddinShowsNoPassword()
    {
        ScriptedPrompter p;
        const LarkAddinOwner owner{LARK_ADDIN_CONTRACT, nullptr, &p};
        const QString got = AddinLoader(QStringLiteral(LARK_FAKE_ADDIN_DIR))
                                .call("fake2", AddinMode::Connection, owner, "DATABASE NAME=" + m_company);
        QCOMPARE(got, QString());
        QCOMPARE(p.shown().size(), std::size_t(1));
        QCOMPARE(p.shown().front().kind, MessageKind::Error);
        const QString text = p.shown().front().text;
        QVERIFY2(text.startsWith("cannot reach host=db.example password=***"), qPrintable(text));
        QVERIFY(!text.contains("hunter2"));
        QVERIFY(!mapped(QStringLiteral(LARK_FAKE_ADDIN_DIR "/fake2.so")));
    }

    void passwordsAreTakenOutOfTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("libpq keyword") << "host=x password=s3cret dbname=y" << "host=x password=*** dbname=y";
        QTest::newRow("quoted") << "password='a b' user=u" << "password=*** user=u";
        QTest::newRow("ODBC PWD") << "DSN=ACME;PWD=abc;UID=z" << "DSN=ACME;PWD=***;UID=z";
        QTest::newRow("URL") << "postgresql://clerk:abc@host/db" << "postgresql://clerk:***@host/db";
        QTest::newRow("nothing secret") << "ODBC DSN=ACME" << "ODBC DSN=ACME";
    }
    void passwordsAreTakenOutOfTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(withoutSecrets(text), shown);
    }

    void aHandoverTokenServesOnce_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<int>("minutesLater");
        QTest::addColumn<bool>("tamper");
        QTest::addColumn<QString>("user");  // empty: refused
        QTest::newRow("its company") << "ACME" << 0 << false << "clerk";
        QTest::newRow("the company in another case") << "acme" << 0 << false << "clerk";
        QTest::newRow("another company") << "OTHER" << 0 << false << "";
        QTest::newRow("expired") << "ACME" << 2 << false << "";
        QTest::newRow("a token never issued") << "ACME" << 0 << true << "";
    }
    void aHandoverTokenServesOnce()
    {
        QFETCH(QString, company);
        QFETCH(int, minutesLater);
        QFETCH(bool, tamper);
        QFETCH(QString, user);
        QTemporaryDir folder;
        LoginHandover handover(folder.filePath("h"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QString token = handover.issue(QStringLiteral("ACME"), QStringLiteral("clerk"), now.addSecs(60));
        QCOMPARE(QFileInfo(folder.filePath("h")).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        QVERIFY(!readFile(QDir(folder.filePath("h")).entryInfoList(QDir::Files).value(0).filePath()).contains(token.toLatin1()));
        if (tamper)
            token[0] = token[0] == u'a' ? u'b' : u'a';
        QBuffer in;
        in.setData(LoginHandover::tokenLine(token));
        in.open(QIODevice::ReadOnly);
        const std::optional<QString> read = LoginHandover::readToken(in);
        QCOMPARE(read.value_or(QString()), token);
        QCOMPARE(handover.redeem(*read, company, now.addSecs(60 * minutesLater)).value_or(QString()), user);
        // Never twice.
        QVERIFY(!handover.redeem(*read, QStringLiteral("ACME"), now));
    }

    void companionsStartWithTheirArguments_data()
    {
        QTest::addColumn<int>("companion");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("handover");
        QTest::newRow("leave, data source") << int(Companion::Leave) << "ODBC DSN=ACME" << QStringList{"ACME", "--handover"}
                                            << true;
        QTest::newRow("leave, database file") << int(Companion::Leave) << "DATABASE NAME=/srv/acme/lark.db"
                                              << QStringList{"/srv/acme/lark.db"} << false;
        QTest::newRow("punch cards, data source") << int(Companion::PunchCards) << "ODBC DSN=ACME"
                                                  << QStringList{"ACME", "--handover"} << true;
        QTest::newRow("punch cards, database file") << int(Companion::PunchCards) << "DATABASE NAME=/srv/acme/lark.db"
                                                    << QStringList{"/srv/acme/lark.db"} << false;
        QTest::newRow("euro") << int(Companion::Euro) << "ODBC DSN=ACME" << QStringList{} << false;
    }
    void companionsStartWithTheirArguments()
    {
        QFETCH(int, companion);
        QFETCH(QString, connection);
        QFETCH(QStringList, arguments);
        QFETCH(bool, handover);
        QTemporaryDir install, home, handovers;
        const QString program = install.filePath(QLatin1String(companionProgram(Companion(companion)).program));
        // The stand-in companion writes what it was given to the folder it runs in.
        writeFile(program, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.tmp\ncat > stdin.tmp\n"
                           "mv args.tmp args.txt\nmv stdin.tmp stdin.txt\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        CompanionLauncher launcher(install.path(), LoginHandover(handovers.path()));
        QCOMPARE(launcher.start(Companion(companion), connection, home.path(), QStringLiteral("clerk")), QString());
        QTRY_VERIFY(QFile::exists(home.filePath("stdin.txt")));
        const QString args = QString::fromUtf8(readFile(home.filePath("args.txt")));
        QCOMPARE(args.isEmpty() ? QStringList() : args.trimmed().split(u'\n'), arguments);
        const QByteArray input = readFile(home.filePath("stdin.txt"));
        if (!handover) {
            QCOMPARE(input, QByteArray());
            return;
        }
        QBuffer in;
        in.setData(input);
        in.open(QIODevice::ReadOnly);
        const std::optional<QString> token = LoginHandover::readToken(in);
        QVERIFY(token);
        QCOMPARE(LoginHandover(handovers.path()).redeem(*token, QStringLiteral("ACME")).value_or(QString()),
                 QStringLiteral("clerk"));
    }

    // The punch-card and attendance programs may be named by a setting; a
    // name that is a path or carries anything but a file name never starts.
    void companionProgramNamedBySetting_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("starts");
        QTest::newRow("own name") << "clockcard-site" << true;
        QTest::newRow("a path") << "../clockcard-site" << false;
        QTest::newRow("absolute") << "/bin/sh" << false;
        QTest::newRow("with a space") << "clockcard site" << false;
        QTest::newRow("shell text") << "x;rm -rf y" << false;
    }
    void companionProgramNamedBySetting()
    {
        QFETCH(QString, name);
        QFETCH(bool, starts);
        QTemporaryDir install, home, handovers;
        const QString program = install.filePath(QStringLiteral("clockcard-site"));
        writeFile(program, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > args.tmp\nmv args.tmp args.txt\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile ini(home.filePath("larkset.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Programs]\nPunchCards=%1\n").arg(name).toUtf8());
        ini.close();
        CompanionLauncher launcher(install.path(), LoginHandover(handovers.path()));
        launcher.takeProgramNames(Settings(home.filePath("larkset.ini")));
        const QString problem = launcher.start(Companion::PunchCards, "ODBC DSN=ACME", home.path(), "clerk");
        if (starts) {
            QCOMPARE(problem, QString());
            QTRY_VERIFY(QFile::exists(home.filePath("args.txt")));
            QCOMPARE(QString::fromUtf8(readFile(home.filePath("args.txt"))).trimmed(), QStringLiteral("ACME\n--handover"));
        } else {
            QVERIFY2(problem.contains(QStringLiteral("is not a file name")), qPrintable(problem));
        }
        QCOMPARE(companionProgramKey(Companion::Leave).has_value(), false);
        QCOMPARE(QString::fromLatin1(companionProgramKey(Companion::TimeAndSpace)->def), QStringLiteral("LarkSpica"));
    }

    void aMissingCompanionIsReported_data()
    {
        QTest::addColumn<int>("companion");
        QTest::addColumn<QString>("message");
        QTest::newRow("leave") << int(Companion::Leave) << "Leave Management System not Installed !";
        QTest::newRow("punch cards") << int(Companion::PunchCards) << "Punch Card Processor Module not Installed !";
        QTest::newRow("time and space") << int(Companion::TimeAndSpace)
                                        << "Time && Space Payroll Interface Module not Installed !";
        QTest::newRow("euro") << int(Companion::Euro) << "Euro Data Conversion Utility not Installed !";
    }
    void aMissingCompanionIsReported()
    {
        QFETCH(int, companion);
        QFETCH(QString, message);
        QTemporaryDir install, handovers;
        CompanionLauncher launcher(install.path(), LoginHandover(handovers.path()));
        QCOMPARE(launcher.start(Companion(companion), "ODBC DSN=ACME", install.path(), "clerk"), message);
        QCOMPARE(QDir(handovers.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestAddins)
#include "tst_addins.moc"
