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

namespace {

const QStringList kSslModes = {QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
                               QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};

// A value in single quotes, with \ and ' escaped, as libpq reads it.
QString pgQuoted(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

// The TLS keywords and the fields that hold them.
struct TlsKey {
    const char* keyword;
    QString ConnectionSpec::*field;
};
const TlsKey kTlsKeys[] = {{"sslmode", &ConnectionSpec::sslMode},
                           {"sslrootcert", &ConnectionSpec::sslRootCert},
                           {"sslcert", &ConnectionSpec::sslCert},
                           {"sslkey", &ConnectionSpec::sslKey},
                           {"sslcrl", &ConnectionSpec::sslCrl}};

}  // namespace

QString ConnectionSpec::tlsProblem() const
{
    if (!sslMode.isEmpty() && !kSslModes.contains(sslMode))
        return QStringLiteral("sslmode \"%1\" is not one of %2.").arg(sslMode, kSslModes.join(QStringLiteral(", ")));
    for (const TlsKey& k : kTlsKeys) {
        const QString& value = this->*k.field;
        for (const QChar c : value) {
            // Qt's driver turns every ";" of the options into a separator,
            // so no quoting could keep one inside a value.
            if (c == u';')
                return QStringLiteral("%1 \"%2\" holds a \";\", which cannot reach the PostgreSQL library.")
                    .arg(QLatin1String(k.keyword), value);
            if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                return QStringLiteral("%1 \"%2\" holds a control character.").arg(QLatin1String(k.keyword), value);
        }
    }
    return {};
}

QString ConnectionSpec::pgConnectOptions() const
{
    if (const QString problem = tlsProblem(); !problem.isEmpty())
        throw DbError(problem);
    QStringList options{QStringLiteral("connect_timeout=10")};
    for (const TlsKey& k : kTlsKeys)
        if (const QString& value = this->*k.field; !value.isEmpty())
            options << QString::fromLatin1(k.keyword) + u'=' + pgQuoted(value);
    return options.join(u';');
}

ConnectionSpec ConnectionSpec::fromPgConnInfo(const QString& conninfo)
{
    ConnectionSpec s;
    s.backend = Backend::PostgreSQL;
    const qsizetype n = conninfo.size();
    qsizetype i = 0;
    auto skipSpaces = [&] {
        while (i < n && conninfo.at(i).isSpace())
            ++i;
    };
    for (;;) {
        skipSpaces();
        if (i >= n)
            break;
        QString key;
        while (i < n && conninfo.at(i) != u'=' && !conninfo.at(i).isSpace())
            key += conninfo.at(i++);
        skipSpaces();
        if (i >= n || conninfo.at(i) != u'=')
            continue;  // a word without a value: not a keyword
        ++i;
        skipSpaces();
        QString value;
        if (i < n && conninfo.at(i) == u'\'') {
            for (++i; i < n && conninfo.at(i) != u'\''; ++i) {
                if (conninfo.at(i) == u'\\' && i + 1 < n)
                    ++i;
                value += conninfo.at(i);
            }
            ++i;  // the closing quote
        } else {
            for (; i < n && !conninfo.at(i).isSpace(); ++i) {
                if (conninfo.at(i) == u'\\' && i + 1 < n)
                    ++i;
                value += conninfo.at(i);
            }
        }
        if (key == u"host")
            s.host = value;
        else if (key == u"port")
            s.port = value.toInt();
        else if (key == u"user")
            s.user = value;
        else if (key == u"dbname")
            s.database = value;
        for (const TlsKey& k : kTlsKeys)
            if (key == QLatin1String(k.keyword))
                s.*k.field = value;
    }
    return s;
}

// ---------------------------------------------------------------- Database

Database::Database(const ConnectionSpec& location) : m_spec(location)
{
    // Qt's connection names are shared by the whole process, and an add-in
    // library carries its own copy of this counter: the counter's address
    // keeps the names of the two copies apart.
    m_name = QStringLiteral("lark-%1-%2")
                 .arg(quintptr(&g_connectionCounter), 0, 16)
                 .arg(g_connectionCounter.fetchAndAddRelaxed(1));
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
        // Refused before any connection is made: a TLS setting libpq would
        // not read as written.
        if (const QString problem = location.tlsProblem(); !problem.isEmpty())
            throw DbError(QStringLiteral("Cannot open %1: %2").arg(location.describe(), problem));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->m_name);
        db.setDatabaseName(location.database);
        if (!location.host.isEmpty())
            db.setHostName(location.host);
        if (location.port)
            db.setPort(location.port);
        if (!location.user.isEmpty())
            db.setUserName(location.user);
        db.setConnectOptions(location.pgConnectOptions());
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
