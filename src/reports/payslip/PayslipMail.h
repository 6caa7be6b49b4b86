#pragma once
// Payslips by e-mail: each employee gets his own payslip, as a PDF (text,
// protected with a password when the company says so) or, where the
// company chose it, as grey-scale JPEG pictures of its pages, attached to a
// message of his own sent to his address.
//
// Sent once, after the run is safe:
//  - the run's figures are read while the run's lock is held
//    (loadRunForMail), so no pass over the run is half-way through;
//  - a run that is not final is mailed only after a second question;
//  - every message is logged (PayslipMailLog) before it leaves and when the
//    server has answered; a payslip the log says went already is sent again
//    only when the clerk says so, and the failures can be sent alone;
//  - two clerks never mail one run at the same time (a lock per run).
// Questions and reports go through the Prompter; passwords never reach a
// log, a file or a message.

#include "core/Prompter.h"
#include "mail/MailSender.h"
#include "reports/payslip/PayslipReport.h"
#include "reports/payslip/PayslipSettings.h"

#include <functional>
#include <optional>

namespace lark::reports::payslip {

// "Payslip: 2026/3/M"
QString payslipSubject(int year, int runNo, const QString& frq);
// "Dear Maria,\r\rPlease find attached Payslip for Payroll Process No.3 for
// the Year 2026\r\rKind Regards,\r\rHuman Resources Department"; a
// protected payslip's message says what opens it (never the password).
QString payslipBody(const QString& firstName, int year, int runNo, PasswordRule rule = PasswordRule::None);
inline const QString kPayslipSenderName = QStringLiteral("HR Department");

// One page as the picture that is mailed: grey-scale JPEG, quality 70.
QByteArray payslipPicture(const Page& page, qreal dpi = 150);
// "ps000007.pdf"
QString pdfName(int empNo);

// The run's payslips for mailing, read while the run's lock is held (the
// frequency's lock that processing, finalising and undo take). Throws
// db::LockBusy naming who holds it, DbError when the run cannot be read.
PayslipRun loadRunForMail(db::Database& db, const PayslipRequest& request, const PayslipOptions& options);

// The password that opens an employee's payslip under the company's rule;
// nothing, with the reason in *why, when there is none to use.
using PasswordSource = std::function<std::optional<QString>(const EmployeeSlip& employee, QString* why)>;

// The source for a rule: the identity card number as stored (trimmed), or
// the password kept in the user's secret store under
// employeePasswordName(secretsKey, empNo). None for PasswordRule::None.
PasswordSource passwordSource(const PayslipMailSettings& settings);
// "payslip/<secretsKey>/<empNo>"
QString employeePasswordName(const QString& secretsKey, int empNo);
// Keeps (or, with an empty password, forgets) an employee's payslip
// password in the user's secret store; false with the reason in *error.
bool keepEmployeePassword(const PayslipMailSettings& settings, int empNo, const QString& password,
                          QString* error = nullptr);

// What to do with payslips the log says went already.
enum class AlreadySent {
    Ask,      // ask, naming how many: Yes sends them again, No leaves them out
    Resend,   // send them again
    Skip,     // leave them out
    Refuse,   // send nothing and say why (a command without an answer)
};

struct MailPlan {
    PayslipMailSettings settings;
    PasswordSource passwords;  // needed unless settings.rule is None
    AlreadySent alreadySent = AlreadySent::Ask;
    // Only the payslips that have not gone yet: those whose sending failed
    // (and any never tried), none the log says went.
    bool onlyUnsent = false;
};

struct MailOutcome {
    bool asked = false;    // the confirmation was put
    bool aborted = false;  // the user answered No, or nothing could be sent
    QString refusal;       // why nothing was sent without asking (AlreadySent::Refuse, a lock, a setting)
    int sent = 0;
    int alreadySent = 0;   // of those the report would mail, how many the log said went
    std::vector<int> sentTo;  // employee numbers, in order
    std::vector<std::pair<int, QString>> failures;  // employee number, reason
};

// Mails the payslips of `report` (built into `pages`) as `plan` says,
// logging each in `db`. Asks, in this order: whether to mail a run that is
// not final; whether to send again what went already (AlreadySent::Ask);
// "LARK is about attempt to send [n] E-Mails !". A failed message is
// logged and reported, and sending goes on; the end reports the count.
// `between` runs after each message (the window processes its events).
MailOutcome mailPayslips(db::Database& db, const PayslipReport& report, const PayslipPages& pages,
                         mail::MailSender& sender, Prompter& prompter, const MailPlan& plan,
                         const std::function<void()>& between = {});

}  // namespace lark::reports::payslip
