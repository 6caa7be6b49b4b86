#pragma once
// A consistent copy of a SQLite database file with SQLite's backup API: one
// snapshot of the database, also while other programs write to it, with
// what its write-ahead log holds. The copy is written beside `to` and takes
// its name by one rename (replacing a file there and dropping that file's
// journal files). Returns an empty text on success, else the reason; a
// failure leaves no partial copy.

#include <QString>

namespace lark::db {

QString backupSqliteFile(const QString& from, const QString& to);

// Replaces the content of the database `to` (made when missing) with that of
// `from`, through SQLite on both ends: the copy is one write transaction of
// `to`, so other programs that have `to` open wait for it or see it whole,
// and a kill leaves `to` as it was. Empty on success, else the reason.
QString copySqliteInto(const QString& from, const QString& to);

}  // namespace lark::db
