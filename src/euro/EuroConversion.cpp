#include "euro/EuroConversion.h"

#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "database/SqliteBackup.h"
#include "payroll/RateTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>


namespace lark::euro {

namespace {

const QString kCaption = QStringLiteral("LARK Euro DATA Conversion  Module");

QString copyFailedText(const QString& source, const QString& destination)
{
    return QStringLiteral("Could not Copy Database File.\r\rSource: ") + source + QStringLiteral("\r\r") +
           QStringLiteral("Destination:") + destination + QStringLiteral("\r\r") + QStringLiteral("Please contact Corvane !");
}

// A file's path with every link and "." resolved, also when the file (or
// its folder) does not exist yet: the path two names of one file share.
QString canonicalFile(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.exists())
        return fi.canonicalFilePath();
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(fi.absolutePath()) : folder) + u'/' + fi.fileName();
}

bool sameServer(const db::ConnectionSpec& a, const db::ConnectionSpec& b)
{
    const auto host = [](const QString& h) { return h.isEmpty() ? QStringLiteral("localhost") : h.toLower(); };
    const auto port = [](int p) { return p == 0 ? 5432 : p; };
    return host(a.host) == host(b.host) && port(a.port) == port(b.port);
}

// Whether two locations name one database: compared before anything is
// written, so the lira database is never the target of the copy.
bool sameDatabase(const db::ConnectionSpec& a, const db::ConnectionSpec& b)
{
    if (a.backend != b.backend)
        return false;
    if (a.backend == db::Backend::SQLite)
        return canonicalFile(a.database) == canonicalFile(b.database);
    return sameServer(a, b) && a.database == b.database;
}

// A PostgreSQL database name we put into a statement (names cannot be
// bound): letters, digits, "_" and "-" only, quoted.
std::optional<QString> quotedName(const QString& name)
{
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z0-9_-]{1,63}$"));
    if (!ok.match(name).hasMatch())
        return std::nullopt;
    return u'"' + name + u'"';
}

// The maintenance database of the server `on` (postgres, else template1).
std::unique_ptr<db::Database> openServer(const db::ConnectionSpec& on, QString& why)
{
    for (const char* maintenance : {"postgres", "template1"}) {
        db::ConnectionSpec s = on;
        s.database = QString::fromLatin1(maintenance);
        try {
            return db::Database::open(s);
        } catch (const db::DbError& e) {
            why = e.message();
        }
    }
    return nullptr;
}

bool postgresExists(db::Database& server, const QString& name)
{
    return server.scalar(QStringLiteral("select count(*) from pg_database where datname = ?"), {name}).toInt() > 0;
}

// A name for the euro copy while it is built: a file beside the copy's
// place (SQLite) or a database of the copy's name plus "_new" (PostgreSQL).
db::ConnectionSpec stagingOf(const db::ConnectionSpec& target)
{
    db::ConnectionSpec staging = target;
    staging.database += target.backend == db::Backend::SQLite ? QStringLiteral(".converting") : QStringLiteral("_new");
    return staging;
}

void removeSqliteFiles(const QString& file)
{
    for (const char* end : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(end));
}

// The euro copy's file when the company has no euro data source yet: a
// folder named after the euro data source beside the lira company's own
// folder (db/LIRA/lark.db gives db/lira_eur/lark.db). Nothing else of the
// path changes. Empty when the lira file is not in a folder of its data
// source's name.
QString euroFileBeside(const QString& liraFile, const QString& sourceName, const QString& cloneName)
{
    const QFileInfo file(liraFile);
    const QDir folder = file.absoluteDir();
    if (folder.dirName().compare(sourceName, Qt::CaseInsensitive) != 0)
        return {};
    return QDir::cleanPath(folder.absolutePath() + QStringLiteral("/../") + cloneName + u'/' + file.fileName());
}

// The currency state of a payroll database, read without upgrading or
// otherwise touching it.
int currencyState(const db::ConnectionSpec& location)
{
    auto db = db::Database::open(location);
    return db->scalar(QStringLiteral("select Eur_State from tblCmp order by CmpId")).toInt();
}

}  // namespace

Money liraToEuro(Money lira)
{
    // raw / 4293 euro units = raw * 100 / 4293 cents; doubled to round half away.
    const __int128 r = lira.raw();
    const __int128 twice = __int128(200) * (r < 0 ? -r : r) + kLiriPerEuroRaw;
    const __int128 cents = twice / (2 * kLiriPerEuroRaw);
    return Money::fromCents(std::int64_t(r < 0 ? -cents : cents));
}

const std::vector<TableRule>& conversionTable()
{
    static const std::vector<TableRule> table = [] {
        QStringList niAmounts;
        for (const payroll::NiColumn& c : payroll::kNiColumns)
            if (c.kind == payroll::NiValue::Amount)
                niAmounts << QString::fromLatin1(c.column);
        const QStringList employee{"ASal", "ArrearsTaxAmt", "PrevEmol", "PrevTax", "NiRate", "defComRate", "defOTRate",
                                   "FSSEXAMT"};
        return std::vector<TableRule>{
            {"tblAnalRep", {}},
            {"tblBonuses", {"BonRate"}},
            {"tblEmp", employee},
            {"tblFBV", {"Amount"}},
            // The fixed amounts each run copies: left in liri, every later
            // run would pay them as euro.
            {"tblFixedData", {"Amount"}},
            {"tblfs3", {}},
            {"tblfs3ss", {}},
            {"tblfs5", {}},
            {"tblNIRate", niAmounts},
            {"tblRuns", {"Amount", "Rate"}},
            {"tblRunsEmpSet", employee},
            {"tblRunsFBV", {"Amount"}},
            {"tblRunsFixedData", {"Amount", "PostedAmt"}},
            {"tblRunsNi", {"EmpRate", "EmployersRate", "ASal", "MatFund"}},
            {"tblSalaries", {"ASal"}},
            {"tblTaxBands", {"FromAmt", "ToAmt", "Rebate"}},
        };
    }();
    return table;
}

namespace {

// The euro value of the ten-thousandths `x`: cents = x * 100 / 4293, rounded
// a half away from zero as (2 * 100 * |x| + 4293) / (2 * 4293) in integers,
// then back to ten-thousandths. Integer division truncates on both backends.
QString euroOf(const QString& x)
{
    return QStringLiteral("case when %1 < 0 then -((-%1 * 200 + %2) / %3) else (%1 * 200 + %2) / %3 end * 100")
        .arg(x)
        .arg(kLiriPerEuroRaw)
        .arg(2 * kLiriPerEuroRaw);
}

}  // namespace

QString conversionStatement(const TableRule& rule)
{
    if (rule.columns.isEmpty())
        return QStringLiteral("delete from ") + rule.table;
    QStringList sets;
    for (const QString& c : rule.columns) {
        // A tax band that starts at F (F >= 1) takes the income from the end
        // of the band below it, which ends at F - 1: in euro it starts one
        // unit above the euro value of F - 1, so bands that met in liri still
        // meet and no income falls between them.
        if (rule.table == u"tblTaxBands" && c == u"FromAmt")
            sets << QStringLiteral("%1 = case when %1 >= 10000 then %2 + 10000 else %3 end")
                        .arg(c, euroOf(QStringLiteral("(%1 - 10000)").arg(c)), euroOf(c));
        else
            sets << QStringLiteral("%1 = %2").arg(c, euroOf(c));
    }
    return QStringLiteral("update ") + rule.table + QStringLiteral(" set ") + sets.join(QStringLiteral(", "));
}

EuroConversion::EuroConversion(db::Database& registry, db::DataSourceRegistry& sources)
    : m_registry(registry), m_sources(sources)
{
}

QList<db::CompanyEntry> EuroConversion::companies() const { return db::CompanyRegistry(m_registry).list(true); }

std::optional<db::ConnectionSpec> EuroConversion::euroTarget(const db::ConnectionSpec& source, const QString& sourceName,
                                                              const QString& cloneName)
{
    // The euro data source when there is one, else a folder named after it
    // beside the lira company's folder (SQLite), or a database of the lira
    // database's name plus "_eur" (PostgreSQL).
    db::ConnectionSpec target = source;
    if (const std::optional<db::DataSource> existing = m_sources.find(cloneName)) {
        target = existing->location;
    } else if (target.backend == db::Backend::SQLite) {
        const QString beside = euroFileBeside(source.database, sourceName, cloneName);
        target.database = beside.isEmpty() ? source.database : beside;
    } else {
        target.database += QStringLiteral("_eur");
    }
    if (sameDatabase(source, target) || target.backend != source.backend) {
        prompter().error(copyFailedText(source.describe(), target.describe()), kCaption);
        return std::nullopt;
    }
    return target;
}

QString EuroConversion::stage(const db::ConnectionSpec& source, const db::ConnectionSpec& staging, db::Database* server)
{
    if (source.backend == db::Backend::SQLite) {
        removeSqliteFiles(staging.database);  // a conversion killed earlier
        return db::backupSqliteFile(source.database, staging.database);
    }
    const auto from = quotedName(source.database);
    const auto to = quotedName(staging.database);
    const auto old = quotedName(staging.database.chopped(4) + QStringLiteral("_old"));
    if (!from || !to || !old)
        return QStringLiteral("A database name may hold only letters, digits, \"_\" and \"-\", at most 59 of them.");
    try {
        // What a conversion killed earlier left; no other conversion runs.
        server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(*to));
        server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(*old));
        // The lira database must have no other session open while it is
        // copied; the server says so when it has.
        server->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(*to, *from));
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
}

void EuroConversion::discard(const db::ConnectionSpec& staging, db::Database* server)
{
    if (staging.backend == db::Backend::SQLite) {
        removeSqliteFiles(staging.database);
        return;
    }
    if (const auto name = quotedName(staging.database)) {
        try {
            server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(*name));
        } catch (const db::DbError&) {
            // Dropped by the next conversion.
        }
    }
}

QString EuroConversion::putInPlace(const db::ConnectionSpec& staging, const db::ConnectionSpec& target,
                                   db::Database* server)
{
    if (staging.backend == db::Backend::SQLite) {
        // Into the euro database through SQLite: programs that have it open
        // wait, then see the new content whole; a kill leaves the old one.
        const QString problem = db::copySqliteInto(staging.database, target.database);
        if (problem.isEmpty())
            removeSqliteFiles(staging.database);
        return problem;
    }
    const QString oldName = staging.database.chopped(4) + QStringLiteral("_old");
    const QString to = *quotedName(target.database);
    const QString from = *quotedName(staging.database);
    const QString old = *quotedName(oldName);
    try {
        if (!postgresExists(*server, target.database)) {
            server->exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(from, to));
            return {};
        }
        // Both names change in one transaction: the euro database is the old
        // one or the new one, never missing.
        db::Transaction tx(*server);
        server->exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(to, old));
        server->exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(from, to));
        tx.commit();
    } catch (const db::DbError& e) {
        return QStringLiteral("The euro database %1 cannot be replaced; if it is open in another program, close it "
                              "there and run the conversion again.\r\r")
                   .arg(target.database) +
               e.message();
    }
    try {
        server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(old));
    } catch (const db::DbError&) {
        // Dropped by the next conversion.
    }
    return {};
}

bool EuroConversion::convertTables(db::Database& clone, const std::function<void(int, int)>& progress, Outcome& outcome)
{
    Prompter& ask = prompter();
    const auto& rules = conversionTable();
    const int total = int(rules.size());
    if (progress)
        progress(0, total);
    // Every table in one transaction: the copy is converted whole or not at
    // all. A table that fails is told and the others still run (each in a
    // savepoint), so the clerk sees every failing table at once.
    db::Transaction tx(clone);
    for (int i = 0; i < total; ++i) {
        const QString statement = conversionStatement(rules[std::size_t(i)]);
        clone.exec(QStringLiteral("savepoint euro_table"));
        try {
            clone.exec(statement);
            clone.exec(QStringLiteral("release savepoint euro_table"));
        } catch (const db::DbError& e) {
            clone.exec(QStringLiteral("rollback to savepoint euro_table"));
            clone.exec(QStringLiteral("release savepoint euro_table"));
            outcome.failedTables << rules[std::size_t(i)].table;
            ask.error(QStringLiteral("Error Converting ") + rules[std::size_t(i)].table + QStringLiteral(" !") +
                          QStringLiteral("\r\r") + statement + QStringLiteral("\r\r") +
                          QStringLiteral("Table conversion SKIPPED !") + QStringLiteral("\r\r") + e.message() +
                          QStringLiteral("\r\r") + QStringLiteral("Please TAKE NOTE and contact Corvane !"),
                      kCaption);
        }
        if (progress)
            progress(i + 1, total);
    }
    if (!outcome.failedTables.isEmpty()) {
        ask.error(QStringLiteral("The conversion is not complete: %1 of %2 tables could not be converted (%3).\r\r"
                                 "Nothing was converted: no euro database was written and no company was registered.")
                      .arg(outcome.failedTables.size())
                      .arg(total)
                      .arg(outcome.failedTables.join(QStringLiteral(", "))),
                  kCaption);
        return false;
    }
    clone.exec(QStringLiteral("update tblCmp set Eur_State = 1"));
    tx.commit();
    return true;
}

Outcome EuroConversion::convert(const QString& name, const std::function<void(int, int)>& progress)
{
    Outcome outcome;
    Prompter& ask = prompter();
    db::CompanyRegistry registry(m_registry);
    const std::optional<db::CompanyEntry> company = registry.findByName(name);
    if (!company) {
        ask.error(QStringLiteral("There is no company %1.").arg(name), kCaption);
        return outcome;
    }
    if (company->name.contains(QStringLiteral("(Euro"), Qt::CaseInsensitive)) {
        ask.error(QStringLiteral("Company already in Euro. Cannot Select !"), kCaption);
        return outcome;
    }
    const QString sourceName = company->dbPath.toLower();
    const QString cloneName = sourceName + QStringLiteral("_eur");
    outcome.cloneDataSource = cloneName;
    const std::optional<db::DataSource> source = m_sources.find(sourceName);
    if (!source) {
        ask.error(QStringLiteral("There is no data source named %1, where the database of %2 would be.")
                      .arg(sourceName, company->name),
                  kCaption);
        return outcome;
    }
    // A database that already holds euro (the converted copy itself, or a
    // company kept in euro) is never divided again.
    try {
        if (currencyState(source->location) != 0) {
            ask.error(QStringLiteral("Company already in Euro. Cannot Select !"), kCaption);
            return outcome;
        }
    } catch (const db::DbError& e) {
        ask.error(QStringLiteral("Error opening Database!\r\r") + e.message(), kCaption);
        return outcome;
    }

    if (registry.findByCode(cloneName)) {
        const QString head = QStringLiteral("Company ") + company->name + QStringLiteral(" seems to be already converted !") +
                             QStringLiteral("\r\r");
        // One question, No by default.
        if (ask.ask(MessageKind::Warning,
                    head + QStringLiteral("Running the conversion again will OVERWRITE the data and updates will be LOST !") +
                        QStringLiteral("\r\r") + QStringLiteral("Are You Sure ?"),
                    Buttons::YesNo, kCaption) != Answer::Yes) {
            outcome.result = Outcome::Result::Cancelled;
            return outcome;
        }
    }

    const std::optional<db::ConnectionSpec> target = euroTarget(source->location, sourceName, cloneName);
    if (!target)
        return outcome;
    const QString p = source->location.describe();
    const QString q = target->describe();

    // One conversion at a time, and none while a company is created: per
    // program folder by the creation lock, per server (PostgreSQL) by an
    // advisory lock held on the maintenance connection.
    std::optional<db::CreationLock> folderLock;
    std::unique_ptr<db::Database> server;
    try {
        folderLock.emplace();
        if (target->backend == db::Backend::PostgreSQL) {
            QString why;
            server = openServer(*target, why);
            if (!server)
                throw db::DbError(why);
            if (!server->scalar(QStringLiteral("select pg_try_advisory_lock(hashtext(?))"),
                                {QStringLiteral("lark euro ") + target->database})
                     .toBool())
                throw db::DbError(QStringLiteral("Another conversion to %1 is running.").arg(target->database));
        }
    } catch (const db::DbError& e) {
        ask.error(copyFailedText(p, q) + QStringLiteral("\r\r") + e.message(), kCaption);
        return outcome;
    }

    // The copy is made and converted under another name, then put in place
    // whole: a failure or a kill leaves the euro company as it was (or
    // absent), never half converted.
    const db::ConnectionSpec staging = stagingOf(*target);
    if (const QString problem = stage(source->location, staging, server.get()); !problem.isEmpty()) {
        discard(staging, server.get());
        ask.error(copyFailedText(p, q) + QStringLiteral("\r\r") + problem, kCaption);
        return outcome;
    }
    ask.information(QStringLiteral("Database File Successfully Cloned !\r\rSource: ") + p + QStringLiteral("\r\r") +
                        QStringLiteral("Destination:") + q + QStringLiteral("\r\r") +
                        QStringLiteral("Click 'OK' to proceed with Data Conversion."),
                    kCaption);

    outcome.result = Outcome::Result::Failed;
    bool converted = false;
    try {
        auto clone = db::openDatabase(staging, db::DatabaseKind::Payroll);
        converted = convertTables(*clone, progress, outcome);
    } catch (const db::DbError& e) {
        ask.error(QStringLiteral("Error opening New Database!\r\r") + e.message() + QStringLiteral("\r\r") +
                      QStringLiteral("Please contact Corvane !"),
                  kCaption);
    }
    if (!converted) {
        discard(staging, server.get());
        return outcome;
    }
    if (const QString problem = putInPlace(staging, *target, server.get()); !problem.isEmpty()) {
        discard(staging, server.get());
        ask.error(copyFailedText(staging.describe(), q) + QStringLiteral("\r\r") + problem, kCaption);
        return outcome;
    }
    try {
        if (!m_sources.find(cloneName))
            m_sources.write({cloneName, *target});
    } catch (const db::DbError& e) {
        ask.error(QStringLiteral("Could not create ODBC DSN. Please contact Corvane !") + QStringLiteral("\r\r") +
                      e.message(),
                  kCaption);
        return outcome;
    }
    try {
        if (!registry.findByCode(cloneName)) {
            registry.add({company->name + QStringLiteral(" (Euro)"), cloneName, company->dbPass, false});
            outcome.registered = true;
        }
    } catch (const db::DbError& e) {
        ask.error(QStringLiteral("The euro company could not be registered.\r\r") + e.message(), kCaption);
        return outcome;
    }
    ask.information(QStringLiteral("Conversion Complete !"), kCaption);
    outcome.result = Outcome::Result::Completed;
    return outcome;
}

}  // namespace lark::euro
