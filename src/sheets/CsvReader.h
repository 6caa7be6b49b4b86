#pragma once
// Comma-separated text in UTF-8 (a text that is not UTF-8 is read as
// Windows-1252), quotes as spreadsheets write them; a first line with
// semicolons or tabs and no commas is split on those instead. Every cell is
// a text, as the file holds it.

#include "sheets/SheetReader.h"

namespace lark::sheets {

class CsvReader : public SheetReader {
public:
    Sheet read(const QString& path) const override;
    QString formatName() const override { return QStringLiteral("comma-separated text"); }
};

}  // namespace lark::sheets
