#include "reports/payslip/PayslipMail.h"

#include "reports/Render.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>

namespace lark::reports::payslip {

QString payslipSubject(int year, int runNo, const QString& frq)
{
    return QStringLiteral("Payslip: %1/%2/%3").arg(year).arg(runNo).arg(frq);
}

QString payslipBody(const QString& firstName, int year, int runNo)
{
    return QStringLiteral("Dear ") + firstName + QStringLiteral(",\r\r") +
           QStringLiteral("Please find attached Payslip for Payroll Process No.%1 for the Year %2").arg(runNo).arg(year) +
           QStringLiteral("\r\rKind Regards,\r\rHuman Resources Department");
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

MailOutcome mailPayslips(const PayslipReport& report, const PayslipPages& pages, mail::MailSender& sender,
                         Prompter& prompter, const std::function<void()>& between)
{
    MailOutcome outcome;
    const std::vector<PayslipMail> mails = PayslipReport::mailList(pages, report);
    outcome.asked = true;
    if (!prompter.confirm(QStringLiteral("LARK is about attempt to send [%1] E-Mails !\r\rConfirm ?").arg(mails.size()))) {
        outcome.aborted = true;
        prompter.information(QStringLiteral("E-Mail transmission ABORTED by User !"));
        return outcome;
    }

    const PayslipRun& run = report.run();
    QTemporaryDir folder;  // private to the user (0700), removed at the end
    for (const PayslipMail& m : mails) {
        const QString body = payslipBody(m.firstName, run.year, run.runNo);
        QString error;
        bool ok = mail::isUsableAddress(m.address);
        if (!ok) {
            error = QStringLiteral("The employee has no usable e-mail address.");
        } else if (!folder.isValid()) {
            ok = false;
            error = QStringLiteral("No private folder for the payslip pictures: %1").arg(folder.errorString());
        }
        mail::MailMessage message;
        if (ok) {
            message.toAddress = m.address;
            message.toName = m.firstName;
            message.fromName = kPayslipSenderName;
            message.subject = payslipSubject(run.year, run.runNo, run.frq);
            message.body = body;
            for (std::size_t i = 0; ok && i < m.pages.size(); ++i) {
                const QByteArray picture = payslipPicture(pages.model.pages[std::size_t(m.pages[i])]);
                const QString path = folder.filePath(m.fileNames[qsizetype(i)]);
                QSaveFile file(path);
                if (picture.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size() ||
                    !file.commit()) {
                    ok = false;
                    error = QStringLiteral("The payslip picture %1 cannot be written.").arg(m.fileNames[qsizetype(i)]);
                    break;
                }
                message.attachments.push_back({m.fileNames[qsizetype(i)], QStringLiteral("image/jpeg"), picture});
            }
        }
        if (ok)
            ok = sender.send(message, &error);
        if (ok) {
            ++outcome.sent;
            outcome.sentTo.push_back(m.empNo);
        } else {
            outcome.failures.emplace_back(m.empNo, error);
            prompter.error(QStringLiteral("Error sending this e-mail:\r") + body + QStringLiteral("\r\r") + error);
        }
        for (const QString& name : m.fileNames)
            QFile::remove(folder.filePath(name));
        if (between)
            between();
    }
    prompter.information(QStringLiteral("LARK finished Sending E-Mails.\r\r[%1] E-Mails have been sent.\r\r"
                                        "Please check your SENT ITEMS folder to confirm that all mail has been sent !")
                             .arg(outcome.sent));
    return outcome;
}

}  // namespace lark::reports::payslip
