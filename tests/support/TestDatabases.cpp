#include "support/TestDatabases.h"

#include <QCoreApplication>

namespace lark::test {
namespace {

db::ConnectionSpec adminSpec()
{
    return db::ConnectionSpec::fromPgConnInfo(qEnvironmentVariable("LARK_TEST_PG"));
}

}  // namespace

TestDatabases::TestDatabases() = default;

TestDatabases::~TestDatabases()
{
    if (m_pgDatabases.isEmpty())
        return;
    try {
        auto admin = db::Database::open(adminSpec());
        for (const QString& name : m_pgDatabases)
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    } catch (...) {
    }
}

bool TestDatabases::havePostgres() { return !qEnvironmentVariableIsEmpty("LARK_TEST_PG"); }

std::vector<std::pair<QString, db::Backend>> TestDatabases::backends()
{
    std::vector<std::pair<QString, db::Backend>> out{{QStringLiteral("sqlite"), db::Backend::SQLite}};
    if (havePostgres())
        out.emplace_back(QStringLiteral("postgres"), db::Backend::PostgreSQL);
    return out;
}

void TestDatabases::addBackendRows()
{
    QTest::addColumn<db::Backend>("backend");
    for (const auto& [name, backend] : backends())
        QTest::newRow(qPrintable(name)) << backend;
}

db::ConnectionSpec TestDatabases::fresh(db::Backend backend)
{
    ++m_counter;
    if (backend == db::Backend::SQLite) {
        db::ConnectionSpec s;
        s.database = m_dir.filePath(QStringLiteral("t%1.db").arg(m_counter));
        return s;
    }
    db::ConnectionSpec admin = adminSpec();
    const QString name = QStringLiteral("lark_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(m_counter);
    {
        auto conn = db::Database::open(admin);
        conn->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        conn->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    }
    m_pgDatabases << name;
    admin.database = name;
    return admin;
}

}  // namespace lark::test
