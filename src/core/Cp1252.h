#pragma once
// Windows-1252, the code page of every text the suite writes for outside
// parties (lodgement files, bank files). The euro sign is byte 0x80.

#include <QByteArray>
#include <QString>

namespace lark::Cp1252 {

// One byte per character. A character the code page cannot hold becomes its
// base letter when it has one (Maltese "ż" -> "z", "ħ" -> "h", "ċ" -> "c",
// Polish "ł" -> "l"), else "?". Accented letters the page holds ("é", "Ž")
// keep their own byte.
QByteArray encode(const QString& text);

// Every byte maps to a character; the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of
// the same value, as Windows does.
QString decode(const QByteArray& bytes);

// True when `c` has a byte of its own in the code page.
bool canEncode(QChar c);

}  // namespace lark::Cp1252
