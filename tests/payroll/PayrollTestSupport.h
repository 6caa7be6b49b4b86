#pragma once
// Small helpers of the payroll tests: amounts and dates written as text,
// and a fresh company database on a backend.

#include "core/Format.h"
#include "core/Money.h"
#include "database/SchemaManager.h"
#include "support/TestDatabases.h"

#include <QDate>
#include <QTest>

namespace lark::test {

inline Money m(const char* text)
{
    const auto v = Money::parse(QString::fromLatin1(text));
    if (!v)
        qFatal("bad amount in a test: %s", text);
    return *v;
}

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
