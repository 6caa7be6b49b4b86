#pragma once
// What a payslip print is asked for: the run and its filters, the choices of
// the options dialog (PayslipOptionsWindow), and the company's currency display.

#include "core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace lark::reports::payslip {

// The run and who is in it. -1 means "all" for the employee, department and
// section.
struct PayslipRequest {
    int empNo = -1;  // one employee (both employee boxes), or -1
    int year = 0;
    int runNo = 0;
    QString frq;  // "M", "F", "W", "K"
    int depId = -1;
    int secId = -1;
    // The leave ledger counts days (larkset.ini [Lve] RecTyp "Days"): a day
    // of leave is 8 hours where hours are worked out.
    bool leaveInDays = false;
};

inline constexpr int kDefaultMinLines = 17;

// The options dialog's choices; the defaults are the dialog's.
struct PayslipOptions {
    bool allEmployees = true;  // "All"; else the range below
    int empFrom = 1;
    int empTo = 1;
    QDate payDate;  // shown, not used
    bool onePerPage = false;
    bool watermark = false;
    bool sendEmail = false;
    bool printZeroPay = true;
    bool showSickLeave = false;
    bool showSpecialLeave = false;
    bool leaveWholeYear = false;  // leave balances up to 31 December
    bool disableBold = false;     // shown, not used: bold is only ever on sub-total lines
    bool printAddress = false;
    bool excludeIfEmail = false;
    std::array<bool, 4> signatures{};  // Processed, Checked, Issued, Received
    QStringList comment;  // the comment's lines
    bool ignoreFontRatio = false;
    int minLines = kDefaultMinLines;

    // -1/-1 for all, else the range (in either order).
    int firstEmployee() const { return allEmployees ? -1 : empFrom; }
    int lastEmployee() const { return allEmployees ? -1 : empTo; }
};

// The signature captions as printed.
inline const std::array<QString, 4>& signatureCaptions()
{
    static const std::array<QString, 4> captions = {
        QStringLiteral("Processed By (Sign)"), QStringLiteral("Checked By (Sign)"),
        QStringLiteral("Issued By (Sign)"), QStringLiteral("Received By (Sign)")};
    return captions;
}

// How amounts are shown: the company's currency state (tblCmp.Eur_State)
// and the symbols the main window derived from it.
struct PayslipCurrency {
    int state = 2;  // 0 liri first with euro beside, 1 euro first with liri beside, 2 euro only
    QString primary = QStringLiteral("€");
    QString secondary;  // empty in state 2

    // The symbols of a state (0: "Lm" and the euro sign; 1: the other way
    // round; 2: the euro sign alone); any other state is taken as 2.
    static PayslipCurrency forState(int eurState);
    // The state from the symbols the main window shows.
    static PayslipCurrency fromSymbols(const QString& primary, const QString& secondary);

    bool hasSecondary() const { return state != 2; }
    // What one primary unit is divided by for the secondary column:
    // 0.4293 (liri per euro) in state 0, else 2.3294 (euro per lira).
    Money exchangeRate() const;
    // A primary amount shown in the secondary currency: amount / rate,
    // rounded to four places.
    Money secondaryOf(Money amount) const;
    // The note under the column heads: in state 0 liri per euro ("1 Euro =
    // Lm 0.4293"), in state 1 the same rate the other way round ("1 MTL = €
    // 2.3294"); none in state 2, where there are no lira values.
    QString rateNote() const;
};

}  // namespace lark::reports::payslip
