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

// A PostgreSQL database made from `from` as its template (an exact copy),
// replacing `to`. The lira database must have no other session open while
// it is copied; the server says so when it has. Empty on success, else the
// reason.
QString clonePostgres(const db::ConnectionSpec& from, const db::ConnectionSpec& to)
{
    if (!sameServer(from, to))
        return QStringLiteral("The euro database must be on the server of the lira database.");
    const auto source = quotedName(from.database);
    const auto target = quotedName(to.database);
    if (!source || !target)
        return QStringLiteral("A database name may hold only letters, digits, \"_\" and \"-\".");
    std::unique_ptr<db::Database> server;
    QString why;
    for (const char* maintenance : {"postgres", "template1"}) {
        db::ConnectionSpec s = from;
        s.database = QString::fromLatin1(maintenance);
        try {
            server = db::Database::open(s);
            break;
        } catch (const db::DbError& e) {
            why = e.message();
        }
    }
    if (!server)
        return why;
    try {
        server->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(*target));
        server->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(*target, *source));
    } catch (const db::DbError& e) {
        return e.message();
    }
    return {};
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

QString conversionStatement(const TableRule& rule)
{
    if (rule.columns.isEmpty())
        return QStringLiteral("delete from ") + rule.table;
    // Ten-thousandths r: euro cents = r * 100 / 4293, rounded a half away
    // from zero as (2 * 100 * |r| + 4293) / (2 * 4293) in integers; then back
    // to ten-thousandths. Integer division truncates on both backends.
    QStringList sets;
    for (const QString& c : rule.columns)
        sets << QStringLiteral("%1 = case when %1 < 0 then -((-%1 * 200 + %2) / %3) else (%1 * 200 + %2) / %3 end * 100")
                    .arg(c)
                    .arg(kLiriPerEuroRaw)
                    .arg(2 * kLiriPerEuroRaw);
    return QStringLiteral("update ") + rule.table + QStringLiteral(" set ") + sets.join(QStringLiteral(", "));
}

EuroConversion::EuroConversion(db::Database& registry, db::DataSourceRegistry& sources)
    : m_registry(registry), m_sources(sources)
{
}

QList<db::CompanyEntry> EuroConversion::companies() const { return db::CompanyRegistry(m_registry).list(true); }

std::optional<db::ConnectionSpec> EuroConversion::cloneDatabase(const db::ConnectionSpec& source, const QString& sourceName,
                                                                 const QString& cloneName)
{
    Prompter& ask = prompter();
    // Where the clone goes: the euro data source when there is one, else
    // beside the lira database in a folder named after the euro data source
    // (SQLite) or a database of the same name plus "_eur" (PostgreSQL).
    const std::optional<db::DataSource> existingClone = m_sources.find(cloneName);
    db::ConnectionSpec target = source;
    if (existingClone) {
        target = existingClone->location;
    } else if (target.backend == db::Backend::SQLite) {
        target.database.replace(u'/' + sourceName + u'/', u'/' + cloneName + u'/', Qt::CaseInsensitive);
    } else {
        target.database += QStringLiteral("_eur");
    }
    const QString p = source.describe();
    const QString q = target.describe();
    if (sameDatabase(source, target) || target.backend != source.backend) {
        ask.error(copyFailedText(p, q), kCaption);
        return std::nullopt;
    }
    const QString problem = source.backend == db::Backend::SQLite
                                ? db::backupSqliteFile(source.database, target.database)
                                : clonePostgres(source, target);
    if (!problem.isEmpty()) {
        ask.error(copyFailedText(p, q) + QStringLiteral("\r\r") + problem, kCaption);
        return std::nullopt;
    }
    if (!existingClone) {
        try {
            m_sources.write({cloneName, target});
        } catch (const db::DbError& e) {
            ask.error(QStringLiteral("Could not create ODBC DSN. Please contact Corvane !") + QStringLiteral("\r\r") +
                          e.message(),
                      kCaption);
            return std::nullopt;
        }
    }
    ask.information(QStringLiteral("Database File Successfully Cloned !\r\rSource: ") + p + QStringLiteral("\r\r") +
                        QStringLiteral("Destination:") + q + QStringLiteral("\r\r") +
                        QStringLiteral("Click 'OK' to proceed with Data Conversion."),
                    kCaption);
    return target;
}

bool EuroConversion::convertTables(db::Database& clone, const QString& cloneText,
                                   const std::function<void(int, int)>& progress, Outcome& outcome)
{
    Prompter& ask = prompter();
    const auto& rules = conversionTable();
    const int total = int(rules.size());
    if (progress)
        progress(0, total);
    for (int i = 0; i < total; ++i) {
        const QString statement = conversionStatement(rules[std::size_t(i)]);
        try {
            clone.exec(statement);
        } catch (const db::DbError& e) {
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
                                 "The copy %4 is not marked as a euro database and no company was registered for it.")
                      .arg(outcome.failedTables.size())
                      .arg(total)
                      .arg(outcome.failedTables.join(QStringLiteral(", ")), cloneText),
                  kCaption);
        return false;
    }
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
        if (ask.ask(MessageKind::Warning,
                    head + QStringLiteral("Running the conversion again will OVERWITE the data and updates will be LOST !") +
                        QStringLiteral("\r\r") + QStringLiteral("Are You Sure ?"),
                    Buttons::YesNo, kCaption) != Answer::Yes ||
            ask.ask(MessageKind::Warning,
                    head + QStringLiteral("This process will run the Conversion again and data will be lost!") +
                        QStringLiteral("\r\r") + QStringLiteral("Confirm ?"),
                    Buttons::YesNo, kCaption) != Answer::Yes) {
            outcome.result = Outcome::Result::Cancelled;
            return outcome;
        }
    }

    const std::optional<db::ConnectionSpec> target = cloneDatabase(source->location, sourceName, cloneName);
    if (!target)
        return outcome;

    // Only the clone's own connection ever runs the statements: when it
    // cannot be opened, nothing is converted.
    std::unique_ptr<db::Database> clone;
    try {
        clone = db::openDatabase(*target, db::DatabaseKind::Payroll);
    } catch (const db::DbError& e) {
        ask.error(QStringLiteral("Error opening New Database!\r\r") + e.message() + QStringLiteral("\r\r") +
                      QStringLiteral("Please contact Corvane !"),
                  kCaption);
        outcome.result = Outcome::Result::Failed;
        return outcome;
    }

    if (!convertTables(*clone, target->describe(), progress, outcome)) {
        outcome.result = Outcome::Result::Failed;
        return outcome;
    }
    try {
        clone->exec(QStringLiteral("update tblCmp set Eur_State = 1"));
        if (!registry.findByCode(cloneName)) {
            registry.add({company->name + QStringLiteral(" (Euro)"), cloneName, company->dbPass, false});
            outcome.registered = true;
        }
    } catch (const db::DbError& e) {
        ask.error(QStringLiteral("The euro company could not be registered.\r\r") + e.message(), kCaption);
        outcome.result = Outcome::Result::Failed;
        return outcome;
    }
    ask.information(QStringLiteral("Conversion Complete !"), kCaption);
    outcome.result = Outcome::Result::Completed;
    return outcome;
}

}  // namespace lark::euro
