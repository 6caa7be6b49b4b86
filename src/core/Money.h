#pragma once
// Money: an exact amount held as a signed 64-bit count of ten-thousandths,
// the precision of the stored currency columns. No double ever holds money.
//
// Where payroll rounds (each one named at its call):
//   - roundCents(): every pay line's amount, every total written to a run;
//   - roundUnits(): income tax, previous-employment tax;
//   - products and quotients (mul/div) round half-to-even at four places.
// roundCents/roundUnits follow the house rule: cut toward zero, then add one
// step when the cut-off fraction of a positive amount is one half or more.
// A negative amount therefore just loses its fraction (-2.567 -> -2.56).
//
// Arithmetic that leaves the 64-bit range throws std::overflow_error; parse()
// returns nothing for text that is not an exact amount in range.

#include <QString>
#include <QStringView>

#include <compare>
#include <cstdint>
#include <optional>

namespace lark {

class Money {
public:
    static constexpr std::int64_t kScale = 10000;  // ten-thousandths per unit

    constexpr Money() = default;

    static constexpr Money fromRaw(std::int64_t tenThousandths) { return Money(tenThousandths); }
    static Money fromCents(std::int64_t cents);
    static Money fromUnits(std::int64_t units);

    // Exact decimal text: optional sign, digits with optional "," grouping in
    // threes, optional "." and up to four decimals (more only when zeros).
    // Surrounding spaces are ignored. Empty or malformed text gives nullopt.
    static std::optional<Money> parse(QStringView text);

    constexpr std::int64_t raw() const { return m_raw; }
    constexpr bool isZero() const { return m_raw == 0; }
    constexpr bool isNegative() const { return m_raw < 0; }

    // Whole cents / units after roundCents() / roundUnits().
    std::int64_t toCents() const;
    std::int64_t toUnits() const;

    Money roundCents() const;
    Money roundUnits() const;

    // Plain text with exactly `places` decimals (0..4), '.' as the point and no
    // grouping. Places below four round half away from zero, as a printed
    // figure does; use roundCents() first where the payroll rule matters.
    QString toString(int places = 2) const;

    Money operator-() const;
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }

    // Products and quotients, rounded half-to-even at four places.
    Money mul(Money factor) const;           // e.g. amount x rate
    Money mul(std::int64_t factor) const;    // exact
    Money div(Money divisor) const;          // throws std::domain_error on zero
    Money div(std::int64_t divisor) const;   // throws std::domain_error on zero
    // amount x numerator / denominator with one rounding (pro-rating).
    Money mulDiv(std::int64_t numerator, std::int64_t denominator) const;

    Money abs() const { return m_raw < 0 ? -*this : *this; }

    friend constexpr auto operator<=>(Money, Money) = default;
    friend constexpr bool operator==(Money, Money) = default;

    static constexpr Money max() { return Money(INT64_MAX); }
    static constexpr Money min() { return Money(INT64_MIN + 1); }

private:
    constexpr explicit Money(std::int64_t raw) : m_raw(raw) {}
    std::int64_t m_raw = 0;
};

}  // namespace lark
