#pragma once
// Excel 97-2003 workbooks (.xls), read through FreeXL: numbers, texts, and
// dates and times as FreeXL words them.

#include "sheets/SheetReader.h"

namespace lark::sheets {

class XlsReader : public SheetReader {
public:
    Sheet read(const QString& path) const override;
    QString formatName() const override { return QStringLiteral("Excel 97-2003 workbook"); }
};

}  // namespace lark::sheets
