// Processing a monthly run of a generated company (every rule: basic,
// overtime, bonuses, fringe benefits, tax, NI), beside the physical limit of
// writing its results measured in the same run on the same database: the
// same number of tblRuns rows inserted with a prepared statement in one
// transaction per employee.
//
//   bench_payroll [N...]     companies of N employees (default 1000 10000)
//
// On SQLite always; on PostgreSQL too when LARK_BENCH_PG (or LARK_TEST_PG,
// as the tests use it) holds a libpq connection to a server where databases
// may be created: each company gets a database of its own, dropped after.
#include "Harness.h"

#include "apps/DemoCompany.h"
#include "core/Settings.h"
#include "database/SchemaManager.h"
#include "payroll/PayrollEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace lark;
using namespace lark::payroll;

namespace {

constexpr int kYear = 2026;

void measure(int employees, const QString& folder, const db::ConnectionSpec& location)
{
    const char* backend = location.backend == db::Backend::SQLite ? "SQLite" : "PostgreSQL";
    std::printf("== %s\n", backend);
    auto db = db::createDatabase(location, db::DatabaseKind::Payroll);
    demo::DemoOptions o;
    o.employees = employees;
    o.historyYears = 3;
    o.seed = 1;
    o.year = kYear;
    QElapsedTimer fillTime;
    fillTime.start();
    demo::fillDemoCompany(*db, o);
    std::printf("company of %d employees generated in %.1f s\n", employees, double(fillTime.nsecsElapsed()) / 1e9);

    Settings settings(folder + QStringLiteral("/larkset.ini"));
    PayrollEngine engine(*db, settings);
    const RunContext run = engine.loadRun(Frequency::Monthly, kYear, 1);
    QElapsedTimer passTime;
    passTime.start();
    const PassResult result = engine.processRun(run);
    const double passNs = double(passTime.nsecsElapsed());
    if (!result.failures.empty())
        std::fprintf(stderr, "%zu employees failed; the first: %d %s\n", result.failures.size(),
                     result.failures.front().first, qPrintable(result.failures.front().second));
    const int processed = result.processed;
    const int rows = db->scalar(QStringLiteral("select count(*) from tblRuns where RunYear = ? and RunNo = 1"), {kYear}).toInt();
    const int perEmployee = processed > 0 ? rows / processed : 0;

    // Baseline: the same rows, one transaction per employee, into a run of
    // its own, removed afterwards.
    QElapsedTimer baseTime;
    baseTime.start();
    {
        db::Query insert = db->query(QStringLiteral(
            "insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, FieldCatCode, Fieldorder, Amount, Hrs, Rate, "
            "myText) values (?,?,?,?,?,?,?,?,?,?,?)"));
        for (int e = 1; e <= processed; ++e) {
            db::Transaction tx(*db);
            for (int l = 0; l < perEmployee; ++l)
                insert.bind(QStringLiteral("M")).bind(kYear).bind(99).bind(e).bind(QStringLiteral("F%1").arg(l))
                    .bind(QStringLiteral("PAY")).bind(l * 10).bind(Money::fromCents(123456 + l)).bind(1.0)
                    .bind(Money::fromCents(1000)).bind(QString()).exec();
            tx.commit();
        }
    }
    const double baseNs = double(baseTime.nsecsElapsed());
    db->exec(QStringLiteral("delete from tblRuns where RunNo = 99"));

    std::printf("monthly run: %d employees processed (%d lines each), %zu failures\n", processed, perEmployee,
                result.failures.size());
    std::printf("  pass     %8.0f employees/s  (%.2f s)\n", processed / (passNs / 1e9), passNs / 1e9);
    std::printf("  baseline %8.0f employees/s  (%.2f s)\n", processed / (baseNs / 1e9), baseNs / 1e9);
    char name[64];
    std::snprintf(name, sizeof name, "%s monthly pass, %d employees", backend, employees);
    bench::report(name, passNs / processed, "tblRuns inserts, 1 tx/employee", baseNs / processed);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString& a : app.arguments().mid(1))
        if (const int n = a.toInt(); n > 0)
            sizes << n;
    if (sizes.isEmpty())
        sizes = {1000, 10000};
    QTemporaryDir dir;
    QString pg = qEnvironmentVariable("LARK_BENCH_PG");
    if (pg.isEmpty())
        pg = qEnvironmentVariable("LARK_TEST_PG");
    for (int n : sizes) {
        db::ConnectionSpec file;
        file.database = dir.filePath(QStringLiteral("bench-%1.db").arg(n));
        measure(n, dir.path(), file);
        if (pg.isEmpty())
            continue;
        const db::ConnectionSpec admin = db::ConnectionSpec::fromPgConnInfo(pg);
        const QString name = QStringLiteral("lark_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
        db::ConnectionSpec location = admin;
        location.database = name;
        try {
            db::Database::open(admin)->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
            measure(n, dir.path(), location);
        } catch (const db::DbError& e) {
            std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(e.message()));
        }
        try {
            db::Database::open(admin)->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } catch (const db::DbError&) {
        }
    }
    return 0;
}
