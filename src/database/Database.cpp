#include "database/Database.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>

namespace lark::db {
namespace {

QAtomicInt g_connectionCounter;

QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty())
        t = e.text().trimmed();
    return t;
}

}  // namespace

QVariant moneyValue(Money m) { return QVariant::fromValue(m); }

QString ConnectionSpec::describe() const
{
    if (backend == Backend::SQLite)
        return database;
    QString where = host.isEmpty() ? QStringLiteral("local") : host;
    if (port)
        where += u':' + QString::number(port);
    return (user.isEmpty() ? QString() : user + u'@') + where + u'/' + database;
}

ConnectionSpec ConnectionSpec::fromPgConnInfo(const QString& conninfo)
{
    ConnectionSpec s;
    s.backend = Backend::PostgreSQL;
    for (const QString& part : conninfo.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = part.left(eq);
        const QString value = part.mid(eq + 1);
        if (key == u"host")
            s.host = value;
        else if (key == u"port")
            s.port = value.toInt();
        else if (key == u"user")
            s.user = value;
        else if (key == u"dbname")
            s.database = value;
    }
    return s;
}

// ---------------------------------------------------------------- Database

Database::Database(const ConnectionSpec& location) : m_spec(location)
{
    m_name = QStringLiteral("lark-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
}

Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase Database::handle() const { return QSqlDatabase::database(m_name, false); }

std::unique_ptr<Database> Database::open(const ConnectionSpec& location, bool create)
{
    std::unique_ptr<Database> d(new Database(location));
    if (location.backend == Backend::SQLite) {
        if (!create && !QFileInfo::exists(location.database))
            throw DbError(QStringLiteral("The database file %1 does not exist.").arg(location.database));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->m_name);
        db.setDatabaseName(location.database);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            throw DbError(QStringLiteral("Cannot open %1: %2").arg(location.database, errorText(db.lastError())));
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->m_name);
        db.setDatabaseName(location.database);
        if (!location.host.isEmpty())
            db.setHostName(location.host);
        if (location.port)
            db.setPort(location.port);
        if (!location.user.isEmpty())
            db.setUserName(location.user);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        if (!db.open())
            throw DbError(QStringLiteral("Cannot open %1: %2").arg(location.describe(), errorText(db.lastError())));
        // Quiet the server's notices (CREATE ... IF NOT EXISTS).
        d->exec(QStringLiteral("SET client_min_messages TO WARNING"));
        // Statements kept prepared for a whole pass are planned for their
        // values each time: a generic plan made while a run table was still
        // small would go on scanning it as it grows.
        d->exec(QStringLiteral("SET plan_cache_mode TO force_custom_plan"));
    }
    return d;
}

QVariant Database::storage(const QVariant& v) const
{
    if (v.metaType() == QMetaType::fromType<Money>())
        return QVariant(qint64(v.value<Money>().raw()));
    if (v.isNull())
        return v;
    if (m_spec.backend == Backend::SQLite) {
        switch (v.typeId()) {
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::Bool:
            return QVariant(v.toBool() ? 1 : 0);
        default:
            break;
        }
    }
    return v;
}

void Database::exec(const QString& sql, const QVariantList& values)
{
    if (values.isEmpty()) {
        // Statements without values run as they are: PostgreSQL cannot
        // prepare utility statements (SET, CREATE, BEGIN, ...).
        QSqlQuery q(handle());
        if (!q.exec(sql))
            throw DbError(errorText(q.lastError()) + QStringLiteral("\n") + sql);
        return;
    }
    Query q(*this, sql);
    for (const QVariant& v : values)
        q.bind(v);
    q.exec();
}

QVariant Database::scalar(const QString& sql, const QVariantList& values)
{
    Query q(*this, sql);
    for (const QVariant& v : values)
        q.bind(v);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

qint64 Database::insert(const QString& table, const QStringList& columns, const QVariantList& values,
                        const QString& counterColumn)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    QString sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(u','), marks.join(u','));
    if (m_spec.backend == Backend::PostgreSQL)
        sql += QStringLiteral(" returning ") + counterColumn;
    Query q(*this, sql);
    for (const QVariant& v : values)
        q.bind(v);
    q.exec();
    if (m_spec.backend == Backend::PostgreSQL)
        return q.next() ? q.value(0).toLongLong() : 0;
    return q.raw().lastInsertId().toLongLong();
}

QString Database::forUpdate() const
{
    return m_spec.backend == Backend::PostgreSQL ? QStringLiteral(" for update") : QString();
}

QStringList Database::tables()
{
    QStringList out;
    Query q(*this, m_spec.backend == Backend::SQLite
                       ? QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite_%'")
                       : QStringLiteral("select table_name from information_schema.tables "
                                        "where table_schema = current_schema() and table_type = 'BASE TABLE'"));
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool Database::hasTable(const QString& table) { return tables().contains(table, Qt::CaseInsensitive); }

QStringList Database::columns(const QString& table)
{
    QStringList out;
    Query q(*this, m_spec.backend == Backend::SQLite
                       ? QStringLiteral("select name from pragma_table_info(?)")
                       : QStringLiteral("select column_name from information_schema.columns "
                                        "where table_schema = current_schema() and table_name = lower(?) "
                                        "order by ordinal_position"));
    q.bind(table).exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList Database::indexes()
{
    QStringList out;
    Query q(*this, m_spec.backend == Backend::SQLite
                       ? QStringLiteral("select name from sqlite_master where type = 'index' and name not like 'sqlite_%'")
                       : QStringLiteral("select indexname from pg_indexes where schemaname = current_schema() "
                                        "and indexname not like '%_pkey'"));
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void Database::begin()
{
    if (m_depth == 0)
        exec(m_spec.backend == Backend::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    else
        exec(QStringLiteral("SAVEPOINT lark_sp%1").arg(m_depth));
    ++m_depth;
}

void Database::commit()
{
    if (m_depth == 0)
        throw DbError(QStringLiteral("commit without a transaction"));
    if (m_depth == 1)
        exec(QStringLiteral("COMMIT"));
    else
        exec(QStringLiteral("RELEASE SAVEPOINT lark_sp%1").arg(m_depth - 1));
    --m_depth;
}

void Database::rollback()
{
    if (m_depth == 0)
        return;
    --m_depth;
    if (m_depth == 0) {
        exec(QStringLiteral("ROLLBACK"));
    } else {
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT lark_sp%1").arg(m_depth));
        exec(QStringLiteral("RELEASE SAVEPOINT lark_sp%1").arg(m_depth));
    }
}

// ------------------------------------------------------------------- Query

Query::Query(Database& db, const QString& sql) : m_db(db), m_q(db.handle()), m_sql(sql)
{
    m_q.setForwardOnly(true);
    if (!m_q.prepare(sql))
        throw DbError(errorText(m_q.lastError()) + QStringLiteral("\n") + sql);
}

Query& Query::bind(const QVariant& v)
{
    m_q.bindValue(m_nextBind++, m_db.storage(v));
    return *this;
}

Query& Query::bind(Money m) { return bind(moneyValue(m)); }
Query& Query::bind(const QDate& d) { return bind(d.isValid() ? QVariant(d) : QVariant()); }
Query& Query::bind(const QDateTime& dt) { return bind(dt.isValid() ? QVariant(dt) : QVariant()); }
Query& Query::bind(bool b) { return bind(QVariant(b)); }

Query& Query::exec()
{
    m_nextBind = 0;  // the next run binds from the first value again
    if (!m_q.exec())
        throw DbError(errorText(m_q.lastError()) + QStringLiteral("\n") + m_sql);
    return *this;
}

bool Query::next()
{
    if (m_q.next())
        return true;
    const QSqlError e = m_q.lastError();
    if (e.isValid() && e.type() != QSqlError::NoError)
        throw DbError(QStringLiteral("Cannot read the rows: ") + errorText(e) + QStringLiteral("\n") + m_sql);
    return false;
}

int Query::columnIndex(const QString& column) const
{
    const int i = m_q.record().indexOf(column);
    if (i >= 0)
        return i;
    const QSqlRecord rec = m_q.record();
    for (int k = 0; k < rec.count(); ++k)
        if (rec.fieldName(k).compare(column, Qt::CaseInsensitive) == 0)
            return k;
    throw DbError(QStringLiteral("no column %1 in the result of: %2").arg(column, m_sql));
}

QVariant Query::value(const QString& column) const { return m_q.value(columnIndex(column)); }

bool Query::boolean(const QString& column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QString)  // PostgreSQL may hand back "t"/"f"
        return v.toString() == u"t" || v.toString() == u"true" || v.toString() == u"1";
    return v.toBool();
}

Money Query::money(const QString& column) const { return Money::fromRaw(value(column).toLongLong()); }

QDate Query::date(const QString& column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

QDateTime Query::dateTime(const QString& column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd")).startOfDay();
    return dt;
}

QStringList Query::columnNames() const
{
    QStringList out;
    const QSqlRecord rec = m_q.record();
    for (int k = 0; k < rec.count(); ++k)
        out << rec.fieldName(k);
    return out;
}

}  // namespace lark::db
