#pragma once
// Payslips by e-mail, after the preview: each employee's payslip page as a
// grey-scale JPEG picture (quality 70) attached to a message of his own,
// sent to the address of the employee printed on that page. The pictures
// are written to a private temporary folder that is removed when sending
// ends. Questions and reports go through the Prompter.

#include "core/Prompter.h"
#include "mail/MailSender.h"
#include "reports/payslip/PayslipReport.h"

#include <functional>

namespace lark::reports::payslip {

// "Payslip: 2026/3/M"
QString payslipSubject(int year, int runNo, const QString& frq);
// "Dear Maria,\r\rPlease find attached Payslip for Payroll Process No.3 for
// the Year 2026\r\rKind Regards,\r\rHuman Resources Department"
QString payslipBody(const QString& firstName, int year, int runNo);
inline const QString kPayslipSenderName = QStringLiteral("HR Department");

// One page as the picture that is mailed: grey-scale JPEG, quality 70.
QByteArray payslipPicture(const Page& page, qreal dpi = 150);

struct MailOutcome {
    bool asked = false;    // the confirmation was put
    bool aborted = false;  // the user answered No
    int sent = 0;
    std::vector<int> sentTo;  // employee numbers, in order
    std::vector<std::pair<int, QString>> failures;  // employee number, reason
};

// Asks "LARK is about attempt to send [n] E-Mails !", then sends one
// message per employee of `pages` (a payslip that ran over two sheets goes
// as one message with both pictures), going on after a failure (reported
// with the message that failed), and ends with the count sent.
// `between` runs after each message (the window processes its events).
MailOutcome mailPayslips(const PayslipReport& report, const PayslipPages& pages, mail::MailSender& sender,
                         Prompter& prompter, const std::function<void()>& between = {});

}  // namespace lark::reports::payslip
