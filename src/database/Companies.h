#pragma once
// The registry of companies (table tblConfig of the registry database) and
// the creation of a company's payroll database.
//
// A company row holds its name (CMPNAM, the key of the list), where its
// database is (DBPATH: the data source name, which is also its code and the
// name of its folder under db/), its database password scrambled (dbpass)
// and whether it is hidden (hideMe).

#include "database/DataSources.h"
#include "database/Database.h"

#include <QFile>
#include <QList>
#include <QString>

#include <memory>

namespace lark::db {

struct CompanyEntry {
    QString name;       // CMPNAM
    QString dbPath;     // DBPATH
    QString dbPass;     // dbpass, as stored (scrambled)
    bool hidden = false;
    // The list's text: the name, with " (*H*)" when hidden.
    QString displayName() const { return hidden ? name + QStringLiteral(" (*H*)") : name; }
};

class CompanyRegistry {
public:
    explicit CompanyRegistry(Database& db) : m_db(db) {}

    // Opens the registry database at `path` (upgrading an old one), creating
    // it first when it does not exist. `hidingAdded`, when given, is set when
    // the upgrade has just added the column that hides companies (a registry
    // of a version that could not hide them). Throws DbError.
    static std::unique_ptr<Database> openOrCreate(const QString& path, bool* hidingAdded = nullptr);

    // Ordered by name; hidden companies only with showAll.
    QList<CompanyEntry> list(bool showAll) const;
    bool isEmpty() const;
    std::optional<CompanyEntry> findByName(const QString& name) const;
    std::optional<CompanyEntry> findByCode(const QString& code) const;  // DBPATH, without regard to case

    void add(const CompanyEntry& entry);
    void update(const QString& oldName, const CompanyEntry& entry);
    void setHidden(const QString& name, bool hidden);

private:
    Database& m_db;
};

// Changes to the set of companies (a creation, a euro copy) wait for each
// other: an advisory lock on a file in the db folder, which the system lets
// go of when its holder ends in any way, killed included, so a change that
// was killed never holds up the next one. Throws DbError after a minute of
// waiting.
class CreationLock {
public:
    CreationLock();
    ~CreationLock();
    CreationLock(const CreationLock&) = delete;
    CreationLock& operator=(const CreationLock&) = delete;

private:
    QFile m_file;
};

// The template payroll database: dbi/lark.dbi in the program folder when
// there is one, else the one installed beside the programs.
QString templatePath();

struct NewCompany {
    QString code;
    QString name;
    QString dataSource;  // empty: a SQLite file db/<code>/lark.db
};

// Why `name` cannot be a company's name, or empty when it can: it is not
// blank, at most 50 characters once trimmed, and holds no line break, tab
// or other control character.
QString checkCompanyName(const QString& name);

// Creates a company as larkctl does it: a whole company or nothing, even
// when the process is killed on the way. Checks the code and the name,
// makes the payroll database (a copy of the template under a temporary name
// in the company's folder, or the schema in the PostgreSQL database of an
// existing data source, in one transaction), writes the data source of a
// SQLite company, and adds the registry row; the SQLite file takes its name
// lark.db in the same registry transaction, just before its commit.
// Creations wait for each other (a lock in the db folder that a killed
// process lets go of).
//
// What an earlier creation of the same code left when it was killed (no
// registry row) is cleared first when it holds nothing but the template (a
// temporary file; a database without employees and payroll runs). A leftover
// that holds data, or that is not a LARK payroll database, is never deleted:
// DbError says what is there and the way out.
//
// Returns a note on the leftover cleared, or an empty text. Throws DbError
// with the reason; a failure leaves nothing behind.
QString createCompany(Database& registry, DataSourceRegistry& sources, const NewCompany& company);

// Adds the registry row of a company database that is already there (a
// leftover that holds data, a database brought from elsewhere): the file
// db/<code>/lark.db (its data source is written) or the database of an
// existing data source. The database must open as a LARK payroll database.
// Throws DbError.
void registerCompany(Database& registry, DataSourceRegistry& sources, const NewCompany& company);

// Copies the template to `file` (creating its folder). Throws DbError
// "Cannot Create Database File." when the file already exists.
void createDatabaseFileFromTemplate(const QString& file);

}  // namespace lark::db
