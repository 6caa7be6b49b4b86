#pragma once
// Moving a lira company to euro. The lira company is never changed: its
// payroll database is cloned (SQLite: the backup API into a file of the
// clone's folder; PostgreSQL: a new database made from the old one as its
// template), the clone gets a data source of its own (the lira data source
// name + "_eur"), every money column of the clone is divided by the fixed
// rate of 0.4293 liri per euro and rounded to cents, and the clone is
// registered as a second company named after the first with " (Euro)".
//
// Amounts are converted in exact integer arithmetic on the stored
// ten-thousandths, the same on both backends. Rates that are fractions (the
// N.I. category rates, the maternity fund rate, the tax band rates) are not
// amounts and stay as they are.
//
// The copy is made and converted under a temporary name (a file beside the
// euro database, or a database named with "_new"), in one transaction, and
// only then put in place in one step (SQLite's backup into the euro
// database; PostgreSQL's renames in one transaction); the data source and
// the registry row are written last. A failure or a kill at any point leaves
// the euro company as it was, or absent, never half converted.
//
// Every message and question goes through the current Prompter with the
// texts the clerk knows. A table that cannot be converted is reported and
// the next one is tried, so every failing table is named; after any failure
// nothing is converted.

#include "core/Money.h"
#include "database/Companies.h"
#include "database/DataSources.h"
#include "database/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lark::euro {

// The fixed rate: liri per euro, in ten-thousandths.
inline constexpr std::int64_t kLiriPerEuroRaw = 4293;

// A lira amount in euro: divided by 0.4293 and rounded to cents, a half
// away from zero (the divisor is odd, so an exact half never occurs).
Money liraToEuro(Money lira);

// One entry of the conversion: the money columns of a table divided by the
// rate, or, with no columns, every row of the table deleted (tables of
// figures that are recomputed, such as the returns).
struct TableRule {
    QString table;
    QStringList columns;
};

// The tables converted, in order.
const std::vector<TableRule>& conversionTable();

// The statement that converts one entry: "delete from T", or an update of
// each column to its euro value in integer arithmetic on the stored
// ten-thousandths (the same text on both backends).
QString conversionStatement(const TableRule& rule);

// How a conversion ended.
struct Outcome {
    enum class Result { Refused, Cancelled, Failed, Completed };
    Result result = Result::Refused;
    QString cloneDataSource;   // lira data source + "_eur"
    QStringList failedTables;  // tables whose statement failed
    bool registered = false;   // the " (Euro)" row was added by this conversion
};

class EuroConversion {
public:
    // `registry`: the registry database (tblConfig); `sources`: where the
    // data sources are.
    EuroConversion(db::Database& registry, db::DataSourceRegistry& sources);

    // Every company, hidden ones included, ordered by name.
    QList<db::CompanyEntry> companies() const;

    // Converts the company named `name`. `progress(done, total)` is called
    // once before the first table and after each table. Messages and the
    // questions before a conversion is run again go through prompter().
    Outcome convert(const QString& name, const std::function<void(int, int)>& progress = {});

private:
    // Where the euro database goes (the euro data source when there is one);
    // nullopt with the clerk told when that is the lira database itself.
    std::optional<db::ConnectionSpec> euroTarget(const db::ConnectionSpec& source, const QString& sourceName,
                                                 const QString& cloneName);
    // Copies the lira database to `staging`; empty, else the reason.
    // `server`: the maintenance connection (PostgreSQL), else null.
    QString stage(const db::ConnectionSpec& source, const db::ConnectionSpec& staging, db::Database* server);
    void discard(const db::ConnectionSpec& staging, db::Database* server);
    // The converted copy becomes the euro database in one step.
    QString putInPlace(const db::ConnectionSpec& staging, const db::ConnectionSpec& target, db::Database* server);
    // Converts every table of the copy in one transaction and marks it euro;
    // a table that fails is told and listed in `outcome`, and then nothing
    // is converted. False when any failed.
    bool convertTables(db::Database& clone, const std::function<void(int, int)>& progress, Outcome& outcome);

    db::Database& m_registry;
    db::DataSourceRegistry& m_sources;
};

}  // namespace lark::euro
