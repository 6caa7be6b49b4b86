#pragma once
// The parts of an .xlsx package that the worksheet's cells depend on: which
// part is the first worksheet, the shared texts, and which cell styles show
// numbers as dates or times.

#include "sheets/ZipArchive.h"

#include <QString>

#include <vector>

namespace lark::sheets {

struct XlsxParts {
    QString worksheet;      // the first worksheet of the workbook
    QString sharedStrings;  // may name no part of the package
    QString styles;         // may be empty
};

// The package's relationships name the workbook part; the workbook's name its
// sheets, shared strings and styles. Where a relationship is missing, the
// names every workbook program uses. Throws SheetError when the workbook has
// no worksheet.
XlsxParts locateParts(const ZipArchive& zip, const QString& path);

// The texts of the shared-strings part, in order; none when there is no part.
std::vector<QString> readSharedStrings(const ZipArchive& zip, const QString& path, const QString& part);

// For each cell style index, whether numbers in it are dates or times; none
// when there is no styles part.
std::vector<bool> readDateStyles(const ZipArchive& zip, const QString& path, const QString& part);

// Whether a number format code shows a date or a time ("dd/mm/yyyy", "[h]:mm").
bool isDateFormatCode(QString code);

}  // namespace lark::sheets
