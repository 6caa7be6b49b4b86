// The department pay analysis of 1,000 employees over 12 monthly runs with 30
// pay fields (360,000 run lines), from the selection's OK to the laid-out
// report, beside the plain grouped query the report rests on (the lines summed
// per employee, department and heading, read and thrown away), in the same run.
#include "Harness.h"

#include "database/Database.h"
#include "database/SchemaManager.h"
#include "reports/analysis/PayAnalysis.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace lark;
using namespace lark::reports::analysis;

namespace {

// The four constants fix the size of the data: 1,000 employees × 12 runs × 30 fields gives the
// 360,000 run lines written by fill, and kEmployees is also the divisor that turns each timing
// into nanoseconds per employee.
constexpr int kEmployees = 1000;
constexpr int kRuns = 12;
constexpr int kFields = 30;
constexpr int kYear = 2024;

// The template's 15 headings; two fields under each.
const char* const kCodes[] = {"BASIC", "OT", "PLV", "COM", "ALLOW", "BONUS", "DEDN", "FB",
                              "GROSS", "FSS", "ATAX", "NI", "NADD", "NDED", "NET"};

// Everything is written inside one transaction. Field f falls under heading kCodes[f % 15], so F0
// and F15 both go under BASIC and F1 and F16 under OT, which gives each heading two fields.
void fill(db::Database& db)
{
    db::Transaction t(db);
    // Emptying tblFields first leaves the 30 fields inserted below as the only codes the analysis
    // can group by.
    db.exec(QStringLiteral("delete from tblFields"));
    for (int f = 0; f < kFields; ++f)
        db.exec(QStringLiteral("insert into tblFields (FieldCode, FieldDesc, DepAnal, Fieldorder) values (?,?,?,?)"),
                {QStringLiteral("F%1").arg(f), QStringLiteral("Field %1").arg(f), QString::fromLatin1(kCodes[f % 15]), f});
    // Four departments, D1 to D4. Employees are spread over them by e % 4 + 1 below.
    for (int d = 0; d < 4; ++d)
        db.exec(QStringLiteral("insert into tblDep (Department, DepAbv) values (?,?)"),
                {QStringLiteral("Department %1").arg(d + 1), QStringLiteral("D%1").arg(d + 1)});
    for (int r = 1; r <= kRuns; ++r) {
        const QDate first(kYear, r, 1);
        // Each month gets one final monthly run. Datefrom is the 1st and Dateto is the day before
        // the next month's 1st, so run 2 spans 1 to 29 February 2024, a leap year.
        db.exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) values (?,?,?,?,?,?,?)"),
                {kYear, r, QStringLiteral("M"), true, true, QVariant(first), QVariant(first.addMonths(1).addDays(-1))});
    }
    // The four inserts are prepared once and rebound for every row. Each bind chain must follow
    // the order of its placeholders.
    db::Query emp = db.query(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DepId) "
                                            "values (?,?,?,?,?,?,?,?)"));
    db::Query setup = db.query(QStringLiteral("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, Status, DepId) "
                                              "values (?,?,?,?,?)"));
    db::Query line = db.query(QStringLiteral("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount, Hrs) "
                                             "values (?,?,?,?,?,?,?)"));
    db::Query ni = db.query(QStringLiteral("insert into tblRunsNi (EmpNo, RYear, RunNo, EmployersRate) values (?,?,?,?)"));
    // For each employee the loop writes one employee row, 12 run set-ups, 12 × 30 = 360 run lines
    // and 12 contribution rows.
    for (int e = 1; e <= kEmployees; ++e) {
        // Employee 1 goes to department 2 and employee 4 to department 1, so each department holds
        // 250 employees.
        const int dep = e % 4 + 1;
        emp.bind(e).bind(QStringLiteral("%1M").arg(e)).bind(QStringLiteral("Name%1").arg(e))
            .bind(QStringLiteral("Surname%1").arg(e)).bind("Single").bind("M").bind(QStringLiteral("N%1").arg(e)).bind(dep)
            .exec();
        for (int r = 1; r <= kRuns; ++r) {
            setup.bind(kYear).bind(r).bind(e).bind("Single").bind(dep).exec();
            // The amount is 1000 + e + 7f cents, so employee 3's field F2 gets 1,017 cents. Hours
            // are 2.5 only on fields with f % 15 == 1 (F1 and F16, under OT) and 0 on every other
            // field.
            for (int f = 0; f < kFields; ++f)
                line.bind("M").bind(kYear).bind(r).bind(e).bind(QStringLiteral("F%1").arg(f))
                    .bind(Money::fromCents(1000 + e + f * 7)).bind(f % 15 == 1 ? 2.5 : 0.0).exec();
            ni.bind(e).bind(kYear).bind(r).bind(Money::fromCents(2500)).exec();
        }
    }
    t.commit();
}

// The plain grouped query: the run lines summed per employee, department and
// analysis code, read through. The set-up is joined on "+tr.RunNo" as the
// report joins it, so SQLite looks up one set-up row per line.
long groupedQuery(db::Database& db)
{
    // The grouping is by employee and heading. Each employee has one department and 15 headings,
    // so the query yields 1,000 × 15 = 15,000 rows, ordered by department and then by employee.
    db::Query q = db.query(QStringLiteral(
        "select tr.EmpNo, te.Name, te.Surname, g.Department, tf.DepAnal, sum(tr.Amount), sum(tr.Hrs) from tblRuns tr "
        "join tblEmp te on te.EmpNo = tr.EmpNo "
        "join tblRunsEmpSet tre on (tre.RunYear = +tr.RunYear and tre.RunNo = +tr.RunNo and tre.EmpNo = +tr.EmpNo) "
        "left join tblDep g on g.DepId = tre.DepId join tblFields tf on tf.FieldCode = tr.FieldCode "
        "where tr.RunYear = ? and tr.RunNo between ? and ? and tr.Frq = ? "
        "group by tr.EmpNo, te.Name, te.Surname, g.Department, tf.DepAnal order by g.Department, tr.EmpNo"));
    // These are the same year, runs 1 to 12 and frequency "M" that main sets in the report
    // options, so both sides cover the same lines.
    q.bind(kYear).bind(1).bind(kRuns).bind("M").exec();
    long rows = 0;
    while (q.next()) {
        // Only the amount sum is handed to keep. That keeps the read from being optimised away,
        // and the row count is returned for the printout.
        bench::keep(q.value(5));
        ++rows;
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv)
{
    // The variable must be set before QGuiApplication is built, so the application starts on the
    // offscreen platform without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The database file lives in a temporary directory that is removed when dir goes out of scope
    // at the end of main.
    QTemporaryDir dir;
    db::ConnectionSpec location;
    location.database = dir.filePath(QStringLiteral("lark.db"));
    auto db = db::createDatabase(location, db::DatabaseKind::Payroll);
    // The fill is timed once and printed in seconds. It is not part of either ratio.
    QElapsedTimer setup;
    setup.start();
    fill(*db);
    std::printf("%d employees x %d runs x %d fields written in %.1f s\n", kEmployees, kRuns, kFields,
                double(setup.elapsed()) / 1000.0);
    std::fflush(stdout);
    // These options choose the same year, runs and frequency that groupedQuery binds.
    AnalysisOptions o;
    o.frequency = QStringLiteral("M");
    o.year = kYear;
    o.firstRun = 1;
    o.lastRun = kRuns;
    reports::lists::ListHeading heading;
    heading.companyName = QStringLiteral("Bench Ltd");
    int pages = 0;
    long rows = 0;
    // Each of the 3 rounds loads the data and lays out the report from scratch, and the best round
    // is divided by 1,000 employees. pages keeps the count from the last round.
    const double report = bench::timePerItem(kEmployees, [&] {
        const AnalysisData data = loadAnalysis(*db, o);
        pages = buildAnalysisReport(data, heading).pageCount();
    }, 3);
    // The baseline runs after the report in the same process, on the same database.
    const double baseline = bench::timePerItem(kEmployees, [&] { rows = groupedQuery(*db); }, 3);
    std::printf("%ld grouped rows, %d pages; per employee, from OK to the laid-out report:\n", rows, pages);
    bench::report("department analysis to laid-out report", report, "the plain grouped query", baseline);
    return 0;
}
