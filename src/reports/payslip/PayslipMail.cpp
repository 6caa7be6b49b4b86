#include "reports/payslip/PayslipMail.h"

#include "core/Format.h"
#include "core/SecretStore.h"
#include "database/ExclusiveLock.h"
#include "payroll/PayrollCalendar.h"
#include "reports/Render.h"
#include "reports/payslip/PayslipMailLog.h"
#include "reports/payslip/PayslipPdf.h"

#include <QBuffer>
#include <QImageWriter>

#include <algorithm>
#include <set>

namespace lark::reports::payslip {

QString payslipSubject(int year, int runNo, const QString& frq)
{
    return QStringLiteral("Payslip: %1/%2/%3").arg(year).arg(runNo).arg(frq);
}

QString payslipBody(const QString& firstName, int year, int runNo, PasswordRule rule)
{
    QString body = QStringLiteral("Dear ") + firstName + QStringLiteral(",\r\r") +
                   QStringLiteral("Please find attached Payslip for Payroll Process No.%1 for the Year %2").arg(runNo).arg(year);
    if (rule == PasswordRule::IdCard)
        body += QStringLiteral("\r\rThe payslip is protected: it opens with your ID card number.");
    else if (rule == PasswordRule::Kept)
        body += QStringLiteral("\r\rThe payslip is protected: it opens with the password you were given for your payslips.");
    return body + QStringLiteral("\r\rKind Regards,\r\rHuman Resources Department");
}

QByteArray payslipPicture(const Page& page, qreal dpi)
{
    const QImage grey = renderPage(page, dpi).convertToFormat(QImage::Format_Grayscale8);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(70);
    if (!writer.write(grey))
        return {};
    return bytes;
}

QString pdfName(int empNo) { return PayslipReport::pictureName(empNo).replace(QStringLiteral(".jpg"), QStringLiteral(".pdf")); }

PayslipRun loadRunForMail(db::Database& db, const PayslipRequest& request, const PayslipOptions& options)
{
    const auto f = payroll::frequencyFromCode(request.frq);
    if (!f)
        throw db::DbError(QStringLiteral("There is no payroll frequency \"%1\".").arg(request.frq));
    // Held while the figures are read: a pass over the run (which holds the
    // same lock) is either finished or not begun.
    const auto lock = payroll::lockFrequency(db, *f);
    return loadPayslipRun(db, request, options.firstEmployee(), options.lastEmployee(), options.leaveWholeYear);
}

QString employeePasswordName(const QString& secretsKey, int empNo)
{
    return QStringLiteral("payslip/%1/%2").arg(secretsKey).arg(empNo);
}

PasswordSource passwordSource(const PayslipMailSettings& settings)
{
    switch (settings.rule) {
    case PasswordRule::None:
        return {};
    case PasswordRule::IdCard:
        return [](const EmployeeSlip& e, QString* why) -> std::optional<QString> {
            const QString id = e.idNo.trimmed();
            if (id.isEmpty()) {
                if (why)
                    *why = QStringLiteral("Employee No. %1 has no ID card number to protect his payslip with.").arg(e.empNo);
                return std::nullopt;
            }
            return id;
        };
    case PasswordRule::Kept:
        break;
    }
    const QString key = settings.secretsKey;
    return [key](const EmployeeSlip& e, QString* why) -> std::optional<QString> {
        const SecretStore secrets;
        const QString kept = key.isEmpty() ? QString() : secrets.read(employeePasswordName(key, e.empNo));
        if (kept.isEmpty()) {
            if (why)
                *why = QStringLiteral("No payslip password is kept for Employee No. %1.").arg(e.empNo);
            return std::nullopt;
        }
        return kept;
    };
}

bool keepEmployeePassword(const PayslipMailSettings& settings, int empNo, const QString& password, QString* error)
{
    if (settings.secretsKey.isEmpty()) {
        if (error)
            *error = QStringLiteral("The company's payslip settings have not been saved yet.");
        return false;
    }
    SecretStore secrets;
    if (!secrets.write(employeePasswordName(settings.secretsKey, empNo), password)) {
        if (error)
            *error = secrets.lastError();
        return false;
    }
    return true;
}

namespace {

// "14/04/2026 at 09:30"
QString whenText(const QDateTime& at)
{
    return at.isValid() ? Format::date(at.date()) + QStringLiteral(" at ") + at.toString(QStringLiteral("HH:mm"))
                        : QStringLiteral("an unknown time");
}

QString lockName(const PayslipRun& run)
{
    return QStringLiteral("payslip mail %1 %2/%3").arg(run.frq).arg(run.year).arg(run.runNo);
}

// The attachments of one employee's message.
bool attach(const PayslipPages& pages, const PayslipMail& m, const PayslipMailSettings& settings,
            const std::optional<QString>& password, mail::MailMessage& message, QString& error)
{
    if (settings.attachment == MailAttachment::Picture) {
        for (std::size_t i = 0; i < m.pages.size(); ++i) {
            const QByteArray picture = payslipPicture(pages.model.pages[std::size_t(m.pages[i])]);
            if (picture.isEmpty()) {
                error = QStringLiteral("The payslip picture %1 cannot be made.").arg(m.fileNames[qsizetype(i)]);
                return false;
            }
            message.attachments.push_back({m.fileNames[qsizetype(i)], QStringLiteral("image/jpeg"), picture});
        }
        return true;
    }
    auto pdf = payslipPdf(pages.model, m.pages, &error);
    if (pdf && password)
        pdf = protectPdf(*pdf, *password, &error);
    if (!pdf)
        return false;
    message.attachments.push_back({pdfName(m.empNo), QStringLiteral("application/pdf"), *pdf});
    return true;
}

}  // namespace

MailOutcome mailPayslips(db::Database& db, const PayslipReport& report, const PayslipPages& pages,
                         mail::MailSender& sender, Prompter& prompter, const MailPlan& plan,
                         const std::function<void()>& between)
{
    MailOutcome outcome;
    const PayslipRun& run = report.run();
    const bool protect = plan.settings.rule != PasswordRule::None;
    auto stop = [&](const QString& why) {
        outcome.aborted = true;
        outcome.refusal = why;
        prompter.error(why);
        return outcome;
    };
    if (protect && plan.settings.attachment == MailAttachment::Picture)
        return stop(QStringLiteral("The company's payslips are protected with %1, and a picture cannot be protected: "
                                   "mail them as PDF.\r\rNo payslip has been sent.")
                        .arg(ruleCaption(plan.settings.rule)));
    if (protect && !plan.passwords)
        return stop(QStringLiteral("No password can be found for the payslips.\r\rNo payslip has been sent."));

    if (!run.final && !prompter.confirm(QStringLiteral("Payroll Run No.%1 / %2 is NOT FINALISED: its figures may "
                                                       "still change.\r\rSend the payslips by e-mail all the same ?")
                                            .arg(run.runNo)
                                            .arg(run.year))) {
        outcome.aborted = true;
        prompter.information(QStringLiteral("E-Mail transmission ABORTED by User !"));
        return outcome;
    }

    // One clerk mails a run at a time: the log read below stays true while
    // this one sends.
    std::unique_ptr<db::ExclusiveLock> lock;
    try {
        lock = std::make_unique<db::ExclusiveLock>(db, lockName(run), [](const db::LockHolder& h) {
            return QStringLiteral("The payslips of this run are being mailed by %1 (since %2).")
                .arg(h.holder, whenText(h.since));
        });
    } catch (const db::DbError& e) {
        return stop(e.message() + QStringLiteral("\r\rNo payslip has been sent."));
    }

    std::vector<PayslipMail> mails = PayslipReport::mailList(pages, report);
    const std::map<int, EmployeeMailState> log = PayslipMailLog(db).states(run.frq, run.year, run.runNo);
    auto wentOut = [&log](int emp) {
        const auto it = log.find(emp);
        return it != log.end() && it->second.wentOut();
    };
    QDateTime last;
    for (const PayslipMail& m : mails)
        if (wentOut(m.empNo)) {
            ++outcome.alreadySent;
            const QDateTime at = log.at(m.empNo).lastSent;
            if (!last.isValid() || at > last)
                last = at;
        }
    bool leaveOutSent = plan.onlyUnsent;
    if (!plan.onlyUnsent && outcome.alreadySent > 0) {
        const QString question =
            QStringLiteral("[%1] of these %2 payslips have already been sent by e-mail (the last on %3).\r\r"
                           "Send those %1 again ?")
                .arg(outcome.alreadySent)
                .arg(mails.size())
                .arg(whenText(last));
        switch (plan.alreadySent) {
        case AlreadySent::Resend:
            break;
        case AlreadySent::Skip:
            leaveOutSent = true;
            break;
        case AlreadySent::Refuse:
            outcome.aborted = true;
            outcome.refusal = question;
            return outcome;
        case AlreadySent::Ask:
            leaveOutSent = !prompter.confirm(question);
            break;
        }
    }
    if (leaveOutSent)
        mails.erase(std::remove_if(mails.begin(), mails.end(), [&](const PayslipMail& m) { return wentOut(m.empNo); }),
                    mails.end());
    if (mails.empty()) {
        outcome.aborted = true;
        prompter.information(plan.onlyUnsent ? QStringLiteral("Every payslip of this selection has gone: there is "
                                                              "none to send again.")
                                             : QStringLiteral("Every payslip of this selection has already been "
                                                              "sent: nothing was sent."));
        return outcome;
    }

    outcome.asked = true;
    if (!prompter.confirm(QStringLiteral("LARK is about attempt to send [%1] E-Mails !\r\rConfirm ?").arg(mails.size()))) {
        outcome.aborted = true;
        prompter.information(QStringLiteral("E-Mail transmission ABORTED by User !"));
        return outcome;
    }

    std::map<int, const EmployeeSlip*> employees;
    for (const PrintedSlip& s : report.slips())
        employees[s.employee->empNo] = s.employee;
    PayslipMailLog mailLog(db);
    const QString who = db::ExclusiveLock::thisHolder();
    // The outcome of the message before, written with the next one's row.
    std::optional<MailOutcomeRow> pending;
    for (const PayslipMail& m : mails) {
        const EmployeeSlip& e = *employees.at(m.empNo);
        const QString body = payslipBody(m.firstName, run.year, run.runNo, plan.settings.rule);
        QString error;
        bool ok = mail::isUsableAddress(m.address);
        if (!ok)
            error = QStringLiteral("The employee has no usable e-mail address.");
        std::optional<QString> password;
        if (ok && protect) {
            password = plan.passwords(e, &error);
            ok = password.has_value();
        }
        mail::MailMessage message;
        if (ok) {
            message.toAddress = m.address;
            message.toName = m.firstName;
            message.fromName = kPayslipSenderName;
            message.subject = payslipSubject(run.year, run.runNo, run.frq);
            message.body = body;
            ok = attach(pages, m, plan.settings, password, message, error);
        }
        if (password)
            password->fill(u'\0');
        mail::MailReceipt receipt;
        qint64 row = 0;
        try {
            // No message leaves before its row is in the log.
            row = mailLog.begin(run.frq, run.year, run.runNo, m.empNo, m.address, who, pending);
            pending.reset();
        } catch (const db::DbError& dbError) {
            const QString why = QStringLiteral("The mail log cannot be written: ") + dbError.message();
            prompter.error(why + QStringLiteral("\r\rNo more payslips have been sent."));
            outcome.failures.emplace_back(m.empNo, why);
            pending.reset();
            break;
        }
        if (ok) {
            ok = sender.send(message, receipt);
            if (!ok)
                error = receipt.error;
        }
        pending = MailOutcomeRow{row, ok,
                                 ok ? receipt.reply
                                    : error + (receipt.reply.isEmpty() ? QString()
                                                                       : QStringLiteral(" [") + receipt.reply + u']'),
                                 receipt.messageId};
        if (ok) {
            ++outcome.sent;
            outcome.sentTo.push_back(m.empNo);
        } else {
            outcome.failures.emplace_back(m.empNo, error);
            prompter.error(QStringLiteral("Error sending this e-mail:\r") + body + QStringLiteral("\r\r") + error);
        }
        if (between)
            between();
    }
    if (pending) {
        try {
            mailLog.finish(*pending);
        } catch (const db::DbError& dbError) {
            // The row stays "SENDING": it counts as sent, never as failed.
            prompter.error(QStringLiteral("The mail log cannot be written: ") + dbError.message());
        }
    }
    prompter.information(QStringLiteral("LARK finished Sending E-Mails.\r\r[%1] E-Mails have been sent.\r\r"
                                        "Please check your SENT ITEMS folder to confirm that all mail has been sent !")
                             .arg(outcome.sent));
    return outcome;
}

}  // namespace lark::reports::payslip
