#include "core/Money.h"

#include <stdexcept>

namespace lark {
namespace {

using i128 = __int128;

constexpr std::int64_t kMaxRaw = INT64_MAX;
constexpr std::int64_t kMinRaw = -INT64_MAX;  // symmetric range: negation never overflows

std::int64_t checked(i128 v)
{
    if (v > kMaxRaw || v < kMinRaw)
        throw std::overflow_error("amount out of range");
    return static_cast<std::int64_t>(v);
}

// n / d rounded half-to-even; d != 0.
i128 divHalfEven(i128 n, i128 d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    i128 q = n / d;  // truncated toward zero
    i128 r = n % d;  // same sign as n
    if (r == 0)
        return q;
    i128 twice = (r < 0 ? -r : r) * 2;
    bool away = twice > d || (twice == d && (q % 2 != 0));
    if (away)
        q += (n < 0) ? -1 : 1;
    return q;
}

// The house rounding to a multiple of `step`: cut toward zero, then add one
// step when a positive remainder is half a step or more.
std::int64_t roundHouse(std::int64_t raw, std::int64_t step)
{
    std::int64_t whole = raw / step;  // toward zero
    std::int64_t rest = raw % step;
    if (rest > 0 && rest * 2 >= step)
        ++whole;
    return whole;
}

}  // namespace

Money Money::fromCents(std::int64_t cents) { return Money(checked(i128(cents) * 100)); }
Money Money::fromUnits(std::int64_t units) { return Money(checked(i128(units) * kScale)); }

std::optional<Money> Money::parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    i128 units = 0;
    int intDigits = 0;
    int groupDigits = -1;  // digits since the last ',' (-1: no ',' seen)
    for (; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u',') {
            if (intDigits == 0 || (groupDigits >= 0 && groupDigits != 3) || (groupDigits < 0 && intDigits > 3))
                return std::nullopt;
            groupDigits = 0;
            continue;
        }
        if (c.unicode() < '0' || c.unicode() > '9')
            break;
        units = units * 10 + (c.unicode() - '0');
        if (units > kMaxRaw)
            return std::nullopt;
        ++intDigits;
        if (groupDigits >= 0)
            ++groupDigits;
    }
    if (groupDigits >= 0 && groupDigits != 3)
        return std::nullopt;
    i128 fraction = 0;
    int fracDigits = 0;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        for (; i < text.size(); ++i) {
            QChar c = text[i];
            if (c.unicode() < '0' || c.unicode() > '9')
                return std::nullopt;
            int digit = c.unicode() - '0';
            if (fracDigits < 4) {
                fraction = fraction * 10 + digit;
            } else if (digit != 0) {
                return std::nullopt;  // not exact at four places
            }
            ++fracDigits;
        }
        if (intDigits == 0 && fracDigits == 0)
            return std::nullopt;
    } else if (intDigits == 0) {
        return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    for (int k = fracDigits; k < 4; ++k)
        fraction *= 10;
    i128 raw = units * kScale + fraction;
    if (negative)
        raw = -raw;
    if (raw > kMaxRaw || raw < kMinRaw)
        return std::nullopt;
    return Money(static_cast<std::int64_t>(raw));
}

std::int64_t Money::toCents() const { return roundHouse(m_raw, 100); }
std::int64_t Money::toUnits() const { return roundHouse(m_raw, kScale); }

Money Money::roundCents() const { return Money(checked(i128(toCents()) * 100)); }
Money Money::roundUnits() const { return Money(checked(i128(toUnits()) * kScale)); }

QString Money::toString(int places) const
{
    if (places < 0)
        places = 0;
    if (places > 4)
        places = 4;
    std::int64_t step = 1;
    for (int k = places; k < 4; ++k)
        step *= 10;
    // Half away from zero at the shown precision.
    std::uint64_t mag = m_raw < 0 ? std::uint64_t(-(m_raw + 1)) + 1 : std::uint64_t(m_raw);
    std::uint64_t shown = mag / std::uint64_t(step);
    if ((mag % std::uint64_t(step)) * 2 >= std::uint64_t(step))
        ++shown;
    std::uint64_t pow = 1;
    for (int k = 0; k < places; ++k)
        pow *= 10;
    QString out;
    if (m_raw < 0 && shown != 0)
        out += u'-';
    out += QString::number(shown / pow);
    if (places > 0) {
        out += u'.';
        out += QStringLiteral("%1").arg(shown % pow, places, 10, QLatin1Char('0'));
    }
    return out;
}

Money Money::operator-() const { return Money(checked(-i128(m_raw))); }
Money Money::operator+(Money o) const { return Money(checked(i128(m_raw) + o.m_raw)); }
Money Money::operator-(Money o) const { return Money(checked(i128(m_raw) - o.m_raw)); }

Money Money::mul(Money factor) const
{
    return Money(checked(divHalfEven(i128(m_raw) * factor.m_raw, kScale)));
}

Money Money::mul(std::int64_t factor) const { return Money(checked(i128(m_raw) * factor)); }

Money Money::div(Money divisor) const
{
    if (divisor.m_raw == 0)
        throw std::domain_error("division by a zero amount");
    return Money(checked(divHalfEven(i128(m_raw) * kScale, divisor.m_raw)));
}

Money Money::div(std::int64_t divisor) const
{
    if (divisor == 0)
        throw std::domain_error("division by zero");
    return Money(checked(divHalfEven(m_raw, divisor)));
}

Money Money::mulDiv(std::int64_t numerator, std::int64_t denominator) const
{
    if (denominator == 0)
        throw std::domain_error("division by zero");
    // |raw * numerator| < 2^126: fits in 128 bits.
    return Money(checked(divHalfEven(i128(m_raw) * numerator, denominator)));
}

}  // namespace lark
