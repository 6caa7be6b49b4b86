// Cheque wording of an amount.
//
// The amount is taken at whole cents and split into thousands, hundreds and
// the last two digits; each part becomes its word from the table below (the
// table's spellings are those printed on cheques for years, "Forteen" and
// "Ninteen" included, and stay as they are). A "#" goes in once, where the
// text first grows past the width of a cheque's first line.

#include "core/General.h"

#include <array>

namespace lark {
namespace {

QString wordFor(int n)  // 0..99
{
    static const std::array<const char*, 21> small = {
        "",         "One",     "Two",       "Three",    "Four",    "Five",    "Six",
        "Seven",    "Eight",   "Nine",      "Ten",      "Eleven",  "Twelve",  "Thirteen",
        "Forteen",  "Fifteen", "Sixteen",   "Seventeen", "Eighteen", "Ninteen", "Twenty"};
    static const std::array<const char*, 10> tens = {
        "", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};
    if (n <= 20)
        return QString::fromLatin1(small[std::size_t(n)]);
    QString word = QString::fromLatin1(tens[std::size_t(n / 10)]);
    if (n % 10 != 0)
        word += u' ' + QString::fromLatin1(small[std::size_t(n % 10)]);
    return word;
}

// Words of a number below 1000: "X Hundred Y", as the thousands part of an
// amount of 100 000 or more needs.
QString wordsBelowThousand(int n)
{
    QString text;
    if (n >= 100)
        text = wordFor(n / 100) + QStringLiteral(" Hundred");
    QString rest = wordFor(n % 100);
    if (!rest.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + rest;
    return text;
}

}  // namespace

QString AmountInWords(Money amount, bool currencyWords)
{
    if (amount.isNegative())
        return {};
    const std::int64_t cents = amount.toCents();
    const int centsPart = int(cents % 100);
    const std::int64_t whole = cents / 100;
    const int thousands = int(whole / 1000);
    const int hundreds = int((whole / 100) % 10);
    const int lastTwo = int(whole % 100);
    if (thousands > 999)
        return {};

    QString text;
    bool broken = false;
    auto breakIfLonger = [&](int width) {
        if (!broken && text.size() > width) {
            text += u'#';
            broken = true;
        }
    };

    if (thousands > 0)
        text += wordsBelowThousand(thousands) + QStringLiteral(" Thousand ");
    if (hundreds > 0)
        text += wordFor(hundreds) + QStringLiteral(" Hundred ");
    breakIfLonger(32);
    text += wordFor(lastTwo);
    breakIfLonger(32);

    if (currencyWords) {
        if (!text.isEmpty())
            text += QStringLiteral(" Maltese Liri");
        breakIfLonger(32);
        if (centsPart > 0)
            text += QStringLiteral(" and ");
        breakIfLonger(28);
        text += wordFor(centsPart);
        breakIfLonger(28);
        if (centsPart > 0)
            text += QStringLiteral(" cents");
        if (!text.isEmpty())
            text += QStringLiteral(" ONLY.");
    }
    if (text.isEmpty())
        text = QStringLiteral("Zero");
    return text;
}

}  // namespace lark
