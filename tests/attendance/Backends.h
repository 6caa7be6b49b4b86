#pragma once
// Rows of a table of cases crossed with the database backends of the run:
// "<backend>/<case>".

#include "support/TestDatabases.h"

#include <QByteArray>
#include <QTest>

#include <utility>
#include <vector>

namespace lark::test {

inline std::vector<std::pair<QByteArray, db::Backend>> backendsOfRun()
{
    std::vector<std::pair<QByteArray, db::Backend>> out{{"sqlite", db::Backend::SQLite}};
    if (TestDatabases::havePostgres())
        out.push_back({"postgres", db::Backend::PostgreSQL});
    return out;
}

// A row named by a tag made at run time.
inline QTestData& newRow(const QByteArray& tag) { return QTest::newRow(tag.constData()); }

}  // namespace lark::test
