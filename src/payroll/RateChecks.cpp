#include "payroll/RateChecks.h"

#include "core/Format.h"

#include <cstdint>

namespace lark::payroll {
namespace {

const Money kWholeRate = Money::fromUnits(1);  // 100 %

QString dateText(const QDate& d) { return d.isValid() ? Format::date(d) : QStringLiteral("(none)"); }

RateProblem problem(int row, const char* column, const QString& message)
{
    return {row, QString::fromLatin1(column), message};
}

// "the effective date 01/01/0001 is not in the years 1900 to 2100"; empty when it is.
QString dateFault(const QDate& d)
{
    if (!d.isValid())
        return QStringLiteral("there is no effective date");
    if (!rateDateInRange(d))
        return QStringLiteral("the effective date %1 is not in the years %2 to %3")
            .arg(Format::date(d))
            .arg(kFirstRateYear)
            .arg(kLastRateYear);
    return {};
}

bool isRate(Money m) { return !m.isNegative() && m <= kWholeRate; }

QString rateFault(Money m)
{
    return QStringLiteral("the rate %1 is not between 0 and 100").arg(percentText(m));
}

// Band n (1-based) of the set, for messages: "Tax band 3 of Single 01/01/2026".
QString bandName(const QString& bandType, const QDate& eDate, int index)
{
    return QStringLiteral("Tax band %1 of %2 %3").arg(index + 1).arg(bandType, dateText(eDate));
}

// A band's own fields.
std::optional<RateProblem> bandFields(const QString& bandType, const QDate& eDate, const TaxBand& b, int index)
{
    const QString name = bandName(bandType, eDate, index);
    if (b.fromAmt.isNegative())
        return problem(index, "FromAmt",
                       QStringLiteral("%1: the from amount %2 is negative.").arg(name, plainDecimal(b.fromAmt)));
    if (b.toAmt.isNegative())
        return problem(index, "ToAmt", QStringLiteral("%1: the to amount %2 is negative.").arg(name, plainDecimal(b.toAmt)));
    if (b.toAmt < b.fromAmt)
        return problem(index, "ToAmt",
                       QStringLiteral("%1: the to amount %2 is below the from amount %3.")
                           .arg(name, plainDecimal(b.toAmt), plainDecimal(b.fromAmt)));
    if (!isRate(b.rate))
        return problem(index, "Rate", QStringLiteral("%1: %2.").arg(name, rateFault(b.rate)));
    return std::nullopt;
}

// Whether two bands (each with FromAmt <= ToAmt, neither negative) share an
// income: band b takes FromAmt <= I < ToAmt + 1.
bool overlap(const TaxBand& a, const TaxBand& b)
{
    const Money one = Money::fromUnits(1);
    return a.fromAmt - one < b.toAmt && b.fromAmt - one < a.toAmt;
}

// Bands `first` < `second` of the set overlap; reported on `reported`.
RateProblem overlapProblem(const QString& bandType, const QDate& eDate, const std::vector<TaxBand>& bands, int first,
                           int second, int reported)
{
    const TaxBand& a = bands[size_t(first)];
    const TaxBand& b = bands[size_t(second)];
    return problem(reported, reported == first ? "ToAmt" : "FromAmt",
                   QStringLiteral("Tax bands %1 and %2 of %3 %4 overlap: %5 to %6 and %7 to %8.")
                       .arg(first + 1)
                       .arg(second + 1)
                       .arg(bandType, dateText(eDate), plainDecimal(a.fromAmt), plainDecimal(a.toAmt),
                            plainDecimal(b.fromAmt), plainDecimal(b.toAmt)));
}

std::optional<RateProblem> setDate(const QString& bandType, const QDate& eDate)
{
    if (!validBandTypeName(bandType))
        return problem(-1, "BandType",
                       QStringLiteral("Tax bands of \"%1\": a computation is named with letters and digits, starting "
                                      "with a letter, at most %2 characters.")
                           .arg(bandType)
                           .arg(kBandTypeLength));
    const QString fault = dateFault(eDate);
    if (fault.isEmpty())
        return std::nullopt;
    return problem(-1, "EDate", QStringLiteral("Tax bands of %1: %2.").arg(bandType, fault));
}

}  // namespace

bool rateDateInRange(const QDate& d) { return d.isValid() && d.year() >= kFirstRateYear && d.year() <= kLastRateYear; }

std::optional<RateProblem> checkTaxBands(const QString& bandType, const QDate& eDate, const std::vector<TaxBand>& bands)
{
    if (auto p = setDate(bandType, eDate))
        return p;
    for (int i = 0; i < int(bands.size()); ++i) {
        if (auto p = bandFields(bandType, eDate, bands[size_t(i)], i))
            return p;
        for (int j = 0; j < i; ++j)
            if (overlap(bands[size_t(j)], bands[size_t(i)]))
                return overlapProblem(bandType, eDate, bands, j, i, i);
    }
    return std::nullopt;
}

std::optional<RateProblem> checkTaxBand(const QString& bandType, const QDate& eDate, const std::vector<TaxBand>& bands,
                                        int index)
{
    if (auto p = setDate(bandType, eDate))
        return p;
    if (index < 0 || index >= int(bands.size()))
        return std::nullopt;
    if (auto p = bandFields(bandType, eDate, bands[size_t(index)], index))
        return p;
    for (int j = 0; j < int(bands.size()); ++j) {
        if (j == index)
            continue;
        // The other band may itself be out of range (stored before these
        // checks): compare only with bands that are whole.
        if (bandFields(bandType, eDate, bands[size_t(j)], j))
            continue;
        if (overlap(bands[size_t(j)], bands[size_t(index)]))
            return overlapProblem(bandType, eDate, bands, std::min(j, index), std::max(j, index), index);
    }
    return std::nullopt;
}

std::optional<RateProblem> checkNiRate(const NiRate& r)
{
    if (const QString fault = dateFault(r.eDate); !fault.isEmpty())
        return problem(-1, "EDate", QStringLiteral("N.I. rates: %1.").arg(fault));
    const QString name = QStringLiteral("N.I. rates of %1").arg(Format::date(r.eDate));
    for (const NiColumn& c : kNiColumns) {
        const Money v = r.*c.member;
        const QString what = QStringLiteral("the %1 (%2)").arg(QString::fromLatin1(c.label), QString::fromLatin1(c.column));
        if (c.kind == NiValue::Rate && !isRate(v))
            return problem(0, c.column,
                           QStringLiteral("%1: %2 %3 is not between 0 and 100.").arg(name, what, percentText(v)));
        if (c.kind == NiValue::Amount && v.isNegative())
            return problem(0, c.column, QStringLiteral("%1: %2 %3 is negative.").arg(name, what, plainDecimal(v)));
    }
    if (r.maxWage < r.minWage)
        return problem(0, "MaxWage",
                       QStringLiteral("%1: the ceiling wage (MaxWage) %2 is below the minimum wage (MinWage) %3.")
                           .arg(name, plainDecimal(r.maxWage), plainDecimal(r.minWage)));
    if (r.hasBornTo1961Set() && r.maxWage61 < r.minWage)
        return problem(0, "MaxWage61",
                       QStringLiteral("%1: the ceiling wage of persons born up to 1961 (MaxWage61) %2 is below the "
                                      "minimum wage (MinWage) %3.")
                           .arg(name, plainDecimal(r.maxWage61), plainDecimal(r.minWage)));
    if (!r.hasBornTo1961Set() && !(r.nic61.isZero() && r.nice61.isZero() && r.nid61.isZero() && r.nide61.isZero()))
        return problem(0, "MaxWage61",
                       QStringLiteral("%1: the rates of persons born up to 1961 have no ceiling wage (MaxWage61).")
                           .arg(name));
    return std::nullopt;
}

std::optional<RateProblem> checkBonus(const BonusDef& b)
{
    const QString name = QStringLiteral("Bonus %1").arg(b.code);
    if (bonusMonth(b.code) == 0) {
        QStringList codes;
        for (const char* c : kBonusCodes)
            codes << QString::fromLatin1(c);
        return problem(0, "BonCode",
                       QStringLiteral("%1: the code is not one of %2.").arg(name, codes.join(QStringLiteral(", "))));
    }
    if (b.desc.size() > kBonusDescLength)
        return problem(0, "BonDesc",
                       QStringLiteral("%1: the description \"%2\" is longer than %3 characters.")
                           .arg(name, b.desc)
                           .arg(kBonusDescLength));
    if (b.rate.isNegative())
        return problem(0, "BonRate", QStringLiteral("%1: the rate %2 is negative.").arg(name, plainDecimal(b.rate)));
    if (b.max.isNegative())
        return problem(0, "BonMax", QStringLiteral("%1: the maximum %2 is negative.").arg(name, plainDecimal(b.max)));
    if (b.payDay < 0 || b.payDay > 7)
        return problem(0, "BonPayDay", QStringLiteral("%1: the pay day %2 is not between 0 and 7.").arg(name).arg(b.payDay));
    if (b.issueDay < 0 || b.issueDay > maxIssueDay(b.code))
        return problem(0, "IssueDay",
                       QStringLiteral("%1: the issue day %2 is not between 0 and %3 (0 is the 12th).")
                           .arg(name)
                           .arg(b.issueDay)
                           .arg(maxIssueDay(b.code)));
    return std::nullopt;
}

void requireValid(const std::optional<RateProblem>& p)
{
    if (p)
        throw InvalidRate(*p);
}

QString plainDecimal(Money m)
{
    QString t = m.toString(4);
    while (t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

QString percentText(Money fraction)
{
    // A fraction's ten-thousandths are the percentage's hundredths; written
    // out in integers, so that no rate is too large to be shown.
    const std::int64_t raw = fraction.raw();
    const std::uint64_t size = raw < 0 ? std::uint64_t(-(raw + 1)) + 1 : std::uint64_t(raw);
    QString t = QString::number(size / 100);
    if (const int hundredths = int(size % 100)) {
        t += u'.' + QStringLiteral("%1").arg(hundredths, 2, 10, QChar(u'0'));
        if (t.endsWith(u'0'))
            t.chop(1);
    }
    return (raw < 0 ? QStringLiteral("-") : QString()) + t + QStringLiteral(" %");
}

}  // namespace lark::payroll
