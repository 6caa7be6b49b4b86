#include "database/ExclusiveLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <unistd.h>

namespace lark::db {
namespace {

// The advisory-lock space of the suite on PostgreSQL ("LARK"), and a name's
// key within it: FNV-1a, the same in every process, kept positive so it
// reads back unchanged from pg_locks.
constexpr int kAdvisorySpace = 0x4C41524B;

int advisoryKey(const QString& name)
{
    quint32 h = 2166136261u;
    for (const char c : name.toUtf8()) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return int(h & 0x7fffffffu);
}

QString readSmallFile(const QString& path)
{
// opens-file: a file of /proc, never a database
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.read(4096)).trimmed();
}

// When a process started: the boot it belongs to and its start time in
// clock ticks since that boot. A process id reused after the holder died
// has another start; one from an earlier boot has another boot id.
QString processStart(qint64 pid)
{
    const QString stat = readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return {};
    // The command name (field 2) may hold spaces: count from after its ')'.
    const QStringList after = stat.mid(stat.lastIndexOf(u')') + 1).split(u' ', Qt::SkipEmptyParts);
    if (after.size() < 20)
        return {};
    const QString boot = readSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).remove(u'-').left(12);
    return boot + u':' + after.at(19);  // field 22: starttime
}

QString userName()
{
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty())
        u = qEnvironmentVariable("LOGNAME");
    if (u.isEmpty())
        u = QString::number(getuid());
    return u;
}

QString hostName() { return QSysInfo::machineHostName().left(120); }

struct Row {
    LockHolder who;
    QString host;
    qint64 pid = 0;
    QString procStart;
};

std::optional<Row> readRow(Database& db, const QString& name)
{
    Query q(db, QStringLiteral("select Holder, Host, Pid, ProcStart, Since from lark_locks where LockName = ?"));
    q.bind(name).exec();
    if (!q.next())
        return std::nullopt;
    Row r;
    r.who.holder = q.text(QStringLiteral("Holder"));
    r.who.since = q.dateTime(QStringLiteral("Since"));
    r.host = q.text(QStringLiteral("Host"));
    r.pid = q.integer64(QStringLiteral("Pid"));
    r.procStart = q.text(QStringLiteral("ProcStart"));
    return r;
}

// Whether the process that wrote a SQLite lock row still runs. One on
// another machine cannot be seen from here and is taken to run.
bool holderRuns(const Row& r)
{
    if (r.host != hostName())
        return true;
    const QString now = processStart(r.pid);
    return !now.isEmpty() && now == r.procStart;
}

bool tryAdvisory(Database& db, const QString& name)
{
    Query q(db, QStringLiteral("select pg_try_advisory_lock(?, ?)"));
    q.bind(kAdvisorySpace).bind(advisoryKey(name)).exec();
    return q.next() && q.value(0).toBool();
}

bool advisoryHeldElsewhere(Database& db, const QString& name)
{
    Query q(db, QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and granted "
                               "and database = (select oid from pg_database where datname = current_database()) "
                               "and classid::bigint = ? and objid::bigint = ? and objsubid = 2 "
                               "and pid <> pg_backend_pid()"));
    q.bind(qint64(kAdvisorySpace)).bind(qint64(advisoryKey(name))).exec();
    return q.next() && q.value(0).toInt() > 0;
}

}  // namespace

QString ExclusiveLock::thisHolder()
{
    return QStringLiteral("%1@%2 (process %3)").arg(userName(), hostName()).arg(QCoreApplication::applicationPid()).left(120);
}

ExclusiveLock::ExclusiveLock(Database& db, const QString& name,
                             const std::function<QString(const LockHolder&)>& busyMessage)
    : m_db(db), m_name(name)
{
    if (db.inTransaction())
        throw DbError(QStringLiteral("A lock cannot be taken inside a transaction: %1").arg(name));
    const qint64 pid = QCoreApplication::applicationPid();
    auto refuse = [&](const std::optional<Row>& row) {
        LockHolder who = row ? row->who : LockHolder{QStringLiteral("another clerk"), {}};
        throw LockBusy(busyMessage(who), who);
    };
    if (db.backend() == Backend::PostgreSQL && !tryAdvisory(db, name))
        refuse(readRow(db, name));
    // SQLite: a holder at work is seen without waiting (readers are never
    // blocked), and a writer that keeps the database past the busy time is
    // told as the holder it is, not as "database is locked".
    const auto liveHolder = [&]() -> std::optional<Row> {
        if (db.backend() != Backend::SQLite)
            return std::nullopt;
        const auto row = readRow(db, name);
        return row && holderRuns(*row) ? row : std::nullopt;
    };
    if (const auto row = liveHolder())
        refuse(row);
    try {
        Transaction tx(db);
        if (const auto row = readRow(db, name)) {
            if (db.backend() == Backend::SQLite && holderRuns(*row))
                refuse(row);
            // Left by a process that is gone (on PostgreSQL: whose session ended).
            db.exec(QStringLiteral("delete from lark_locks where LockName = ?"), {name});
        }
        db.exec(QStringLiteral("insert into lark_locks (LockName, Holder, Host, Pid, ProcStart, Since) "
                               "values (?, ?, ?, ?, ?, ?)"),
                {name, thisHolder(), hostName(), pid, processStart(pid), QDateTime::currentDateTime()});
        tx.commit();
    } catch (...) {
        if (db.backend() == Backend::PostgreSQL) {
            try {
                db.scalar(QStringLiteral("select pg_advisory_unlock(?, ?)"), {kAdvisorySpace, advisoryKey(name)});
            } catch (...) {
                // The failure being thrown is the one to tell.
            }
        } else if (const auto row = liveHolder()) {
            refuse(row);  // the database was busy with the holder's own work
        }
        throw;
    }
    m_held = true;
}

ExclusiveLock::~ExclusiveLock()
{
    try {
        release();
    } catch (...) {
        // The row of a process that is gone is taken over by the next taker.
    }
}

void ExclusiveLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    m_db.exec(QStringLiteral("delete from lark_locks where LockName = ? and Host = ? and Pid = ?"),
              {m_name, hostName(), qint64(QCoreApplication::applicationPid())});
    if (m_db.backend() == Backend::PostgreSQL)
        m_db.scalar(QStringLiteral("select pg_advisory_unlock(?, ?)"), {kAdvisorySpace, advisoryKey(m_name)});
}

std::optional<LockHolder> ExclusiveLock::holderOf(Database& db, const QString& name)
{
    const auto row = readRow(db, name);
    if (db.backend() == Backend::PostgreSQL) {
        if (!advisoryHeldElsewhere(db, name))
            return std::nullopt;
        return row ? row->who : LockHolder{QStringLiteral("another clerk"), {}};
    }
    if (!row || !holderRuns(*row))
        return std::nullopt;
    return row->who;
}

}  // namespace lark::db
