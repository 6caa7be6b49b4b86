#pragma once
// A lock on one piece of work in a company database (a payroll run being
// processed, finalised or undone), held by one process at a time across
// every program and clerk that opens the company.
//
// The database enforces it. The holder is recorded in lark_locks (who,
// where, since when), so the one who is refused is told who holds it.
//  - PostgreSQL: a session advisory lock taken with the row; the server
//    drops it when the holder's connection ends, however it ends, and the
//    next taker replaces the row.
//  - SQLite: the row alone, written in an immediate (write-locked)
//    transaction. A row whose process is gone (same machine, no process of
//    that id started at that time) is taken over; a row from another
//    machine stands until that machine's process ends it.
//
// Not re-entrant: a process takes a lock once and releases it once.

#include "database/Database.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace lark::db {

struct LockHolder {
    QString holder;  // "user@host (process 1234)"
    QDateTime since;
};

// Thrown when another process holds the lock.
class LockBusy : public DbError {
public:
    LockBusy(const QString& message, LockHolder holder) : DbError(message), m_holder(std::move(holder)) {}
    const LockHolder& holder() const { return m_holder; }

private:
    LockHolder m_holder;
};

class ExclusiveLock {
public:
    // Takes the lock named `name` (at most 40 characters) or throws LockBusy
    // with `busyMessage(holder)`; other failures throw DbError. Must not be
    // called inside a transaction.
    ExclusiveLock(Database& db, const QString& name,
                  const std::function<QString(const LockHolder&)>& busyMessage);
    ~ExclusiveLock();  // releases it
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

    void release();

    // Who holds `name` now, if anyone (a stale SQLite row counts as nobody).
    static std::optional<LockHolder> holderOf(Database& db, const QString& name);

    // This process, as a lock row names it.
    static QString thisHolder();

private:
    Database& m_db;
    QString m_name;
    QString m_token;
    bool m_held = false;
};

}  // namespace lark::db
