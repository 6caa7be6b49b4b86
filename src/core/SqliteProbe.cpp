#include "core/SqliteProbe.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace lark {

SqliteFileProbe probeSqliteFile(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists())
        return {SqliteFileKind::Unreadable, QStringLiteral("the file does not exist")};
    if (!fi.isFile())
        return {SqliteFileKind::Unreadable, QStringLiteral("it is not a file")};
    // SQLite would take an empty file for a new database and write to it.
    if (fi.size() == 0)
        return {SqliteFileKind::NotDatabase, QStringLiteral("the file is empty")};
    sqlite3* db = nullptr;
    // Read-write as every connection of the suite opens it (SQLite falls
    // back to reading alone for a file that cannot be written), so that
    // this connection ends as any other does.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    QString message;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 10000);
        rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK)
        message = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    switch (rc & 0xff) {
    case SQLITE_OK: return {SqliteFileKind::Database, {}};
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return {SqliteFileKind::NotDatabase, message};
    default: return {SqliteFileKind::Unreadable, message};
    }
}

}  // namespace lark
