// larkctl's report command: writes a built report of the company to a PDF.
//
//   report NAME [--frq X] [--year Y] [--run R] [options] --pdf FILE [--force]
//
// An existing FILE is replaced only with --force; a database, a folder or a
// path in the program's db folder never.
//
// Reports of a run take --frq, --year and --run; the reports here need no
// run, so the run options are optional: a report that has no use for one
// says so on standard error and goes on.
//
//   employees   the employee list
//       [--as-at dd/mm/yyyy]                 (default today)
//       [--layout detailed|list|salary|contact]   (default detailed)
//       [--frq M|F|W|K]                      (default all payroll types)
//       [--type ID|NAME] [--department ID|NAME] [--section ID|NAME]
//       [--engaged-from dd/mm/yyyy] [--engaged-to dd/mm/yyyy]
//       [--group FIELD|none] [--sort FIELD]  (titles as in the window: "Locality", "Employee No.", ...)
//       [--month-terminations] [--no-email]
//   birthdays   the birthdays of a month
//       --month 1..12|NAME [--year Y]        (default this year)
//   demo        the engine's demonstration list [--rows N]
//   analysis    the pay analysis of a run range of one frequency
//       --by department|section|employee     (default department)
//       --frq X --year Y --from R --to R     (or --run R for one run)
//       [--department ID|NAME] [--section ID|NAME]   (default all)
//       --emp E                              (--by employee)
//       [--new-page]                         (each group on a new page)
//   hours       the employees' hours report
//       --frq X --year Y --from R --to R     (leave in days with [Lve] RecTyp=Days)
//   attendance  the attendance report
//       --frq X --year Y --from R --to R [--department ID|NAME] [--new-page]
//
// Every report takes --csv FILE too (its detail rows as printed); --pdf or
// --csv or both.
//
// Rendering needs the offscreen platform of a QGuiApplication (larkctl.cpp).
#include "CommandLine.h"
#include "core/Format.h"
#include "database/SchemaManager.h"
#include "reports/DemoReport.h"
#include "reports/Export.h"
#include "reports/Render.h"
#include "reports/analysis/HoursReports.h"
#include "reports/analysis/PayAnalysis.h"
#include "core/Settings.h"
#include "reports/lists/Birthdays.h"
#include "reports/lists/EmpList.h"
#include "shell/Session.h"

#include <QDate>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace lark::ctl {
namespace {

using namespace lark::reports;
using namespace lark::reports::lists;

// The run options every report takes; the reports here use none of them
// (the employee list reads --frq as its payroll-type filter).
struct RunOptions {
    std::optional<QString> frq;
    std::optional<int> year;
    std::optional<int> run;
};

void ignoreRunOptions(const QString& report, const RunOptions& run, bool usesYear)
{
    QStringList ignored;
    if (run.year && !usesYear)
        ignored << QStringLiteral("--year");
    if (run.run)
        ignored << QStringLiteral("--run");
    if (!ignored.isEmpty())
        complain(QStringLiteral("the %1 report needs no run; %2 ignored").arg(report, ignored.join(QStringLiteral(" and "))));
}

// A filter given as an id or as the name in its table.
std::optional<int> lookup(db::Database& db, Options& opts, const char* option, const char* what, const QString& table,
                          const QString& idColumn, const QString& nameColumn, const QString& abbrColumn)
{
    const auto text = opts.value(option);
    if (!text)
        return std::nullopt;
    bool isNumber = false;
    const int id = text->toInt(&isNumber);
    db::Query q = db.query(QStringLiteral("select %1 from %2 where %3 = ? or %4 = ? or %5 = ?")
                               .arg(idColumn, table, idColumn, nameColumn, abbrColumn));
    q.bind(isNumber ? QVariant(id) : QVariant()).bind(*text).bind(*text).exec();
    if (!q.next())
        throw Usage(QStringLiteral("--%1: there is no %2 %3").arg(QLatin1String(option), QLatin1String(what), *text).toStdString());
    return q.value(0).toInt();
}

ListHeading headingOf(db::Database& db)
{
    const CompanyRow c = readCompany(db);
    shell::CurrencyState currency;
    currency.apply(c.eurState);
    ListHeading h;
    h.companyName = c.name;
    h.currencySymbol = currency.primary;
    h.printedOn = QDate::currentDate();
    return h;
}

PageModel employeesReport(Options& opts, const RunOptions& run, const db::ConnectionSpec& company)
{
    ignoreRunOptions(QStringLiteral("employees"), run, false);
    auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
    EmpListOptions o;
    o.asAt = opts.date("as-at").value_or(QDate::currentDate());
    if (const auto layout = opts.value("layout")) {
        const auto l = layoutFromName(*layout);
        if (!l)
            throw Usage(("--layout is detailed, list, salary or contact, not " + *layout).toStdString());
        o.layout = *l;
    }
    if (run.frq)
        o.frequency = run.frq->toUpper();
    o.typeId = lookup(*db, opts, "type", "employee type", QStringLiteral("tblEmpType"), QStringLiteral("TypId"), QStringLiteral("Type"),
                      QStringLiteral("TypeAbv"));
    o.depId = lookup(*db, opts, "department", "department", QStringLiteral("tblDep"), QStringLiteral("DepId"),
                     QStringLiteral("Department"), QStringLiteral("DepAbv"));
    o.secId = lookup(*db, opts, "section", "section", QStringLiteral("tblSection"), QStringLiteral("SecId"), QStringLiteral("Section"),
                     QStringLiteral("SecAbv"));
    o.engagedFrom = opts.date("engaged-from");
    o.engagedTo = opts.date("engaged-to");
    if (const auto g = opts.value("group"))
        o.groupBy = g->compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 ? QLatin1String(kNoGrouping) : *g;
    if (const auto s = opts.value("sort"))
        o.sortBy = *s;
    o.monthTerminations = opts.flag("month-terminations");
    o.showEmail = !opts.flag("no-email");
    opts.done();
    if (const QString p = optionsProblem(o); !p.isEmpty())
        throw Usage(p.toStdString() + " (fields: " + listFieldTitles().join(QStringLiteral(", ")).toStdString() + ")");
    return buildEmpListReport(loadEmpList(*db, o), o, headingOf(*db));
}

int monthOption(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (ok && n >= 1 && n <= 12)
        return n;
    const QStringList names = monthNames();
    for (int i = 0; i < 12; ++i)
        if (names.at(i).startsWith(text, Qt::CaseInsensitive) && text.size() >= 3)
            return i + 1;
    throw Usage(("--month is 1 to 12 or a month's name, not " + text).toStdString());
}

PageModel birthdaysReport(Options& opts, const RunOptions& run, const db::ConnectionSpec& company)
{
    if (run.frq)
        complain(QStringLiteral("the birthdays report has no payroll type; --frq ignored"));
    ignoreRunOptions(QStringLiteral("birthdays"), run, true);
    const auto month = opts.value("month");
    if (!month)
        throw Usage("the birthdays report needs --month 1..12");
    const int m = monthOption(*month);
    const int year = run.year.value_or(QDate::currentDate().year());
    opts.done();
    auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
    return buildBirthdaysReport(loadBirthdays(*db, m), m, year, headingOf(*db));
}

PageModel demoReportOf(Options& opts, const RunOptions& run)
{
    ignoreRunOptions(QStringLiteral("demo"), run, false);
    const int rows = opts.number("rows").value_or(200);
    if (rows < 0 || rows > 1000000)
        throw Usage("--rows is 0 to 1000000");
    opts.done();
    return buildDemoReport(rows, QDate::currentDate());
}

PageModel analysisReport(Options& opts, const RunOptions& run, const db::ConnectionSpec& company)
{
    using namespace lark::reports::analysis;
    AnalysisOptions o;
    const QString by = opts.value("by").value_or(QStringLiteral("department")).toLower();
    if (by == u"department")
        o.kind = AnalysisKind::Department;
    else if (by == u"section")
        o.kind = AnalysisKind::Section;
    else if (by == u"employee")
        o.kind = AnalysisKind::Employee;
    else
        throw Usage(("--by is department, section or employee, not " + by).toStdString());
    o.frequency = run.frq.value_or(QString()).toUpper();
    o.year = run.year.value_or(0);
    o.firstRun = opts.number("from").value_or(run.run.value_or(0));
    o.lastRun = opts.number("to").value_or(run.run.value_or(o.firstRun));
    auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
    o.depId = lookup(*db, opts, "department", "department", QStringLiteral("tblDep"), QStringLiteral("DepId"),
                     QStringLiteral("Department"), QStringLiteral("DepAbv")).value_or(-1);
    o.secId = lookup(*db, opts, "section", "section", QStringLiteral("tblSection"), QStringLiteral("SecId"),
                     QStringLiteral("Section"), QStringLiteral("SecAbv")).value_or(-1);
    o.empNo = opts.number("emp").value_or(0);
    o.newPagePerGroup = opts.flag("new-page");
    opts.done();
    if (o.kind == AnalysisKind::Employee && o.empNo <= 0)
        throw Usage("report analysis --by employee needs --emp E");
    if (const QString p = selectionProblem(o); !p.isEmpty())
        throw Usage(p + QStringLiteral(" (--frq X --year Y --from R --to R)"));
    const Settings settings;
    o.showOtHours = settings.get(Keys::AnalysisShowOvertimeHours);
    o.showWageSummary = !settings.get(Keys::AnalysisMasterWageSummary);
    const AnalysisData data = loadAnalysis(*db, o);
    if (data.rows.empty())
        throw ReportError(kNoData);
    return buildAnalysisReport(data, headingOf(*db));
}

// The run range of the hours reports: --from/--to, or --run for one run.
void takeRange(Options& opts, const RunOptions& run, QString& frq, int& year, int& first, int& last)
{
    frq = run.frq.value_or(QString()).toUpper();
    year = run.year.value_or(0);
    first = opts.number("from").value_or(run.run.value_or(0));
    last = opts.number("to").value_or(run.run.value_or(first));
}

void checkSelection(const QString& frq, int year, int first, int last)
{
    analysis::AnalysisOptions o;
    o.frequency = frq;
    o.year = year;
    o.firstRun = first;
    o.lastRun = last;
    if (const QString p = analysis::selectionProblem(o); !p.isEmpty())
        throw Usage(p + QStringLiteral(" (--frq X --year Y --from R --to R)"));
}

PageModel hoursReport(Options& opts, const RunOptions& run, const db::ConnectionSpec& company)
{
    using namespace lark::reports::analysis;
    HoursOptions o;
    takeRange(opts, run, o.frequency, o.year, o.firstRun, o.lastRun);
    opts.done();
    checkSelection(o.frequency, o.year, o.firstRun, o.lastRun);
    o.leaveInDays = Settings().get(Keys::LeaveUnit).compare(QLatin1String("Days"), Qt::CaseInsensitive) == 0;
    auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
    const HoursData data = loadHoursReport(*db, o);
    if (data.rows.empty())
        throw ReportError(kNoData);
    return buildHoursReport(data, readCompany(*db).name);
}

PageModel attendanceReport(Options& opts, const RunOptions& run, const db::ConnectionSpec& company)
{
    using namespace lark::reports::analysis;
    AttendanceOptions o;
    takeRange(opts, run, o.frequency, o.year, o.firstRun, o.lastRun);
    auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
    o.depId = lookup(*db, opts, "department", "department", QStringLiteral("tblDep"), QStringLiteral("DepId"),
                     QStringLiteral("Department"), QStringLiteral("DepAbv")).value_or(-1);
    o.newPagePerGroup = opts.flag("new-page");
    opts.done();
    checkSelection(o.frequency, o.year, o.firstRun, o.lastRun);
    const AttendanceData data = loadAttendanceReport(*db, o);
    if (data.rows.empty())
        throw ReportError(kNoData);
    return buildAttendanceReport(data, readCompany(*db).name);
}

}  // namespace

int reportCommand(const QStringList& words, const db::ConnectionSpec& company)
{
    try {
        QStringList rest = words;
        if (rest.isEmpty() || rest.first().startsWith(u"--"))
            throw Usage("report NAME ... --pdf FILE (NAME: employees, birthdays, payslips, analysis, hours, attendance, demo)");
        const QString name = rest.takeFirst().toLower();
        Options opts(rest);
        const auto pdf = opts.value("pdf");
        const auto csv = opts.value("csv");
        if (!pdf && !csv)
            throw Usage("report needs --pdf FILE or --csv FILE");
        // An existing file is replaced only with --force; a database never.
        const bool force = opts.flag("force");
        for (const auto& file : {pdf, csv})
            if (file)
                checkOutputFile(*file, force);
        RunOptions run;
        run.frq = opts.value("frq");
        run.year = opts.number("year");
        run.run = opts.number("run");
        PageModel model;
        if (name == u"employees" || name == u"emplist")
            model = employeesReport(opts, run, company);
        else if (name == u"birthdays" || name == u"bdayrep")
            model = birthdaysReport(opts, run, company);
        else if (name == u"demo")
            model = demoReportOf(opts, run);
        else if (name == u"analysis")
            model = analysisReport(opts, run, company);
        else if (name == u"hours")
            model = hoursReport(opts, run, company);
        else if (name == u"attendance")
            model = attendanceReport(opts, run, company);
        else
            throw Usage(("unknown report " + name + " (employees, birthdays, payslips, analysis, hours, attendance, demo)").toStdString());
        for (const auto& file : {pdf, csv})
            if (file)
                checkOutputFile(*file, force);  // as it stands now, after the build
        QString error;
        if (csv && !writeCsv(detailTable(model), *csv, &error)) {
            complain(error);
            return 1;
        }
        if (pdf && !writePdf(model, *pdf, &error)) {
            complain(error);
            return 1;
        }
        out(QStringLiteral("Report written: %1 (%2 %3)")
                .arg(QFileInfo(pdf ? *pdf : *csv).absoluteFilePath())
                .arg(model.pageCount())
                .arg(model.pageCount() == 1 ? QStringLiteral("page") : QStringLiteral("pages")));
        return 0;
    } catch (const Usage& u) {
        return usageFailed(u);
    } catch (const ReportError& e) {
        complain(QString::fromUtf8(e.what()));
        return 1;
    } catch (const analysis::AnalysisError& e) {
        complain(e.message());
        return 1;
    }
}

}  // namespace lark::ctl
