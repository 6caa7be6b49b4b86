// The update check against an update site on the loopback (signed control
// files accepted, tampered, unsigned and foreign ones refused, the files of
// a new version kept only when they match), its settings and start-up
// rules, and the database sent to support through a stand-in xdg-email.
#include "core/PasswordZip.h"
#include "core/Prompter.h"
#include "core/SecretStore.h"
#include "database/SchemaManager.h"
#include "support/Larkctl.h"
#include "support/TestDatabases.h"
#include "updates/SupportMail.h"
#include "updates/UpdateCheck.h"
#include "updates/forms/UpdateWindows.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include <map>

using namespace lark;
using namespace lark::updates;
using lark::test::TestDatabases;

namespace {

// A small HTTP server on 127.0.0.1 for the update site: each path answers
// with its body (404 when unknown); every request's path is recorded.
class UpdateSite : public QObject {
public:
    UpdateSite()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                auto* buffer = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    if (!buffer->contains("\r\n\r\n"))
                        return;
                    const QByteArray path = buffer->split(' ').value(1);
                    requests << QString::fromLatin1(path);
                    const auto it = files.find(QString::fromLatin1(path));
                    QByteArray reply;
                    if (it == files.end())
                        reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                    else
                        reply = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                QByteArray::number(it->second.size()) + "\r\nConnection: close\r\n\r\n" + it->second;
                    s->write(reply);
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    s->deleteLater();
                });
            }
        });
    }
    QString url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path); }
    std::map<QString, QByteArray> files;
    QStringList requests;

private:
    QTcpServer m_server;
};

struct KeyPair {
    QByteArray publicKey{crypto_sign_PUBLICKEYBYTES, '\0'};
    QByteArray secretKey{crypto_sign_SECRETKEYBYTES, '\0'};
    KeyPair()
    {
        if (sodium_init() < 0)
            qFatal("libsodium");
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
};

QByteArray controlText(const QString& version, const QByteArray& fileBytes, const QString& fileUrl)
{
    return "LARK update control 1\nVersion: " + version.toUtf8() + "\nNotes: Better payslips\nFile: larkmain " +
           QCryptographicHash::hash(fileBytes, QCryptographicHash::Sha256).toHex() + " " + fileUrl.toUtf8() + "\n";
}

}  // namespace

class TestUpdates : public QObject {
    Q_OBJECT
    ScriptedPrompter m_script;
    KeyPair m_keys;
    TestDatabases m_dbs;

private Q_SLOTS:
    void init()
    {
        m_script.clear();
        setPrompter(&m_script);
    }
    void cleanup() { setPrompter(nullptr); }

    void normalisesTheAddress_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("used");
        QTest::newRow("mixed case, blanks") << "  HTTP://Example.Org/LARK/Lark.INF " << "http://example.org/lark/lark.inf";
        QTest::newRow("empty") << "" << kDefaultUrl;
        QTest::newRow("retired one") << "http://www.corvane.com/lark/update/lark.inf" << kDefaultUrl;
        QTest::newRow("retired two, in capitals") << "HTTP://UPDATES.CORVANE.COM/LARK.INF" << kDefaultUrl;
    }
    void normalisesTheAddress()
    {
        QFETCH(QString, stored);
        QFETCH(QString, used);
        QTemporaryDir dir;
        QFile f(dir.filePath("update.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Update]\r\nUrl=" + stored.toUtf8() + "\r\nAuto=no\r\n");
        f.close();
        SecretStore secrets(dir.filePath("secrets.ini"));
        const UpdateSettings s = UpdateSettings::load(dir.filePath("update.ini"), secrets);
        QCOMPARE(s.url, used);
        QVERIFY(!s.autoCheck);
    }

    // The five settings round trip; the proxy password goes to the secret
    // store, never into update.ini.
    void settingsKeepThePasswordOutOfTheFile()
    {
        QTemporaryDir dir;
        SecretStore secrets(dir.filePath("secrets.ini"));
        UpdateSettings s{"http://example.org/lark.inf", "proxy.example.org:3128", "joe", "s3cret-Pw", false};
        QString error;
        QVERIFY2(s.save(dir.filePath("update.ini"), secrets, &error), qPrintable(error));
        QFile f(dir.filePath("update.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("s3cret-Pw"));
        const UpdateSettings back = UpdateSettings::load(dir.filePath("update.ini"), secrets);
        QCOMPARE(back.proxy, s.proxy);
        QCOMPARE(back.proxyUser, s.proxyUser);
        QCOMPARE(back.proxyPass, s.proxyPass);
        QCOMPARE(back.autoCheck, false);
    }

    void forcedAddress() { QCOMPARE(forcedUrl("http://a.org/lark.inf"), QStringLiteral("http://a.org/larkForce.inf")); }

    void newerVersion_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("newer");
        QTest::newRow("minor") << "0.2" << "0.1" << true;
        QTest::newRow("same") << "0.1" << "0.1.0" << false;
        QTest::newRow("numbers, not text") << "0.10" << "0.9" << true;
        QTest::newRow("older") << "0.1" << "1.0" << false;
    }
    void newerVersion()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QCOMPARE(updates::newerVersion(a, b), newer);
    }

    // The check against the loopback site: what it reports and what it
    // leaves in the staging folder.
    void check_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("lastStatus");
        QTest::newRow("signed, newer") << "signed" << int(UpdateCheck::Result::Downloaded) << "Update downloaded and verified";
        QTest::newRow("tampered") << "tampered" << int(UpdateCheck::Result::Refused)
                                  << "The signature of the update control file does not verify: it is refused.";
        QTest::newRow("unsigned") << "unsigned" << int(UpdateCheck::Result::Refused)
                                  << "The update control file is not signed: it is refused.";
        QTest::newRow("signed with another key") << "foreign" << int(UpdateCheck::Result::Refused)
                                                 << "The signature of the update control file does not verify: it is refused.";
        QTest::newRow("file changed on the site") << "badfile" << int(UpdateCheck::Result::DownloadFailed)
                                                  << "Update Error: larkmain is not the file the control file signs";
        QTest::newRow("up to date") << "old" << int(UpdateCheck::Result::UpToDate) << "No update available";
        QTest::newRow("no control file") << "missing" << int(UpdateCheck::Result::ControlFileNotFound)
                                         << "Control file not found";
    }
    void check()
    {
        QFETCH(QString, kind);
        QFETCH(int, result);
        QFETCH(QString, lastStatus);
        UpdateSite site;
        const QByteArray program = "the new larkmain";
        site.files["/bin/larkmain"] = kind == "badfile" ? QByteArray("something else") : program;
        QByteArray control = signControlFile(controlText(kind == "old" ? "0.0.9" : "2.0", program, site.url("/bin/larkmain")),
                                             m_keys.secretKey);
        if (kind == "tampered")
            control.replace("Version: 2.0", "Version: 2.1");
        if (kind == "unsigned")
            control = controlText("2.0", program, site.url("/bin/larkmain"));
        if (kind == "foreign")
            control = signControlFile(controlText("2.0", program, site.url("/bin/larkmain")), KeyPair().secretKey);
        if (kind != "missing")
            site.files["/lark/lark.inf"] = control;
        QTemporaryDir staging;
        UpdateCheck::Options o;
        o.url = site.url("/lark/lark.inf");
        o.currentVersion = "1.0";
        o.stagingFolder = staging.path();
        o.publicKey = m_keys.publicKey;
        UpdateCheck c(o);
        QStringList lines;
        c.onStatus = [&](const QString& t) { lines << t; };
        QCOMPARE(int(c.run()), result);
        QVERIFY2(lines.last().startsWith(lastStatus), qPrintable(lines.join("\n")));
        const bool staged = QFileInfo::exists(staging.filePath("2.0/larkmain"));
        QCOMPARE(staged, kind == "signed");
        if (staged) {
            QFile f(staging.filePath("2.0/larkmain"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), program);
            QVERIFY(lines.contains("A new version 2.0 is available."));
        }
        // A refused control file names nothing that is then fetched.
        if (kind == "tampered" || kind == "unsigned" || kind == "foreign")
            QCOMPARE(site.requests, QStringList{"/lark/lark.inf"});
    }

    // The built-in key refuses a file signed with any other key.
    void builtInKeyRefusesOtherSignatures()
    {
        QCOMPARE(builtInPublicKey().size(), int(crypto_sign_PUBLICKEYBYTES));
        QString why;
        const QByteArray signedText = signControlFile(controlText("9.9", "x", "http://127.0.0.1/x"), m_keys.secretKey);
        QVERIFY(verifyControlFile(signedText, m_keys.publicKey, &why));
        QVERIFY(!verifyControlFile(signedText, builtInPublicKey(), &why));
    }

    // "Forced Update" asks for the Force.inf file; the window lists the
    // status texts.
    void forcedUpdateThroughTheWindow()
    {
        UpdateSite site;
        site.files["/lark/larkForce.inf"] = signControlFile(controlText("1.0", "p", site.url("/p")), m_keys.secretKey);
        site.files["/p"] = "p";
        QTemporaryDir dir;
        QFile f(dir.filePath("update.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Update]\r\nUrl=" + site.url("/LARK/Lark.inf").toUtf8() + "\r\n");
        f.close();
        SecretStore secrets(dir.filePath("secrets.ini"));
        UpdatePlaces places{dir.filePath("update.ini"), dir.filePath("update"), "1.0", m_keys.publicKey};
        UpdateWindow w(places, secrets);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("LARK - Automatic Update"));
        QTest::mouseClick(w.findChild<QPushButton*>("btnForced"), Qt::LeftButton);
        QCOMPARE(site.requests.first(), QStringLiteral("/lark/larkForce.inf"));
        QVERIFY(QFileInfo::exists(dir.filePath("update/1.0/larkmain")));
        QVERIFY(w.statusLines().first().startsWith("Connecting to "));
        QVERIFY2(w.statusLines().last().startsWith("Update downloaded and verified"), qPrintable(w.statusLines().join("\n")));
    }

    // The start-up check: nothing with Auto no; the warning the clerk knows
    // when the control file is missing; nothing when offline.
    void checkAtStart_data()
    {
        QTest::addColumn<QString>("autoValue");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("auto no") << "no" << false << 0 << QStringList{};
        QTest::newRow("auto yes, offline") << "yes" << true << 0 << QStringList{};
        QTest::newRow("auto yes, no control file")
            << "yes" << false << 1
            << QStringList{"LARK Automatic Update Control ! WARNING !\r\rCannot locate Update Control File !\r\rMake sure "
                           "that you are connected to the Internet and that the Setup for Automatic Updates is "
                           "correct.\r\rTo access Automatic Updates Setup: \rClick System -> Check for Updates from the "
                           "Main Menu and then Click \"Setup\"\r\rIn case of any difficulties please contact Corvane"};
    }
    void checkAtStart()
    {
        QFETCH(QString, autoValue);
        QFETCH(bool, offline);
        QFETCH(int, requests);
        QFETCH(QStringList, texts);
        UpdateSite site;
        QTemporaryDir dir;
        QFile f(dir.filePath("update.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Offline: a port of this machine where nothing listens.
        const QByteArray url = offline ? QByteArray("http://127.0.0.1:9/lark.inf") : site.url("/lark.inf").toUtf8();
        f.write("[Update]\r\nUrl=" + url + "\r\nAuto=" + autoValue.toUtf8() + "\r\n");
        f.close();
        SecretStore secrets(dir.filePath("secrets.ini"));
        updates::checkAtStart({dir.filePath("update.ini"), dir.filePath("update"), "1.0", m_keys.publicKey}, secrets,
                              nullptr);
        QCOMPARE(site.requests.size(), requests);
        QCOMPARE(m_script.texts(), texts);
    }

    // larkctl checks with the built-in key: an unsigned file is refused.
    void larkctlRefusesAnUnsignedFile()
    {
        UpdateSite site;
        site.files["/lark.inf"] = controlText("9.0", "p", site.url("/p"));
        QTemporaryDir dir;
        test::Larkctl ctl(dir.path(), "X");
        // The site answers from this program: its events go on while larkctl runs.
        const auto p = ctl.start({"update", "check", "--url", site.url("/lark.inf")});
        QEventLoop loop;
        connect(p.get(), &QProcess::finished, &loop, &QEventLoop::quit);
        QVERIFY(p->waitForStarted());
        loop.exec();
        const test::LarkctlResult r = test::Larkctl::finish(*p);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains("The update control file is not signed: it is refused."), qPrintable(r.out));
        QCOMPARE(site.requests, QStringList{"/lark.inf"});
        QVERIFY(!QFileInfo::exists(ctl.home() + "/update/9.0"));
    }

    // The maker's release tools: keygen writes the secret half to a new
    // owner-only file and prints the public half; sign reads the key from
    // that file, and what it writes verifies with the printed key only.
    void larkctlMakesAndUsesAReleaseKey()
    {
        QTemporaryDir dir;
        test::Larkctl ctl(dir.path(), "X");
        const QString secret = dir.filePath("release.key");
        const auto made = ctl.run({"update", "keygen", "--secret-file", secret});
        QCOMPARE(made.code, 0);
        const QRegularExpressionMatch m = QRegularExpression("public key: ([0-9a-f]{64})").match(made.out);
        QVERIFY2(m.hasMatch(), qPrintable(made.out));
        QCOMPARE(QFileInfo(secret).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                     QFile::WriteUser),
                 QFileDevice::Permissions());
        QFile key(secret);
        QVERIFY(key.open(QIODevice::ReadOnly));
        const QByteArray secretHex = key.readAll().trimmed();
        QCOMPARE(secretHex.size(), 128);
        QVERIFY(!made.out.contains(QString::fromLatin1(secretHex)));
        // Never over an existing key, nor among the companies' databases or
        // the settings.
        QCOMPARE(ctl.run({"update", "keygen", "--secret-file", secret}).code, 1);
        for (const QString& where : {ctl.home() + "/db/X/release.key", ctl.home() + "/larkset.ini"}) {
            const auto refused = ctl.run({"update", "keygen", "--secret-file", where});
            QCOMPARE(refused.code, 1);
            QVERIFY(!QFileInfo::exists(where));
        }

        const QString control = dir.filePath("lark.txt");
        QFile c(control);
        QVERIFY(c.open(QIODevice::WriteOnly));
        c.write(controlText("9.1", "p", "http://127.0.0.1/p"));
        c.close();
        const QString signedPath = dir.filePath("lark.inf");
        const auto sig = ctl.run({"update", "sign", control, "--secret-file", secret, "--out", signedPath});
        QCOMPARE(sig.code, 0);
        QFile s(signedPath);
        QVERIFY(s.open(QIODevice::ReadOnly));
        const QByteArray bytes = s.readAll();
        QString why;
        const auto ok = verifyControlFile(bytes, QByteArray::fromHex(m.captured(1).toLatin1()), &why);
        QVERIFY2(ok, qPrintable(why));
        QCOMPARE(ok->version, QString("9.1"));
        QVERIFY(!verifyControlFile(bytes, m_keys.publicKey, &why));
        // A file that holds no key is refused.
        QCOMPARE(ctl.run({"update", "sign", control, "--secret-file", control, "--out", dir.filePath("x.inf")}).code, 1);
    }

    // The database sent to support: a consistent copy in a password
    // protected archive handed to xdg-email.
    void sendsTheDatabase_data()
    {
        QTest::addColumn<int>("mailerExit");
        QTest::addColumn<QString>("password");  // stored setting; empty: the default word
        QTest::newRow("sent") << 0 << "";
        QTest::newRow("own password") << 0 << "Other-Word";
        QTest::newRow("mailer fails") << 3 << "";
    }
    void sendsTheDatabase()
    {
        QFETCH(int, mailerExit);
        QFETCH(QString, password);
        QTemporaryDir dir;
        // The stand-in mailer records its arguments and keeps the attachment.
        const QString fake = dir.filePath("bin/xdg-email");
        QDir().mkpath(dir.filePath("bin"));
        QFile script(fake);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QString("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done > '%1'\n"
                             "while [ $# -gt 0 ]; do [ \"$1\" = --attach ] && cp \"$2\" '%2'; shift; done\nexit %3\n")
                         .arg(dir.filePath("args"), dir.filePath("attached.zip"))
                         .arg(mailerExit)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(dir.filePath("bin")) + ":" + oldPath);
        auto guard = qScopeGuard([&] { qputenv("PATH", oldPath); });

        db::ConnectionSpec location;
        location.database = dir.filePath("db/ACME/lark.db");
        QDir().mkpath(dir.filePath("db/ACME"));
        {
            auto db = db::createDatabase(location, db::DatabaseKind::Payroll);
            db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo) values (7, '7M', 'Joe', "
                     "'Borg', 'Active', 'M', 'AB1')");
        }
        SecretStore secrets(dir.filePath("secrets.ini"));
        if (!password.isEmpty())
            QVERIFY(secrets.write(kSupportArchivePasswordSecret, password));
        // Archives of earlier sends wait in the outbox: a week old and more
        // they go, younger ones stay.
        SupportMailOptions options;
        options.archiveFolder = dir.filePath("outbox");
        QDir().mkpath(options.archiveFolder);
        for (const auto& [name, daysOld] : {std::pair{"lark-old.zip", 8}, std::pair{"lark-recent.zip", 1}}) {
            QFile earlier(options.archiveFolder + "/" + name);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            QVERIFY(earlier.setFileTime(QDateTime::currentDateTime().addDays(-daysOld), QFileDevice::FileModificationTime));
        }
        const bool sent = sendDatabaseToSupport(location, "ODBC DSN=ACME", secrets, options);
        QCOMPARE(sent, mailerExit == 0);
        QVERIFY(!QFileInfo::exists(options.archiveFolder + "/lark-old.zip"));
        QVERIFY(QFileInfo::exists(options.archiveFolder + "/lark-recent.zip"));

        QFile argsFile(dir.filePath("args"));
        QVERIFY(argsFile.open(QIODevice::ReadOnly));
        const QStringList args = QString::fromUtf8(argsFile.readAll()).split("\n--\n", Qt::SkipEmptyParts);
        QCOMPARE(args.size(), 7);
        QCOMPARE(args.at(0), QStringLiteral("--subject"));
        QCOMPARE(args.at(1), QStringLiteral("Emailing LARK Database"));
        QCOMPARE(args.at(2), QStringLiteral("--body"));
        QVERIFY(args.at(3).startsWith("Attention: Corvane Support Team, \n\nDate/Time: "));
        QVERIFY(args.at(3).contains("\n\nPlease find attached lark Data File. [ODBC DSN=ACME]\n\nKind Regards,\n\nThe Client"));
        QCOMPARE(args.at(4), QStringLiteral("--attach"));
        QCOMPARE(args.at(6), QString::fromLatin1(kSupportAddress));
        const QString effective = password.isEmpty() ? QStringLiteral("qmt580317") : password;
        for (const QString& a : args)
            QVERIFY(!a.contains(effective));
        // The archive outlives xdg-email, which returns before many mail
        // programs read it, in a folder only the user can enter; a mail the
        // client refused leaves no archive.
        const QFileInfo archive(args.at(5));
        QCOMPARE(archive.absolutePath(), options.archiveFolder);
        QCOMPARE(archive.exists(), mailerExit == 0);
        QCOMPARE(QFileInfo(options.archiveFolder).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                      QFile::ExeOther),
                 QFile::Permissions());

        QString error;
        QVERIFY(!zip::readArchive(dir.filePath("attached.zip"), "wrong-word", &error));
        const auto entries = zip::readArchive(dir.filePath("attached.zip"), effective, &error);
        QVERIFY2(entries, qPrintable(error));
        QCOMPARE(int(entries->size()), 1);
        QFile copy(dir.filePath("copy.db"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(entries->at("lark.vlx"));
        copy.close();
        db::ConnectionSpec copySpec;
        copySpec.database = copy.fileName();
        auto db = db::Database::open(copySpec);
        QCOMPARE(db->scalar("select Surname from tblEmp where EmpNo = 7").toString(), QStringLiteral("Borg"));

        const QStringList texts = m_script.texts();
        QVERIFY(texts.first().startsWith("The application database is about to be sent to Corvane Support"));
        if (mailerExit != 0) {
            QCOMPARE(texts.size(), 2);
            QVERIFY(texts.last().startsWith("Error sending this e-mail:\rAttention: Corvane Support Team, \r\r"));
        } else {
            QCOMPARE(texts.size(), 1);
        }
    }

    void missingDatabaseFolder()
    {
        QTemporaryDir dir;
        db::ConnectionSpec location;
        location.database = dir.filePath("db/GONE/lark.db");
        SecretStore secrets(dir.filePath("secrets.ini"));
        SupportMailOptions options;
        options.mailer = dir.filePath("no-mailer");
        options.archiveFolder = dir.filePath("outbox");
        QVERIFY(!sendDatabaseToSupport(location, "ODBC DSN=GONE", secrets, options));
        QCOMPARE(m_script.texts(), QStringList{dir.filePath("db/GONE") + "\r\rSource Directory not Found !"});
    }
};

QTEST_MAIN(TestUpdates)
#include "tst_updates.moc"
