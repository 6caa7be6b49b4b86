#pragma once
// Small helpers of the payroll tests: amounts (support/MoneyLiteral.h) and
// dates written as text, a fresh company database on a backend, and the
// fields and lines of a run for the engine's own tests.

#include "core/Format.h"
#include "core/Money.h"
#include "database/SchemaManager.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/Engine.h"
#include "support/Files.h"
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

// A pay field of a run's layout.
inline payroll::FieldDef field(const char* code, int order, const char* oper = "+")
{
    payroll::FieldDef f;
    f.code = QString::fromLatin1(code);
    f.order = order;
    f.oper = QString::fromLatin1(oper);
    return f;
}

// The employee's line of the field `code`; a test cannot go on without it.
inline const payroll::RunLine& lineOf(const payroll::EmployeeResult& r, const char* code)
{
    for (const payroll::RunLine& l : r.lines)
        if (l.fieldCode == QLatin1String(code))
            return l;
    qFatal("no line %s", code);
}

// A shipped default-rate file (data/rates/...) loaded into `db`.
inline void loadShipped(db::Database& db, const QString& relative)
{
    const QString path = sourceFile("data/rates/" + relative);
    payroll::loadDefaultsFile(db, path, payroll::readDefaultsFile(path));
}

// The twelve monthly runs of `year`.
inline void addCalendar(db::Database& db, int year)
{
    for (int month = 1; month <= 12; ++month) {
        const QDate from(year, month, 1);
        db.exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto) values (?,?,?,?,?)",
                {"M", year, month, from, from.addMonths(1).addDays(-1)});
    }
}

}  // namespace lark::test
