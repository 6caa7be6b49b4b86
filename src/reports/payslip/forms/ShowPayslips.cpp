#include "reports/payslip/forms/ShowPayslips.h"

#include "core/OutputFile.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/SecretStore.h"
#include "mail/SmtpMailSender.h"
#include "reports/BandedReport.h"
#include "reports/Export.h"
#include "reports/forms/ReportPreview.h"
#include "database/ExclusiveLock.h"
#include "reports/payslip/PayslipCheck.h"
#include "reports/payslip/PayslipData.h"
#include "reports/payslip/PayslipMail.h"
#include "reports/payslip/PayslipSettings.h"
#include "reports/payslip/forms/PayslipOptionsWindow.h"
#include "reports/print/ReportPrinter.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QToolButton>

#include <memory>

namespace lark::reports::payslip {

namespace {

std::optional<QString> chooseExportFile(const QString& caption, const QString& filter, const QString& suffix)
{
    return OutputFile::chooseForSaving(caption, ProgramFolder::file(QStringLiteral("payslips.") + suffix), filter, suffix);
}

bool writeUtf8(const QString& text, const QString& path, QString* error)
{
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The preview's CSV and text exports carry whole payslips: the CSV one row
// per printed line with the employee's number and name, the text every
// payslip with its boxes.
void useSlipExports(ReportPreview& preview, const PayslipReport& report)
{
    if (auto* csv = preview.findChild<QToolButton*>(QStringLiteral("btnExportCsv"))) {
        csv->disconnect();
        QObject::connect(csv, &QToolButton::clicked, &preview, [&report] {
            const auto path = chooseExportFile(QStringLiteral("Save the payslips as CSV"),
                                               QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"));
            QString error;
            if (path && !writeCsv(report.exportTable(), *path, &error))
                prompter().error(error, QStringLiteral("Save as CSV"));
        });
    }
    if (auto* text = preview.findChild<QToolButton*>(QStringLiteral("btnExportText"))) {
        text->disconnect();
        QObject::connect(text, &QToolButton::clicked, &preview, [&report] {
            const auto path = chooseExportFile(QStringLiteral("Save the payslips as text"),
                                               QStringLiteral("Text files (*.txt)"), QStringLiteral("txt"));
            QString error;
            if (path && !writeUtf8(report.exportText(), *path, &error))
                prompter().error(error, QStringLiteral("Save as text"));
        });
    }
}

// The mail server of the settings, with the password asked for when the
// secret store has none. Nothing when it is not set up or the user gives
// no password (he has been told).
std::unique_ptr<mail::MailSender> settingsSender(const Settings& settings)
{
    SecretStore secrets;
    mail::SmtpServer server = mail::SmtpServer::fromSettings(settings, secrets);
    if (const QString problem = server.problem(); !problem.isEmpty()) {
        prompter().error(problem + QStringLiteral("\r\rThe payslips have not been sent."));
        return nullptr;
    }
    if (server.needsPassword()) {
        const auto password = prompter().inputText(
            QStringLiteral("Mail Server"),
            QStringLiteral("Password of %1 on the mail server %2:").arg(server.user, server.describe()), QString(), true);
        if (!password || password->isEmpty()) {
            prompter().information(QStringLiteral("E-Mail transmission ABORTED by User !"));
            return nullptr;
        }
        server.password = *password;
        if (prompter().confirm(QStringLiteral("Keep this password in your private settings for the next time ?")) &&
            !secrets.write(QString::fromLatin1(mail::kMailPasswordSecret), *password))
            prompter().warning(QStringLiteral("The password could not be kept in %1.").arg(secrets.path()));
    }
    return std::make_unique<mail::SmtpMailSender>(server);
}

}  // namespace

namespace {

bool leaveInDays(const Settings& settings)
{
    return settings.get(Keys::LeaveUnit).compare(QLatin1String("Days"), Qt::CaseInsensitive) == 0;
}

// What the payslips of the run lack, for the dialog: the items, and the
// passwords under the company's rule.
QStringList checkRun(db::Database& db, const PayslipRequest& request, const PayslipMailSettings& mailSettings)
{
    try {
        const PayslipRun run = loadPayslipRun(db, request, -1, -1, false);
        QStringList lines = missingItems(run);
        if (const PasswordSource source = passwordSource(mailSettings))
            lines << missingPasswords(run, mailSettings.rule, [&source](const EmployeeSlip& e) {
                std::optional<QString> p = source(e, nullptr);
                const bool have = p.has_value();
                if (p)
                    p->fill(u'\0');
                return have;
            });
        return lines;
    } catch (const Error& e) {
        return {QStringLiteral("The run cannot be read: ") + e.message()};
    }
}

// "Employee Password...": the employee's number, then his payslip password
// twice, kept in the user's secret store under the company's key.
void askEmployeePassword(db::Database& db)
{
    const auto number = prompter().inputText(QStringLiteral("Employee Password"),
                                             QStringLiteral("Employee No. whose payslip password is to be kept:"),
                                             QString(), false);
    if (!number)
        return;
    bool ok = false;
    const int empNo = number->trimmed().toInt(&ok);
    if (!ok || empNo <= 0) {
        prompter().error(QStringLiteral("Invalid Employee Number format !"));
        return;
    }
    const auto first = prompter().inputText(QStringLiteral("Employee Password"),
                                            QStringLiteral("Payslip password of Employee No. %1 (empty: forget it):").arg(empNo),
                                            QString(), true);
    if (!first)
        return;
    const auto again = prompter().inputText(QStringLiteral("Employee Password"),
                                            QStringLiteral("The same password again:"), QString(), true);
    if (!again)
        return;
    if (*first != *again) {
        prompter().error(QStringLiteral("The two passwords differ: nothing has been kept."));
        return;
    }
    try {
        // The company's key names the secret: the stored settings are saved
        // once to make it when they never were (the dialog's choices are
        // stored only by OK).
        PayslipSettingsRepository repo(db);
        PayslipMailSettings settings = repo.mailSettings();
        if (settings.secretsKey.isEmpty())
            settings = repo.saveMailSettings(settings);
        QString error;
        if (!keepEmployeePassword(settings, empNo, *first, &error))
            prompter().error(QStringLiteral("The password could not be kept: ") + error);
        else
            prompter().information(first->isEmpty()
                                       ? QStringLiteral("The payslip password of Employee No. %1 is forgotten.").arg(empNo)
                                       : QStringLiteral("The payslip password of Employee No. %1 is kept.").arg(empNo));
    } catch (const Error& e) {
        showError(e);
    }
}

}  // namespace

std::optional<PayslipOptions> payslipOptions(const Settings& settings, int empNo, bool showOptions, QWidget* parent,
                                             PayslipVariant variant, const QDate& payDate, db::Database* db,
                                             const PayslipRequest* request)
{
    PayslipOptionsWindow dialog(settings, parent);
    dialog.setPayDate(payDate);
    if (empNo != -1)
        dialog.setEmployee(empNo);
    dialog.setVariant(variant);
    PayslipMailSettings stored;
    if (db && showOptions) {
        try {
            stored = PayslipSettingsRepository(*db).mailSettings();
            dialog.setMailSettings(stored);
            if (request)
                dialog.setCheck(checkRun(*db, *request, stored));
            dialog.setPasswordCommand([db] { askEmployeePassword(*db); });
        } catch (const Error& e) {
            showError(e);
        }
    }
    if (showOptions && dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (db && showOptions) {
        PayslipMailSettings chosen = dialog.mailSettings();
        try {
            PayslipSettingsRepository repo(*db);
            const PayslipMailSettings now = repo.mailSettings();
            chosen.secretsKey = now.secretsKey;
            if (!(chosen == now))
                repo.saveMailSettings(chosen);
        } catch (const Error& e) {
            showError(e);
        }
    }
    return dialog.options();
}

namespace {

// Loads, previews and (when asked) mails the payslips of one run. With
// `quietWhenEmpty` a run without payslips is passed over without a word.
bool previewPayslips(const PayslipContext& ctx, const Settings& settings, const PayslipRequest& request,
                     const PayslipOptions& asked, bool quietWhenEmpty, QWidget* parent)
{
    const PayslipOptions options = optionsFor(ctx.variant, asked);
    std::unique_ptr<PayslipReport> report;
    PayslipPages pages;
    try {
        // Mailing reads the run under its lock: no pass is half-way through.
        PayslipRun run = options.sendEmail ? loadRunForMail(*ctx.db, request, options)
                                           : loadPayslipRun(*ctx.db, request, options.firstEmployee(),
                                                            options.lastEmployee(), options.leaveWholeYear);
        const QString leaveProblem = run.leaveProblem;
        report = std::make_unique<PayslipReport>(std::move(run), options, ctx.currency, ctx.fontRatio, ctx.variant);
        if (!leaveProblem.isEmpty() && !report->slips().empty())
            prompter().warning(leaveLeftOutText(leaveProblem));
        if (report->slips().empty()) {
            if (!quietWhenEmpty)
                prompter().information(QStringLiteral("There are no payslips to print for this selection."));
            return false;
        }
        pages = report->build();
    } catch (const Error& e) {
        showError(e);
        return false;
    }

    {
        QPointer<ReportPreview> preview = new ReportPreview(pages.model, parent);
        preview->setObjectName(QStringLiteral("frmPreview"));
        preview->setWindowFlag(Qt::Window, true);
        preview->setAttribute(Qt::WA_DeleteOnClose, true);
        preview->setWindowModality(Qt::ApplicationModal);
        preview->setWindowTitle(PayslipReport::reportTitle() + QStringLiteral(" - ") + report->processCaption());
        if (ctx.printer)
            preview->setPrinter(ctx.printer);
        preview->setPrinterSetting(settings.get(Keys::DefaultPrinter));
        useSlipExports(*preview, *report);
        QEventLoop loop;
        QObject::connect(preview.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        preview->show();
        if (preview)
            loop.exec();
    }

    if (report->options().sendEmail) {
        std::unique_ptr<mail::MailSender> own;
        mail::MailSender* sender = ctx.sender;
        if (!sender) {
            own = settingsSender(settings);
            sender = own.get();
        }
        if (sender) {
            try {
                MailPlan plan;
                plan.settings = PayslipSettingsRepository(*ctx.db).mailSettings();
                plan.passwords = passwordSource(plan.settings);
                plan.alreadySent = AlreadySent::Ask;
                mailPayslips(*ctx.db, *report, pages, *sender, prompter(), plan,
                             [] { QCoreApplication::processEvents(); });
            } catch (const Error& e) {
                showError(e);
            }
        }
    }
    return true;
}

}  // namespace

bool ShowPayslips(const PayslipContext& ctx, int EmpNo, int Year, int RunNo, const QString& Frq, int DepId, int SecId,
                  bool ShowOptions, QWidget* parent)
{
    const Settings fallback;
    const Settings& settings = ctx.settings ? *ctx.settings : fallback;
    // Brennan's and Lombard's options are always asked for.
    const bool ask = ShowOptions || ctx.variant == PayslipVariant::Brennan || ctx.variant == PayslipVariant::Lombard;
    // "Pay Date" starts at the end of the run's period.
    QDate runEnd;
    try {
        if (ctx.db)
            runEnd = runEndDate(*ctx.db, Frq, Year, RunNo);
    } catch (const db::DbError&) {
        // The run is read again for the payslips, which tell the failure.
    }
    PayslipRequest request;
    request.empNo = EmpNo;
    request.year = Year;
    request.runNo = RunNo;
    request.frq = Frq;
    request.depId = DepId;
    request.secId = SecId;
    request.leaveInDays = leaveInDays(settings);
    const auto options = payslipOptions(settings, EmpNo, ask, parent, ctx.variant, runEnd, ctx.db, &request);
    if (!options)
        return false;
    return previewPayslips(ctx, settings, request, *options, false, parent);
}

namespace {

// Prints the payslips of one run straight to the payroll printer. False
// when there is nothing to print; a printer or read failure is told and
// thrown on as a ReportError so the caller stops.
bool printRunPayslips(const PayslipContext& ctx, const Settings& settings, const PayslipRequest& request,
                      const PayslipOptions& asked)
{
    const PayslipOptions options = optionsFor(ctx.variant, asked);
    PayslipRun run = loadPayslipRun(*ctx.db, request, options.firstEmployee(), options.lastEmployee(),
                                    options.leaveWholeYear);
    const PayslipReport report(std::move(run), options, ctx.currency, ctx.fontRatio, ctx.variant);
    if (report.slips().empty())
        return false;
    const PayslipPages pages = report.build();
    std::unique_ptr<ReportPrinterScope> scope =
        ctx.printer ? std::make_unique<ReportPrinterScope>(*ctx.printer, settings.get(Keys::DefaultPrinter))
                    : std::make_unique<ReportPrinterScope>(settings);
    QString error;
    if (!printPages(pages.model, *scope, &error))
        throw ReportError(error.toStdString());
    return true;
}

}  // namespace

int ShowEmployeePayslips(const PayslipContext& ctx, int empNo, const QString& frq, int year, int firstRun, int lastRun,
                         bool previewEach, QWidget* parent)
{
    const Settings fallback;
    const Settings& settings = ctx.settings ? *ctx.settings : fallback;
    const auto options = payslipOptions(settings, empNo, false, parent);
    int shown = 0;
    for (int run = std::min(firstRun, lastRun); run <= std::max(firstRun, lastRun); ++run) {
        PayslipRequest request;
        request.empNo = empNo;
        request.year = year;
        request.runNo = run;
        request.frq = frq;
        request.leaveInDays = leaveInDays(settings);
        if (previewEach) {
            if (previewPayslips(ctx, settings, request, *options, true, parent))
                ++shown;
            continue;
        }
        try {
            if (printRunPayslips(ctx, settings, request, *options))
                ++shown;
        } catch (const ReportError& e) {
            prompter().error(QString::fromUtf8(e.what()) +
                             QStringLiteral("\r\rThe payslips of run %1 onwards have not been printed.").arg(run));
            return shown;
        } catch (const Error& e) {
            showError(e);
            return shown;
        }
    }
    if (shown == 0)
        prompter().information(QStringLiteral("There are no payslips to print for this selection."));
    return shown;
}

}  // namespace lark::reports::payslip
