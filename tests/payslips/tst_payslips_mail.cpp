// Mail over SMTP (libcurl) against a server the test starts on the loopback
// interface: what reaches the server (log-in, envelope, headers, the
// attachment) and what it answered; the payslips of a processed run each to
// its own employee, as a PDF that qpdf and pdftotext read (protected: opened
// with the employee's password and not without) or as pictures; the mail
// log, a refused recipient sent again alone, a second send that asks first,
// a run that is not final, the run's lock; the refusals (no encryption off
// loopback, a server without STARTTLS, bad addresses), and the settings
// with the password from the secret store.
#include "LoopbackSmtpServer.h"
#include "PayslipFixture.h"
#include "QpdfTool.h"
#include "support/Pdf.h"

#include "core/Prompter.h"
#include "core/SecretStore.h"
#include "mail/SmtpMailSender.h"
#include "reports/payslip/PayslipData.h"
#include "reports/payslip/PayslipMail.h"
#include "reports/payslip/PayslipMailLog.h"
#include "payroll/PayrollCalendar.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::mail;
using namespace lark::reports::payslip;
using lark::test::LoopbackSmtpServer;
using lark::test::PayslipFixture;
using lark::test::TestDatabases;

Q_DECLARE_METATYPE(lark::reports::payslip::PasswordRule)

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
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // The secret store of this test, not the user's.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tmp.filePath("config")));
    }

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
        MailReceipt receipt;
        QVERIFY2(sender.send(m, receipt), qPrintable(receipt.error));
        const auto got = server.messages();
        QCOMPARE(got.size(), std::size_t(1));
        // What the server answered to the message, and the Message-ID it went with.
        QCOMPARE(receipt.reply, QStringLiteral("250 2.0.0 Ok: queued as Q1"));
        QCOMPARE(header(got[0].data, "Message-ID"), '<' + receipt.messageId.toLatin1() + '>');
        QVERIFY(receipt.messageId.endsWith("@bakery.test"));
        QString error;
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

    // The fixture's March run (not final) on `backend`, with its database.
    PayslipFixture fixture(db::Backend backend)
    {
        return PayslipFixture::make(m_dbs, backend, m_tmp.filePath("larkset.ini"));
    }

    // Mails run `runNo` of the fixture's company as `plan` says.
    static MailOutcome mailRun(db::Database& db, int runNo, MailSender& sender, Prompter& prompter,
                               const MailPlan& plan)
    {
        PayslipOptions o;
        o.sendEmail = true;
        const PayslipRequest req{-1, 2026, runNo, "M", -1, -1};
        const PayslipReport report(loadRunForMail(db, req, o), o, PayslipCurrency::forState(2));
        const PayslipPages pages = report.build();
        return mailPayslips(db, report, pages, sender, prompter, plan);
    }

    static std::vector<MailLogEntry> logOf(db::Database& db, int runNo)
    {
        return PayslipMailLog(db).entries("M", 2026, runNo);
    }

    // Each employee with a usable address gets his own payslip: a PDF whose
    // text holds his figures, or the pictures of its pages; every message is
    // logged with the server's answer and its Message-ID.
    void payslipsOverSmtp_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<bool>("picture");
        for (const auto& [label, b] : TestDatabases::backends()) {
            const QByteArray name = label.toUtf8();
            QTest::addRow("%s, pdf", name.constData()) << b << false;
            QTest::addRow("%s, picture", name.constData()) << b << true;
        }
    }
    void payslipsOverSmtp()
    {
        QFETCH(db::Backend, backend);
        QFETCH(bool, picture);
        PayslipFixture f = fixture(backend);
        LoopbackSmtpServer server;
        SmtpMailSender sender(loopback(server.port()));
        ScriptedPrompter prompter;
        prompter.answer(Answer::Yes).answer(Answer::Yes);  // not final: send all the same; the count
        MailPlan plan;
        plan.settings.attachment = picture ? MailAttachment::Picture : MailAttachment::Pdf;
        const MailOutcome outcome = mailRun(*f.db, 3, sender, prompter, plan);
        QVERIFY2(outcome.failures.empty(), outcome.failures.empty() ? "" : qPrintable(outcome.failures[0].second));
        QCOMPARE(outcome.sentTo, (std::vector<int>{1, 4}));
        QVERIFY(prompter.texts().first().startsWith("Payroll Run No.3 / 2026 is NOT FINALISED"));
        QCOMPARE(prompter.texts().at(1), QStringLiteral("LARK is about attempt to send [2] E-Mails !\r\rConfirm ?"));
        QVERIFY(prompter.lastText().contains("[2] E-Mails have been sent."));

        const auto got = server.messages();
        QCOMPARE(got.size(), std::size_t(2));
        const std::vector<MailLogEntry> log = logOf(*f.db, 3);
        QCOMPARE(log.size(), std::size_t(2));
        const QByteArray addresses[] = {"maria.camilleri@example.com", "jo@b.mt"};
        const char* const names[] = {"Maria Camilleri", "Joe Mifsud"};
        for (std::size_t i = 0; i < got.size(); ++i) {
            const int emp = i == 0 ? 1 : 4;
            QCOMPARE(got[i].to, (QList<QByteArray>{addresses[i]}));
            QCOMPARE(log[i].empNo, emp);
            QCOMPARE(log[i].status, MailStatus::Sent);
            QCOMPARE(log[i].address.toLatin1(), addresses[i]);
            QCOMPARE(log[i].reply, QStringLiteral("250 2.0.0 Ok: queued as Q%1").arg(i + 1));
            QCOMPARE('<' + log[i].messageId.toLatin1() + '>', header(got[i].data, "Message-ID"));
            QVERIFY(log[i].sentAt.isValid());
            if (picture) {
                const QByteArray file = QStringLiteral("ps%1.jpg").arg(emp, 6, 10, QChar(u'0')).toLatin1();
                QCOMPARE(attachmentNames(got[i].data), (QList<QByteArray>{file}));
                QVERIFY(attachment(got[i].data, file).startsWith("\xff\xd8"));  // a JPEG
                continue;
            }
            const QByteArray file = QStringLiteral("ps%1.pdf").arg(emp, 6, 10, QChar(u'0')).toLatin1();
            QCOMPARE(attachmentNames(got[i].data), (QList<QByteArray>{file}));
            QVERIFY(got[i].data.contains("Content-Type: application/pdf"));
            const QString path = lark::test::keepPdf(m_tmp, QStringLiteral("plain-%1.pdf").arg(emp),
                                                     attachment(got[i].data, file));
            QVERIFY(lark::test::runQpdf({"--show-encryption", path}, std::nullopt).output.contains("not encrypted"));
            const QString text = lark::test::pdfText(path, 0);
            // His payslip and nobody else's: his name and net pay, the
            // itemised lines, on one page.
            QVERIFY2(text.contains(QString::fromLatin1(names[i])), qPrintable(text));
            QVERIFY(!text.contains(QString::fromLatin1(names[1 - i])));
            QVERIFY(text.contains(PayslipReport::amountText(f.amount(emp, 3, "NET"))));
            QVERIFY(text.contains("Designation:"));
            QVERIFY(text.contains("Normal Hours"));
            QCOMPARE(lark::test::pdfPages(path), 1);
        }
    }

    // A protected payslip opens with the employee's password and with no
    // other; the message tells him what opens it but never the password.
    void protectedPdf_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<PasswordRule>("rule");
        for (const auto& [label, b] : TestDatabases::backends()) {
            const QByteArray name = label.toUtf8();
            QTest::addRow("%s, ID card", name.constData()) << b << PasswordRule::IdCard;
            QTest::addRow("%s, kept", name.constData()) << b << PasswordRule::Kept;
        }
    }
    void protectedPdf()
    {
        QFETCH(db::Backend, backend);
        QFETCH(PasswordRule, rule);
        PayslipFixture f = fixture(backend);
        PayslipMailSettings settings;
        settings.rule = rule;
        settings = PayslipSettingsRepository(*f.db).saveMailSettings(settings);
        const QString maria = rule == PasswordRule::IdCard ? QStringLiteral("123456M") : QStringLiteral("Ħobż-u-Żejt 7");
        const QString joe = rule == PasswordRule::IdCard ? QStringLiteral("456789M") : QStringLiteral("joe's pay!");
        if (rule == PasswordRule::Kept) {
            QVERIFY(keepEmployeePassword(settings, 1, maria));
            QVERIFY(keepEmployeePassword(settings, 4, joe));
        }
        LoopbackSmtpServer server;
        SmtpMailSender sender(loopback(server.port()));
        ScriptedPrompter prompter;
        prompter.answer(Answer::Yes).answer(Answer::Yes);
        MailPlan plan;
        plan.settings = PayslipSettingsRepository(*f.db).mailSettings();
        plan.passwords = passwordSource(plan.settings);
        const MailOutcome outcome = mailRun(*f.db, 3, sender, prompter, plan);
        QVERIFY2(outcome.failures.empty(), outcome.failures.empty() ? "" : qPrintable(outcome.failures[0].second));
        const auto got = server.messages();
        QCOMPARE(got.size(), std::size_t(2));
        for (std::size_t i = 0; i < 2; ++i) {
            const int emp = i == 0 ? 1 : 4;
            const QString password = i == 0 ? maria : joe;
            const QString other = i == 0 ? joe : maria;
            const QByteArray file = QStringLiteral("ps%1.pdf").arg(emp, 6, 10, QChar(u'0')).toLatin1();
            const QString path = lark::test::keepPdf(m_tmp, QStringLiteral("locked-%1.pdf").arg(emp),
                                                     attachment(got[i].data, file));
            QVERIFY(!path.isEmpty());
            const auto shown = lark::test::runQpdf({"--show-encryption", path}, password);
            QCOMPARE(shown.exitCode, 0);
            QVERIFY2(shown.output.contains("R = 6"), qPrintable(shown.output));
            QVERIFY(shown.output.contains("AESv3"));
            QVERIFY(shown.output.contains("Supplied password is user password"));
            const QString plain = m_tmp.filePath(QStringLiteral("opened-%1.pdf").arg(emp));
            QCOMPARE(lark::test::runQpdf({"--decrypt", path, plain + ".none"}, std::nullopt).exitCode, 2);
            QCOMPARE(lark::test::runQpdf({"--decrypt", path, plain + ".other"}, other).exitCode, 2);
            QCOMPARE(lark::test::runQpdf({"--decrypt", path, plain}, password).exitCode, 0);
            const QString text = lark::test::pdfText(plain, 0);
            QVERIFY2(text.contains(PayslipReport::amountText(f.amount(emp, 3, "NET"))), qPrintable(text));
            QVERIFY(text.contains(emp == 1 ? "Maria Camilleri" : "Joe Mifsud"));
            // The message says what opens it; the password is nowhere in it or in the log.
            QVERIFY(got[i].data.contains(rule == PasswordRule::IdCard ? "opens with your ID card number"
                                                                      : "opens with the password you were given"));
            QVERIFY(!got[i].data.contains(password.toUtf8()));
        }
        for (const MailLogEntry& e : logOf(*f.db, 3)) {
            QCOMPARE(e.status, MailStatus::Sent);
            for (const QString& secret : {maria, joe})
                QVERIFY(!(e.reply + e.address + e.messageId + e.sentBy).contains(secret));
        }
    }

    // A recipient the server refuses is logged as failed; the clerk sends
    // the failures again alone; a later send of the same run asks first,
    // naming how many went, and sends them again only when told to.
    void failureLoggedAndResentAlone_data() { TestDatabases::addBackendRows(); }
    void failureLoggedAndResentAlone()
    {
        QFETCH(db::Backend, backend);
        PayslipFixture f = fixture(backend);
        LoopbackSmtpServer server;
        server.refuse({"jo@b.mt"});
        SmtpMailSender sender(loopback(server.port()));
        ScriptedPrompter prompter;
        prompter.answer(Answer::Yes).answer(Answer::Yes);
        MailPlan plan;
        MailOutcome outcome = mailRun(*f.db, 3, sender, prompter, plan);
        QCOMPARE(outcome.sentTo, (std::vector<int>{1}));
        QCOMPARE(outcome.failures.size(), std::size_t(1));
        QCOMPARE(outcome.failures[0].first, 4);
        QVERIFY(prompter.texts().join("|").contains("Error sending this e-mail:\rDear Joe,"));
        std::vector<MailLogEntry> log = logOf(*f.db, 3);
        QCOMPARE(log.size(), std::size_t(2));
        QCOMPARE(log[1].empNo, 4);
        QCOMPARE(log[1].status, MailStatus::Failed);
        QVERIFY2(log[1].reply.contains("550"), qPrintable(log[1].reply));
        QCOMPARE(server.messages().size(), std::size_t(1));

        // The failures alone, once the mailbox takes mail again.
        server.refuse({});
        prompter.clear();
        prompter.answer(Answer::Yes).answer(Answer::Yes);
        plan.onlyUnsent = true;
        outcome = mailRun(*f.db, 3, sender, prompter, plan);
        QCOMPARE(outcome.sentTo, (std::vector<int>{4}));
        QCOMPARE(prompter.texts().at(1), QStringLiteral("LARK is about attempt to send [1] E-Mails !\r\rConfirm ?"));
        QCOMPARE(server.messages().size(), std::size_t(2));
        QCOMPARE(server.messages()[1].to, (QList<QByteArray>{"jo@b.mt"}));
        log = logOf(*f.db, 3);
        QCOMPARE(log.size(), std::size_t(3));
        QCOMPARE(PayslipMailLog(*f.db).states("M", 2026, 3).at(4).sent, 1);

        // Nothing is left to resend.
        prompter.clear();
        prompter.answer(Answer::Yes);
        outcome = mailRun(*f.db, 3, sender, prompter, plan);
        QVERIFY(outcome.aborted);
        QCOMPARE(prompter.lastText(), QStringLiteral("Every payslip of this selection has gone: there is none to send again."));

        // A second send of the run asks, naming how many went; No sends nothing.
        plan.onlyUnsent = false;
        prompter.clear();
        prompter.answer(Answer::Yes).answer(Answer::No);
        outcome = mailRun(*f.db, 3, sender, prompter, plan);
        QVERIFY(prompter.texts().at(1).startsWith("[2] of these 2 payslips have already been sent by e-mail (the last on "));
        QVERIFY(prompter.texts().at(1).endsWith("Send those 2 again ?"));
        QCOMPARE(outcome.alreadySent, 2);
        QCOMPARE(outcome.sent, 0);
        QCOMPARE(server.messages().size(), std::size_t(2));
        // Yes sends them again.
        prompter.clear();
        prompter.answer(Answer::Yes).answer(Answer::Yes).answer(Answer::Yes);
        outcome = mailRun(*f.db, 3, sender, prompter, plan);
        QCOMPARE(outcome.sentTo, (std::vector<int>{1, 4}));
        QCOMPARE(server.messages().size(), std::size_t(4));
        // A command with no one to ask sends nothing and says why.
        plan.alreadySent = AlreadySent::Refuse;
        prompter.clear();
        prompter.answer(Answer::Yes);
        outcome = mailRun(*f.db, 3, sender, prompter, plan);
        QVERIFY(outcome.refusal.startsWith("[2] of these 2 payslips have already been sent"));
        QCOMPARE(server.messages().size(), std::size_t(4));
    }

    // A run that is not final goes only after a second Yes; a final one is
    // not asked about. Under the kept-password rule an employee without one
    // is logged as failed and his payslip does not go.
    void notFinalAndMissingPassword_data() { TestDatabases::addBackendRows(); }
    void notFinalAndMissingPassword()
    {
        QFETCH(db::Backend, backend);
        PayslipFixture f = fixture(backend);
        LoopbackSmtpServer server;
        SmtpMailSender sender(loopback(server.port()));
        ScriptedPrompter prompter;
        prompter.answer(Answer::No);
        MailPlan plan;
        MailOutcome outcome = mailRun(*f.db, 3, sender, prompter, plan);
        QVERIFY(outcome.aborted);
        QCOMPARE(prompter.lastText(), QStringLiteral("E-Mail transmission ABORTED by User !"));
        QVERIFY(server.messages().empty());
        QVERIFY(logOf(*f.db, 3).empty());

        // February is final: the count is the first question.
        PayslipMailSettings settings;
        settings.rule = PasswordRule::Kept;
        settings = PayslipSettingsRepository(*f.db).saveMailSettings(settings);
        QVERIFY(keepEmployeePassword(settings, 1, "maria-feb"));
        QVERIFY(keepEmployeePassword(settings, 4, QString()));  // none for Joe
        plan.settings = settings;
        plan.passwords = passwordSource(settings);
        prompter.clear();
        prompter.answer(Answer::Yes);
        outcome = mailRun(*f.db, 2, sender, prompter, plan);
        QCOMPARE(prompter.texts().first(), QStringLiteral("LARK is about attempt to send [2] E-Mails !\r\rConfirm ?"));
        QCOMPARE(outcome.sentTo, (std::vector<int>{1}));
        QCOMPARE(outcome.failures.size(), std::size_t(1));
        QCOMPARE(outcome.failures[0].second, QStringLiteral("No payslip password is kept for Employee No. 4."));
        QCOMPARE(server.messages().size(), std::size_t(1));
        const std::vector<MailLogEntry> log = logOf(*f.db, 2);
        QCOMPARE(log.size(), std::size_t(2));
        QCOMPARE(log[1].status, MailStatus::Failed);
        QCOMPARE(log[1].reply, QStringLiteral("No payslip password is kept for Employee No. 4."));

        // A picture cannot be protected: nothing goes.
        plan.settings.attachment = MailAttachment::Picture;
        prompter.clear();
        outcome = mailRun(*f.db, 2, sender, prompter, plan);
        QVERIFY(outcome.refusal.contains("a picture cannot be protected"));
        QCOMPARE(server.messages().size(), std::size_t(1));
    }

    // The run is read for mailing under its lock: while another clerk
    // processes the run, mailing waits for him.
    void readsUnderTheRunLock_data() { TestDatabases::addBackendRows(); }
    void readsUnderTheRunLock()
    {
        QFETCH(db::Backend, backend);
        const db::ConnectionSpec spec = m_dbs.fresh(backend);
        auto mine = db::createDatabase(spec, db::DatabaseKind::Payroll);
        PayslipFixture::populate(*mine, m_tmp.filePath("larkset.ini"));
        auto theirs = db::openDatabase(spec, db::DatabaseKind::Payroll);
        PayslipOptions o;
        o.sendEmail = true;
        const PayslipRequest req{-1, 2026, 3, "M", -1, -1};
        {
            const auto held = payroll::lockFrequency(*theirs, payroll::Frequency::Monthly);
            QVERIFY_THROWS_EXCEPTION(db::LockBusy, loadRunForMail(*mine, req, o));
        }
        QCOMPARE(int(loadRunForMail(*mine, req, o).employees.size()), 4);
    }
};

QTEST_MAIN(TestPayslipMail)
#include "tst_payslips_mail.moc"
