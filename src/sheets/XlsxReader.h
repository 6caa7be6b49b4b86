#pragma once
// Office Open XML workbooks (.xlsx): a zip of XML parts, read with libzip and
// QXmlStreamReader. Shared and inline texts, saved formula results, truth
// values, errors, and numbers in a date or time style read as dates.

#include "sheets/SheetReader.h"

namespace lark::sheets {

class XlsxReader : public SheetReader {
public:
    Sheet read(const QString& path) const override;
    QString formatName() const override { return QStringLiteral("Excel workbook"); }
};

}  // namespace lark::sheets
