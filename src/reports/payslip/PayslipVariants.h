#pragma once
// The customers' payslip layouts: the standard payslip with settings and
// hooks changed, not copies of it.
//
//   Oakridge   the standard lines, the social security number after the
//              employee line, three company lines and the method of payment;
//   Brennan    17 lines always, a units column, "Extra Time B/Down", the
//              rate note in liri per euro whatever the currency state;
//   Lombard    one payslip per A4 sheet with a cheque for the net pay at
//              its foot, never e-mailed.
//
// This file holds what decides a variant's figures: the options each one
// forces, its rate note and the cheque's boxes.

#include "core/Money.h"
#include "reports/payslip/PayslipOptions.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace lark::reports::payslip {

enum class PayslipVariant { Standard, Oakridge, Brennan, Lombard };

// "standard", "oakridge", "brennan", "lombard" (any case); nullopt otherwise.
std::optional<PayslipVariant> variantFromName(const QString& name);
QString variantName(PayslipVariant v);
// The menu caption of the variant.
QString variantCaption(PayslipVariant v);

// The options a variant prints with: the clerk's choices with what the
// layout cannot do forced off (Lombard: one per page, no e-mail, no
// signatures, no sick or special leave, no watermark; Brennan: no address,
// no e-mail exclusion, no whole-year leave) and the fixed 17 lines of
// Brennan and Lombard.
PayslipOptions optionsFor(PayslipVariant v, PayslipOptions options);

// Brennan's rate note: liri per euro at six places, whichever currency
// leads (the lira's rate against the euro is 0.4293); a euro-only company
// has no lira values and prints none (PayslipReport::rateNote).
QString brennanRateNote();

// The cheque at the foot of a Lombard payslip, filled from the "NET" line.
// A page whose employee has no "NET" line, or whose net pay is outside what
// the amount in words can say (below zero, or a million and more), gets a
// void cheque: every box blank and "VOID" across it, never another
// employee's figures.
struct PayslipCheque {
    bool isVoid = true;
    QString figures;    // primary symbol + " " + "0.00"
    QString thousands;  // each box in words ("Zero" for none)
    QString hundreds;
    QString tens;
    QString units;
    QString cents;      // the two digits
    QString date;       // "dd-MMM-yyyy"
    QString payee;      // first name + " " + surname
};
PayslipCheque payslipCheque(std::optional<Money> net, const QString& symbol, const QDate& payDate,
                            const QString& firstName, const QString& surname);

}  // namespace lark::reports::payslip
