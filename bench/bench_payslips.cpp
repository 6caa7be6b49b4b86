// The payslips of a processed monthly run to PDF, beside the same pages'
// texts drawn straight onto a PDF writer in the same run; then mailing each
// employee his payslip as a PDF to an SMTP server on the loopback interface
// (logged, as the clerk's send is), beside making the same PDFs without
// mail, with the process's peak memory.
#include "Harness.h"

#include "DemoCompany.h"
#include "database/SchemaManager.h"
#include "payroll/PayrollEngine.h"
#include "reports/Render.h"
#include "reports/payslip/PayslipData.h"
#include "reports/payslip/PayslipMail.h"
#include "reports/payslip/PayslipPdf.h"
#include "reports/payslip/PayslipReport.h"
#include "mail/SmtpMailSender.h"
#include "payslips/LoopbackSmtpServer.h"

#include <sys/resource.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

using namespace lark;

namespace {

// Answers every question Yes and says nothing: nobody watches a benchmark.
class YesPrompter : public Prompter {
public:
    void message(MessageKind, const QString&, const QString&) override {}
    Answer ask(MessageKind, const QString&, Buttons, const QString&) override { return Answer::Yes; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> chooseFile(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return {}; }
};

long peakMegabytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int employees = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1400;  // about 1,000 monthly
    QTemporaryDir dir;
    db::ConnectionSpec location;
    location.database = dir.filePath(QStringLiteral("lark.db"));
    auto db = db::createDatabase(location, db::DatabaseKind::Payroll);
    demo::DemoOptions o;
    o.employees = employees;
    o.year = 2026;
    demo::fillDemoCompany(*db, o);
    Settings settings(dir.filePath(QStringLiteral("larkset.ini")));
    payroll::PayrollEngine engine(*db, settings);
    engine.processRun(engine.loadRun(payroll::Frequency::Monthly, 2026, 1));

    reports::payslip::PayslipRequest request;
    request.year = 2026;
    request.runNo = 1;
    request.frq = QStringLiteral("M");
    reports::payslip::PayslipRun run = reports::payslip::loadPayslipRun(*db, request, -1, -1, false);
    const int slips = int(run.employees.size());
    reports::payslip::PayslipReport report(std::move(run), reports::payslip::PayslipOptions(),
                                         reports::payslip::PayslipCurrency::forState(2));
    const reports::payslip::PayslipPages pages = report.build();

    qint64 pdfBytes = 0;
    const double engine_ = bench::timePerItem(slips, [&] {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        reports::writePdf(report.build().model, out);
        pdfBytes = out.size();
    }, 3);
    // Baseline: the same texts at the same places, drawn by hand.
    const double baseline = bench::timePerItem(slips, [&] {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter writer(&out);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(96);
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        bool first = true;
        for (const reports::Page& page : pages.model.pages) {
            if (!first)
                writer.newPage();
            first = false;
            for (const reports::Item& item : page.items)
                if (const reports::TextItem* t = item.text())
                    painter.drawText(t->rect, int(t->style.align), t->text);
        }
    }, 3);
    std::printf("%d payslips, %lld sheets, PDF %lld KB\n", slips, (long long)pages.model.pages.size(),
                (long long)(pdfBytes / 1024));
    bench::report("payslips to PDF (build + render)", engine_, "same texts drawn directly", baseline);

    // Mailing: every employee gets an address; each payslip is made into
    // its own PDF and sent over SMTP to the loopback server, every message
    // logged before and after.
    db->exec(QStringLiteral("update tblEmp set Email = 'employee' || EmpNo || '@example.com'"));
    // The company as the programs open it (write-ahead log), for the mail log.
    auto live = db::openDatabase(location, db::DatabaseKind::Payroll);
    reports::payslip::PayslipOptions mailing;
    mailing.sendEmail = true;
    const reports::payslip::PayslipReport toMail(
        reports::payslip::loadPayslipRun(*live, request, -1, -1, false), mailing,
        reports::payslip::PayslipCurrency::forState(2));
    const reports::payslip::PayslipPages mailPages = toMail.build();
    const auto mails = reports::payslip::PayslipReport::mailList(mailPages, toMail);
    const long count = long(mails.size());
    const double pdfOnly = bench::timePerItem(count, [&] {
        for (const auto& m : mails)
            bench::keep(reports::payslip::payslipPdf(mailPages.model, m.pages));
    }, 2);
    test::LoopbackSmtpServer server(false);
    mail::SmtpServer smtp;
    smtp.host = QStringLiteral("127.0.0.1");
    smtp.port = server.port();
    smtp.sender = QStringLiteral("payroll@example.com");
    smtp.security = mail::SmtpSecurity::LoopbackPlain;
    mail::SmtpMailSender sender(smtp);
    YesPrompter yes;
    reports::payslip::MailPlan plan;
    plan.alreadySent = reports::payslip::AlreadySent::Resend;
    int sent = 0;
    const double mailed = bench::timePerItem(count, [&] {
        sent = reports::payslip::mailPayslips(*live, toMail, mailPages, sender, yes, plan).sent;
    }, 2);
    std::printf("%ld payslips mailed (%d in the last round, %d taken by the server), peak memory %ld MB\n", count,
                sent, server.taken(), peakMegabytes());
    bench::report("payslips mailed as PDF (SMTP, logged)", mailed, "the same PDFs made, not mailed", pdfOnly);
    return 0;
}
