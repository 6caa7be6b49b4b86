#include "shell/CompanySelection.h"
#include "shell/Session.h"

#include "core/General.h"
#include "core/SecretStore.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "database/SqliteBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lark::shell {

CompanySelection::CompanySelection(db::Database& registry, Settings& settings, db::DataSourceRegistry& sources)
    : m_db(registry), m_settings(settings), m_sources(sources)
{
}

QList<db::CompanyEntry> CompanySelection::list(bool showAll) const
{
    return db::CompanyRegistry(m_db).list(showAll);
}

bool CompanySelection::registryEmpty() const { return db::CompanyRegistry(m_db).isEmpty(); }

QString CompanySelection::lastCompany() const { return m_settings.get(Keys::LastCompany); }
void CompanySelection::setLastCompany(const QString& name) { m_settings.set(Keys::LastCompany, name); }

QString CompanySelection::createCompany()
{
    auto typed = prompter().inputText(QStringLiteral("Enter Unique Code (e.g. DEMO)"),
                                      QStringLiteral("Enter Unique Code (e.g. DEMO)"), QString(), false);
    if (!typed)
        return {};
    const QString code = QString(*typed).remove(u' ');
    if (code.isEmpty())
        return {};
    const QString why = db::checkCompanyCode(code);
    if (!why.isEmpty()) {
        prompter().error(why);
        return {};
    }
    auto name = prompter().inputText(QStringLiteral("Enter Company Name (e.g. DEMO Ltd.)"),
                                     QStringLiteral("Enter Company Name (e.g. DEMO Ltd.)"), QString(), false);
    if (!name || name->isEmpty())
        return {};
    try {
        return createSteps(code, *name);
    } catch (const db::DbError& e) {
        prompter().error(e.message() + QStringLiteral("\r\r") + QStringLiteral("Error Creating New Company !"));
        return {};
    }
}

QString CompanySelection::connectionType() const { return m_settings.get(Keys::ConnectionType).trimmed(); }

bool CompanySelection::fileMode() const { return isFileConnection(connectionType()); }

QString CompanySelection::createSteps(const QString& code, const QString& name)
{
    db::CompanyRegistry registry(m_db);
    if (const QString why = db::checkCompanyName(name); !why.isEmpty())
        throw db::DbError(why);
    if (registry.findByName(name))
        throw db::DbError(QStringLiteral("A company named %1 already exists.").arg(name));

    // The company's database: in the PostgreSQL database its data source
    // names, or a copy of the template in db/<code>.
    const auto existing = m_sources.find(code);
    const bool onServer = existing && existing->location.backend == db::Backend::PostgreSQL;
    if (onServer) {
        try {
            db::createDatabase(existing->location, db::DatabaseKind::Payroll);
        } catch (const db::DbError& e) {
            throw db::DbError(QStringLiteral("Cannot Create Database File.\r\r") + e.message());
        }
    } else {
        db::createDatabaseFileFromTemplate(ProgramFolder::file(QStringLiteral("db/%1/lark.db").arg(code)));
    }

    if (!onServer && !registerCompanyDataSource(code))
        return {};  // the row is dropped; the database file stays where it is
    {
        auto db = db::openDatabase(db::ConnectionText::resolve(db::ConnectionText::forDataSource(code), m_sources),
                                   db::DatabaseKind::Payroll);
        db->exec(QStringLiteral("update tblCmp set CmpName = ?"), {name});
    }
    // In file mode the row names the database file itself.
    QString address = code;
    if (fileMode() && !onServer)
        if (const auto ds = m_sources.find(code))
            address = ds->location.database;
    registry.add({name, address, QString(), false});
    return name;
}

QString CompanySelection::createDemoCompany()
{
    // The name the company's own details carry (Company Details), so that
    // the list and the main window say the same.
    const QString name = QStringLiteral("Demo Trading Ltd");
    try {
        db::createCompany(m_db, m_sources, {QStringLiteral("DEMO"), name, {}});
        auto db = db::openDatabase(db::ConnectionText::resolve(db::ConnectionText::forDataSource(QStringLiteral("DEMO")),
                                                               m_sources),
                                   db::DatabaseKind::Payroll);
        m_demoFiller(*db);
        return name;
    } catch (const std::exception& e) {
        prompter().error(QString::fromUtf8(e.what()) + QStringLiteral("\r\r") + QStringLiteral("Error Creating New Company !"));
        return {};
    }
}

bool CompanySelection::registerCompanyDataSource(const QString& name)
{
    if (m_sources.exists(name)) {
        const bool change = prompter().confirm(QStringLiteral("ODBC DSN ") + name + QStringLiteral(" may already exist !") +
                                                   QStringLiteral("\r\r") +
                                                   QStringLiteral("Do you wish to change ODBC configuration ?"),
                                               MessageKind::Warning);
        if (!change) {
            prompter().error(QStringLiteral("ODBC DSN ") + name + QStringLiteral(" already exists. Aborted !"));
            return false;
        }
    }
    const QString home = ProgramFolder::file(QStringLiteral("db/") + name);
    const auto folder = prompter().chooseFolder(QStringLiteral("Select Database Folder for [") + name + u']',
                                                QFileInfo(home).isDir() ? home : QString());
    if (!folder)
        return false;
    const QString file = QDir(*folder).absoluteFilePath(QStringLiteral("lark.db"));
    // A folder other than the company's own gets the new database with it,
    // so the data source never points at a file that is not there.
    const QString created = QDir(home).absoluteFilePath(QStringLiteral("lark.db"));
    // Copied through SQLite: a snapshot with what its log holds, and no
    // descriptor of ours on a file a connection here may hold.
    if (!QFileInfo::exists(file) && QFileInfo::exists(created)) {
        if (const QString problem = db::backupSqliteFile(created, file); !problem.isEmpty())
            throw db::DbError(QStringLiteral("Cannot Create Database File.\r\r") + problem);
    }
    db::ConnectionSpec location;
    location.database = file;
    m_sources.write({name, location});
    return true;
}

void CompanySelection::hide(const db::CompanyEntry& e) { db::CompanyRegistry(m_db).setHidden(e.name, true); }
void CompanySelection::unhide(const db::CompanyEntry& e) { db::CompanyRegistry(m_db).setHidden(e.name, false); }

QString CompanySelection::passwordKey(const QString& dataSource) { return QStringLiteral("company/") + dataSource; }

QString CompanySelection::password(const db::CompanyEntry& e)
{
    // A registry written by an older program keeps the password scrambled
    // in the row; it is read until the row is saved again.
    const QString kept = SecretStore().read(passwordKey(e.dbPath));
    return kept.isEmpty() && !e.dbPass.isEmpty() ? UnscrambleText(e.dbPass) : kept;
}

void CompanySelection::save(const QString& oldName, const QString& name, const QString& dataSource,
                            const QString& password)
{
    db::CompanyRegistry registry(m_db);
    auto entry = registry.findByName(oldName);
    if (!entry)
        throw db::DbError(QStringLiteral("The company %1 is no longer in the list.").arg(oldName));
    entry->name = name;
    entry->dbPath = dataSource;
    entry->dbPass.clear();  // the password lives in the user's secret store
    registry.update(oldName, *entry);
    if (!SecretStore().write(passwordKey(dataSource), password))
        throw db::DbError(QStringLiteral("The database password cannot be kept: %1 cannot be written.")
                              .arg(SecretStore().path()));
}

}  // namespace lark::shell
