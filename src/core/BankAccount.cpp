#include "core/BankAccount.h"

#include <QHash>
#include <QRegularExpression>

namespace lark::bank {

namespace {

// The account part (BBAN) of each country's IBAN as the IBAN registry
// writes it: runs of "<count>!n" (digits), "!a" (capital letters) and "!c"
// (letters or digits). The IBAN's length is the BBAN's plus four. The
// countries of the SEPA schemes and their neighbours that salaries are paid to.
struct CountryFormat {
    const char* country;
    const char* bban;
};
constexpr CountryFormat kFormats[] = {
    {"AD", "4!n4!n12!c"},       {"AE", "3!n16!n"},          {"AL", "8!n16!c"},        {"AT", "5!n11!n"},
    {"BA", "3!n3!n8!n2!n"},     {"BE", "3!n7!n2!n"},        {"BG", "4!a4!n2!n8!c"},   {"BH", "4!a14!c"},
    {"CH", "5!n12!c"},          {"CY", "3!n5!n16!c"},       {"CZ", "4!n6!n10!n"},     {"DE", "8!n10!n"},
    {"DK", "4!n9!n1!n"},        {"EE", "2!n2!n11!n1!n"},    {"ES", "4!n4!n1!n1!n10!n"}, {"FI", "3!n11!n"},
    {"FO", "4!n9!n1!n"},        {"FR", "5!n5!n11!c2!n"},    {"GB", "4!a6!n8!n"},      {"GE", "2!a16!n"},
    {"GI", "4!a15!c"},          {"GL", "4!n9!n1!n"},        {"GR", "3!n4!n16!c"},     {"HR", "7!n10!n"},
    {"HU", "3!n4!n1!n15!n1!n"}, {"IE", "4!a6!n8!n"},        {"IL", "3!n3!n13!n"},     {"IS", "4!n2!n6!n10!n"},
    {"IT", "1!a5!n5!n12!c"},    {"JO", "4!a4!n18!c"},       {"KW", "4!a22!c"},        {"LB", "4!n20!c"},
    {"LI", "5!n12!c"},          {"LT", "5!n11!n"},          {"LU", "3!n13!c"},        {"LV", "4!a13!c"},
    {"MC", "5!n5!n11!c2!n"},    {"MD", "2!c18!c"},          {"ME", "3!n13!n2!n"},     {"MK", "3!n10!c2!n"},
    {"MT", "4!a5!n18!c"},       {"MU", "4!a2!n2!n12!n3!n3!a"}, {"NL", "4!a10!n"},     {"NO", "4!n6!n1!n"},
    {"PK", "4!a16!c"},          {"PL", "8!n16!n"},          {"PT", "4!n4!n11!n2!n"},  {"QA", "4!a21!c"},
    {"RO", "4!a16!c"},          {"RS", "3!n13!n2!n"},       {"SA", "2!n18!c"},        {"SE", "3!n16!n1!n"},
    {"SI", "5!n8!n2!n"},        {"SK", "4!n6!n10!n"},       {"SM", "1!a5!n5!n12!c"},  {"TN", "2!n3!n13!n2!n"},
    {"TR", "5!n1!n16!c"},       {"UA", "6!n19!c"},          {"VA", "3!n15!n"},        {"XK", "4!n10!n2!n"},
};

// A country's BBAN as one character class per position: 'n', 'a' or 'c'.
struct Layout {
    QByteArray classes;
};

const QHash<QString, Layout>& layouts()
{
    static const QHash<QString, Layout> table = [] {
        QHash<QString, Layout> t;
        static const QRegularExpression run(QStringLiteral("(\\d+)!([nac])"));
        for (const CountryFormat& f : kFormats) {
            Layout l;
            auto it = run.globalMatch(QLatin1String(f.bban));
            while (it.hasNext()) {
                const auto m = it.next();
                l.classes += QByteArray(m.captured(1).toInt(), m.captured(2).at(0).toLatin1());
            }
            t.insert(QLatin1String(f.country), l);
        }
        return t;
    }();
    return table;
}

bool isUpper(QChar c) { return c >= u'A' && c <= u'Z'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The remainder of the IBAN, moved so that the country and check digits come
// last, with letters read as 10..35, divided by 97; done a digit at a time.
int mod97(const QString& iban)
{
    const QString moved = iban.mid(4) + iban.left(4);
    int r = 0;
    for (const QChar c : moved) {
        if (isDigit(c))
            r = (r * 10 + (c.unicode() - u'0')) % 97;
        else
            r = (r * 100 + (c.unicode() - u'A' + 10)) % 97;
    }
    return r;
}

QString ordinal(int n)
{
    const int tens = n % 100;
    const char* suffix = (tens >= 11 && tens <= 13) ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
    return QString::number(n) + QLatin1String(suffix);
}

}  // namespace

QString compact(const QString& typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed)
        if (!c.isSpace())
            out += c.toUpper();
    return out;
}

QString grouped(const QString& iban)
{
    const QString c = compact(iban);
    if (!looksLikeIban(c))
        return c;
    QString out;
    for (qsizetype i = 0; i < c.size(); i += 4) {
        if (i > 0)
            out += u' ';
        out += c.mid(i, 4);
    }
    return out;
}

bool looksLikeIban(const QString& compactText)
{
    return compactText.size() >= 2 && isUpper(compactText.at(0)) && isUpper(compactText.at(1));
}

int ibanLength(const QString& country)
{
    const auto it = layouts().constFind(country);
    return it == layouts().constEnd() ? 0 : int(it->classes.size()) + 4;
}

QString ibanFault(const QString& c)
{
    for (const QChar ch : c)
        if (!isUpper(ch) && !isDigit(ch))
            return QStringLiteral("it may hold only letters and digits");
    if (!looksLikeIban(c))
        return QStringLiteral("it must start with the two letters of a country");
    const QString country = c.left(2);
    const auto it = layouts().constFind(country);
    if (it == layouts().constEnd())
        return QStringLiteral("%1 is not a country with IBANs").arg(country);
    const int length = int(it->classes.size()) + 4;
    if (c.size() != length)
        return QStringLiteral("an IBAN of %1 has %2 characters, not %3").arg(country).arg(length).arg(c.size());
    if (!isDigit(c.at(2)) || !isDigit(c.at(3)))
        return QStringLiteral("its 3rd and 4th characters must be the check digits");
    for (qsizetype i = 0; i < it->classes.size(); ++i) {
        const QChar ch = c.at(i + 4);
        const char want = it->classes.at(i);
        if (want == 'n' && !isDigit(ch))
            return QStringLiteral("its %1 character must be a digit").arg(ordinal(int(i) + 5));
        if (want == 'a' && !isUpper(ch))
            return QStringLiteral("its %1 character must be a letter").arg(ordinal(int(i) + 5));
    }
    if (mod97(c) != 1)
        return QStringLiteral("its check digits are wrong");
    return {};
}

QString ibanWithCheckDigits(const QString& country, const QString& bban)
{
    const QString draft = country + QStringLiteral("00") + bban;
    return country + QStringLiteral("%1").arg(98 - mod97(draft), 2, 10, QLatin1Char('0')) + bban;
}

QString bicFault(const QString& c)
{
    if (c.size() != 8 && c.size() != 11)
        return QStringLiteral("a BIC has 8 or 11 characters, not %1").arg(c.size());
    // [A-Z]{6} [A-Z2-9] [A-NP-Z0-9] ([A-Z0-9]{3})?
    bool good = true;
    for (qsizetype i = 0; i < c.size(); ++i) {
        const QChar ch = c.at(i);
        if (i < 6)
            good = good && isUpper(ch);
        else if (i == 6)
            good = good && (isUpper(ch) || (ch >= u'2' && ch <= u'9'));
        else if (i == 7)
            good = good && ((isUpper(ch) && ch != u'O') || isDigit(ch));
        else
            good = good && (isUpper(ch) || isDigit(ch));
    }
    if (!good)
        return QStringLiteral("a BIC is 4 letters for the bank, 2 for the country, 2 letters or digits for the "
                              "place and an optional 3 for the branch");
    return {};
}

QString ibanProblem(const QString& field, const QString& typed)
{
    const QString c = compact(typed);
    if (c.isEmpty())
        return {};
    const QString fault = ibanFault(c);
    return fault.isEmpty() ? QString() : QStringLiteral("%1: %2 is not a valid IBAN: %3.").arg(field, grouped(c), fault);
}

QString bicProblem(const QString& field, const QString& typed)
{
    const QString c = compact(typed);
    if (c.isEmpty())
        return {};
    const QString fault = bicFault(c);
    return fault.isEmpty() ? QString() : QStringLiteral("%1: %2 is not a valid BIC: %3.").arg(field, c, fault);
}

QString accountProblem(const QString& field, const QString& typed)
{
    const QString c = compact(typed);
    if (c.isEmpty() || looksLikeIban(c))
        return ibanProblem(field, typed);
    for (const QChar ch : c)
        if (!isDigit(ch))
            return QStringLiteral("%1: %2 is neither an IBAN nor an account number of digits.").arg(field, c);
    if (c.size() > 34)
        return QStringLiteral("%1: an account number has at most 34 digits, not %2.").arg(field).arg(c.size());
    return {};
}

}  // namespace lark::bank
