#pragma once
// Small helpers of the payroll tests: amounts (support/MoneyLiteral.h) and
// dates written as text, and a fresh company database on a backend.

#include "core/Format.h"
#include "core/Money.h"
#include "database/SchemaManager.h"
#include "support/MoneyLiteral.h"
#include "support/TestDatabases.h"

#include <QDate>
#include <QTest>

namespace lark::test {

inline QDate d(const char* text)
{
    const auto v = Format::parseDate(QString::fromLatin1(text));
    if (!v)
        qFatal("bad date in a test: %s", text);
    return *v;
}

// A new company database (the template's rows) on `backend`.
inline std::unique_ptr<db::Database> freshCompany(TestDatabases& dbs, db::Backend backend)
{
    return db::createDatabase(dbs.fresh(backend), db::DatabaseKind::Payroll);
}

}  // namespace lark::test
