#pragma once
// Named data sources: where the database of a name is. A per-user file
// ($XDG_CONFIG_HOME/lark/datasources.ini), one section per name, with
// Driver (QSQLITE or QPSQL), Database (file path or database name), Host,
// Port and User; a PostgreSQL source may add libpq's TLS keys sslmode
// (disable, allow, prefer, require, verify-ca, verify-full), sslrootcert,
// sslcert, sslkey and sslcrl. No password is ever written here: PostgreSQL
// reads it from ~/.pgpass, as libpq does.
//
// A company's connection text is "ODBC DSN=" + data source name, or
// "DATABASE NAME=" + the path of a SQLite file; that text is what the host
// hands to an add-in or a companion program, which resolves it here.

#include "database/Database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace lark::db {

struct DataSource {
    QString name;
    ConnectionSpec location;
};

class DataSourceRegistry {
public:
    DataSourceRegistry();                           // the per-user file
    explicit DataSourceRegistry(const QString& path);  // another file (tests)

    static QString defaultPath();
    const QString& path() const { return m_path; }

    QStringList names() const;
    bool exists(const QString& name) const;
    std::optional<DataSource> find(const QString& name) const;  // name without regard to case
    // Writes (or replaces) a data source; throws DbError when the file cannot
    // be written or a TLS setting is refused (ConnectionSpec::tlsProblem).
    void write(const DataSource& ds);
    void remove(const QString& name);

private:
    QString m_path;
};

namespace ConnectionText {
QString forDataSource(const QString& name);  // "ODBC DSN=" + name
QString forFile(const QString& path);        // "DATABASE NAME=" + path
// Where a connection text leads; throws DbError for an unknown data source,
// one whose TLS settings are refused, or a text of neither form.
ConnectionSpec resolve(const QString& text, const DataSourceRegistry& registry);
}  // namespace ConnectionText

// Company codes become folder and data-source names: letters, digits, "_"
// and "-" only, 1 to 50 characters. Empty result when valid, else the reason.
QString checkCompanyCode(const QString& code);

}  // namespace lark::db
