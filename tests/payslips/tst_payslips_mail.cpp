// Mail over SMTP (libcurl) against a server the test starts on the loopback
// interface: what reaches the server (log-in, envelope, headers, the
// picture), the payslips of a processed run each to its own employee (the
// first employee skipped too), the refusals (no encryption off loopback, a
// server without STARTTLS, bad addresses), and the settings with the
// password from the secret store.
#include "LoopbackSmtpServer.h"
#include "PayslipFixture.h"

#include "core/Prompter.h"
#include "core/SecretStore.h"
#include "mail/SmtpMailSender.h"
#include "reports/payslip/PayslipData.h"
#include "reports/payslip/PayslipMail.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::mail;
using namespace lark::reports::payslip;
using lark::test::LoopbackSmtpServer;
using lark::test::PayslipFixture;
using lark::test::TestDatabases;

namespace {

SmtpServer loopback(int port)
{
    SmtpServer s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.user = QStringLiteral("payroll@bakery.test");
    s.password = QStringLiteral("s3cr3t!");
    s.sender = QStringLiteral("payroll@bakery.test");
    s.security = SmtpSecurity::LoopbackPlain;
    s.timeoutSeconds = 30;
    return s;
}

// The header `name` of a message's data (the top-level headers).
QByteArray header(const QByteArray& data, const QByteArray& name)
{
    const QByteArray head = data.left(data.indexOf("\r\n\r\n"));
    for (const QByteArray& line : head.split('\n'))
        if (line.toLower().startsWith(name.toLower() + ':'))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

// The decoded content of the attachment named `fileName`.
QByteArray attachment(const QByteArray& data, const QByteArray& fileName)
{
    const int named = data.indexOf("filename=\"" + fileName + '"');
    if (named < 0)
        return {};
    const int body = data.indexOf("\r\n\r\n", named) + 4;
    const int end = data.indexOf("\r\n--", body);
    return QByteArray::fromBase64(data.mid(body, end - body));
}

QList<QByteArray> attachmentNames(const QByteArray& data)
{
    QList<QByteArray> names;
    for (int at = data.indexOf("filename=\""); at >= 0; at = data.indexOf("filename=\"", at + 1)) {
        const int start = at + 10;
        names << data.mid(start, data.indexOf('"', start) - start);
    }
    return names;
}

}  // namespace

class TestPayslipMail : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    TestDatabases m_dbs;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    void usableAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("safe");
        QTest::newRow("seven characters") << "jo@b.mt" << true << true;
        QTest::newRow("six") << "a@b.mt" << false << true;
        QTest::newRow("spaces around") << "  jo@b.mt  " << true << true;
        QTest::newRow("no @") << "maria.camilleri" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("two addresses") << "a@b.mt, c@d.mt" << true << false;
        QTest::newRow("a header in it") << "a@b.mt\r\nBcc: x@y.mt" << true << false;
        QTest::newRow("angle brackets") << "<jo@b.mt>" << true << false;
    }
    void usableAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        QFETCH(bool, safe);
        QCOMPARE(isUsableAddress(address), usable);
        QCOMPARE(isSafeAddress(address), safe);
    }

    void headerTexts()
    {
        QCOMPARE(encodedHeaderText("Payslip: 2026/3/M"), QByteArray("Payslip: 2026/3/M"));
        QCOMPARE(encodedHeaderText("Ġużeppi"), "=?UTF-8?B?" + QString("Ġużeppi").toUtf8().toBase64() + "?=");
        QCOMPARE(encodedHeaderText("two\r\nlines"), QByteArray("two  lines"));
        QVERIFY(isLoopbackHost("127.0.0.1"));
        QVERIFY(isLoopbackHost("127.1.2.3"));
        QVERIFY(isLoopbackHost("localhost"));
        QVERIFY(isLoopbackHost("::1"));
        QVERIFY(!isLoopbackHost("128.0.0.1"));
        QVERIFY(!isLoopbackHost("127.0.0.1.example.com"));
        QVERIFY(!isLoopbackHost("mail.example.com"));
    }

    // The settings: larkset.ini [Mail] and the password from the secret store.
    void settings()
    {
        const QString ini = m_tmp.filePath("mail-larkset.ini");
        Settings s(ini);
        SecretStore secrets(m_tmp.filePath("secrets.ini"));
        SmtpServer none = SmtpServer::fromSettings(s, secrets);
        QCOMPARE(none.port, 587);
        QCOMPARE(none.problem(), QStringLiteral("No mail server is set up: larkset.ini [Mail] Server is empty."));
        QVERIFY(s.set(Keys::MailServer, "smtp.bakery.test"));
        QCOMPARE(SmtpServer::fromSettings(s, secrets).problem(),
                 QStringLiteral("No sender address is set up: larkset.ini [Mail] Sender is empty."));
        QVERIFY(s.set(Keys::MailSender, "payroll@bakery.test"));
        QVERIFY(s.set(Keys::MailUser, "payroll@bakery.test"));
        SmtpServer set = SmtpServer::fromSettings(s, secrets);
        QCOMPARE(set.problem(), QString());
        QCOMPARE(set.security, SmtpSecurity::StartTls);
        QVERIFY(set.needsPassword());
        QVERIFY(secrets.write(QString::fromLatin1(kMailPasswordSecret), "pa55word"));
        set = SmtpServer::fromSettings(s, secrets);
        QCOMPARE(set.password, QStringLiteral("pa55word"));
        QVERIFY(!set.needsPassword());
        QVERIFY(s.set(Keys::MailPort, 465));
        QCOMPARE(SmtpServer::fromSettings(s, secrets).security, SmtpSecurity::ImplicitTls);
        // The password lives in the secret store, readable by its owner only.
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("pa55word"));
        QCOMPARE(QFile::permissions(secrets.path()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(s.set(Keys::MailSender, "payroll bakery"));
        QVERIFY(SmtpServer::fromSettings(s, secrets).problem().contains("is not a mail address"));
        QVERIFY(s.set(Keys::MailSender, "payroll@bakery.test"));
        QVERIFY(s.set(Keys::MailServer, "smtp.bakery.test; rm -rf"));
        QVERIFY(SmtpServer::fromSettings(s, secrets).problem().contains("is not a host name"));
    }

    // One message as the server receives it.
    void messageOnTheWire()
    {
        LoopbackSmtpServer server;
        SmtpMailSender sender(loopback(server.port()));
        MailMessage m;
        m.toAddress = "maria.camilleri@example.com";
        m.toName = "Maria";
        m.fromName = kPayslipSenderName;
        m.subject = payslipSubject(2026, 3, "M");
        m.body = payslipBody("Maria", 2026, 3);
        QByteArray picture(5000, '\0');
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char(i * 7 % 256);
        m.attachments.push_back({"ps000001.jpg", "image/jpeg", picture});
        QString error;
        QVERIFY2(sender.send(m, &error), qPrintable(error));
        const auto got = server.messages();
        QCOMPARE(got.size(), std::size_t(1));
        QCOMPARE(got[0].login, QByteArray("\0payroll@bakery.test\0s3cr3t!", 28));
        QCOMPARE(got[0].from, QByteArray("payroll@bakery.test"));
        QCOMPARE(got[0].to, (QList<QByteArray>{"maria.camilleri@example.com"}));
        QCOMPARE(header(got[0].data, "Subject"), QByteArray("Payslip: 2026/3/M"));
        QCOMPARE(header(got[0].data, "From"), QByteArray("\"HR Department\" <payroll@bakery.test>"));
        QCOMPARE(header(got[0].data, "To"), QByteArray("\"Maria\" <maria.camilleri@example.com>"));
        QVERIFY(header(got[0].data, "Content-Type").startsWith("multipart/mixed"));
        QCOMPARE(attachmentNames(got[0].data), (QList<QByteArray>{"ps000001.jpg"}));
        QCOMPARE(attachment(got[0].data, "ps000001.jpg"), picture);
        QVERIFY(got[0].data.contains("Content-Type: image/jpeg"));
        QVERIFY(got[0].data.contains("Dear Maria,"));
        QVERIFY(got[0].data.contains("Human Resources Department"));
        // The password is never part of an error.
        SmtpServer wrong = loopback(1);  // nobody listens on port 1
        SmtpMailSender nowhere(wrong);
        QVERIFY(!nowhere.send(m, &error));
        QVERIFY(error.startsWith("The mail server 127.0.0.1:1 did not take the message: "));
        QVERIFY(!error.contains("s3cr3t"));
    }

    // Refused before anything is sent.
    void refusals()
    {
        LoopbackSmtpServer server;
        MailMessage m;
        m.toAddress = "jo@b.mt";
        m.subject = "x";
        m.body = "x";
        QString error;

        // Unencrypted only on loopback.
        SmtpServer away = loopback(server.port());
        away.host = "mail.example.com";
        QVERIFY(!SmtpMailSender(away).send(m, &error));
        QCOMPARE(error, QStringLiteral("Mail to mail.example.com:%1 must be encrypted.").arg(server.port()));

        // STARTTLS is required: a server that does not offer it gets no message.
        SmtpServer startTls = loopback(server.port());
        startTls.security = SmtpSecurity::StartTls;
        QVERIFY(!SmtpMailSender(startTls).send(m, &error));
        QVERIFY(error.startsWith(QStringLiteral("The mail server 127.0.0.1:%1 did not take the message").arg(server.port())));
        QVERIFY(server.messages().empty());
        QVERIFY(server.connections() >= 1);  // it got as far as asking

        // A recipient that would add a header or a second address.
        const int before = server.connections();
        m.toAddress = "jo@b.mt\r\nBcc: all@b.mt";
        QVERIFY(!SmtpMailSender(loopback(server.port())).send(m, &error));
        QVERIFY(error.contains("is not a mail address"));
        m.toAddress = "jo@b.mt";
        m.attachments.push_back({"../ps000001.jpg", "image/jpeg", "x"});
        QVERIFY(!SmtpMailSender(loopback(server.port())).send(m, &error));
        QVERIFY(error.contains("cannot be sent"));
        QCOMPARE(server.connections(), before);
        QVERIFY(server.messages().empty());
    }

    // The payslips of a processed run, each to its own employee, over SMTP.
    void payslipsOverSmtp_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<bool>("firstWithoutAddress");
        for (db::Backend b : {db::Backend::SQLite, db::Backend::PostgreSQL}) {
            if (b == db::Backend::PostgreSQL && !TestDatabases::havePostgres())
                continue;
            const char* name = b == db::Backend::SQLite ? "sqlite" : "postgres";
            QTest::addRow("%s", name) << b << false;
            QTest::addRow("%s, first employee skipped", name) << b << true;
        }
    }
    void payslipsOverSmtp()
    {
        QFETCH(db::Backend, backend);
        QFETCH(bool, firstWithoutAddress);
        PayslipFixture f = PayslipFixture::make(m_dbs, backend, m_tmp.filePath("larkset.ini"));
        if (firstWithoutAddress)
            f.db->exec("update tblEmp set Email = ? where EmpNo = 1", {QString()});
        PayslipOptions o;
        o.sendEmail = true;
        PayslipRequest req{-1, 2026, 3, "M", -1, -1};
        const PayslipReport report(loadPayslipRun(*f.db, req, -1, -1, false), o, PayslipCurrency::forState(2));
        const PayslipPages pages = report.build();

        LoopbackSmtpServer server;
        SmtpMailSender sender(loopback(server.port()));
        ScriptedPrompter prompter;
        prompter.answer(Answer::Yes);
        const MailOutcome outcome = mailPayslips(report, pages, sender, prompter);
        QVERIFY2(outcome.failures.empty(), outcome.failures.empty() ? "" : qPrintable(outcome.failures[0].second));

        const std::vector<int> expected = firstWithoutAddress ? std::vector<int>{4} : std::vector<int>{1, 4};
        QCOMPARE(outcome.sentTo, expected);
        const auto got = server.messages();
        QCOMPARE(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            const int emp = expected[i];
            const QByteArray address = emp == 1 ? "maria.camilleri@example.com" : "jo@b.mt";
            const QByteArray file = emp == 1 ? "ps000001.jpg" : "ps000004.jpg";
            QCOMPARE(got[i].to, (QList<QByteArray>{address}));
            QCOMPARE(attachmentNames(got[i].data), (QList<QByteArray>{file}));
            // The picture is the page with that employee's payslip.
            const int page = int(i);
            QCOMPARE(pages.employeesOnPage[std::size_t(page)], (std::vector<int>{emp}));
            QCOMPARE(attachment(got[i].data, file), payslipPicture(pages.model.pages[std::size_t(page)]));
            QVERIFY(got[i].data.contains(emp == 1 ? "Dear Maria," : "Dear Joe,"));
        }
        QCOMPARE(prompter.texts().first(),
                 QStringLiteral("LARK is about attempt to send [%1] E-Mails !\r\rConfirm ?").arg(expected.size()));
        QVERIFY(prompter.lastText().contains(QStringLiteral("[%1] E-Mails have been sent.").arg(expected.size())));
    }
};

QTEST_MAIN(TestPayslipMail)
#include "tst_payslips_mail.moc"
