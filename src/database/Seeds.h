#pragma once
// The seed rows of a new payroll database: the company row, employment
// types, pay fields, payslip lines, analysis headings, bonus codes and
// fringe-benefit categories. They live as CSV files (data/template/seeds/,
// built into the program as resources :/lark/seeds/<table>.csv):
//   - the first line names the columns (any case);
//   - values: text as written ("..." quoting with "" for a quote), amounts
//     as decimals ("1170.00"), booleans 1/0, dates dd/mm/yyyy;
//   - an empty value is NULL (false for a boolean).

#include "database/Database.h"

#include <QString>
#include <QStringList>

namespace lark::db {

// Inserts every seed file's rows, in one transaction. Throws DbError naming
// the file and line of a value that does not fit its column.
void loadSeeds(Database& db);

// Inserts the rows of one CSV text into `table`. Throws DbError.
int loadCsvRows(Database& db, const QString& table, const QString& csvText, const QString& origin);

// Splits CSV text into rows of fields (RFC 4180 quoting; CRLF or LF).
QList<QStringList> parseCsv(const QString& text);

}  // namespace lark::db
