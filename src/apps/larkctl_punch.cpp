// larkctl's punch-card commands (with --company CODE):
//   punch build EMP --from D --to D [--clocks SOURCE] [--rows N] [--nights] [--yes]
//       creates (or, with --yes, re-sets) the employee's card for the period
//       as "Create / Re-Set Punch Card" does, from the clockings when punch.ini
//       turns the clock link on or --clocks names the clockings' data source,
//       processes it with punch.ini's rounding, and prints the rows as CSV:
//       Id,Day,Date,TimeIn,TimeOut,RndTimeIn,RndTimeOut,Hours,Type,Confirmed,Manual
//   punch allocate EMP [--ot1 H] [--ot15 H] [--ot20 H] [--ot30 H] [--otlm H]
//         [--from D --to D] [--yes]
//       the overtime allocation of the employee for the open run of his
//       frequency (the period defaults to the run's dates); refused once the
//       payroll has taken the hours over; --yes answers the period question.
//       Prints what it wrote.
//   punch print --from D --to D [--emp E] --pdf FILE [--force]
//       the printed punch cards ("Print All Punch Cards", or one employee's)
#include "CommandLine.h"
#include "attendance/Clockings.h"
#include "records/Company.h"
#include "core/Format.h"
#include "core/IniFile.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"
#include "punch/PunchCard.h"
#include "reports/punch/PunchReport.h"
#include "punch/PunchSettings.h"
#include "reports/Render.h"

namespace lark::ctl {
namespace {

using namespace lark::punch;

int employeeNumber(QStringList& words)
{
    if (words.isEmpty() || words.first().startsWith(u"--"))
        throw Usage("missing EMP");
    bool ok = false;
    const int n = words.takeFirst().toInt(&ok);
    if (!ok)
        throw Usage("EMP is an employee number");
    return n;
}

std::optional<double> hoursOption(Options& o, const char* name)
{
    const std::optional<QString> v = o.value(name);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double h = v->toDouble(&ok);
    if (!ok)
        throw Usage(QStringLiteral("--%1 takes a number of hours, not %2").arg(QLatin1String(name), *v));
    return round4(h);
}

PunchEmployee requireEmployee(PunchCards& cards, int empNo)
{
    const std::optional<PunchEmployee> e = cards.employee(empNo);
    if (!e)
        throw Refused(QStringLiteral("There is no employee %1.").arg(empNo));
    return *e;
}

int build(db::Database& db, QStringList words)
{
    const int empNo = employeeNumber(words);
    Options o(words);
    const std::optional<QDate> from = o.date("from");
    const std::optional<QDate> to = o.date("to");
    const std::optional<QString> clocksSource = o.value("clocks");
    const std::optional<int> rows = o.number("rows");
    const bool nights = o.flag("nights");
    const bool yes = o.flag("yes");
    o.done();
    if (!from || !to)
        throw Usage("punch build needs --from and --to");
    PunchSettings settings = PunchSettings::read(IniFile(PunchSettings::defaultPath()));
    if (rows) {
        if (!rowsPerDayAllowed(*rows))
            throw Usage(kRowsPerDayRange);
        settings.rowsPerDay = *rows;
    }
    if (nights)
        settings.rounding.nights = true;
    PunchCards cards(db);
    const PunchEmployee e = requireEmployee(cards, empNo);
    if (!cards.openRun(e.frq))
        throw Refused(kNoRuns);
    if (*to < *from)
        throw Refused(QStringLiteral("The period ends before it starts."));
    if (!periodAllowed(*from, *to))
        throw Refused(kPeriodTooLong);
    if (!cards.card(empNo, *from, *to).empty() && !yes)
        throw Refused(QStringLiteral("This Option will Re-Set the current Punch Card !\r\rContinue ?"));
    try {
        if (clocksSource || settings.clockLink) {
            std::unique_ptr<db::Database> clocks;
            try {
                db::DataSourceRegistry sources;
                clocks = attendance::openClockings(
                    clocksSource.value_or(QLatin1String(attendance::kDefaultClockingsSource)), sources);
            } catch (const db::DbError& err) {
                throw Refused(QStringLiteral("Cannot Connect to T&&A Database !\r\r") + err.message());
            }
            ClockingsDatabase source(*clocks);
            cards.resetFromClockings(empNo, *from, *to, settings.rowsPerDay, source);
        } else {
            cards.reset(empNo, *from, *to, settings.rowsPerDay);
        }
    } catch (const PunchError& err) {
        throw Refused(err.message());
    }
    out(QStringLiteral("Id,Day,Date,TimeIn,TimeOut,RndTimeIn,RndTimeOut,Hours,Type,Confirmed,Manual"));
    for (const PunchRow& r : cards.process(empNo, *from, *to, settings.rounding))
        out(QStringList{QString::number(r.id), dayText(r.date), Format::date(r.date), r.timeIn, r.timeOut, r.rndTimeIn,
                        r.rndTimeOut, hoursText(r.hours), r.type, r.confirmed ? QStringLiteral("Y") : QStringLiteral("N"),
                        r.manual ? QStringLiteral("Y") : QStringLiteral("N")}
                .join(u','));
    return 0;
}

int allocate(db::Database& db, QStringList words)
{
    const int empNo = employeeNumber(words);
    Options o(words);
    const std::optional<double> bands[] = {hoursOption(o, "ot1"), hoursOption(o, "ot15"), hoursOption(o, "ot20"),
                                           hoursOption(o, "ot30"), hoursOption(o, "otlm")};
    std::optional<QDate> from = o.date("from");
    std::optional<QDate> to = o.date("to");
    const bool yes = o.flag("yes");
    o.done();
    PunchCards cards(db);
    const PunchEmployee e = requireEmployee(cards, empNo);
    const std::optional<OpenRun> run = cards.openRun(e.frq);
    if (!run)
        throw Refused(kNoRuns);
    if (!from)
        from = run->from;
    if (!to)
        to = run->to;
    OvertimeAllocations allocations(db);
    Allocation a = allocations.open(*run, empNo, *from, *to);
    if (a.taken)
        throw Refused(kAlreadyTaken);
    const QString mismatch = periodMismatchQuestion(a, *from, *to);
    if (!mismatch.isEmpty() && !yes)
        throw Refused(mismatch);
    double* values[] = {&a.ot1, &a.ot15, &a.ot20, &a.ot30, &a.otLm};
    for (int i = 0; i < 5; ++i)
        if (bands[i])
            *values[i] = *bands[i];
    if (!allocations.save(a, *from, *to))
        throw Refused(kAlreadyTaken);
    out(QStringLiteral("Run %1/%2 (%3) employee %4, %5 to %6: Ot1 %7, Ot15 %8, Ot20 %9, Ot30 %10, OtLm %11")
            .arg(run->year)
            .arg(run->runNo)
            .arg(run->frq)
            .arg(empNo)
            .arg(Format::date(*from), Format::date(*to), hoursText(a.ot1), hoursText(a.ot15), hoursText(a.ot20))
            .arg(hoursText(a.ot30), hoursText(a.otLm)));
    return 0;
}

int print(db::Database& db, QStringList words)
{
    Options o(words);
    const std::optional<QDate> from = o.date("from");
    const std::optional<QDate> to = o.date("to");
    const std::optional<int> emp = o.number("emp");
    const std::optional<QString> pdf = o.value("pdf");
    const bool force = o.flag("force");
    o.done();
    if (!from || !to || !pdf)
        throw Usage("punch print needs --from, --to and --pdf");
    checkOutputFile(*pdf, force);
    const std::vector<CardLine> lines = loadPunchCardLines(db, *from, *to, emp.value_or(-1));
    if (lines.empty())
        throw Refused(QStringLiteral("There are no punch card rows between %1 and %2.")
                          .arg(Format::date(*from), Format::date(*to)));
    const QString company = records::CompanyRepository(db).name();
    const reports::PageModel model =
        buildPunchCardReport(company, lines, PunchCards(db).holidays(*from, *to), *from, *to, QDate::currentDate());
    QString error;
    if (!reports::writePdf(model, *pdf, &error))
        throw Refused(error);
    out(QStringLiteral("%1 rows on %2 pages written to %3").arg(lines.size()).arg(model.pageCount()).arg(*pdf));
    return 0;
}

}  // namespace

int punchCommand(const QStringList& words, const db::ConnectionSpec& company)
{
    if (words.isEmpty())
        throw Usage("punch command (build, allocate, print)");
    const QString verb = words.first();
    auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
    try {
        if (verb == u"build")
            return build(*db, words.mid(1));
        if (verb == u"allocate")
            return allocate(*db, words.mid(1));
        if (verb == u"print")
            return print(*db, words.mid(1));
    } catch (const Refused& r) {
        complain(terminal(QString::fromStdString(r.what())));
        return 1;
    }
    throw Usage("unknown punch command: " + verb.toStdString());
}

}  // namespace lark::ctl
