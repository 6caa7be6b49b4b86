// The desktop keyring through QtKeychain, on a private session bus of the
// test's own: "no keyring" is found out without hanging, and the secrets
// then go to the file. (A program of its own: QtDBus keeps one session bus
// for the whole process.)

#include "core/DesktopKeyring.h"
#include "core/SecretStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;

class TestKeyring : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QProcess m_bus;
    QString m_address;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("no dbus-daemon to run a private session bus");
        // A bus with no services to start and none running: nothing of the
        // machine's own keyring can answer on it.
        const QString config = m_tmp.filePath("bus.conf");
        QFile f(config);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<busconfig>\n"
                "  <type>session</type>\n"
                "  <listen>unix:dir=" + QFile::encodeName(m_tmp.path()) + "</listen>\n"
                "  <auth>EXTERNAL</auth>\n"
                "  <policy context=\"default\">\n"
                "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                "    <allow eavesdrop=\"true\"/>\n"
                "    <allow own=\"*\"/>\n"
                "  </policy>\n"
                "</busconfig>\n");
        f.close();
        m_bus.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                             QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        QVERIFY(m_bus.waitForStarted());
        while (!m_bus.canReadLine() && m_bus.waitForReadyRead()) {
        }
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        QVERIFY2(!m_address.isEmpty(), m_bus.readAllStandardError().constData());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        qunsetenv("XDG_RUNTIME_DIR");
    }

    void cleanupTestCase()
    {
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.kill();
            m_bus.waitForFinished();
        }
    }

    // A session bus without a keyring service: absent, asked of the bus
    // alone, and the secrets go to the file.
    void busWithoutKeyringMeansTheFile()
    {
        auto keyring = std::make_shared<DesktopKeyring>();
        QVERIFY(!keyring->present());
        QString secret;
        QCOMPARE(keyring->read("MailPassword", secret), Keyring::Result::Unavailable);
        const QString path = m_tmp.filePath("a/lark/secrets.ini");
        QVERIFY(QDir().mkpath(m_tmp.filePath("a")));
        SecretStore store(path, keyring);
        QVERIFY2(store.write("MailPassword", "pa55word"), qPrintable(store.lastError()));
        QCOMPARE(SecretStore(path).read("MailPassword"), QStringLiteral("pa55word"));
    }

    // A keyring name on the bus whose owner cannot serve QtKeychain (no
    // such object, or no library QtKeychain can use): the job fails or runs
    // out of time, the keyring counts as absent from then on and the
    // secret goes to the file.
    void keyringThatFailsMeansTheFile()
    {
        const QString owner = QStringLiteral("stand-in-keyring-owner");
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, owner);
        QVERIFY(bus.isConnected());
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.secrets")));

        auto keyring = std::make_shared<DesktopKeyring>(QStringLiteral("LARK-test"), 3000);
        QVERIFY(keyring->present());
        const QString path = m_tmp.filePath("b/lark/secrets.ini");
        QVERIFY(QDir().mkpath(m_tmp.filePath("b")));
        SecretStore store(path, keyring);
        QVERIFY2(store.write("MailPassword", "pa55word"), qPrintable(store.lastError()));
        QVERIFY(!keyring->present());
        QCOMPARE(SecretStore(path).read("MailPassword"), QStringLiteral("pa55word"));
        QCOMPARE(store.read("MailPassword"), QStringLiteral("pa55word"));

        bus.unregisterService(QStringLiteral("org.freedesktop.secrets"));
        QDBusConnection::disconnectFromBus(owner);
    }
};

QTEST_GUILESS_MAIN(TestKeyring)
#include "tst_keyring.moc"
