#include "reports/payslip/PayslipVariants.h"

#include "core/General.h"

#include <array>

namespace lark::reports::payslip {

namespace {

struct Named {
    PayslipVariant variant;
    const char* name;
    const char* caption;
};

constexpr std::array<Named, 4> kVariants{{
    {PayslipVariant::Standard, "standard", "Payslips"},
    {PayslipVariant::Oakridge, "oakridge", "Oakridge Advisory - Custom Payslip"},
    {PayslipVariant::Brennan, "brennan", "Brennan Wharf Custom Pay Slip"},
    {PayslipVariant::Lombard, "lombard", "Lombard A4 Cheques"},
}};

// The cheque's words stop where the amount in words does.
const Money kWordsLimit = Money::fromUnits(1000000);

}  // namespace

std::optional<PayslipVariant> variantFromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    for (const Named& v : kVariants)
        if (n == QLatin1String(v.name))
            return v.variant;
    return std::nullopt;
}

QString variantName(PayslipVariant v) { return QString::fromLatin1(kVariants[std::size_t(v)].name); }

QString variantCaption(PayslipVariant v) { return QString::fromLatin1(kVariants[std::size_t(v)].caption); }

PayslipOptions optionsFor(PayslipVariant v, PayslipOptions o)
{
    switch (v) {
    case PayslipVariant::Standard:
    case PayslipVariant::Oakridge:
        break;
    case PayslipVariant::Brennan:
        o.printAddress = false;
        o.excludeIfEmail = false;
        o.leaveWholeYear = false;
        o.minLines = kDefaultMinLines;
        break;
    case PayslipVariant::Lombard:
        o.onePerPage = true;
        o.sendEmail = false;
        o.signatures = {};
        o.showSickLeave = false;
        o.showSpecialLeave = false;
        o.watermark = false;
        o.printAddress = false;
        o.excludeIfEmail = false;
        o.leaveWholeYear = false;
        o.minLines = kDefaultMinLines;
        break;
    }
    return o;
}

// The rate is kept at four places; the note shows six, as printed on these payslips.
QString brennanRateNote() { return QStringLiteral("1 Euro = Lm ") + Money::fromRaw(4293).toString(4) + QStringLiteral("00"); }

PayslipCheque payslipCheque(std::optional<Money> net, const QString& symbol, const QDate& payDate,
                            const QString& firstName, const QString& surname)
{
    PayslipCheque c;
    c.date = payDate.isValid() ? payDate.toString(QStringLiteral("dd-MMM-yyyy")) : QString();
    c.payee = firstName + u' ' + surname;
    if (!net)
        return c;
    const Money a = net->roundCents();
    if (a.isNegative() || a >= kWordsLimit)
        return c;
    c.isVoid = false;
    c.figures = symbol + u' ' + a.toString(2);
    const std::int64_t cents = a.toCents();
    std::int64_t rest = cents;
    auto take = [&rest](std::int64_t unit) {
        const std::int64_t part = rest / unit;
        rest -= part * unit;
        return AmountInWords(Money::fromUnits(part), false).trimmed();
    };
    c.thousands = take(100000);
    c.hundreds = take(10000);
    c.tens = take(1000);
    c.units = take(100);
    c.cents = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
    return c;
}

}  // namespace lark::reports::payslip
