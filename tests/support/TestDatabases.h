#pragma once
// Throw-away databases for tests, on SQLite always and on PostgreSQL when
// LARK_TEST_PG names a server ("host=... port=... user=... dbname=...").
// Tests that touch a database take the backend as a data row:
//   void x_data() { TestDatabases::addBackendRows(); }
//   void x() { QFETCH(lark::db::Backend, backend); auto location = m_dbs.fresh(backend); ... }

#include "database/Database.h"

#include <QTemporaryDir>
#include <QTest>

#include <utility>
#include <vector>

namespace lark::test {

class TestDatabases {
public:
    TestDatabases();
    ~TestDatabases();

    static bool havePostgres();
    // Adds a "backend" column with a row per backend available.
    static void addBackendRows();
    // The backends available, with the names their rows carry, for tables
    // that cross the backend with other columns.
    static std::vector<std::pair<QString, db::Backend>> backends();

    // A new empty database: a file path not yet created (SQLite) or a new
    // PostgreSQL database, dropped when this object goes.
    db::ConnectionSpec fresh(db::Backend backend);
    QString dir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QStringList m_pgDatabases;
    int m_counter = 0;
};

}  // namespace lark::test

Q_DECLARE_METATYPE(lark::db::Backend)
