#pragma once
// Printing payslips: the options dialog (when asked), the payslips of the
// run in the preview window (print to the payroll printer, PDF, CSV and
// text export from there), and, with "Send E-Mail After Preview", the
// e-mail once the preview is closed. Every caller goes through here: the
// menu's "Payslips" -> "Standard", the run screen's "Print Payslip"
// (ShowPayslips for one employee of the open run, with the dialog) and the
// employee window's "Payslips" (ShowEmployeePayslips).

#include "core/Settings.h"
#include "database/Database.h"
#include "mail/MailSender.h"
#include "reports/payslip/PayslipOptions.h"
#include "reports/payslip/PayslipVariants.h"

#include <optional>

class QPrinter;
class QWidget;

namespace lark::reports::payslip {

struct PayslipContext {
    db::Database* db = nullptr;
    const Settings* settings = nullptr;  // larkset.ini: Min. Lines, the mail server
    PayslipCurrency currency;            // from the main window's currency state
    double fontRatio = 1.0;              // the screen's (main window)
    // Where mail goes; none: SMTP with the larkset.ini [Mail] settings and
    // the password of the user's secret store (asked for when missing).
    mail::MailSender* sender = nullptr;
    QPrinter* printer = nullptr;  // the program's shared printer, if any
    // The layout: the standard payslip or a customer's (the Payslips menu's items).
    PayslipVariant variant = PayslipVariant::Standard;
};

// The options: the dialog shown modally when `showOptions`, else its
// defaults; `empNo` other than -1 fills both employee boxes; the boxes a
// variant forces are set and disabled. Nothing when the dialog is cancelled.
// "Pay Date" starts at `payDate` when it is a date. With a database and the
// run, the dialog shows the items the run's payslips lack data for and the
// company's e-mail settings, and stores those settings when they change.
std::optional<PayslipOptions> payslipOptions(const Settings& settings, int empNo, bool showOptions, QWidget* parent,
                                             PayslipVariant variant = PayslipVariant::Standard,
                                             const QDate& payDate = QDate(), db::Database* db = nullptr,
                                             const PayslipRequest* request = nullptr);

// ShowPayslips: returns when the preview is closed and any e-mailing has
// ended; false when nothing was previewed (the dialog cancelled, no payslip
// to print, the run unreadable: the user is told why).
bool ShowPayslips(const PayslipContext& ctx, int EmpNo, int Year, int RunNo, const QString& Frq, int DepId, int SecId,
                  bool ShowOptions, QWidget* parent = nullptr);

// The employee window's "Payslips": the employee's payslip of each run from
// `firstRun` to `lastRun` of the year and frequency, one run after the
// other, with the dialog's defaults (no dialog): each in its own preview
// when `previewEach`, else printed straight to the payroll printer (the
// context's printer when it has one). Runs without his payslip are passed
// over; when there is none at all the user is told, and a printing failure
// stops the rest with a message. Returns the number of runs shown or printed.
int ShowEmployeePayslips(const PayslipContext& ctx, int empNo, const QString& frq, int year, int firstRun, int lastRun,
                         bool previewEach = true, QWidget* parent = nullptr);

}  // namespace lark::reports::payslip
