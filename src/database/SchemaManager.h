#pragma once
// Creating, recognising, checking and upgrading the databases of the suite.
//
// Each database carries its kind and layout version in the table lark_meta.
// Opening a database (openDatabase) recognises it first, without writing:
// a file that is not a database, or a database of something else, is refused
// with a clear message and left as it was. An older layout is then brought up
// to the description in one transaction; a newer one is refused.

#include "database/Database.h"
#include "database/Schema.h"

#include <memory>

namespace lark::db {

// The DDL of one table (and its indexes) for a backend.
QStringList createTableSql(const TableDef& t, Backend backend);
QString createIndexSql(const TableDef& t, const IndexDef& idx, Backend backend);

struct Recognition {
    bool empty = false;   // no tables at all: a new database
    int version = 0;      // layout version; 0 for a database from before versions were kept
};

// Reads what the database is, writing nothing. Throws DbError when it is
// damaged, foreign, of the other kind, or newer than this program.
Recognition recognise(Database& db, DatabaseKind kind);

// Creates every table, index and the version mark in an empty database, in
// one transaction.
void createSchema(Database& db, DatabaseKind kind);

// Brings an older database up to the description in one transaction: missing
// tables, columns (found by reading the schema) and indexes are added, the
// version is set. Returns true when something was changed.
bool upgradeSchema(Database& db, DatabaseKind kind);

// The differences between the database and the description, one line each
// ("missing table tblX", "missing column tblX.Y", "extra index Z", ...);
// empty when the database holds exactly what is described.
QStringList compareSchema(Database& db, DatabaseKind kind);

// Opens an existing database of `kind`, recognises it, upgrades it when it is
// older, and on SQLite switches it to write-ahead logging. Throws DbError.
std::unique_ptr<Database> openDatabase(const ConnectionSpec& location, DatabaseKind kind);

// Creates a new database of `kind` with its seed rows (payroll: the template
// rows). A SQLite file must not exist yet; a PostgreSQL database must exist
// and hold no tables. Throws DbError.
std::unique_ptr<Database> createDatabase(const ConnectionSpec& location, DatabaseKind kind);

// The backend's own check of the stored data, one line per problem; empty
// when it finds none. SQLite: PRAGMA integrity_check. PostgreSQL: every row
// of every table is read, and each B-tree index is checked where the
// amcheck extension is installed. Reads only.
QStringList checkIntegrity(Database& db);

int storedVersion(Database& db);  // from lark_meta; -1 when not kept

}  // namespace lark::db
