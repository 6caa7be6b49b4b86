// larkctl's demo commands:
//   demo --employees N --history-years Y [--seed S] CODE "NAME"
//       creates the company CODE (as "company create" does) and fills it
//       from the seed: departments and sections, employees over the four
//       frequencies with salary histories, fixed data, fringe benefits and
//       leave, the default rates loaded and the current year initialised.
//   template write-demo PATH [--employees N] [--history-years Y] [--seed S] [--force]
//       writes the demo template: a payroll database of the same kind
//       (40 employees, 3 years of history, seed 1 by default). An existing
//       file at PATH is replaced only with --force, a database never.
#include "CommandLine.h"
#include "apps/DemoCompany.h"
#include "core/Settings.h"
#include "database/Companies.h"
#include "database/SchemaManager.h"

#include <QStringList>

namespace lark::ctl {
namespace {

int numberOption(QStringList& words, const QString& name, int fallback, int lo, int hi)
{
    const auto text = takeOption(words, name);
    if (!text)
        return fallback;
    bool ok = false;
    const int v = text->toInt(&ok);
    if (!ok || v < lo || v > hi)
        throw Usage(QStringLiteral("--%1 takes a number from %2 to %3").arg(name).arg(lo).arg(hi).toStdString());
    return v;
}

demo::DemoOptions demoOptions(QStringList& words, int employees, int history)
{
    demo::DemoOptions o;
    o.finalisedHistory = takeFlag(words, QStringLiteral("final-runs"));
    o.employees = numberOption(words, QStringLiteral("employees"), employees, 1, 1000000);
    o.historyYears = numberOption(words, QStringLiteral("history-years"), history, 1, 40);
    o.seed = quint32(numberOption(words, QStringLiteral("seed"), 1, 0, 2147483647));
    noOptionsLeft(words);
    return o;
}

void report(const demo::DemoSummary& s)
{
    out(QStringLiteral("%1 employees, %2 departments, %3 sections, %4 salary rows, %5 fixed data rows, "
                       "%6 fringe benefits, %7 leave rows, %8 overtime rows")
            .arg(s.employees)
            .arg(s.departments)
            .arg(s.sections)
            .arg(s.salaryRows)
            .arg(s.fixedRows)
            .arg(s.fringeRows)
            .arg(s.leaveRows)
            .arg(s.overtimeRows));
    for (const QString& line : s.ratesLoaded)
        out(line);
    for (const QString& line : s.ratesCarried)
        out(line);
    if (s.ratesCarried.isEmpty())
        out(QStringLiteral("Every rate set of %1 is the year's own: nothing carried forward").arg(s.year));
    out(QStringLiteral("Year %1 initialised: Monthly, Fortnightly, Weekly, 4-Weekly").arg(s.year));
    if (s.finalisedRuns > 0)
        out(QStringLiteral("%1 runs processed and finalised").arg(s.finalisedRuns));
}

template <typename F>
int guarded(F&& body)
{
    try {
        return body();
    } catch (const Usage& u) {
        return usageFailed(u);
    }
}

}  // namespace

int demoCommand(const QStringList& words)
{
    return guarded([&] {
        QStringList rest = words;
        const demo::DemoOptions o = demoOptions(rest, 0, 0);
        if (o.employees == 0 || o.historyYears == 0)
            throw Usage("demo needs --employees N and --history-years Y");
        if (rest.size() != 2)
            throw Usage("demo needs CODE and \"NAME\"");
        db::NewCompany c;
        c.code = rest.at(0);
        c.name = rest.at(1);
        Settings settings;
        auto registryDb = db::CompanyRegistry::openOrCreate(settings.registryDatabasePath());
        db::DataSourceRegistry sources;
        const QString cleared = db::createCompany(*registryDb, sources, c);
        if (!cleared.isEmpty())
            err(cleared);
        out(QStringLiteral("Company %1 created: %2").arg(c.code, c.name));
        const auto entry = db::CompanyRegistry(*registryDb).findByCode(c.code);
        if (!entry)
            throw db::DbError(QStringLiteral("There is no company %1.").arg(c.code));
        const db::ConnectionSpec location =
            db::ConnectionText::resolve(db::ConnectionText::forDataSource(entry->dbPath), sources);
        auto d = db::openDatabase(location, db::DatabaseKind::Payroll);
        report(demo::fillDemoCompany(*d, o));
        return 0;
    });
}

int demoTemplateCommand(const QStringList& words)
{
    return guarded([&] {
        QStringList rest = words;
        const bool force = takeFlag(rest, QStringLiteral("force"));
        const demo::DemoOptions o = demoOptions(rest, 40, 3);
        if (rest.size() != 1)
            throw Usage("template write-demo needs PATH");
        writeTemplateFile(rest.first(), force, [&](db::Database& d) { report(demo::fillDemoCompany(d, o)); });
        out(QStringLiteral("Demo template written: %1").arg(rest.first()));
        return 0;
    });
}

}  // namespace lark::ctl
