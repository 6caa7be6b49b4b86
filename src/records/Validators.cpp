/*
 * Pure checks and conversions for employee master fields: cleaning identity card numbers and the
 * birth year they imply, formatting badge and employee numbers, checking dates against a
 * finalised-up-to date, deriving pay from an annual salary, and looking up frequency captions and
 * codes. No function keeps state between calls; the only data they share is the constant frequency
 * table.
 */
#include "records/Validators.h"

#include "core/General.h"

#include <cmath>

namespace lark::records {

QString cleanIdCard(const QString& typed)
{
    static const QString removed = QStringLiteral(" ()[]{}-_.,");
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed)
        if (!removed.contains(c))
            out += c;
    return out.toUpper();
}

int idCardBirthYear(const QString& idCard)
{
    // Only spaces are stripped here, not the other separators cleanIdCard removes. Example:
    // "123456M" has size 7, so mid(4, 2) is "56" and the year is 1956. "1234X6M", with a non-digit
    // in those two places, gives 1900.
    QString id = idCard;
    id.remove(u' ');
    if (id.size() < 3)
        return 1900;
    const QString two = id.mid(id.size() - 3, 2);
    if (!two.at(0).isDigit() || !two.at(1).isDigit())
        return 1900;
    return 1900 + two.toInt();
}

bool birthYearMismatch(const QString& idCard, const QDate& dob)
{
    if (!dob.isValid())
        return false;
    return idCardBirthYear(idCard) != dob.year();
}

QString padBadge(const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return t;
    return PadText(t, u'0', 6, true);
}

QString formatEmpNo(int empNo) { return QStringLiteral("%1").arg(empNo, 6, 10, QLatin1Char('0')); }

QString empNoProblem(std::optional<int> empNo)
{
    if (!empNo)
        return QStringLiteral("Field 'Employee No.' must have a value.");
    if (*empNo < 1 || *empNo > kMaxEmpNo)
        return QStringLiteral("Employee No. must be between 1 and %1 !").arg(kMaxEmpNo);
    return {};
}

bool terminationBeforeEngagement(const QDate& doe, const QDate& dot)
{
    return doe.isValid() && dot.isValid() && dot < doe;
}

bool dateEditable(const QDate& value, const QDate& finalisedUpTo)
{
    return !value.isValid() || !finalisedUpTo.isValid() || value > finalisedUpTo;
}

bool dateAlreadyProcessed(const QDate& value, const QDate& finalisedUpTo)
{
    return value.isValid() && finalisedUpTo.isValid() && value <= finalisedUpTo;
}

DerivedPay derivePay(Money annual, double weeklyHours)
{
    // Weekly hours become whole ten-thousandths so the division stays in integers. For 37.5 hours,
    // hours is 375000 and hourly is annual × 10000 ÷ (52 × 375000), which is annual ÷ 1950. Zero
    // or negative hours become 10000, that is one hour.
    std::int64_t hours = std::llround(weeklyHours * 10000.0);  // ten-thousandths of an hour
    if (hours <= 0)
        hours = 10000;
    DerivedPay d;
    d.monthly = annual.mulDiv(1, 12);
    d.weekly = annual.mulDiv(1, 52);
    d.hourly = annual.mulDiv(10000, 52 * hours);
    return d;
}

TypeEmphasis typeEmphasis(const QString& typeName, bool enforcePtt)
{
    TypeEmphasis e;
    // Example: "Part-Time Student" disables Enforce Tax Rate and stresses the fixed rate.
    // "Full-Time (Reduced)" keeps Enforce Tax Rate enabled and also enables the N.I. box.
    const bool partTime = typeName.contains(QStringLiteral("Part-Time"), Qt::CaseInsensitive);
    e.enforcePttEnabled = !partTime;
    e.fixedRateStressed = partTime || enforcePtt;
    e.enforceNicEnabled = typeName.contains(QStringLiteral("Full-Time (Reduced)"), Qt::CaseInsensitive);
    return e;
}

namespace {
struct Frq {
    const char* code;
    const char* caption;
};
// Each frequency code is paired with its caption; both lookups below scan this table in order.
constexpr Frq kFrequencies[] = {{"M", "Monthly"}, {"F", "Fortnightly"}, {"W", "Weekly"}, {"K", "4-Weekly"}};
}  // namespace

QString frequencyCode(const QString& caption)
{
    // The match is on the whole string and ignores case, so "weekly" gives "W" and never matches
    // "4-Weekly". No match returns an empty string.
    for (const Frq& f : kFrequencies)
        if (caption.compare(QLatin1String(f.caption), Qt::CaseInsensitive) == 0)
            return QLatin1String(f.code);
    return {};
}

QString frequencyCaption(const QString& code)
{
    // Reads the same table the other way, so "k" gives "4-Weekly".
    for (const Frq& f : kFrequencies)
        if (code.compare(QLatin1String(f.code), Qt::CaseInsensitive) == 0)
            return QLatin1String(f.caption);
    return {};
}

}  // namespace lark::records
