#include "core/General.h"

#include <QDate>

namespace lark {

int DaysInMonth(int month, int year)
{
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && QDate::isLeapYear(year))
        return 29;
    return TokenAt(QStringLiteral("31#28#31#30#31#30#31#31#30#31#30#31"), QStringLiteral("#"), month).toInt();
}

QString TokenAt(const QString& text, const QString& separator, int n)
{
    if (n <= 0)
        return {};
    if (separator.isEmpty())
        return n == 1 ? text : QString();
    qsizetype start = 0;
    QString token;
    bool exhausted = false;
    for (int k = 0; k < n; ++k) {
        if (exhausted)
            return {};
        qsizetype at = text.indexOf(separator, start);
        if (at < 0) {
            token = text.mid(start);
            exhausted = true;
        } else {
            token = text.mid(start, at - start);
            start = at + separator.size();
        }
    }
    return token;
}

QString ReplaceAll(const QString& text, const QString& find, const QString& replacement)
{
    if (find.isEmpty())
        return text;
    QString out;
    qsizetype start = 0;
    for (;;) {
        qsizetype at = text.indexOf(find, start);
        if (at < 0)
            break;
        out += QStringView(text).mid(start, at - start);
        out += replacement;
        start = at + find.size();
    }
    if (start == 0)
        return text;
    out += QStringView(text).mid(start);
    return out;
}

QString PadText(const QString& text, QChar pad, int length, bool padLeft)
{
    if (text.size() >= length)
        return text;
    QString fill(length - text.size(), pad);
    return padLeft ? fill + text : text + fill;
}

namespace {

// Offset of the scrambling pair. Changing it makes every stored scrambled
// text unreadable, so it is fixed for good.
constexpr int kScrambleOffset = 11;

QString shift(const QString& text, int sign)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        int code = out[i].unicode() + sign * (int(i) + kScrambleOffset);
        out[i] = QChar(char16_t(code & 0xFFFF));
    }
    return out;
}

}  // namespace

QString ScrambleText(const QString& text) { return shift(text, +1); }
QString UnscrambleText(const QString& scrambled) { return shift(scrambled, -1); }

}  // namespace lark
