// larkctl: the suite's logic from the command line, for scripts, bureaus'
// automation, tests and benchmarks. It never waits for an answer: where a
// window would ask, it takes an option or refuses with the question's text.
#include "CommandLine.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "database/Companies.h"
#include "database/SchemaManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <map>

using namespace lark;

namespace lark::ctl {
// The payroll commands (larkctl_payroll.cpp).
int ratesCommand(const QStringList& words, const db::ConnectionSpec& company);
int yearCommand(const QStringList& words, const db::ConnectionSpec& company);
// The run commands (larkctl_run.cpp).
int runCommand(const QStringList& words, const db::ConnectionSpec& company);
// The report command (larkctl_reports.cpp).
int reportCommand(const QStringList& words, const db::ConnectionSpec& company);
// The payslips report (larkctl_payslips.cpp).
int payslipsCommand(const QStringList& words, const db::ConnectionSpec& company);
// Payslips by e-mail, their log and the company's payslip settings (larkctl_payslip_mail.cpp).
int payslipMailCommand(const QStringList& words, const db::ConnectionSpec& company);
// The FS5 monthly return (larkctl_fs5.cpp).
int fs5Command(const QStringList& words, const std::function<db::ConnectionSpec()>& company);
// The FS3 statements, their lodgement files and the FS7 (larkctl_fs3.cpp).
int fs3Command(const QStringList& words, const std::function<db::ConnectionSpec()>& company);
int fs7Command(const QStringList& words, const std::function<db::ConnectionSpec()>& company);
// Direct credits and cheques (larkctl_pay.cpp).
int creditsCommand(const QStringList& words, const std::function<db::ConnectionSpec()>& company);
int chequesCommand(const QStringList& words, const std::function<db::ConnectionSpec()>& company);
// The leave ledger (larkctl_leave.cpp).
int leaveCommand(const QStringList& words, const db::ConnectionSpec& company);
int leaveReportCommand(const QStringList& words, const db::ConnectionSpec& company);
// Punch cards and the overtime allocation (larkctl_punch.cpp).
int punchCommand(const QStringList& words, const db::ConnectionSpec& company);
// Employees pushed to the attendance product (larkctl_attendance.cpp).
int attendanceCommand(const QStringList& words, const db::ConnectionSpec& company);
// The demo company and the demo template (larkctl_demo.cpp).
int demoCommand(const QStringList& words);
int demoTemplateCommand(const QStringList& words);
// A lira company's euro copy (larkctl_euro.cpp).
int euroCommand(const QStringList& words);
// The update check (larkctl_update.cpp).
int updateCommand(const QStringList& words);
}  // namespace lark::ctl

using ctl::out;

namespace {

// Command-line arguments after the global options: positional words and
// "--name value" / "--flag" options.
class Args {
public:
    explicit Args(QStringList words) : m_words(std::move(words)) {}
    QString take(const char* what)
    {
        for (qsizetype i = 0; i < m_words.size(); ++i) {
            if (!m_words[i].startsWith(u"--")) {
                return m_words.takeAt(i);
            }
            if (!isFlag(m_words[i]))
                ++i;  // skip an option's value
        }
        throw ctl::Usage(std::string("missing ") + what);
    }
    std::optional<QString> option(const QString& name) { return ctl::takeOption(m_words, name); }
    bool flag(const QString& name) { return ctl::takeFlag(m_words, name); }
    void done() const
    {
        if (!m_words.isEmpty())
            throw ctl::Usage("unexpected: " + m_words.join(u' ').toStdString());
    }

private:
    static bool isFlag(const QString& w)
    {
        return w == u"--yes" || w == u"--demo" || w == u"--all" || w == u"--registry" || w == u"--force";
    }
    QStringList m_words;
};

// The registry of the program folder. Only the commands that create a
// company create it (and the folder); the others find it or say why not.
std::unique_ptr<db::Database> createOrOpenRegistry()
{
    Settings settings;
    return db::CompanyRegistry::openOrCreate(settings.registryDatabasePath());
}

// nullptr when the program folder has no registry yet (no companies).
std::unique_ptr<db::Database> existingRegistry()
{
    Settings settings;
    const QString path = settings.registryDatabasePath();
    if (QFileInfo::exists(path)) {
        db::ConnectionSpec location;
        location.database = path;
        return db::openDatabase(location, db::DatabaseKind::Registry);
    }
    if (!QFileInfo(ProgramFolder::path()).isDir())
        throw db::DbError(QStringLiteral("There is no program folder %1: no companies are registered there.")
                              .arg(ProgramFolder::path()));
    return nullptr;
}

db::ConnectionSpec companySpec(const QString& code)
{
    auto registryDb = existingRegistry();
    std::optional<db::CompanyEntry> entry;
    if (registryDb) {
        db::CompanyRegistry registry(*registryDb);
        entry = registry.findByCode(code);
        if (!entry)
            entry = registry.findByName(code);
    }
    if (!entry)
        throw db::DbError(QStringLiteral("There is no company %1.").arg(code));
    db::DataSourceRegistry sources;
    return db::ConnectionText::resolve(db::ConnectionText::forDataSource(entry->dbPath), sources);
}

// The database a "db" command works on: --company CODE, --file PATH or
// --connection TEXT.
db::ConnectionSpec targetSpec(Args& args, const std::optional<QString>& company)
{
    if (company)
        return companySpec(*company);
    if (auto file = args.option(QStringLiteral("file"))) {
        db::ConnectionSpec s;
        s.database = QFileInfo(*file).absoluteFilePath();
        return s;
    }
    if (auto text = args.option(QStringLiteral("connection"))) {
        db::DataSourceRegistry sources;
        return db::ConnectionText::resolve(*text, sources);
    }
    throw ctl::Usage("name the database: --company CODE, --file PATH or --connection TEXT");
}

db::DatabaseKind kindOption(Args& args)
{
    return args.flag(QStringLiteral("registry")) ? db::DatabaseKind::Registry : db::DatabaseKind::Payroll;
}

int companyCommand(Args& args)
{
    const QString verb = args.take("company command (create, register, list)");
    if (verb == u"create" || verb == u"register") {
        db::NewCompany c;
        c.code = args.take("CODE");
        c.name = args.take("NAME");
        if (args.flag(QStringLiteral("demo")))
            throw db::DbError(QStringLiteral("The demo company is not part of this build yet."));
        c.dataSource = args.option(QStringLiteral("datasource")).value_or(QString());
        args.done();
        auto registryDb = createOrOpenRegistry();
        db::DataSourceRegistry sources;
        if (verb == u"register") {
            db::registerCompany(*registryDb, sources, c);
            out(QStringLiteral("Company %1 registered: %2").arg(c.code, c.name.trimmed()));
            return 0;
        }
        const QString cleared = db::createCompany(*registryDb, sources, c);
        if (!cleared.isEmpty())
            ctl::err(cleared);
        out(QStringLiteral("Company %1 created: %2").arg(c.code, c.name.trimmed()));
        return 0;
    }
    if (verb == u"list") {
        const bool all = args.flag(QStringLiteral("all"));
        args.done();
        auto registryDb = existingRegistry();
        if (!registryDb)
            return 0;  // no registry yet: no companies
        db::CompanyRegistry registry(*registryDb);
        for (const db::CompanyEntry& e : registry.list(all))
            out(e.dbPath + u'\t' + e.displayName());
        return 0;
    }
    throw ctl::Usage("unknown company command: " + verb.toStdString());
}

int dbCommand(Args& args, const std::optional<QString>& company)
{
    const QString verb = args.take("db command (check, upgrade)");
    const db::DatabaseKind kind = kindOption(args);
    const db::ConnectionSpec location = targetSpec(args, company);
    args.done();
    if (verb == u"check") {
        // Reads only: an older database is reported, not changed.
        if (location.backend == db::Backend::SQLite && !QFileInfo::exists(location.database))
            throw db::DbError(QStringLiteral("The database file %1 does not exist.").arg(location.database));
        auto d = db::Database::open(location);
        const db::Recognition r = db::recognise(*d, kind);
        if (r.empty)
            throw db::DbError(QStringLiteral("%1 is empty.").arg(location.describe()));
        const QStringList diff = db::compareSchema(*d, kind);
        const QStringList damage = db::checkIntegrity(*d);
        out(QStringLiteral("%1: layout %2 (this program writes %3)")
                .arg(location.describe())
                .arg(r.version)
                .arg(db::schemaFor(kind).version));
        for (const QString& line : diff)
            out(line);
        out(damage.isEmpty() ? QStringLiteral("integrity: ok") : QStringLiteral("integrity: damaged"));
        for (const QString& line : damage)
            out(QStringLiteral("  ") + line);
        return diff.isEmpty() && damage.isEmpty() && r.version == db::schemaFor(kind).version ? 0 : 1;
    }
    if (verb == u"upgrade") {
        auto d = db::openDatabase(location, kind);  // upgrades an older layout
        const QStringList diff = db::compareSchema(*d, kind);
        out(QStringLiteral("%1: layout %2").arg(location.describe()).arg(db::storedVersion(*d)));
        for (const QString& line : diff)
            out(line);
        return 0;
    }
    throw ctl::Usage("unknown db command: " + verb.toStdString());
}

int templateCommand(Args& args)
{
    const QString verb = args.take("template command (write)");
    const QString path = args.take("PATH");
    const bool force = args.flag(QStringLiteral("force"));
    args.done();
    if (verb != u"write")
        throw ctl::Usage("unknown template command: " + verb.toStdString());
    ctl::writeTemplateFile(path, force, [](db::Database&) {});
    out(QStringLiteral("Template written: %1").arg(path));
    return 0;
}

void usage()
{
    std::fputs("usage: larkctl [--home DIR] [--company CODE] COMMAND ...\n"
               "  company create CODE \"NAME\" [--datasource NAME]\n"
               "  company register CODE \"NAME\" [--datasource NAME]   (a company database already there)\n"
               "  company list [--all]\n"
               "  db check|upgrade [--registry] (--company CODE | --file PATH | --connection TEXT)\n"
               "  template write PATH [--force]\n"
               "  template write-demo PATH [--employees N] [--history-years Y] [--seed S] [--force]\n"
               "  demo --employees N --history-years Y [--seed S] [--final-runs] CODE \"NAME\"\n"
               "  rates load FILE... [--yes]                      (with --company CODE)\n"
               "  run process|finalise|undo --frq X [--year Y --run R] [--yes]   (with --company CODE)\n"
               "  run show --frq X --year Y --run R [--emp E]     (with --company CODE)\n"
               "  leave post EMP --date D --type TYPE --amount A [--oper APP|ENT]   (with --company CODE)\n"
               "  leave statement EMP --from D --to D             (with --company CODE)\n"
               "  leave reset --year Y [--emp E] [--keep-vacation] --yes   (with --company CODE)\n"
               "  leave copy (EMP | --all) --from D --to D --type TYPE --amount A [--oper APP|ENT]\n"
               "             [--skip-saturday] [--skip-sunday] [--skip-holidays] [--overwrite]\n"
               "             [--include-offsets]                 (with --company CODE)\n"
               "  leave planner --yes [--emp E] [--from D --to D] [--overwrite]   (with --company CODE)\n"
               "  punch build EMP --from D --to D [--clocks SOURCE] [--rows N] [--nights] [--yes]   (with --company CODE)\n"
               "  punch allocate EMP [--ot1 H] [--ot15 H] [--ot20 H] [--ot30 H] [--otlm H] [--from D --to D] [--yes]\n"
               "  punch print --from D --to D [--emp E] --pdf FILE [--force]   (with --company CODE)\n"
               "  attendance push [--emp E] [--yes]               (to Time & Space; all needs --yes; with --company CODE)\n"
               "  euro convert CODE --yes                         (the euro copy of a lira company)\n"
               "  update check [--url URL] [--forced]             (the signed update control file)\n"
               "  update keygen --secret-file FILE                 (a release key pair; the secret half into FILE)\n"
               "  update sign CONTROL --secret-file FILE --out FILE (a control file signed for release)\n"
               "  year init YEAR --frq M,F,W,K [--first-monday dd/mm/yyyy] [--week-start Sunday|Monday]\n"
               "            [--k-start dd/mm/yyyy] [--yes]       (with --company CODE)\n"
               "  report NAME [--frq X --year Y --run R] [options] --pdf FILE [--force]   (with --company CODE)\n"
               "         NAME: employees [--as-at dd/mm/yyyy] [--layout detailed|list|salary|contact]\n"
               "                 [--type ID|NAME] [--department ID|NAME] [--section ID|NAME]\n"
               "                 [--engaged-from dd/mm/yyyy] [--engaged-to dd/mm/yyyy] [--group FIELD|none]\n"
               "                 [--sort FIELD] [--month-terminations] [--no-email]   (--frq: payroll type)\n"
               "               birthdays --month 1..12 [--year Y]; demo [--rows N]\n"
               "         payslips --frq X --year Y --run R [--emp E | --from A --to B] [--department ID]\n"
               "                 [--section ID] [--no-zero-pay] [--exclude-email] [--one-per-page] [--address]\n"
               "                 [--watermark] [--sick-leave] [--special-leave] [--whole-year-leave]\n"
               "                 [--min-lines N] [--variant standard|oakridge|brennan|lombard]\n"
               "                 [--pay-date dd/mm/yyyy] [--pdf FILE] [--csv FILE] [--text FILE] [--force] [--check]\n"
               "               leave-statement --emp E --from D --to D; leave-balances --from D --to D\n"
               "                 [--department ID] [--terminated]; leave-taken --from D --to D [--department ID];\n"
               "               negative-leave --to D [--department ID]; on-leave|leave-by-employee --from D --to D\n"
               "  payslips mail --frq X --year Y --run R [--emp E] [--resend-failed | --again] --yes\n"
               "  payslips log --frq X --year Y --run R            (the mail log of the run)\n"
               "  payslips settings [--attach pdf|jpeg] [--protect none|id|kept]\n"
               "  payslips password EMP                            (the new password on standard input)\n"
               "  payslips hours-kind [FIELD ot|sun|ph|none]       (all with --company CODE)\n"
               "  fs5 --year Y --month M [--pdf FILE] [--force]   (with --company CODE)\n"
               "  fs3 compile --year Y [--emp E | --from A --to B] [--ignore-pt-ni] [--pdf FILE]; fs3 lodge --year Y --dir DIR\n"
               "  fs3 print --year Y [--emp E | --from A --to B] --pdf FILE\n"
               "  fs7 --year Y [--pdf FILE]   (with --company CODE)\n"
               "  credits --frq X --year Y --run R --format bov|aps|hsbc --pay-date dd/mm/yyyy --dir DIR\n"
               "          [--bank-code CC] [--account N] [--sub-id ID] [--text T] [--password-file FILE]\n"
               "          [--pdf FILE] [--force]\n"
               "  credits --frq X --year Y --run R --format sepa [--pain 03|09] --execution-date dd/mm/yyyy\n"
               "          --dir DIR [--debtor-iban IBAN] [--debtor-bic BIC] [--text T] [--pdf FILE] [--force]\n"
               "  cheques --frq X --year Y --run R --pdf FILE [--layout hsbc|bov|aps|lombard]\n"
               "          [--pay-date dd/mm/yyyy] [--emp E] [--force]   (both with --company CODE)\n"
               "  An existing FILE or PATH is replaced only with --force; a database, a folder or a\n"
               "  path in the program's db folder never.\n",
               stderr);
}

// Runs one command of the command line; throws ctl::Usage for one that
// cannot be run as given.
int dispatch(const QString& command, const QStringList& words, const std::optional<QString>& company)
{
    Args args(words);
    if (command == u"company")
        return companyCommand(args);
    if (command == u"db")
        return dbCommand(args, company);
    if (command == u"template" && !words.isEmpty() && words.first() == u"write-demo")
        return ctl::demoTemplateCommand(words.mid(1));
    if (command == u"template")
        return templateCommand(args);
    if (command == u"demo")
        return ctl::demoCommand(words);
    if (command == u"euro")
        return ctl::euroCommand(words);
    if (command == u"update")
        return ctl::updateCommand(words);
    static const QStringList ofCompany{"run",     "rates",   "year",  "fs5",   "fs3",        "fs7",   "payslips",
                                       "credits", "cheques", "leave", "punch", "attendance", "report"};
    if (!ofCompany.contains(command)) {
        usage();
        return 2;
    }
    if (!company)
        throw ctl::Usage("name the company: --company CODE");
    // The company's location, found when the command needs it.
    const auto location = [code = *company] { return companySpec(code); };
    if (command == u"run")
        return ctl::runCommand(words, location());
    if (command == u"rates")
        return ctl::ratesCommand(words, location());
    if (command == u"year")
        return ctl::yearCommand(words, location());
    if (command == u"fs5")
        return ctl::fs5Command(words, location);
    if (command == u"fs3")
        return ctl::fs3Command(words, location);
    if (command == u"fs7")
        return ctl::fs7Command(words, location);
    if (command == u"credits")
        return ctl::creditsCommand(words, location);
    if (command == u"cheques")
        return ctl::chequesCommand(words, location);
    if (command == u"leave")
        return ctl::leaveCommand(words, location());
    if (command == u"punch")
        return ctl::punchCommand(words, location());
    if (command == u"attendance")
        return ctl::attendanceCommand(words, location());
    if (command == u"payslips")
        return ctl::payslipMailCommand(words, location());
    // report
    if (!words.isEmpty() && (words.first().startsWith(u"leave-") || words.first() == u"on-leave" ||
                             words.first() == u"negative-leave"))
        return ctl::leaveReportCommand(words, location());
    if (!words.isEmpty() && words.first() == u"payslips")
        return ctl::payslipsCommand(words.mid(1), location());
    return ctl::reportCommand(words, location());
}

}  // namespace

int main(int argc, char** argv)
{
    // Reports are drawn with fonts: the report command runs a GUI application,
    // on the offscreen platform unless one is set.
    bool drawing = false;
    for (int i = 1; i < argc; ++i)
        drawing = drawing || qstrcmp(argv[i], "report") == 0 || qstrcmp(argv[i], "fs5") == 0
                  || qstrcmp(argv[i], "fs3") == 0 || qstrcmp(argv[i], "fs7") == 0 || qstrcmp(argv[i], "cheques") == 0
                  || qstrcmp(argv[i], "credits") == 0 || qstrcmp(argv[i], "punch") == 0
                  || qstrcmp(argv[i], "payslips") == 0;
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application =
        drawing ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    QStringList words = app.arguments().mid(1);
    std::optional<QString> company;
    QString home;
    // Global options come before the command, each with its value.
    const QStringList commands{"company", "db", "template", "demo", "run",     "rates",   "year",
                               "report",  "fs5", "fs3",      "fs7",  "credits", "cheques", "leave",
                               "euro",    "update",  "punch", "attendance"};
    auto usageError = [](const QString& why) {
        ctl::usageFailed(ctl::Usage(why));
        usage();
        return 2;
    };
    while (!words.isEmpty() && words.first().startsWith(u"--")) {
        const QString opt = words.takeFirst();
        if (opt != u"--home" && opt != u"--company")
            return usageError(QStringLiteral("unknown option %1 before the command").arg(opt));
        if (words.isEmpty() || words.first().startsWith(u"--"))
            return usageError(opt + QStringLiteral(" needs a value"));
        if (opt == u"--home")
            home = words.takeFirst();
        else
            company = words.takeFirst();
    }
    // "--company run process ...": the command was taken for the code.
    if (company && commands.contains(*company) && (words.isEmpty() || !commands.contains(words.first())))
        return usageError(QStringLiteral("--company needs a value: --company CODE %1 ...").arg(*company));
    ProgramFolder::init(home);
    if (words.isEmpty())
        return usageError(QStringLiteral("no command"));
    const QString command = words.takeFirst();
    try {
        return dispatch(command, words, company);
    } catch (const ctl::Usage& e) {
        ctl::usageFailed(e);
        usage();
        return 2;
    } catch (const lark::Error& e) {
        std::fprintf(stderr, "larkctl: %s\n", qUtf8Printable(QString(e.message()).replace(u'\r', u'\n')));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "larkctl: %s\n", e.what());
        return 1;
    }
}
