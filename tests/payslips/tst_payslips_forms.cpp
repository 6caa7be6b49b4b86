// The payslip windows driven headless: the options dialog (defaults, the
// employee boxes, the e-mail rules, Min. Lines, the comment), ShowPayslips
// from the dialog through the preview to the e-mail with a stand-in mail
// sender (what was sent, to whom, with which picture), on both backends,
// and the "Payslips" -> "Standard" menu command on a company of the registry.
#include "PayslipFixture.h"
#include "StandInMailSender.h"
#include "support/Windows.h"

#include "core/Format.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "database/Companies.h"
#include "reports/forms/ReportPreview.h"
#include "reports/payslip/PayslipMail.h"
#include "reports/payslip/PayslipMailLog.h"
#include "reports/payslip/PayslipSettings.h"
#include "support/Pdf.h"
#include "support/Screenshots.h"
#include "core/SecretStore.h"
#include "reports/payslip/forms/PayslipCommands.h"
#include "reports/payslip/forms/ShowPayslips.h"
#include "reports/payslip/forms/PayslipOptionsWindow.h"
#include "shell/Login.h"
#include "shell/forms/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace lark;
using namespace lark::reports;
using namespace lark::reports::payslip;
using lark::test::PayslipFixture;
using lark::test::StandInMailSender;
using lark::test::TestDatabases;
using lark::test::child;
using lark::test::whenShown;

namespace {

QCheckBox* box(QWidget* w, const char* name) { return child<QCheckBox>(w, name); }

QImage decode(const QByteArray& jpeg)
{
    QBuffer b;
    b.setData(jpeg);
    b.open(QIODevice::ReadOnly);
    QImageReader r(&b, "jpeg");
    return r.read();
}

}  // namespace

class TestPayslipForms : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    TestDatabases m_dbs;
    ScriptedPrompter m_script;

    QString settingsPath() const { return m_tmp.filePath("larkset.ini"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        ProgramFolder::init(m_tmp.path());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tmp.filePath("config")));
        setPrompter(&m_script);
    }
    void init() { m_script.clear(); }
    void cleanupTestCase() { setPrompter(nullptr); }

    // ---- The options dialog

    void dialogDefaults()
    {
        Settings settings(settingsPath());
        settings.set(Keys::PayslipMinLines, 12);
        PayslipOptionsWindow d(settings);
        QCOMPARE(d.windowTitle(), QStringLiteral("Payslip Options"));
        QVERIFY(box(&d, "chkAllEmp")->isChecked());
        QVERIFY(!child<QLineEdit>(&d, "edtEmpFrom")->isEnabled());
        QVERIFY(!child<QLineEdit>(&d, "edtEmpTo")->isEnabled());
        QVERIFY(box(&d, "chkPrintZeroPay")->isChecked());
        for (const char* name : {"chkoneperpage", "chkwater", "chkemail", "chkSickLeave", "chkSpecLeave", "chkLveAllYr",
                                 "chkBold", "chkAddress", "chkExcludeIfEmail", "chkSign1", "chkSign2", "chkSign3",
                                 "chkSign4", "chkFR"})
            QVERIFY2(!box(&d, name)->isChecked(), name);
        QCOMPARE(child<QLineEdit>(&d, "edtMinLines")->text(), QStringLiteral("12"));
        QCOMPARE(child<QLineEdit>(&d, "edtPayDate")->text(), Format::date(QDate::currentDate()));
        QVERIFY(child<QLineEdit>(&d, "edtPayDate")->isReadOnly());
        QVERIFY(child<QPlainTextEdit>(&d, "memNote")->toPlainText().isEmpty());
        const PayslipOptions o = d.options();
        QVERIFY(o.allEmployees && o.printZeroPay && !o.sendEmail && !o.onePerPage);
        QCOMPARE(o.minLines, 12);
        QCOMPARE(o.firstEmployee(), -1);
        QCOMPARE(box(&d, "chkSign1")->text(), QStringLiteral("Processed By"));
        QCOMPARE(box(&d, "chkSign4")->text(), QStringLiteral("Received By"));
        // A picture of the dialog to look at.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath("report-output");
        QDir().mkpath(dir);
        QVERIFY(d.grab().save(dir + "/payslip-options.png"));
        settings.set(Keys::PayslipMinLines, 17);
        PayslipOptionsWindow standard(settings);
        QCOMPARE(standard.options().minLines, 17);
    }

    void employeeBoxes()
    {
        Settings settings(settingsPath());
        PayslipOptionsWindow d(settings);
        d.setEmployee(7);
        QVERIFY(!box(&d, "chkAllEmp")->isChecked());
        QVERIFY(child<QLineEdit>(&d, "edtEmpFrom")->isEnabled());
        QCOMPARE(d.options().firstEmployee(), 7);
        QCOMPARE(d.options().lastEmployee(), 7);
        // Only digits go in.
        auto* from = child<QLineEdit>(&d, "edtEmpFrom");
        from->clear();
        QTest::keyClicks(from, "1a-2");
        QCOMPARE(from->text(), QStringLiteral("12"));
        // "All" greys the boxes again.
        box(&d, "chkAllEmp")->click();
        QVERIFY(box(&d, "chkAllEmp")->isChecked());
        QVERIFY(!from->isEnabled());
        box(&d, "chkAllEmp")->click();
        QVERIFY(from->isEnabled());
        // An empty box is not an employee number: OK refuses and says so.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        from->clear();
        QTest::mouseClick(child<QPushButton>(&d, "btnOK"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(d.isVisible());
        QCOMPARE(m_script.lastText(), QStringLiteral("Invalid Employee Number format !"));
        QCOMPARE(m_script.shown().back().kind, MessageKind::Error);
        QCOMPARE(d.options().firstEmployee(), 0);  // a box that is not a number counts as 0
        QTest::keyClicks(from, "3");
        QTest::mouseClick(child<QPushButton>(&d, "btnOK"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.options().firstEmployee(), 3);
    }

    void emailRules()
    {
        Settings settings(settingsPath());
        PayslipOptionsWindow d(settings);
        d.show();
        auto click = [&d](const char* name) { box(&d, name)->click(); };
        // Without e-mail the other boxes leave one-per-page and watermark alone.
        click("chkoneperpage");
        click("chkAddress");
        QVERIFY(box(&d, "chkoneperpage")->isChecked());
        QVERIFY(box(&d, "chkAddress")->isChecked());
        click("chkoneperpage");
        QVERIFY(!box(&d, "chkoneperpage")->isChecked());
        click("chkExcludeIfEmail");
        QVERIFY(box(&d, "chkExcludeIfEmail")->isChecked());

        // E-mail: one payslip a page and the watermark, nobody excluded for having an address.
        click("chkemail");
        QVERIFY(box(&d, "chkoneperpage")->isChecked());
        QVERIFY(box(&d, "chkwater")->isChecked());
        QVERIFY(!box(&d, "chkExcludeIfEmail")->isChecked());
        click("chkoneperpage");  // cannot be cleared while e-mail is on
        QVERIFY(box(&d, "chkoneperpage")->isChecked());
        click("chkExcludeIfEmail");  // nor can employees with an address be left out
        QVERIFY(!box(&d, "chkExcludeIfEmail")->isChecked());
        click("chkwater");  // the watermark may be cleared ...
        QVERIFY(!box(&d, "chkwater")->isChecked());
        click("chkSickLeave");  // ... and comes back with the next option
        QVERIFY(box(&d, "chkwater")->isChecked());
        QVERIFY(box(&d, "chkSickLeave")->isChecked());
        PayslipOptions o = d.options();
        QVERIFY(o.sendEmail && o.onePerPage && o.watermark && o.showSickLeave && !o.excludeIfEmail);

        // E-mail off again: the two follow it.
        click("chkemail");
        QVERIFY(!box(&d, "chkoneperpage")->isChecked());
        QVERIFY(!box(&d, "chkwater")->isChecked());
        click("chkoneperpage");
        click("chkoneperpage");
        QVERIFY(!box(&d, "chkoneperpage")->isChecked());

        // A signature puts each payslip on a page of its own.
        click("chkSign3");
        QVERIFY(box(&d, "chkoneperpage")->isChecked());
        click("chkoneperpage");
        QVERIFY(!box(&d, "chkoneperpage")->isChecked());  // and may be cleared afterwards
        click("chkSign3");
        QVERIFY(!box(&d, "chkoneperpage")->isChecked());  // clearing a signature changes nothing
        QCOMPARE(d.options().signatures, (std::array<bool, 4>{false, false, false, false}));
        click("chkSign2");
        QCOMPARE(d.options().signatures, (std::array<bool, 4>{false, true, false, false}));
    }

    void minLinesAndComment()
    {
        Settings settings(settingsPath());
        PayslipOptionsWindow d(settings);
        d.show();
        QApplication::setActiveWindow(&d);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        auto* lines = child<QLineEdit>(&d, "edtMinLines");
        lines->setFocus();
        lines->setText("1x");
        QCOMPARE(d.options().minLines, 17);  // not a whole number: 17
        child<QPlainTextEdit>(&d, "memNote")->setFocus();  // leaving the box puts 17 in it
        QCOMPARE(lines->text(), QStringLiteral("17"));
        lines->setText("25");
        QCOMPARE(d.options().minLines, 25);

        // The comment keeps 150 characters; its lines are the comment's lines.
        auto* note = child<QPlainTextEdit>(&d, "memNote");
        note->setPlainText("First line\nSecond line");
        QCOMPARE(d.options().comment, (QStringList{"First line", "Second line"}));
        note->setPlainText(QString(200, u'x'));
        QCOMPARE(note->toPlainText().size(), kMaxCommentLength);
        note->clear();
        QTest::keyClicks(note, QString(160, u'y'));
        QCOMPARE(note->toPlainText(), QString(150, u'y'));

        // OK with a bad Min. Lines puts 17 in and closes.
        lines->setText("");
        QTest::mouseClick(child<QPushButton>(&d, "btnOK"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(lines->text(), QStringLiteral("17"));
    }

    // ---- ShowPayslips: dialog, preview, e-mail

    void previewAndEmail_data() { TestDatabases::addBackendRows(); }
    void previewAndEmail()
    {
        QFETCH(db::Backend, backend);
        PayslipFixture f = PayslipFixture::make(m_dbs, backend, settingsPath());
        Settings settings(settingsPath());
        StandInMailSender sender;
        PayslipContext ctx;
        ctx.db = f.db.get();
        ctx.settings = &settings;
        ctx.currency = PayslipCurrency::forState(2);
        ctx.sender = &sender;

        // The dialog: e-mail after the preview, as pictures (the company's
        // setting, kept in its database); the check names what the payslips
        // lack before anything prints.
        QString check;
        QSize dialogSize;
        whenShown("frmPayslipOp", [&check, &dialogSize](QWidget* w) {
            check = child<QPlainTextEdit>(w, "memCheck")->toPlainText();
            dialogSize = w->frameGeometry().size();
            w->grab().save(lark::test::screenshotFolder() + "/payslip-options.png");
            QTest::mouseClick(box(w, "chkemail"), Qt::LeftButton);
            auto* attach = child<QComboBox>(w, "cboAttach");
            attach->setCurrentIndex(attach->findText("Picture (JPEG)"));
            QTest::mouseClick(child<QPushButton>(w, "btnOK"), Qt::LeftButton);
        });
        int previewPages = -1;
        QString previewTitle;
        whenShown("frmPreview", [&](QWidget* w) {
            auto* preview = qobject_cast<ReportPreview*>(w);
            previewPages = preview ? preview->pageCount() : -2;
            previewTitle = w->windowTitle();
            QTest::mouseClick(child<QToolButton>(w, "btnClose"), Qt::LeftButton);
        });
        m_script.answer(Answer::Yes);  // the run is not final: mail all the same
        m_script.answer(Answer::Yes);  // "LARK is about attempt to send [2] E-Mails !"
        QVERIFY(ShowPayslips(ctx, -1, 2026, 3, "M", -1, -1, true));
        QCOMPARE(previewPages, 2);  // Maria and Joe, one page each
        QCOMPARE(previewTitle, QStringLiteral("LARK - Payslips - Year: 2026  Process No. 3"));
        QVERIFY2(check.contains("No designation (Position) for 4 employees: 1 Maria Camilleri, 2 Ġużeppi Borg"),
                 qPrintable(check));
        QCOMPARE(PayslipSettingsRepository(*f.db).mailSettings().attachment, MailAttachment::Picture);
        QVERIFY2(dialogSize.width() <= 1366 && dialogSize.height() <= 768,
                 qPrintable(QStringLiteral("%1 x %2").arg(dialogSize.width()).arg(dialogSize.height())));
        QVERIFY(m_script.scriptUsedUp());
        QCOMPARE(m_script.texts(),
                 (QStringList{"Payroll Run No.3 / 2026 is NOT FINALISED: its figures may still change.\r\rSend the "
                              "payslips by e-mail all the same ?",
                              "LARK is about attempt to send [2] E-Mails !\r\rConfirm ?",
                              "LARK finished Sending E-Mails.\r\r[2] E-Mails have been sent.\r\rPlease check your SENT "
                              "ITEMS folder to confirm that all mail has been sent !"}));

        QCOMPARE(sender.sent.size(), std::size_t(2));
        const mail::MailMessage& maria = sender.sent[0];
        QCOMPARE(maria.toAddress, QStringLiteral("maria.camilleri@example.com"));
        QCOMPARE(maria.subject, QStringLiteral("Payslip: 2026/3/M"));
        QCOMPARE(maria.fromName, QStringLiteral("HR Department"));
        QCOMPARE(maria.body, QStringLiteral("Dear Maria,\r\rPlease find attached Payslip for Payroll Process No.3 for the "
                                            "Year 2026\r\rKind Regards,\r\rHuman Resources Department"));
        QCOMPARE(maria.attachments.size(), std::size_t(1));
        QCOMPARE(maria.attachments[0].fileName, QStringLiteral("ps000001.jpg"));
        QCOMPARE(maria.attachments[0].contentType, QStringLiteral("image/jpeg"));
        const mail::MailMessage& joe = sender.sent[1];
        QCOMPARE(joe.toAddress, QStringLiteral("jo@b.mt"));
        QCOMPARE(joe.attachments[0].fileName, QStringLiteral("ps000004.jpg"));
        QVERIFY(joe.body.startsWith("Dear Joe,"));

        // Each picture is a grey-scale page of that employee's payslip: the
        // same bytes as his page drawn again.
        PayslipOptions o;
        o.sendEmail = true;
        o.watermark = true;  // ticked with the e-mail
        const PayslipReport again(loadPayslipRun(*f.db, {-1, 2026, 3, "M", -1, -1}, -1, -1, false), o,
                                PayslipCurrency::forState(2));
        const PayslipPages pages = again.build();
        QCOMPARE(pages.employeesOnPage, (std::vector<std::vector<int>>{{1}, {4}}));
        QCOMPARE(maria.attachments[0].data, payslipPicture(pages.model.pages[0]));
        QCOMPARE(joe.attachments[0].data, payslipPicture(pages.model.pages[1]));
        const QImage picture = decode(joe.attachments[0].data);
        QVERIFY(!picture.isNull());
        QVERIFY(picture.isGrayscale());
        QVERIFY(picture.width() > 1000);  // an A4 page at 150 dpi is 1240 wide
        QVERIFY(maria.attachments[0].data != joe.attachments[0].data);
    }

    // The first employee of the range has no address: the next one's payslip
    // still goes to the next one only.
    void emailSkipsTheFirstEmployee_data() { TestDatabases::addBackendRows(); }
    void emailSkipsTheFirstEmployee()
    {
        QFETCH(db::Backend, backend);
        PayslipFixture f = PayslipFixture::make(m_dbs, backend, settingsPath());
        f.db->exec("update tblEmp set Email = ? where EmpNo = 1", {QStringLiteral("  maria@x  ")});  // 7 once trimmed, with "@"
        f.db->exec("update tblEmp set Email = ? where EmpNo = 2", {QStringLiteral("borg@example.com")});
        f.db->exec("update tblEmp set Email = ? where EmpNo = 1", {QStringLiteral("maria")});  // no "@": not usable
        Settings settings(settingsPath());
        StandInMailSender sender;
        sender.refuse << "borg@example.com";
        PayslipContext ctx{f.db.get(), &settings, PayslipCurrency::forState(1), 1.0, &sender, nullptr};
        whenShown("frmPayslipOp", [](QWidget* w) {
            QTest::mouseClick(box(w, "chkemail"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(w, "btnOK"), Qt::LeftButton);
        });
        whenShown("frmPreview", [](QWidget* w) { w->close(); });
        m_script.answer(Answer::Yes).answer(Answer::Yes);
        QVERIFY(ShowPayslips(ctx, -1, 2026, 3, "M", -1, -1, true));
        // Maria (no "@") and Rita (too short) are left out; Ġużeppi's
        // server refuses, which is reported, and Joe's goes, as a PDF.
        QCOMPARE(sender.sent.size(), std::size_t(1));
        QCOMPARE(sender.sent[0].toAddress, QStringLiteral("jo@b.mt"));
        QCOMPARE(sender.sent[0].attachments[0].fileName, QStringLiteral("ps000004.pdf"));
        QCOMPARE(sender.sent[0].attachments[0].contentType, QStringLiteral("application/pdf"));
        const QStringList texts = m_script.texts();
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts[1], QStringLiteral("LARK is about attempt to send [2] E-Mails !\r\rConfirm ?"));
        QCOMPARE(texts[2], QStringLiteral("Error sending this e-mail:\rDear Ġużeppi,\r\rPlease find attached Payslip for "
                                          "Payroll Process No.3 for the Year 2026\r\rKind Regards,\r\rHuman Resources "
                                          "Department\r\rStand-in mail server: mailbox borg@example.com unavailable"));
        QCOMPARE(m_script.shown()[2].kind, MessageKind::Error);
        QVERIFY(texts[3].contains("[1] E-Mails have been sent."));
        // The log has both: Ġużeppi's failure, Joe's payslip sent.
        const auto log = PayslipMailLog(*f.db).entries("M", 2026, 3);
        QCOMPARE(log.size(), std::size_t(2));
        QCOMPARE(log[0].empNo, 2);
        QCOMPARE(log[0].status, MailStatus::Failed);
        QCOMPARE(log[1].status, MailStatus::Sent);

        // The same through the logic: the PDF sent to Joe is Joe's page.
        PayslipOptions o;
        o.sendEmail = true;
        o.watermark = true;
        const PayslipReport r(loadPayslipRun(*f.db, {-1, 2026, 3, "M", -1, -1}, -1, -1, false), o,
                            PayslipCurrency::forState(1));
        const PayslipPages pages = r.build();
        QCOMPARE(pages.employeesOnPage, (std::vector<std::vector<int>>{{2}, {4}}));
        QVERIFY(pages.model.findText("Emp. Ref: 4  -  Joe Mifsud  [456789M]")->page == 1);
        const QString pdf = m_tmp.filePath("joe.pdf");
        {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(sender.sent[0].attachments[0].data);
        }
        const QString text = lark::test::toolOutput("pdftotext", {"-layout", pdf, "-"});
        QVERIFY2(text.contains("Joe Mifsud [456789M]"), qPrintable(text));
        QVERIFY(!text.contains("Borg"));
    }

    // "Employee Password...": the number, the password twice, kept in the
    // user's secret store under the company's key (its settings stored
    // first); two passwords that differ keep nothing.
    void employeePasswordButton()
    {
        PayslipFixture f = PayslipFixture::make(m_dbs, db::Backend::SQLite, settingsPath());
        Settings settings(settingsPath());
        PayslipContext ctx{f.db.get(), &settings, PayslipCurrency::forState(2), 1.0, nullptr, nullptr};
        whenShown("frmPayslipOp", [](QWidget* w) {
            auto* protect = child<QComboBox>(w, "cboPassword");
            protect->setCurrentIndex(protect->findText("Password kept for each employee"));
            QTest::mouseClick(child<QPushButton>(w, "btnEmpPassword"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(w, "btnEmpPassword"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(w, "btnCancel"), Qt::LeftButton);
        });
        m_script.answerText("4").answerText("Ħobż-4").answerText("Ħobż-4");
        m_script.answerText("1").answerText("one").answerText("two");
        QVERIFY(!ShowPayslips(ctx, -1, 2026, 3, "M", -1, -1, true));
        QVERIFY(m_script.scriptUsedUp());
        const QStringList texts = m_script.texts();
        QVERIFY(texts.contains("The payslip password of Employee No. 4 is kept."));
        QVERIFY(texts.contains("The two passwords differ: nothing has been kept."));
        const PayslipMailSettings stored = PayslipSettingsRepository(*f.db).mailSettings();
        QVERIFY(!stored.secretsKey.isEmpty());
        QCOMPARE(stored.rule, PasswordRule::None);  // the dialog was cancelled: the rule is not changed
        QCOMPARE(SecretStore().read(employeePasswordName(stored.secretsKey, 4)), QStringLiteral("Ħobż-4"));
        QCOMPARE(SecretStore().read(employeePasswordName(stored.secretsKey, 1)), QString());
    }

    // "No" sends nothing; a mail server that is not set up is reported.
    void emailAbortedOrNotSetUp()
    {
        PayslipFixture f = PayslipFixture::make(m_dbs, db::Backend::SQLite, settingsPath());
        Settings settings(settingsPath());
        StandInMailSender sender;
        PayslipContext ctx{f.db.get(), &settings, PayslipCurrency::forState(2), 1.0, &sender, nullptr};
        auto emailOn = [](QWidget* w) {
            QTest::mouseClick(box(w, "chkemail"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(w, "btnOK"), Qt::LeftButton);
        };
        whenShown("frmPayslipOp", emailOn);
        whenShown("frmPreview", [](QWidget* w) { w->close(); });
        m_script.answer(Answer::No);
        QVERIFY(ShowPayslips(ctx, -1, 2026, 3, "M", -1, -1, true));
        QVERIFY(sender.sent.empty());
        QCOMPARE(m_script.lastText(), QStringLiteral("E-Mail transmission ABORTED by User !"));

        // Without a stand-in the mail server of larkset.ini is used: none is set up.
        m_script.clear();
        ctx.sender = nullptr;
        whenShown("frmPayslipOp", emailOn);
        whenShown("frmPreview", [](QWidget* w) { w->close(); });
        QVERIFY(ShowPayslips(ctx, -1, 2026, 3, "M", -1, -1, true));
        QCOMPARE(m_script.texts(), (QStringList{"No mail server is set up: larkset.ini [Mail] Server is empty.\r\rThe "
                                                "payslips have not been sent."}));
    }

    // Cancel, nothing to print, a run that is not there; one employee without the dialog.
    void showPayslipsEdges()
    {
        PayslipFixture f = PayslipFixture::make(m_dbs, db::Backend::SQLite, settingsPath());
        Settings settings(settingsPath());
        PayslipContext ctx{f.db.get(), &settings, PayslipCurrency::forState(2), 1.0, nullptr, nullptr};
        whenShown("frmPayslipOp", [](QWidget* w) { QTest::mouseClick(child<QPushButton>(w, "btnCancel"), Qt::LeftButton); });
        QVERIFY(!ShowPayslips(ctx, -1, 2026, 3, "M", -1, -1, true));
        QVERIFY(m_script.shown().empty());

        QVERIFY(!ShowPayslips(ctx, -1, 2026, 4, "M", -1, -1, false));  // run 4 is not processed
        QCOMPARE(m_script.lastText(), QStringLiteral("There are no payslips to print for this selection."));
        QVERIFY(!ShowPayslips(ctx, -1, 2026, 13, "M", -1, -1, false));
        QCOMPARE(m_script.lastText(), QStringLiteral("There is no payroll run 13 of 2026 for the frequency \"M\"."));

        // The employee window's call: one employee, no dialog, the dialog's defaults.
        int pages = -1;
        QString first;
        whenShown("frmPreview", [&](QWidget* w) {
            auto* p = qobject_cast<ReportPreview*>(w);
            pages = p->pageCount();
            const auto texts = p->model().texts();
            for (const auto& t : texts)
                if (t.text.startsWith("Emp. Ref:")) {
                    first = t.text;
                    break;
                }
            w->close();
        });
        QVERIFY(ShowPayslips(ctx, 2, 2026, 2, "M", -1, -1, false));
        QCOMPARE(pages, 1);
        QCOMPARE(first, QStringLiteral("Emp. Ref: 2  -  Ġużeppi Borg  [234567M]"));
    }

    // The employee window's call: each run of the range in turn, no dialog;
    // runs without his payslip are passed over.
    void employeePayslips_data() { TestDatabases::addBackendRows(); }
    void employeePayslips()
    {
        QFETCH(db::Backend, backend);
        PayslipFixture f = PayslipFixture::make(m_dbs, backend, settingsPath());
        Settings settings(settingsPath());
        PayslipContext ctx{f.db.get(), &settings, PayslipCurrency::forState(2), 1.0, nullptr, nullptr};
        QStringList titles;
        QStringList employees;
        std::function<void(QWidget*)> look = [&](QWidget* w) {
            titles << w->windowTitle();
            for (const auto& t : qobject_cast<ReportPreview*>(w)->model().texts())
                if (t.text.startsWith("Emp. Ref:"))
                    employees << t.text;
            w->close();
            if (titles.size() < 3)
                whenShown("frmPreview", look);
        };
        whenShown("frmPreview", look);
        QCOMPARE(ShowEmployeePayslips(ctx, 2, "M", 2026, 1, 4), 3);
        QCOMPARE(titles, (QStringList{"LARK - Payslips - Year: 2026  Process No. 1", "LARK - Payslips - Year: 2026  Process No. 2",
                                      "LARK - Payslips - Year: 2026  Process No. 3"}));
        QCOMPARE(employees, QStringList(3, "Emp. Ref: 2  -  Ġużeppi Borg  [234567M]"));
        QVERIFY(m_script.shown().empty());
        // An employee with no payslip in the range: one message.
        QCOMPARE(ShowEmployeePayslips(ctx, 9, "M", 2026, 1, 3), 0);
        QCOMPARE(m_script.texts(), (QStringList{"There are no payslips to print for this selection."}));
    }

    // Without a preview for each, the employee's payslips go straight to the
    // printer; a printer that cannot be used stops them with the reason.
    void employeePayslipsPrinted()
    {
        PayslipFixture f = PayslipFixture::make(m_dbs, db::Backend::SQLite, settingsPath());
        Settings settings(settingsPath());
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        const QString file = m_tmp.filePath("employee-slips.pdf");
        pdf.setOutputFileName(file);
        PayslipContext ctx{f.db.get(), &settings, PayslipCurrency::forState(2), 1.0, nullptr, &pdf};
        // A preview would block the call: close it, and remember it came.
        bool previewed = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frmPreview" && w->isVisible()) {
                    previewed = true;
                    w->close();
                }
        });
        watch.start(20);
        QCOMPARE(ShowEmployeePayslips(ctx, 2, "M", 2026, 1, 3, false), 3);
        QVERIFY(!previewed);
        QVERIFY(m_script.shown().empty());
        QVERIFY(QFileInfo(file).size() > 1000);

        settings.set(Keys::DefaultPrinter, "No Such Printer");
        ctx.printer = nullptr;
        QCOMPARE(ShowEmployeePayslips(ctx, 2, "M", 2026, 1, 3, false), 0);
        QCOMPARE(m_script.texts().size(), 1);
        QVERIFY2(m_script.texts()[0].contains("No Such Printer") &&
                     m_script.texts()[0].contains("run 1 onwards have not been printed"),
                 qPrintable(m_script.texts()[0]));
        QVERIFY(!previewed);
    }

    // The preview's CSV and text exports carry whole payslips.
    void previewExports()
    {
        PayslipFixture f = PayslipFixture::make(m_dbs, db::Backend::SQLite, settingsPath());
        Settings settings(settingsPath());
        PayslipContext ctx{f.db.get(), &settings, PayslipCurrency::forState(0), 1.0, nullptr, nullptr};
        const QString csv = m_tmp.filePath("slips.csv");
        const QString txt = m_tmp.filePath("slips.txt");
        m_script.answerText(csv).answerText(txt);
        whenShown("frmPreview", [](QWidget* w) {
            QTest::mouseClick(child<QToolButton>(w, "btnExportCsv"), Qt::LeftButton);
            QTest::mouseClick(child<QToolButton>(w, "btnExportText"), Qt::LeftButton);
            w->close();
        });
        QVERIFY(ShowPayslips(ctx, -1, 2026, 3, "M", 2, -1, false));  // department 2: Ġużeppi and Joe
        QFile c(csv);
        QVERIFY(c.open(QIODevice::ReadOnly));
        const QString csvText = QString::fromUtf8(c.readAll());
        QVERIFY(csvText.startsWith("EmpNo,Name,Surname,Line,Description,Units,Rate,Amount (Lm),Amount (€),Oper\r\n"));
        QVERIFY(csvText.contains("2,Ġużeppi,Borg,SA,Shift Allowance,,,100.00,232.94,+\r\n"));
        QVERIFY(!csvText.contains("\r\n1,Maria"));
        QFile t(txt);
        QVERIFY(t.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(t.readAll());
        QVERIFY(text.contains("Emp. Ref: 4  -  Joe Mifsud  [456789M]\n"));
        QVERIFY(text.contains(" Year To Date Totals\n"));
    }

    // ---- The menu command

    void menuStandard()
    {
        const QString home = m_tmp.filePath("home");
        QDir().mkpath(home);
        ProgramFolder::init(home);
        Settings settings(home + "/larkset.ini");
        settings.set(Keys::PopupActive, 0);
        db::DataSourceRegistry sources;
        auto registry = db::CompanyRegistry::openOrCreate(settings.registryDatabasePath());
        db::createCompany(*registry, sources, {"QRM", "Ħal Qormi Bakery Ltd", {}});
        shell::DataModule data(sources);
        QString message;
        QVERIFY2(data.connect({"Ħal Qormi Bakery Ltd", "QRM", {}, "ODBC"}, &message), qPrintable(message));
        PayslipFixture::populate(data.pay(), home + "/larkset.ini", 1);
        shell::OpenAuthenticator login;
        shell::MainWindow main({&settings, &data, &login, nullptr, {}});
        main.show();
        QVERIFY(main.logIn(false));
        QVERIFY(!main.menuItem("Standard1")->isEnabled());
        reports::installPayslipCommands(main, data);
        main.applyMenuSecurity();
        QVERIFY(main.menuItem("Standard1")->isEnabled());

        // Run 3 of 2026, section 1; the dialog's defaults; the preview.
        whenShown("frmSelYearRunDepSec", [](QWidget* w) {
            auto* year = child<QComboBox>(w, "cmbYear");
            year->setCurrentIndex(year->findData(2026));
            auto* frq = child<QComboBox>(w, "cmbFrq");
            frq->setCurrentIndex(frq->findData("M"));
            auto* run = child<QComboBox>(w, "cmbRun");
            run->setCurrentIndex(run->findData(3));
            auto* sec = child<QComboBox>(w, "cmbSec");
            QCheckBox* allSec = child<QCheckBox>(w, "chkAllSec");
            if (allSec->isChecked())
                allSec->click();
            sec->setCurrentIndex(sec->findData(1));
            child<QPushButton>(w, "btnOK")->click();
        });
        whenShown("frmPayslipOp", [](QWidget* w) { child<QPushButton>(w, "btnOK")->click(); });
        QStringList employees;
        QString currencyHead;
        whenShown("frmPreview", [&](QWidget* w) {
            for (const auto& t : qobject_cast<ReportPreview*>(w)->model().texts()) {
                if (t.text.startsWith("Emp. Ref:"))
                    employees << t.text.section("  -  ", 0, 0);
                if (t.text == "(Lm)")
                    currencyHead = t.text;
            }
            w->close();
        });
        main.menuItem("Standard1")->trigger();
        QCOMPARE(employees, (QStringList{"Emp. Ref: 1", "Emp. Ref: 2"}));  // section 1
        QCOMPARE(currencyHead, QStringLiteral("(Lm)"));  // the company is in state 1: liri beside
        main.close();
    }

    // The customers' layouts on the Payslips menu: enabled once installed,
    // the options dialog always shown with the boxes the layout forces set
    // and disabled, and the preview in that layout.
    void menuVariants_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("forcedOn");
        QTest::addColumn<QStringList>("forcedOff");
        QTest::addColumn<QString>("mark");  // a text only that layout prints
        QTest::newRow("Lombard") << "mnuLombard" << QStringList{"chkoneperpage"}
                                 << QStringList{"chkemail", "chkSign1", "chkSign4", "chkSickLeave", "chkSpecLeave",
                                                "chkwater", "chkAddress"}
                                 << "27-Mar-2026";
        QTest::newRow("Brennan") << "mnuBWFPayslip" << QStringList()
                                 << QStringList{"chkAddress", "chkExcludeIfEmail", "chkLveAllYr"} << "1 Euro = Lm 0.429300";
        QTest::newRow("Oakridge") << "mnuOKAPayslip" << QStringList() << QStringList()
                                  << "Method of Payment: [ ]Direct Credit /  [ ] Cheque - Cheque No.____________________ ";
    }
    void menuVariants()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, forcedOn);
        QFETCH(QStringList, forcedOff);
        QFETCH(QString, mark);
        const QString home = m_tmp.filePath("home-" + item);
        const QString code = QString::fromLatin1(QTest::currentDataTag()).left(3).toUpper();  // a data source of its own
        QDir().mkpath(home);
        ProgramFolder::init(home);
        Settings settings(home + "/larkset.ini");
        settings.set(Keys::PopupActive, 0);
        db::DataSourceRegistry sources;
        auto registry = db::CompanyRegistry::openOrCreate(settings.registryDatabasePath());
        db::createCompany(*registry, sources, {code, "Ħal Qormi Bakery Ltd", {}});
        shell::DataModule data(sources);
        QString message;
        QVERIFY2(data.connect({"Ħal Qormi Bakery Ltd", code, {}, "ODBC"}, &message), qPrintable(message));
        PayslipFixture::populate(data.pay(), home + "/larkset.ini", 1);
        shell::OpenAuthenticator login;
        shell::MainWindow main({&settings, &data, &login, nullptr, {}});
        main.show();
        QVERIFY(main.logIn(false));
        QVERIFY(!main.menuItem(item)->isEnabled());
        reports::installPayslipCommands(main, data);
        main.applyMenuSecurity();
        QVERIFY(main.menuItem(item)->isEnabled());

        whenShown("frmSelYearRunDepSec", [](QWidget* w) {
            auto* year = child<QComboBox>(w, "cmbYear");
            year->setCurrentIndex(year->findData(2026));
            auto* frq = child<QComboBox>(w, "cmbFrq");
            frq->setCurrentIndex(frq->findData("M"));
            auto* run = child<QComboBox>(w, "cmbRun");
            run->setCurrentIndex(run->findData(3));
            child<QPushButton>(w, "btnOK")->click();
        });
        bool dialogShown = false;
        whenShown("frmPayslipOp", [&](QWidget* w) {
            dialogShown = true;
            for (const QString& name : forcedOn) {
                QVERIFY2(box(w, qPrintable(name))->isChecked(), qPrintable(name));
                QVERIFY2(!box(w, qPrintable(name))->isEnabled(), qPrintable(name));
            }
            for (const QString& name : forcedOff) {
                QVERIFY2(!box(w, qPrintable(name))->isChecked(), qPrintable(name));
                QVERIFY2(!box(w, qPrintable(name))->isEnabled(), qPrintable(name));
            }
            auto* payDate = child<QLineEdit>(w, "edtPayDate");
            QCOMPARE(payDate->text(), QStringLiteral("31/03/2026"));  // the end of the run chosen
            QCOMPARE(payDate->isReadOnly(), item != "mnuLombard");
            if (!payDate->isReadOnly())
                payDate->setText("27/03/2026");
            child<QPushButton>(w, "btnOK")->click();
        });
        QStringList texts;
        int pages = 0;
        whenShown("frmPreview", [&](QWidget* w) {
            const PageModel& model = qobject_cast<ReportPreview*>(w)->model();
            pages = model.pageCount();
            for (const auto& t : model.texts())
                texts << t.text;
            w->close();
        });
        main.menuItem(item)->trigger();
        QVERIFY(dialogShown);
        QVERIFY2(texts.contains(mark), qPrintable(mark));
        // Lombard: one payslip a sheet (four employees).
        if (item == "mnuLombard")
            QCOMPARE(pages, 4);
        main.close();
    }
};

QTEST_MAIN(TestPayslipForms)
#include "tst_payslips_forms.moc"
