// Fringe benefits in the run: taxable and non-taxable cash benefits, the
// exempt half of category A, and pre-paid benefits taken off net pay again.
#include "payroll/Engine.h"

namespace lark::payroll {
namespace {

// The pay-type names are compared case-insensitively in sumOf, so a stored "cash" or "pre-paid
// cash" still matches.
const QString kCash = QStringLiteral("Cash");
const QString kPrePaid = QStringLiteral("Pre-Paid Cash");

// Adds the amounts of the run's fringe inputs whose category and pay type match (case-insensitive)
// and whose taxable flag equals `taxable`; zero when none match.
Money sumOf(const Work& w, const QString& category, const QString& payType, bool taxable)
{
    Money total;
    for (const FringeBenefit& f : w.in.fringe)
        if (f.category.compare(category, Qt::CaseInsensitive) == 0 &&
            f.payType.compare(payType, Qt::CaseInsensitive) == 0 && f.taxable == taxable)
            total += f.amount;
    return total;
}

// Yearly limit of the exempt half of category A.
Money exemptionLimit(bool lira) { return Money::fromUnits(lira ? 500 : 1170); }

void taxableCash(Work& w)  // TFB
{
    const Money prePaidA = sumOf(w, QStringLiteral("A"), kPrePaid, true);
    Money a = sumOf(w, QStringLiteral("A"), kCash, true) + prePaidA;
    w.fringePrePaid += prePaidA;
    // The room left is the yearly limit minus what earlier runs exempted. Once that reaches the
    // limit, room is zero or less, and a director never gets any: then all of A stays taxable.
    const Money room = exemptionLimit(w.ctx.lira) - w.in.exemptedEarlier;
    Money exempt;
    if (room > Money() && !w.in.params.isDirector) {
        // The exempt part is A's amount times the factor, rounded to cents, capped at the room.
        // Pre-paid A is included before the cap, so it can be exempted too.
        exempt = qMin(a.mul(Money::fromRaw(5000)).roundCents(), room);
        a -= exempt;
    }
    // EXFB reads fringeExempt and PPFBV reads fringePrePaid, which TFB and NTFB add to. Those two
    // rules must run first in the same Work.
    w.fringeExempt = exempt;
    for (const char* cat : {"B", "C"}) {
        const Money prePaid = sumOf(w, QString::fromLatin1(cat), kPrePaid, true);
        a += sumOf(w, QString::fromLatin1(cat), kCash, true) + prePaid;
        w.fringePrePaid += prePaid;
    }
    w.line.amount = a;
}

void nonTaxableCash(Work& w)  // NTFB
{
    Money total;
    for (const char* cat : {"A", "B", "C"}) {
        const Money prePaid = sumOf(w, QString::fromLatin1(cat), kPrePaid, false);
        total += sumOf(w, QString::fromLatin1(cat), kCash, false) + prePaid;
        w.fringePrePaid += prePaid;
    }
    w.line.amount = total;
}

}  // namespace

void addFringeRules(RuleSet& rules)
{
    rules.add(QStringLiteral("TFB"), taxableCash);
    rules.add(QStringLiteral("NTFB"), nonTaxableCash);
    rules.add(QStringLiteral("EXFB"), [](Work& w) { w.line.amount = w.fringeExempt; });
    rules.add(QStringLiteral("PPFBV"), [](Work& w) {
        // genericRule runs first, and the line's amount is then replaced by the pre-paid total
        // collected by the taxable and non-taxable rules.
        genericRule(w);
        w.line.amount = w.fringePrePaid;
    });
}

}  // namespace lark::payroll
