#pragma once
// Export of a report's detail rows as a table: what is printed is what is
// exported. The texts of each detail row form one line; the columns are the
// distinct left edges of the detail texts within their band (a report that
// draws each column in the same rectangle on every row gets one column per
// rectangle, empty cells included). The column header's texts that line up
// with a column give its title.

#include "reports/PageModel.h"

#include <QStringList>

#include <vector>

namespace lark::reports {

struct TextTable {
    QStringList header;              // empty when the report has no column header
    std::vector<bool> rightAligned;  // per column
    std::vector<QStringList> rows;   // each as wide as the table
    int columnCount() const { return int(rightAligned.size()); }
};

TextTable detailTable(const PageModel& model);

// RFC 4180: "," between fields, CRLF after each line, a field holding a
// comma, a double quote or a line break enclosed in double quotes with its
// quotes doubled. UTF-8 when written.
QString csvField(const QString& text);
QString toCsv(const TextTable& table);
// Columns padded with spaces to their widest text, amounts right-aligned,
// two spaces between columns, a line of dashes under the header; LF endings.
QString toPlainText(const TextTable& table);

// Written whole or not at all; false with the reason in *error.
bool writeCsv(const TextTable& table, const QString& path, QString* error = nullptr);
bool writePlainText(const TextTable& table, const QString& path, QString* error = nullptr);

}  // namespace lark::reports
