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
    // it first when it does not exist. Throws DbError.
    static std::unique_ptr<Database> openOrCreate(const QString& path);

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

// The template payroll database: dbi/lark.dbi in the program folder when
// there is one, else the one installed beside the programs.
QString templatePath();

struct NewCompany {
    QString code;
    QString name;
    QString dataSource;  // empty: a SQLite file db/<code>/lark.db
};

// Creates a company as larkctl does it: checks the code and the name,
// creates its payroll database (copying the template, or building the
// schema in the PostgreSQL database of an existing data source), registers
// the data source of a SQLite company, and adds the registry row. Nothing is
// left behind when a step fails. Throws DbError with the reason.
void createCompany(Database& registry, DataSourceRegistry& sources, const NewCompany& company);

// Copies the template to `file` (creating its folder). Throws DbError
// "Cannot Create Database File." when the file already exists.
void createDatabaseFileFromTemplate(const QString& file);

}  // namespace lark::db
