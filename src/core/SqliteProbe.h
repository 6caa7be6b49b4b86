#pragma once
// Whether a file is a SQLite database, asked of SQLite itself.
//
// A descriptor of our own on a database file that this process may also
// hold through SQLite would, when closed, drop SQLite's locks on it (see
// core/LiveFiles.h). SQLite's own connections share one record of each
// file's locks in the process and keep a descriptor open while another
// connection holds a lock, so a file is looked at through SQLite: opened,
// its schema read, closed.

#include <QString>

namespace lark {

enum class SqliteFileKind {
    Database,     // SQLite reads it as a database
    NotDatabase,  // there, but empty, damaged or not a database (SQLITE_NOTADB, SQLITE_CORRUPT)
    Unreadable,   // missing, a folder, or SQLite cannot open it (the reason in `message`)
};

struct SqliteFileProbe {
    SqliteFileKind kind = SqliteFileKind::Unreadable;
    QString message;  // SQLite's words or the file system's
};

SqliteFileProbe probeSqliteFile(const QString& path);

}  // namespace lark
