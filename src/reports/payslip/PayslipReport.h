#pragma once
// PayslipReport, the standard payslip: one payslip per employee of a run, two
// to a sheet with a tear line between them or one to a sheet.
//
// The report works in two steps. Preparing (the constructor) decides who
// prints and what each payslip says: the employee filters of the options,
// the lines that print (hidden zero lines leave no gap), the padding that
// brings the last line kind to the same depth on every payslip ("Min.
// Lines"), both currencies, and the texts of the overtime, year-to-date and
// leave boxes. build() then lays the prepared payslips out on pages with the
// banded report engine. Nothing here touches a database or opens a window;
// building needs a QGuiApplication (fonts).
//
// Page places are fixed in report units: the page model does not depend on
// the screen, so the screen's font ratio is carried but moves nothing.

#include "reports/Export.h"
#include "reports/PageModel.h"
#include "reports/payslip/PayslipData.h"
#include "reports/payslip/PayslipOptions.h"
#include "reports/payslip/PayslipVariants.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace lark::reports::payslip {

// One printed line of a payslip, its texts as printed ("" for a blank cell).
struct PrintedLine {
    QString code;
    QString description;
    QString units;      // "8.00 x"
    QString rate;       // primary symbol + "45.45"
    QString amount;     // "1234.56"
    QString secondary;  // the amount in the secondary currency, "" in state 2 or when zero
    QString oper;       // the field operator
    QString nonCash;    // "Non-Cash: 50.00" below a taxable fringe benefit line, or ""
    bool bold = false;  // a sub-total line, with its rule
    int padBefore = 0;  // blank line heights before the line (Min. Lines)
};

struct PrintedSlip {
    const EmployeeSlip* employee = nullptr;
    QString companyLine;    // company name + "   (Pay Slip)"
    QString processLine;    // "Year: 2026  Process No. 3 From 01/03/2026 to 31/03/2026"
    QStringList companyLines;   // the company's address, P.E. and VAT numbers (Oakridge)
    QString employeeLine;   // "Emp. Ref: 7  -  Maria Camilleri  [123456M]"
    QString designationLine;  // "Designation: Baker" ("Designation: -" when none is kept)
    bool notFinalised = false;  // "Run NOT FINALISED"
    QStringList addressLines;   // with the address option
    std::vector<PrintedLine> lines;
    int linesPrinted = 0;  // lines printed (padding not counted)
    QStringList hoursBox;     // normal hours and the hours at overtime or special rates
    QStringList overtimeBox;  // empty: the box does not print
    QStringList yearToDateBox;
    QStringList employerBox;  // the employer's contributions; empty: the box does not print
    QStringList leaveBox;
    QString paymentMethod;  // the method-of-payment line (Oakridge), or ""
    // Lombard: the cheque for the net pay, filled from the printed "NET"
    // line; void when that line did not print or cannot be worded.
    std::optional<PayslipCheque> cheque;
};

enum class SkipReason {
    ZeroNetPay,       // net pay 0 without "Print Payslips With ZERO (0) Net Pay"
    HasEmail,         // "Exclude Employees with Valid e-Mail Address"
    NoUsableEmail,    // "Send E-Mail After Preview" and no usable address
};

struct SkippedEmployee {
    int empNo = 0;
    SkipReason reason = SkipReason::ZeroNetPay;
};

// Who each sheet of a built report is for.
struct PayslipPages {
    PageModel model;
    std::vector<std::vector<int>> employeesOnPage;  // per sheet, the employee numbers on it, top first
};

// One message of the e-mail after the preview: an employee and the sheets
// that carry his payslip (one, unless a payslip ran over a sheet).
struct PayslipMail {
    int empNo = 0;
    QString firstName;
    QString address;  // trimmed
    std::vector<int> pages;  // 0-based sheets
    QStringList fileNames;   // one per page: "ps000007.jpg", then "ps000007-2.jpg", ...
};

class PayslipReport {
public:
    // `variant` picks a customer's layout: the standard payslip with the
    // variant's options forced (optionsFor) and its hooks on the header,
    // lines, boxes and page foot.
    PayslipReport(PayslipRun run, PayslipOptions options, PayslipCurrency currency, double fontRatio = 1.0,
                PayslipVariant variant = PayslipVariant::Standard);
    // The prepared payslips point into the run: moved, never copied.
    PayslipReport(const PayslipReport&) = delete;
    PayslipReport& operator=(const PayslipReport&) = delete;
    PayslipReport(PayslipReport&&) = default;
    PayslipReport& operator=(PayslipReport&&) = default;

    static QString reportTitle() { return QStringLiteral("LARK - Payslips"); }

    const PayslipRun& run() const { return m_run; }
    const PayslipOptions& options() const { return m_options; }
    const PayslipCurrency& currency() const { return m_currency; }
    PayslipVariant variant() const { return m_variant; }
    // The note under the column heads; "" when the layout prints none.
    QString rateNote() const;
    // 1.0 with "Ignore Screen Font Ratio", else the screen's.
    double fontRatio() const { return m_fontRatio; }

    // "Year: " + year + "  Process No. " + run number.
    QString processCaption() const;
    const std::vector<PrintedSlip>& slips() const { return m_slips; }
    const std::vector<SkippedEmployee>& skipped() const { return m_skipped; }

    // The pages. Throws ReportError when a payslip cannot be laid out.
    PayslipPages build() const;

    // The messages of the e-mail: one per employee, in page order, each
    // with the address of the employee printed on those pages.
    static std::vector<PayslipMail> mailList(const PayslipPages& pages, const PayslipReport& report);

    // The export: one row per printed line with the employee it belongs to.
    TextTable exportTable() const;
    // Every payslip as plain text: header, lines and boxes (LF endings).
    QString exportText() const;

    // Formatting shared by the report and its tests.
    static QString amountText(Money m);  // "0.00", no grouping
    static QString hoursText(double v);  // "0.00"
    // "ps" + the employee number, zero-padded to 6 digits, + ".jpg".
    static QString pictureName(int empNo);

private:
    void prepare();
    PrintedSlip prepareSlip(const EmployeeSlip& e) const;
    void prepareHead(PrintedSlip& s, const EmployeeSlip& e) const;
    std::optional<Money> prepareLines(PrintedSlip& s, const EmployeeSlip& e) const;
    std::vector<PrintedLine> printedLines(const SlipLine& l, const EmployeeSlip& e) const;
    PrintedLine printedLine(const SlipLine& l, const EmployeeSlip& e) const;
    QStringList hoursBox(const EmployeeSlip& e) const;
    QStringList overtimeBox(const EmployeeSlip& e) const;
    QStringList yearToDateBox(const EmployeeSlip& e) const;
    QStringList employerBox(const EmployeeSlip& e) const;
    QStringList leaveBox(const EmployeeSlip& e) const;
    std::optional<SkipReason> skipReason(const EmployeeSlip& e) const;

    PayslipRun m_run;
    PayslipOptions m_options;
    PayslipCurrency m_currency;
    double m_fontRatio = 1.0;
    PayslipVariant m_variant = PayslipVariant::Standard;
    std::vector<PrintedSlip> m_slips;
    std::vector<SkippedEmployee> m_skipped;
};

}  // namespace lark::reports::payslip
