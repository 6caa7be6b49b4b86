#include "core/Cp1252.h"

#include <array>

namespace lark::Cp1252 {
namespace {

// Characters of bytes 0x80..0x9F; 0 where the code page leaves a byte undefined.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int byteFor(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    if (c >= 0x80 && c <= 0x9F)
        return -1;  // C1 controls are not text
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c && c != 0)
            return int(0x80 + i);
    return -1;
}

char fold(QChar c)
{
    // A letter with marks decomposes into its base letter and the marks.
    const QString parts = c.decomposition();
    if (!parts.isEmpty()) {
        int b = byteFor(parts.at(0).unicode());
        if (b >= 0)
            return char(b);
    }
    switch (c.unicode()) {
    case 0x0141: return 'L';  // Ł
    case 0x0142: return 'l';  // ł
    case 0x0110: return 'D';  // Đ
    case 0x0111: return 'd';  // đ
    case 0x0126: return 'H';  // Ħ (Maltese)
    case 0x0127: return 'h';  // ħ (Maltese)
    case 0x0131: return 'i';  // ı
    case 0x00A0: return ' ';
    default: return '?';
    }
}

}  // namespace

bool canEncode(QChar c) { return byteFor(c.unicode()) >= 0; }

QByteArray encode(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += '?';
            ++i;
            continue;
        }
        int b = byteFor(c.unicode());
        out += b >= 0 ? char(b) : fold(c);
    }
    return out;
}

QString decode(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
            out += QChar(kHigh[b - 0x80]);
        else
            out += QChar(char16_t(b));
    }
    return out;
}

}  // namespace lark::Cp1252
