// The payroll's speed, each figure beside a baseline measured in the same
// run on the same database:
//
// 1. Processing a monthly run of a generated company (every rule: basic,
//    overtime, bonuses, fringe benefits, tax, NI), beside the physical limit
//    of writing its results: the same number of tblRuns rows inserted with a
//    prepared statement in one transaction per employee. With it, the peak
//    memory of the pass (the process's resident set, its high-water mark
//    reset just before the pass).
// 2. A grid edit on the run screen: one line saved, the employee processed
//    again and his lines read back, in a company whose employees are all
//    weekly and have a year of finalised weekly runs behind them. Median
//    over 101 employees, beside re-writing the same employee's lines with
//    prepared statements in one transaction.
//
//   bench_payroll [N...] [--edit N|--no-edit]
//       monthly passes over companies of N employees (default 1000 10000);
//       the grid edit in a company of N employees (default 10000)
//
// On SQLite always; on PostgreSQL too when LARK_BENCH_PG (or LARK_TEST_PG,
// as the tests use it) holds a libpq connection to a server where databases
// may be created: each company gets a database of its own, dropped after.
#include "Harness.h"

#include "apps/DemoCompany.h"
#include "core/Settings.h"
#include "database/SchemaManager.h"
#include "payroll/PayrollEngine.h"
#include "payroll/RunSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lark;
using namespace lark::payroll;

namespace {

constexpr int kYear = 2026;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long procStatusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Resets the resident set's high-water mark (Linux 4.0 and later).
bool resetPeakRss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

const char* backendName(const db::ConnectionSpec& location)
{
    return location.backend == db::Backend::SQLite ? "SQLite" : "PostgreSQL";
}

double secondsSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// A new company database of `employees` generated employees, the default
// rates loaded and the year initialised.
std::unique_ptr<db::Database> generatedCompany(const db::ConnectionSpec& location, int employees, quint32 seed)
{
    auto db = db::createDatabase(location, db::DatabaseKind::Payroll);
    demo::DemoOptions o;
    o.employees = employees;
    o.historyYears = 3;
    o.seed = seed;
    o.year = kYear;
    demo::fillDemoCompany(*db, o);
    return db;
}

void measure(int employees, const QString& folder, const db::ConnectionSpec& location)
{
    const char* backend = backendName(location);
    std::printf("== %s\n", backend);
    QElapsedTimer start;
    start.start();
    auto db = generatedCompany(location, employees, 1);
    std::printf("company of %d employees generated in %.1f s\n", employees, secondsSince(start));

    Settings settings(folder + QStringLiteral("/larkset.ini"));
    PayrollEngine engine(*db, settings);
    const RunContext run = engine.loadRun(Frequency::Monthly, kYear, 1);
    const bool peakReset = resetPeakRss();
    const long rssBeforeKb = procStatusKb("VmRSS");
    QElapsedTimer passTime;
    passTime.start();
    const PassResult result = engine.processRun(run);
    const double passNs = double(passTime.nsecsElapsed());
    const long peakKb = procStatusKb("VmHWM");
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
    if (peakReset && peakKb > 0)
        std::printf("  peak resident memory during the pass %.1f MB (%.1f MB before it; target under 200 MB)\n",
                    peakKb / 1024.0, rssBeforeKb / 1024.0);
    else
        std::printf("  peak resident memory: not measurable here\n");
    char name[64];
    std::snprintf(name, sizeof name, "%s monthly pass, %d employees", backend, employees);
    bench::report(name, passNs / processed, "tblRuns inserts, 1 tx/employee", baseNs / processed);
}

// Copies the rows of run `from` of a run table into run `to` of the same
// year, every column but the counter.
void copyRun(db::Database& db, const QString& table, const QString& yearColumn, const QString& runColumn, int from,
             int to)
{
    QStringList columns = db.columns(table);
    columns.removeFirst();  // the counter
    QStringList picked = columns;
    for (QString& c : picked)
        if (c.compare(runColumn, Qt::CaseInsensitive) == 0)
            c = QStringLiteral("?");
    db.exec(QStringLiteral("insert into %1 (%2) select %3 from %1 where %4 = ? and %5 = ?")
                .arg(table, columns.join(u','), picked.join(u','), yearColumn, runColumn),
            {to, kYear, from});
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void measureEdit(int employees, const QString& folder, const db::ConnectionSpec& location)
{
    const char* backend = backendName(location);
    std::printf("== %s, a grid edit\n", backend);
    QElapsedTimer setup;
    setup.start();
    auto db = generatedCompany(location, employees, 2);
    db->exec(QStringLiteral("update tblEmp set FRQ = 'W'"));
    Settings settings(folder + QStringLiteral("/larkset.ini"));

    // The year's first weekly run processed for everyone, its results copied
    // into every later run, and all but the last finalised.
    const int lastRun = db->scalar(QStringLiteral("select max(RunNo) from tblPayrun where FRQ = 'W' and RYear = ?"),
                                   {kYear}).toInt();
    {
        PayrollEngine engine(*db, settings);
        const PassResult first = engine.processRun(engine.loadRun(Frequency::Weekly, kYear, 1));
        if (!first.failures.empty())
            std::fprintf(stderr, "%zu employees failed in weekly run 1\n", first.failures.size());
    }
    for (int r = 2; r <= lastRun; ++r) {
        db::Transaction tx(*db);
        copyRun(*db, QStringLiteral("tblRuns"), QStringLiteral("RunYear"), QStringLiteral("RunNo"), 1, r);
        copyRun(*db, QStringLiteral("tblRunsEmpSet"), QStringLiteral("RunYear"), QStringLiteral("RunNo"), 1, r);
        copyRun(*db, QStringLiteral("tblRunsFixedData"), QStringLiteral("RYear"), QStringLiteral("RunNo"), 1, r);
        copyRun(*db, QStringLiteral("tblRunsFBV"), QStringLiteral("RYear"), QStringLiteral("RunNo"), 1, r);
        copyRun(*db, QStringLiteral("tblRunsNi"), QStringLiteral("RYear"), QStringLiteral("RunNo"), 1, r);
        tx.commit();
    }
    db->exec(QStringLiteral("update tblPayrun set Final = ? where FRQ = 'W' and RYear = ? and RunNo < ?"),
             {true, kYear, lastRun});
    const int historyRows = db->scalar(QStringLiteral("select count(*) from tblRuns")).toInt();
    std::printf("company of %d weekly employees, %d finalised runs, %d run lines, made in %.1f s\n", employees,
                lastRun - 1, historyRows, secondsSince(setup));

    const std::optional<PayrunRow> run = RunSession::runToProcess(*db, Frequency::Weekly);
    if (!run) {
        std::fprintf(stderr, "no weekly run to process\n");
        return;
    }
    RunSession session(*db, settings, RunMode::Process, *run);
    std::vector<double> edits, baselines;
    const int step = std::max(1, employees / 101);
    for (int emp = 1; emp <= employees && edits.size() < 101; emp += step) {
        std::vector<GridLine> lines = session.lines(emp);
        auto basic = std::find_if(lines.begin(), lines.end(), [](const GridLine& l) { return l.fieldCode == u"OT1"; });
        if (basic == lines.end())
            basic = lines.begin();
        if (basic == lines.end())
            continue;
        basic->units += 1;
        QElapsedTimer t;
        t.start();
        if (!session.saveLine(emp, *basic))
            continue;
        lines = session.lines(emp);
        bench::keep(lines);
        edits.push_back(double(t.nsecsElapsed()));

        // Baseline: the same employee's lines written again with prepared
        // statements in one transaction, and read back.
        t.restart();
        {
            db::Transaction tx(*db);
            db::Query update = db->query(QStringLiteral("update tblRuns set Amount = ?, Hrs = ?, Rate = ? where TrId = ?"));
            for (const GridLine& l : lines)
                update.bind(l.amount).bind(l.units).bind(l.rate).bind(l.trId).exec();
            tx.commit();
        }
        bench::keep(session.lines(emp));
        baselines.push_back(double(t.nsecsElapsed()));
    }
    const double editNs = median(edits);
    const double baseNs = median(baselines);
    std::printf("  %zu edits: median %.2f ms, slowest %.2f ms (target: median under 20 ms)\n", edits.size(),
                editNs / 1e6, edits.empty() ? 0.0 : *std::max_element(edits.begin(), edits.end()) / 1e6);
    char name[64];
    std::snprintf(name, sizeof name, "%s grid edit, %d employees", backend, employees);
    bench::report(name, editNs, "his lines re-written, 1 tx", baseNs);
}

// A PostgreSQL database of its own for `work`, dropped after.
void withPgDatabase(const QString& pg, const QString& tag, const std::function<void(const db::ConnectionSpec&)>& work)
{
    const db::ConnectionSpec admin = db::ConnectionSpec::fromPgConnInfo(pg);
    const QString name = QStringLiteral("lark_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(tag);
    db::ConnectionSpec location = admin;
    location.database = name;
    try {
        db::Database::open(admin)->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
        work(location);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "PostgreSQL: %s\n", qPrintable(e.message()));
    }
    try {
        db::Database::open(admin)->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    } catch (const db::DbError&) {
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    int editCompany = 10000;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--edit" && i + 1 < args.size())
            editCompany = args[++i].toInt();
        else if (args[i] == u"--no-edit")
            editCompany = 0;
        else if (const int n = args[i].toInt(); n > 0)
            sizes << n;
    }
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
        if (!pg.isEmpty())
            withPgDatabase(pg, QString::number(n), [&](const db::ConnectionSpec& l) { measure(n, dir.path(), l); });
    }
    if (editCompany > 0) {
        db::ConnectionSpec file;
        file.database = dir.filePath(QStringLiteral("bench-edit.db"));
        measureEdit(editCompany, dir.path(), file);
        if (!pg.isEmpty())
            withPgDatabase(pg, QStringLiteral("edit"),
                           [&](const db::ConnectionSpec& l) { measureEdit(editCompany, dir.path(), l); });
    }
    return 0;
}
