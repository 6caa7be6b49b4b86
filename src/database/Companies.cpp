#include "database/Companies.h"

#include "core/ProgramFolder.h"
#include "database/SchemaManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lark::db {
namespace {

CompanyEntry entryFrom(const Query& q)
{
    CompanyEntry e;
    e.name = q.text(QStringLiteral("CMPNAM"));
    e.dbPath = q.text(QStringLiteral("DBPATH"));
    e.dbPass = q.text(QStringLiteral("dbpass"));
    e.hidden = q.boolean(QStringLiteral("hideMe"));
    return e;
}

ConnectionSpec sqliteSpec(const QString& file)
{
    ConnectionSpec s;
    s.backend = Backend::SQLite;
    s.database = file;
    return s;
}

}  // namespace

std::unique_ptr<Database> CompanyRegistry::openOrCreate(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        createDatabase(sqliteSpec(path), DatabaseKind::Registry);
    }
    return openDatabase(sqliteSpec(path), DatabaseKind::Registry);
}

QList<CompanyEntry> CompanyRegistry::list(bool showAll) const
{
    Query q = m_db.query(QStringLiteral("select CMPNAM, DBPATH, dbpass, hideMe from tblConfig "
                                        "where (? or hideMe is null or not hideMe) order by CMPNAM"));
    q.bind(showAll).exec();
    QList<CompanyEntry> out;
    while (q.next())
        out << entryFrom(q);
    return out;
}

bool CompanyRegistry::isEmpty() const
{
    return m_db.scalar(QStringLiteral("select count(*) from tblConfig")).toInt() == 0;
}

std::optional<CompanyEntry> CompanyRegistry::findByName(const QString& name) const
{
    Query q = m_db.query(QStringLiteral("select CMPNAM, DBPATH, dbpass, hideMe from tblConfig where CMPNAM = ?"));
    q.bind(name).exec();
    if (!q.next())
        return std::nullopt;
    return entryFrom(q);
}

std::optional<CompanyEntry> CompanyRegistry::findByCode(const QString& code) const
{
    Query q = m_db.query(QStringLiteral("select CMPNAM, DBPATH, dbpass, hideMe from tblConfig where DBPATH = ?"));
    q.bind(code).exec();
    if (!q.next())
        return std::nullopt;
    return entryFrom(q);
}

void CompanyRegistry::add(const CompanyEntry& e)
{
    m_db.exec(QStringLiteral("insert into tblConfig (CMPNAM, DBPATH, dbpass, hideMe) values (?, ?, ?, ?)"),
              {e.name, e.dbPath, e.dbPass, e.hidden});
}

void CompanyRegistry::update(const QString& oldName, const CompanyEntry& e)
{
    m_db.exec(QStringLiteral("update tblConfig set CMPNAM = ?, DBPATH = ?, dbpass = ?, hideMe = ? where CMPNAM = ?"),
              {e.name, e.dbPath, e.dbPass, e.hidden, oldName});
}

void CompanyRegistry::setHidden(const QString& name, bool hidden)
{
    m_db.exec(QStringLiteral("update tblConfig set hideMe = ? where CMPNAM = ?"), {hidden, name});
}

QString templatePath()
{
    const QString local = ProgramFolder::file(QStringLiteral("dbi/lark.dbi"));
    if (QFileInfo::exists(local))
        return local;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/dbi/lark.dbi");
}

void createDatabaseFileFromTemplate(const QString& file)
{
    if (QFileInfo::exists(file))
        throw DbError(QStringLiteral("Cannot Create Database File."));
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw DbError(QStringLiteral("Cannot Create Database File.\r\rThe folder %1 cannot be made.")
                          .arg(QFileInfo(file).absolutePath()));
    const QString tpl = templatePath();
    if (QFileInfo::exists(tpl)) {
        if (!QFile::copy(tpl, file))
            throw DbError(QStringLiteral("Cannot Create Database File.\r\rThe template %1 cannot be copied.").arg(tpl));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        return;
    }
    // No template installed: build the same database in place.
    try {
        createDatabase(sqliteSpec(file), DatabaseKind::Payroll);
    } catch (...) {
        QFile::remove(file);
        throw;
    }
}

void createCompany(Database& registryDb, DataSourceRegistry& sources, const NewCompany& c)
{
    CompanyRegistry registry(registryDb);
    const QString why = checkCompanyCode(c.code);
    if (!why.isEmpty())
        throw DbError(why);
    const QString name = c.name.trimmed();
    if (name.isEmpty())
        throw DbError(QStringLiteral("A company name cannot be empty."));
    if (name.size() > 50)
        throw DbError(QStringLiteral("A company name may be at most 50 characters long."));
    if (registry.findByName(name))
        throw DbError(QStringLiteral("A company named %1 already exists.").arg(name));

    if (c.dataSource.isEmpty()) {
        if (registry.findByCode(c.code))
            throw DbError(QStringLiteral("A company with the code %1 already exists.").arg(c.code));
        if (sources.exists(c.code))
            throw DbError(QStringLiteral("A data source named %1 already exists.").arg(c.code));
        const QString file = ProgramFolder::file(QStringLiteral("db/%1/lark.db").arg(c.code));
        createDatabaseFileFromTemplate(file);
        try {
            {
                auto db = openDatabase(sqliteSpec(file), DatabaseKind::Payroll);
                db->exec(QStringLiteral("update tblCmp set CmpName = ?"), {name});
            }
            sources.write({c.code, sqliteSpec(file)});
            registry.add({name, c.code, QString(), false});
        } catch (...) {
            sources.remove(c.code);
            QFile::remove(file);
            QFile::remove(file + QStringLiteral("-wal"));
            QFile::remove(file + QStringLiteral("-shm"));
            throw;
        }
        return;
    }

    const auto ds = sources.find(c.dataSource);
    if (!ds)
        throw DbError(QStringLiteral("There is no data source named %1.").arg(c.dataSource));
    if (registry.findByCode(ds->name))
        throw DbError(QStringLiteral("A company with the data source %1 already exists.").arg(ds->name));
    {
        auto db = createDatabase(ds->location, DatabaseKind::Payroll);
        db->exec(QStringLiteral("update tblCmp set CmpName = ?"), {name});
    }
    registry.add({name, ds->name, QString(), false});
}

}  // namespace lark::db
