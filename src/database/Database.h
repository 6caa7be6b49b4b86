#pragma once
// A connection to one database of the suite, on SQLite (the embedded
// default) or PostgreSQL, with the statements every part of the suite uses:
// prepared SQL with bound values, typed reads, and a transaction guard.
//
// One SQL text runs on both backends: write "?" for every value and bind it
// (Money, QDate, bool and text convert to each backend's storage here), use
// CASE rather than iif and || rather than &. Table and column names may be
// written in any case.
//
// Failures throw DbError with the backend's message.

#include "core/Errors.h"
#include "core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>

namespace lark::db {

enum class Backend { SQLite, PostgreSQL };

class DbError : public Error {
public:
    explicit DbError(const QString& message) : Error(message) {}
};

// Where a database is: a SQLite file, or a PostgreSQL database reached with
// libpq's rules (the password comes from ~/.pgpass, never from here).
struct ConnectionSpec {
    Backend backend = Backend::SQLite;
    QString database;  // SQLite: file path; PostgreSQL: database name
    QString host;
    int port = 0;
    QString user;
    // TLS to a PostgreSQL server, in libpq's keywords. sslMode is one of
    // disable, allow, prefer, require, verify-ca, verify-full (empty: libpq's
    // own default, prefer); the others are file paths (empty: libpq's default
    // files under ~/.postgresql).
    QString sslMode;
    QString sslRootCert;
    QString sslCert;
    QString sslKey;
    QString sslCrl;

    QString describe() const;  // for messages: the file path, or user@host:port/name
    // What makes the TLS settings unusable (an sslmode libpq does not have,
    // a value that cannot be handed to libpq), or empty.
    QString tlsProblem() const;
    // The options Database::open gives Qt's PostgreSQL driver: the connect
    // timeout and the TLS keywords, each value quoted by libpq's rules.
    // Throws DbError when tlsProblem() is not empty.
    QString pgConnectOptions() const;
    // A libpq connection string ("host=... port=... user=... dbname=...
    // sslmode=...", values optionally in single quotes with \' and \\) into a
    // location; keywords it does not know are left out.
    static ConnectionSpec fromPgConnInfo(const QString& conninfo);
};

class Database;

// A prepared statement: bind in order, run, read the rows by column name
// (any case).
class Query {
public:
    Query(Database& db, const QString& sql);

    Query& bind(const QVariant& v);
    Query& bind(Money m);
    Query& bind(const QDate& d);
    Query& bind(const QDateTime& dt);
    Query& bind(bool b);
    Query& bind(int i) { return bind(QVariant(i)); }
    Query& bind(double d) { return bind(QVariant(d)); }
    Query& bind(qint64 i) { return bind(QVariant(i)); }
    Query& bind(const QString& s) { return bind(QVariant(s)); }
    Query& bind(const char* s) { return bind(QVariant(QString::fromUtf8(s))); }
    Query& bindNull() { return bind(QVariant()); }

    Query& exec();  // throws DbError
    // The next row; false at the end of the rows. A row that cannot be read
    // (a damaged page, a lost connection) throws DbError: it is never taken
    // for the end of the rows.
    bool next();
    int rowsAffected() const { return m_q.numRowsAffected(); }

    QVariant value(const QString& column) const;
    QVariant value(int index) const { return m_q.value(index); }
    bool isNull(const QString& column) const { return value(column).isNull(); }
    QString text(const QString& column) const { return value(column).toString(); }
    int integer(const QString& column) const { return value(column).toInt(); }
    qint64 integer64(const QString& column) const { return value(column).toLongLong(); }
    double real(const QString& column) const { return value(column).toDouble(); }
    bool boolean(const QString& column) const;
    Money money(const QString& column) const;
    QDate date(const QString& column) const;
    QDateTime dateTime(const QString& column) const;
    QStringList columnNames() const;

    QSqlQuery& raw() { return m_q; }

private:
    int columnIndex(const QString& column) const;
    Database& m_db;
    QSqlQuery m_q;
    QString m_sql;
    int m_nextBind = 0;
};

class Database {
public:
    // Opens the connection; a SQLite file that does not exist is not created
    // unless `create` is set. Throws DbError.
    static std::unique_ptr<Database> open(const ConnectionSpec& location, bool create = false);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Backend backend() const { return m_spec.backend; }
    const ConnectionSpec& location() const { return m_spec; }
    QSqlDatabase handle() const;

    Query query(const QString& sql) { return Query(*this, sql); }
    // Runs a statement with the values given, in order.
    void exec(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    // Inserts a row and returns the counter the database assigned to
    // `counterColumn`.
    qint64 insert(const QString& table, const QStringList& columns, const QVariantList& values,
                  const QString& counterColumn);

    // " for update" on PostgreSQL, nothing on SQLite (whose write
    // transactions already hold the whole database): appended to a select
    // whose rows the transaction goes on to change.
    QString forUpdate() const;

    bool hasTable(const QString& table);
    QStringList tables();
    QStringList columns(const QString& table);  // as stored (PostgreSQL folds to lower case)
    QStringList indexes();                       // every index name of the database

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // The stored form of a value for this backend (Money -> ten-thousandths,
    // QDate -> "yyyy-MM-dd" on SQLite, bool -> 0/1 on SQLite).
    QVariant storage(const QVariant& v) const;

private:
    explicit Database(const ConnectionSpec& location);
    ConnectionSpec m_spec;
    QString m_name;
    int m_depth = 0;
};

// Runs a unit of work: begin() at construction, rollback on leaving the scope
// unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db) : m_db(db) { m_db.begin(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_db.commit();
        m_done = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& m_db;
    bool m_done = false;
};

// Values of Money, QDate and bool carried in a QVariant keep their meaning:
// Database::storage() converts them for the backend.
QVariant moneyValue(Money m);

}  // namespace lark::db

Q_DECLARE_METATYPE(lark::Money)
