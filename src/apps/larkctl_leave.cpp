// larkctl's leave commands (with --company CODE):
//   leave post EMP --date D --type TYPE --amount A [--oper APP|ENT]
//       posts one row as the statement window does, within the date's year
//   leave statement EMP --from D --to D
//       the statement as CSV: Date,Oper,Vac,...,Other, amounts as stored,
//       a first row "Balance b/f" and a last row "Balance"
//   leave copy (EMP | --all) --from D --to D --type TYPE --amount A [--oper APP|ENT]
//       [--skip-saturday] [--skip-sunday] [--skip-holidays] [--overwrite] [--include-offsets]
//       one row copied onto every date of the period, as the "Copy Leave"
//       dialog does; with a clockings link (Lve Link) "APP" rows go to
//       attendance too, with the offsets when --include-offsets is given
//   leave planner --yes [--emp E] [--from D --to D] [--overwrite]
//       the pending planner days of the period (default: this year) into
//       the ledger, in one transaction
//   leave reset --year Y [--emp E] [--keep-vacation] --yes
//       the end-of-year reset on 31/12/Y for every employee of the year (or
//       the one named), in one transaction; without --yes it refuses with
//       the warning the window shows
//   report leave-statement --emp E --from D --to D --pdf FILE [--force]
//   report leave-balances --from D --to D [--department ID] [--terminated] --pdf FILE [--force]
//   report on-leave --from D --to D --pdf FILE [--force]
//   report leave-by-employee --from D --to D --pdf FILE [--force]
//   report leave-taken --from D --to D [--department ID] --pdf FILE [--force]
//   report negative-leave --to D [--department ID] --pdf FILE [--force]
#include "CommandLine.h"
#include "core/Format.h"
#include "records/Company.h"
#include "database/SchemaManager.h"
#include "attendance/Clockings.h"
#include "core/Settings.h"
#include "leave/AttendanceExchange.h"
#include "leave/BulkLeave.h"
#include "leave/Ledger.h"
#include "leave/Reset.h"
#include "reports/Render.h"
#include "reports/leave/LeaveReports.h"

#include <QStringList>

#include <cstdio>

namespace lark::ctl {
namespace {

using namespace lark::leave;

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

void requireEmployee(LeaveLedger& ledger, int empNo)
{
    if (!ledger.employee(empNo))
        throw Refused(QStringLiteral("There is no employee %1.").arg(empNo));
}

QString csvAmounts(const Amounts& a)
{
    QStringList parts;
    for (double v : a)
        parts << formatAmount(v);
    return parts.join(u',');
}

int post(db::Database& db, QStringList words)
{
    const int empNo = employeeNumber(words);
    Options o(words);
    const std::optional<QDate> date = o.date("date");
    const std::optional<QString> type = o.value("type");
    const std::optional<QString> amount = o.value("amount");
    const QString oper = o.value("oper").value_or(kApplied).toUpper();
    o.done();
    if (!date || !type || !amount)
        throw Usage("leave post needs --date, --type and --amount");
    const std::optional<int> index = leaveTypeIndex(*type);
    if (!index)
        throw Usage(QStringLiteral("--type is one of Vac, Sick, HalfSick, Special, Study, Marraige, Beriev, Injury, "
                                   "Unpaid, Other; not %1").arg(*type));
    bool ok = false;
    const double value = amount->toDouble(&ok);
    if (!ok)
        throw Usage(QStringLiteral("--amount takes a number, not %1").arg(*amount));
    if (oper != kApplied && oper != kEntitlement)
        throw Usage(QStringLiteral("--oper is APP or ENT, not %1").arg(oper));
    LeaveLedger ledger(db);
    requireEmployee(ledger, empNo);
    if (const std::optional<ListedEmployee> e = ledger.employee(empNo))
        if (const QString warning = finalRunWarning(db, e->frq, *date); !warning.isEmpty())
            err(QStringLiteral("Warning: ") + warning);
    Posting p;
    p.oper = oper;
    p.leaveDate = *date;
    p.amounts[*index] = value;
    try {
        ledger.post(p, empNo, QDate(date->year(), 1, 1), QDate(date->year(), 12, 31));
    } catch (const LeaveError& e) {
        throw Refused(e.message());
    }
    out(QStringLiteral("Posted %1 %2 %3 for employee %4 on %5 (row %6)")
            .arg(p.oper, QLatin1String(leaveTypes()[*index].field), formatAmount(p.amounts[*index]))
            .arg(empNo)
            .arg(Format::date(p.leaveDate))
            .arg(p.trid));
    return 0;
}

// The amount of --type given on the command line, as a row stores it.
Amounts typedAmounts(const QString& oper, const QString& type, const QString& amount)
{
    const std::optional<int> index = leaveTypeIndex(type);
    if (!index)
        throw Usage(QStringLiteral("--type is one of Vac, Sick, HalfSick, Special, Study, Marraige, Beriev, Injury, "
                                   "Unpaid, Other; not %1").arg(type));
    bool ok = false;
    const double value = amount.toDouble(&ok);
    if (!ok)
        throw Usage(QStringLiteral("--amount takes a number, not %1").arg(amount));
    Amounts a{};
    a[*index] = value;
    return storedAmounts(oper, a);
}

int copy(db::Database& db, QStringList words)
{
    CopyRequest r;
    const bool all = words.contains(QStringLiteral("--all"));
    if (!all)
        r.empNo = employeeNumber(words);
    Options o(words);
    o.flag("all");
    const std::optional<QDate> from = o.date("from");
    const std::optional<QDate> to = o.date("to");
    const std::optional<QString> type = o.value("type");
    const std::optional<QString> amount = o.value("amount");
    r.oper = o.value("oper").value_or(kApplied).toUpper();
    r.skipSaturdays = o.flag("skip-saturday");
    r.skipSundays = o.flag("skip-sunday");
    r.skipHolidays = o.flag("skip-holidays");
    r.overwrite = o.flag("overwrite");
    const bool offsets = o.flag("include-offsets");
    o.done();
    if (!type || !amount)
        throw Usage("leave copy needs --type and --amount");
    if (r.oper != kApplied && r.oper != kEntitlement)
        throw Usage(QStringLiteral("--oper is APP or ENT, not %1").arg(r.oper));
    if (const QString problem = copyPeriodProblem(from.value_or(QDate()), to.value_or(QDate())); !problem.isEmpty())
        throw Refused(problem);
    r.from = *from;
    r.to = *to;
    r.allEmployees = all;
    r.amounts = typedAmounts(r.oper, *type, *amount);
    if (!all) {
        LeaveLedger ledger(db);
        requireEmployee(ledger, r.empNo);
    }
    // With a clockings link the copied "APP" rows go to attendance as well.
    std::unique_ptr<db::Database> clockings;
    std::unique_ptr<ClockingsWriter> writer;
    Settings settings;
    if (const QString link = settings.get(Keys::LeaveLink).trimmed(); !link.isEmpty() && r.oper == kApplied) {
        try {
            clockings = attendance::openClockings(link, db::DataSourceRegistry());
        } catch (const db::DbError& e) {
            throw Refused(QStringLiteral("Error opening T&A Database !\r\r") + e.message());
        }
        writer = std::make_unique<ClockingsWriter>(db, *clockings, readOffsets(settings));
    }
    BulkLeave::Written written;
    if (writer)
        written = [&](const Posting& row, bool added) { writer->writeBackCopied(row, added, offsets); };
    int before = 0;
    try {
        const int count = BulkLeave(db).copy(r, written, &before);
        out(QString::number(count) + QStringLiteral(" records have been posted !"));
    } catch (const db::DbError& e) {
        throw Refused(QStringLiteral("An error has occurred on Filing. Run Aborted !\r\r") + e.message() +
                      QStringLiteral("\r(%1 records were posted before it)").arg(before));
    }
    return 0;
}

int planner(db::Database& db, QStringList words)
{
    Options o(words);
    const std::optional<int> emp = o.number("emp");
    const int year = QDate::currentDate().year();
    const QDate from = o.date("from").value_or(QDate(year, 1, 1));
    const QDate to = o.date("to").value_or(QDate(year, 12, 31));
    const bool overwrite = o.flag("overwrite");
    const bool yes = o.flag("yes");
    o.done();
    LeaveLedger ledger(db);
    std::optional<ListedEmployee> one;
    if (emp) {
        one = ledger.employee(*emp);
        if (!one)
            throw Refused(QStringLiteral("There is no employee %1.").arg(*emp));
    }
    if (!yes)
        throw Refused(plannerQuestion(one, from, to));
    BulkLeave bulk(db);
    const int empNo = emp.value_or(-1);
    if (bulk.pendingPlannerRows(empNo, from, to) == 0) {
        out(QStringLiteral("No Pending Transaction from Planner !"));
        return 0;
    }
    out(QString::number(bulk.importPlanner(empNo, from, to, overwrite)) + QStringLiteral(" Record(s) have been posted !"));
    return 0;
}

int statement(db::Database& db, QStringList words)
{
    const int empNo = employeeNumber(words);
    Options o(words);
    const std::optional<QDate> from = o.date("from");
    const std::optional<QDate> to = o.date("to");
    o.done();
    if (!from || !to)
        throw Usage("leave statement needs --from and --to");
    LeaveLedger ledger(db);
    requireEmployee(ledger, empNo);
    const Statement s = ledger.statement(empNo, *from, *to);
    QStringList header{QStringLiteral("Date"), QStringLiteral("Oper")};
    for (const LeaveTypeInfo& t : leaveTypes())
        header << QLatin1String(t.field);
    out(header.join(u','));
    out(QStringLiteral("Balance b/f,,") + csvAmounts(s.broughtForward));
    for (const Posting& p : s.rows)
        out(Format::date(p.leaveDate) + u',' + p.oper + u',' + csvAmounts(p.amounts));
    out(QStringLiteral("Balance,,") + csvAmounts(s.balance));
    return 0;
}

int reset(db::Database& db, QStringList words)
{
    Options o(words);
    const std::optional<int> year = o.number("year");
    const std::optional<int> emp = o.number("emp");
    const bool keepVacation = o.flag("keep-vacation");
    const bool yes = o.flag("yes");
    o.done();
    if (!year)
        throw Usage("leave reset needs --year");
    const QDate date(*year, 12, 31);
    if (!yes)
        throw Refused(resetWarnings(!keepVacation, date).first());
    LeaveLedger ledger(db);
    std::vector<ListedEmployee> employees = ledger.employees(QDate(*year, 1, 1), date);
    if (emp) {
        std::erase_if(employees, [&](const ListedEmployee& e) { return e.empNo != *emp; });
        if (employees.empty())
            throw Refused(QStringLiteral("Employee %1 is not on the list of %2.").arg(*emp).arg(*year));
    }
    const int rows = LeaveReset(db).resetAll(employees, date, !keepVacation);
    out(QStringLiteral("Update Complete ! %1 employees reset on %2").arg(rows).arg(Format::date(date)));
    return 0;
}

}  // namespace

int leaveCommand(const QStringList& words, const db::ConnectionSpec& company)
{
    if (words.isEmpty())
        throw Usage("leave command (post, statement, reset, copy, planner)");
    const QString verb = words.first();
    auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
    try {
        if (verb == u"post")
            return post(*db, words.mid(1));
        if (verb == u"statement")
            return statement(*db, words.mid(1));
        if (verb == u"reset")
            return reset(*db, words.mid(1));
        if (verb == u"copy")
            return copy(*db, words.mid(1));
        if (verb == u"planner")
            return planner(*db, words.mid(1));
    } catch (const Refused& r) {
        complain(terminal(QString::fromStdString(r.what())));
        return 1;
    }
    throw Usage("unknown leave command: " + verb.toStdString());
}

int leaveReportCommand(const QStringList& words, const db::ConnectionSpec& company)
{
    const QString name = words.value(0);
    Options o(words.mid(1));
    const std::optional<QDate> from = o.date("from");
    const std::optional<QDate> to = o.date("to");
    const std::optional<int> emp = o.number("emp");
    const std::optional<int> department = o.number("department");
    const bool terminated = o.flag("terminated");
    const std::optional<QString> pdf = o.value("pdf");
    const bool force = o.flag("force");
    o.done();
    // The negative balances are as at To alone.
    if ((!from && name != u"negative-leave") || !to || !pdf)
        throw Usage("report " + name.toStdString() + " needs --from, --to and --pdf");
    checkOutputFile(*pdf, force);
    auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
    const QString companyName = records::CompanyRepository(*db).name();
    const QDate today = QDate::currentDate();
    reports::PageModel model;
    if (name == u"leave-statement") {
        if (!emp)
            throw Usage("report leave-statement needs --emp");
        LeaveLedger ledger(*db);
        const std::optional<ListedEmployee> e = ledger.employee(*emp);
        if (!e) {
            complain(QStringLiteral("There is no employee %1.").arg(*emp));
            return 1;
        }
        model = reports::leave::buildLeaveStatementReport(companyName, *e, ledger.statement(*emp, *from, *to), *from,
                                                          *to, today);
    } else if (name == u"leave-balances") {
        const int dep = department.value_or(-1);
        model = reports::leave::buildLeaveBalancesReport(
            companyName, reports::leave::loadLeaveBalances(*db, *from, *to, dep, terminated, today), *from, *to,
            reports::leave::departmentSuffix(*db, dep), today);
    } else if (name == u"on-leave") {
        const auto lines = reports::leave::loadOnLeave(*db, *from, *to);
        if (lines.empty()) {
            complain(reports::leave::noLeaveMessage(*from, *to));
            return 1;
        }
        model = reports::leave::buildOnLeaveByDateReport(companyName, lines, *from, *to, today);
    } else if (name == u"leave-by-employee") {
        const auto lines = reports::leave::loadOnLeaveByEmployee(*db, *from, *to);
        if (lines.empty()) {
            complain(reports::leave::noLeaveMessage(*from, *to));
            return 1;
        }
        model = reports::leave::buildOnLeaveByEmployeeReport(companyName, lines, *from, *to, today);
    } else if (name == u"leave-taken") {
        const int dep = department.value_or(-1);
        model = reports::leave::buildLeaveTakenReport(companyName, reports::leave::loadLeaveTaken(*db, *from, *to, dep),
                                                      *from, *to, reports::leave::departmentSuffix(*db, dep), today);
    } else if (name == u"negative-leave") {
        const int dep = department.value_or(-1);
        model = reports::leave::buildNegativeBalancesReport(
            companyName, reports::leave::loadNegativeBalances(*db, *to, dep), *to,
            reports::leave::departmentSuffix(*db, dep), today);
    } else {
        throw Usage("unknown leave report " + name.toStdString() +
                    " (leave-statement, leave-balances, leave-taken, negative-leave, on-leave, leave-by-employee)");
    }
    QString error;
    if (!reports::writePdf(model, *pdf, &error)) {
        complain(error);
        return 1;
    }
    out(QStringLiteral("%1: %2 pages").arg(*pdf).arg(model.pages.size()));
    return 0;
}

}  // namespace lark::ctl
