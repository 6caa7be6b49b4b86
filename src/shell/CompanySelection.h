#pragma once
// The logic of the company selection: the list, creating a company (code,
// name, its database, its data source, its registry row), hiding and
// un-hiding, the configuration of a row, and the company last entered.
// Questions go through the Prompter; nothing here is a window.

#include "core/Settings.h"
#include "database/Companies.h"
#include "database/DataSources.h"

#include <QList>
#include <QString>

#include <functional>

namespace lark::shell {

class CompanySelection {
public:
    CompanySelection(db::Database& registry, Settings& settings, db::DataSourceRegistry& sources);

    QList<db::CompanyEntry> list(bool showAll) const;
    bool registryEmpty() const;

    // Asks for a code and a name and creates the company; returns its name,
    // or an empty text when nothing was created (cancelled or failed, the
    // reason shown).
    QString createCompany();

    // On a first start the user may take the demo company instead of an
    // empty one. `fill` puts the demo's rows into a new company database;
    // without it no demo is offered.
    void setDemoFiller(std::function<void(db::Database&)> fill) { m_demoFiller = std::move(fill); }
    bool offersDemo() const { return bool(m_demoFiller); }
    // Creates the company "DEMO" (its database, data source and registry row)
    // and fills it; returns its name, or empty (the reason shown).
    QString createDemoCompany();

    // Points the data source `name` at a database folder the user chooses.
    // False when the user declines or cancels.
    bool registerCompanyDataSource(const QString& name);

    void hide(const db::CompanyEntry& e);
    void unhide(const db::CompanyEntry& e);

    // Saves an edited row (name, data source, password as typed) in place of
    // the row named `oldName`. The password goes to the user's secret store,
    // never into the registry database.
    void save(const QString& oldName, const QString& name, const QString& dataSource, const QString& password);

    // The database password of a company, from the secret store.
    static QString password(const db::CompanyEntry& e);
    static QString passwordKey(const QString& dataSource);

    // [db] connectionType: "ODBC" (the default) reaches a company through
    // the data source its registry row names; any other value opens the
    // database file the row names directly.
    QString connectionType() const;
    bool fileMode() const;

    QString lastCompany() const;
    void setLastCompany(const QString& name);

    db::Database& registryDatabase() { return m_db; }

private:
    QString createSteps(const QString& code, const QString& name);

    db::Database& m_db;
    Settings& m_settings;
    db::DataSourceRegistry& m_sources;
    std::function<void(db::Database&)> m_demoFiller;
};

}  // namespace lark::shell
