// larkleave started as larkmain starts it: through the companion launcher,
// with a one-time log-in token on its standard input. The real program opens
// on the company without a log-in; a token that is wrong, spent, expired or
// for another company is refused and nothing opens. larkleave runs in its
// start-check mode (LARK_START_CHECK), which writes the open window's title
// and user to a file and ends.
#include "addins/common/Companions.h"
#include "addins/common/LoginHandover.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

using namespace lark;
using namespace lark::addins;

namespace {

const QString kRefused = QStringLiteral("The log-in handed over by the payroll program was not accepted.");
const QString kTitle = QStringLiteral("LARK - Leave Management System  v4.2.8 [Acme Leave Ltd] {LARK}");

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

class TestLeaveStartup : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_home;
    QString m_check;

    // Runs larkleave for the data source ACME with `input` on its standard
    // input; returns its exit code and what it wrote to standard error.
    std::pair<int, QString> runLeave(const QByteArray& input)
    {
        QProcess p;
        p.setProgram(QStringLiteral(LARK_BIN_DIR "/larkleave"));
        p.setArguments({QStringLiteral("ACME"), QStringLiteral("--handover")});
        p.setWorkingDirectory(m_home);
        p.start();
        if (!p.waitForStarted())
            return {-1, p.errorString()};
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            p.kill();
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        QDir(m_tmp.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_tmp.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(m_tmp.path()).mkpath(QStringLiteral("home"));
        m_home = m_tmp.filePath(QStringLiteral("home"));
        m_check = m_tmp.filePath(QStringLiteral("started.txt"));
        // The launched program inherits these: its handovers, data sources and check file.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tmp.filePath(QStringLiteral("run"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tmp.filePath(QStringLiteral("cfg"))));
        qputenv("LARK_START_CHECK", QFile::encodeName(m_check));
        qunsetenv("LARK_HOME");

        db::ConnectionSpec location;
        location.database = m_tmp.filePath(QStringLiteral("acme.db"));
        auto d = db::createDatabase(location, db::DatabaseKind::Payroll);
        d->exec(QStringLiteral("delete from tblCmp"));
        d->exec(QStringLiteral("insert into tblCmp (CmpName) values ('Acme Leave Ltd')"));
        d.reset();
        db::DataSourceRegistry().write({QStringLiteral("ACME"), location});
    }

    void init() { QFile::remove(m_check); }

    void startedFromLarkmain()
    {
        CompanionLauncher launcher(QStringLiteral(LARK_BIN_DIR));
        QCOMPARE(launcher.start(Companion::Leave, db::ConnectionText::forDataSource(QStringLiteral("ACME")), m_home,
                                QStringLiteral("clerk")),
                 QString());
        // The launched program is on its own: wait for what it writes.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_check), 120000);
        QCOMPARE(readAll(m_check), kTitle + QStringLiteral("\nclerk\n"));
        // The token was spent: its record is gone.
        QCOMPARE(QDir(LoginHandover().folder()).entryList(QDir::Files), QStringList());
    }

    void aTokenServesOnce()
    {
        const QString token = LoginHandover().issue(QStringLiteral("ACME"), QStringLiteral("maria"));
        auto [code, err] = runLeave(LoginHandover::tokenLine(token));
        QCOMPARE(code, 0);
        QCOMPARE(readAll(m_check), kTitle + QStringLiteral("\nmaria\n"));
        QFile::remove(m_check);
        std::tie(code, err) = runLeave(LoginHandover::tokenLine(token));
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(kRefused), qPrintable(err));
        QVERIFY(!QFile::exists(m_check));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("never issued") << "forged";
        QTest::newRow("another company") << "other";
        QTest::newRow("expired") << "expired";
        QTest::newRow("no token") << "none";
        QTest::newRow("not a token") << "junk";
    }
    void refused()
    {
        QFETCH(QString, kind);
        LoginHandover handover;
        QByteArray input;
        if (kind == u"forged") {
            QString token = handover.issue(QStringLiteral("ACME"), QStringLiteral("clerk"));
            token[0] = token[0] == u'a' ? u'b' : u'a';
            input = LoginHandover::tokenLine(token);
        } else if (kind == u"other") {
            input = LoginHandover::tokenLine(handover.issue(QStringLiteral("OTHER"), QStringLiteral("clerk")));
        } else if (kind == u"expired") {
            input = LoginHandover::tokenLine(handover.issue(QStringLiteral("ACME"), QStringLiteral("clerk"),
                                                            QDateTime::currentDateTimeUtc().addSecs(-5)));
        } else if (kind == u"junk") {
            input = "clerk\n";
        }
        const auto [code, err] = runLeave(input);
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(kRefused), qPrintable(err));
        QVERIFY(!QFile::exists(m_check));
    }
};

QTEST_GUILESS_MAIN(TestLeaveStartup)
#include "tst_leave_startup.moc"
