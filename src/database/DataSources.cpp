#include "database/DataSources.h"

#include "core/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace lark::db {
namespace {
const QString kDsnPrefix = QStringLiteral("ODBC DSN=");
const QString kFilePrefix = QStringLiteral("DATABASE NAME=");

// The TLS keys of a PostgreSQL data source, spelt as libpq spells them.
struct TlsEntry {
    const char* key;
    QString ConnectionSpec::*field;
};
const TlsEntry kTlsEntries[] = {{"sslmode", &ConnectionSpec::sslMode},
                                {"sslrootcert", &ConnectionSpec::sslRootCert},
                                {"sslcert", &ConnectionSpec::sslCert},
                                {"sslkey", &ConnectionSpec::sslKey},
                                {"sslcrl", &ConnectionSpec::sslCrl}};
}  // namespace

DataSourceRegistry::DataSourceRegistry() : m_path(defaultPath()) {}
DataSourceRegistry::DataSourceRegistry(const QString& path) : m_path(path) {}

QString DataSourceRegistry::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/lark/datasources.ini");
}

QStringList DataSourceRegistry::names() const { return IniFile(m_path).sections(); }

bool DataSourceRegistry::exists(const QString& name) const { return IniFile(m_path).hasSection(name); }

std::optional<DataSource> DataSourceRegistry::find(const QString& name) const
{
    const IniFile ini(m_path);
    if (!ini.hasSection(name))
        return std::nullopt;
    DataSource ds;
    for (const QString& s : ini.sections())
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            ds.name = s;
    const QString driver = ini.readString(name, QStringLiteral("Driver"), QStringLiteral("QSQLITE"));
    ds.location.backend = driver.compare(u"QPSQL", Qt::CaseInsensitive) == 0 ? Backend::PostgreSQL : Backend::SQLite;
    ds.location.database = ini.readString(name, QStringLiteral("Database"));
    ds.location.host = ini.readString(name, QStringLiteral("Host"));
    ds.location.port = ini.readInteger(name, QStringLiteral("Port"), 0);
    ds.location.user = ini.readString(name, QStringLiteral("User"));
    if (ds.location.backend == Backend::PostgreSQL)
        for (const TlsEntry& e : kTlsEntries)
            ds.location.*e.field = ini.readString(name, QString::fromLatin1(e.key));
    return ds;
}

void DataSourceRegistry::write(const DataSource& ds)
{
    if (ds.location.backend == Backend::PostgreSQL)
        if (const QString problem = ds.location.tlsProblem(); !problem.isEmpty())
            throw DbError(QStringLiteral("The data source %1 is not written: %2").arg(ds.name, problem));
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    IniFile ini(m_path);
    ini.eraseSection(ds.name);
    const bool pg = ds.location.backend == Backend::PostgreSQL;
    ini.writeString(ds.name, QStringLiteral("Driver"), pg ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"));
    ini.writeString(ds.name, QStringLiteral("Database"), ds.location.database);
    if (pg) {
        ini.writeString(ds.name, QStringLiteral("Host"), ds.location.host);
        if (ds.location.port)
            ini.writeInteger(ds.name, QStringLiteral("Port"), ds.location.port);
        ini.writeString(ds.name, QStringLiteral("User"), ds.location.user);
        for (const TlsEntry& e : kTlsEntries)
            if (const QString& value = ds.location.*e.field; !value.isEmpty())
                ini.writeString(ds.name, QString::fromLatin1(e.key), value);
    }
    QString why;
    if (!ini.save(&why))
        throw DbError(QStringLiteral("Cannot write the data sources file %1: %2").arg(m_path, why));
}

void DataSourceRegistry::remove(const QString& name)
{
    IniFile ini(m_path);
    if (!ini.hasSection(name))
        return;
    ini.eraseSection(name);
    QString why;
    if (!ini.save(&why))
        throw DbError(QStringLiteral("Cannot write the data sources file %1: %2").arg(m_path, why));
}

QString ConnectionText::forDataSource(const QString& name) { return kDsnPrefix + name; }
QString ConnectionText::forFile(const QString& path) { return kFilePrefix + path; }

ConnectionSpec ConnectionText::resolve(const QString& text, const DataSourceRegistry& registry)
{
    if (text.startsWith(kDsnPrefix, Qt::CaseInsensitive)) {
        const QString name = text.mid(kDsnPrefix.size()).trimmed();
        const auto ds = registry.find(name);
        if (!ds)
            throw DbError(QStringLiteral("There is no data source named %1.").arg(name));
        if (ds->location.backend == Backend::PostgreSQL)
            if (const QString problem = ds->location.tlsProblem(); !problem.isEmpty())
                throw DbError(QStringLiteral("The data source %1 in %2 cannot be used: %3")
                                  .arg(ds->name, registry.path(), problem));
        return ds->location;
    }
    if (text.startsWith(kFilePrefix, Qt::CaseInsensitive)) {
        ConnectionSpec s;
        s.backend = Backend::SQLite;
        s.database = text.mid(kFilePrefix.size());
        return s;
    }
    throw DbError(QStringLiteral("Not a connection text: %1").arg(text));
}

QString checkCompanyCode(const QString& code)
{
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_-]{1,50}$"));
    if (code.isEmpty())
        return QStringLiteral("A company code cannot be empty.");
    if (!ok.match(code).hasMatch())
        return QStringLiteral("The company code \"%1\" may hold only letters, digits, \"_\" and \"-\" (at most 50).")
            .arg(code);
    return {};
}

}  // namespace lark::db
