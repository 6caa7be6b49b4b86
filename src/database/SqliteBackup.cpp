#include "database/SqliteBackup.h"

#include "core/LiveFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

namespace lark::db {

namespace {

// The backup API from the file `from` into the file `to` (opened, or made,
// through SQLite). Empty on success, else the reason.
QString backupInto(const QString& from, const QString& to)
{
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    QString problem;
    if (sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(src));
    } else if (sqlite3_open_v2(QFile::encodeName(to).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               nullptr) != SQLITE_OK) {
        problem = QString::fromUtf8(sqlite3_errmsg(dst));
    } else {
        sqlite3_busy_timeout(src, 10000);
        sqlite3_busy_timeout(dst, 10000);
        sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main");
        if (!backup) {
            problem = QString::fromUtf8(sqlite3_errmsg(dst));
        } else {
            // One step copies every page inside one write transaction of the
            // destination; a busy destination is retried until the timeout.
            int rc = SQLITE_OK;
            for (int tries = 0; tries < 100; ++tries) {
                rc = sqlite3_backup_step(backup, -1);
                if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                    break;
                sqlite3_sleep(100);
            }
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE)
                problem = QString::fromUtf8(sqlite3_errstr(rc));
        }
    }
    sqlite3_close(src);
    sqlite3_close(dst);
    return problem;
}

}  // namespace

// A consistent copy of a SQLite database (the backup API, which copies
// one snapshot even while other programs write), into a temporary file
// beside `to` that then takes its name by one rename. Empty on success,
// else the reason.
QString backupSqliteFile(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isFile())
        return QStringLiteral("The database file %1 does not exist.").arg(from);
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return QStringLiteral("The folder %1 cannot be made.").arg(QFileInfo(to).absolutePath());
    // A database this process has open is never replaced: the rename would
    // leave its connections on a file no other program sees.
    for (const char* end : {"", "-wal", "-shm"})
        if (LiveFiles::heldHere(to + QLatin1String(end)))
            return QStringLiteral("%1 is open in this program: it cannot be replaced.").arg(to);
    const QString temporary = to + QStringLiteral(".cloning");
    QFile::remove(temporary);
    QString problem = backupInto(from, temporary);
    if (problem.isEmpty()) {
        // The old clone's journal files belong to the file being replaced.
        QFile::remove(to + QStringLiteral("-wal"));
        QFile::remove(to + QStringLiteral("-shm"));
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(to).constData()) != 0)
            problem = QStringLiteral("The copy cannot take the name %1.").arg(to);
    }
    if (!problem.isEmpty())
        QFile::remove(temporary);
    return problem;
}

QString copySqliteInto(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isFile())
        return QStringLiteral("The database file %1 does not exist.").arg(from);
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return QStringLiteral("The folder %1 cannot be made.").arg(QFileInfo(to).absolutePath());
    return backupInto(from, to);
}

}  // namespace lark::db
