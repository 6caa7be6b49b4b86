/*
 * Builds the pay analysis reports, by department, by section or for one employee over a range of
 * payroll runs, and the wage-summary lines printed under the department report. loadAnalysis first
 * validates the selection, then reads the first and last runs' dates and the summed run lines. It
 * plans one column per analysis heading and rejects a layout that is too wide or codes that have
 * no heading. buildRows then folds the lines into rows, adding the employer's contributions and
 * non-cash benefits of each row's runs. buildAnalysisReport lays the rows out as a landscape
 * banded report with group sub-totals and grand totals.
 */
#include "reports/analysis/PayAnalysis.h"

#include "core/Format.h"
#include "payroll/EmployeeLookup.h"
#include "reports/BandedReport.h"
#include "reports/Render.h"
#include "reports/lists/ListFrame.h"

#include <QHash>

#include <algorithm>
#include <stdexcept>

namespace lark::reports::analysis {

namespace {

// Analysis codes are compared after trimming and upper-casing, so these constants are upper case.
const QString kNi = QStringLiteral("NI");
const QString kOt = QStringLiteral("OT");
const QString kNet = QStringLiteral("NET");
const QString kFss = QStringLiteral("FSS");
const QString kAtax = QStringLiteral("ATAX");

// Hours are summed and printed like amounts: held as ten-thousandths.
Money hoursValue(double hours) { return Money::fromRaw(qRound64(hours * 10000.0)); }

// Two decimals and no thousands separator, going by Format::amount's arguments; the hours columns,
// held as ten-thousandths, print the same way.
QString amountText(Money m) { return Format::amount(m, 2, false); }

QString reportTitle(AnalysisKind kind)
{
    switch (kind) {
    case AnalysisKind::Department:
        return QLatin1String(kDepartmentTitle);
    case AnalysisKind::Section:
        return QLatin1String(kSectionTitle);
    case AnalysisKind::Employee:
        return QLatin1String(kEmployeeTitle);
    }
    // Reached only for a kind outside the switch; the caller then gets an empty title.
    return {};
}

}  // namespace

// Takes the first matching run by RunId. With start, the run's Datefrom is returned, otherwise its
// Dateto. When no run matches, found stays false and date keeps its default, which runLine still
// formats.
RunEnd readRunEnd(db::Database& db, const QString& frequency, int year, int runNo, bool start)
{
    RunEnd end;
    end.runNo = runNo;
    db::Query q = db.query(QStringLiteral("select Datefrom, Dateto, Final from tblPayrun where RYear = ? and RunNo = ? "
                                          "and FRQ = ? order by RunId"));
    q.bind(year).bind(runNo).bind(frequency).exec();
    if (q.next()) {
        end.found = true;
        end.date = lists::dateValue(q.value(start ? 0 : 1));
        end.final = lists::flagValue(q.value(2));
    }
    return end;
}

// The non-cash benefits column comes on top of this limit, so a report prints at most 19 value
// columns.
int columnLimit(AnalysisKind kind) { return kind == AnalysisKind::Section ? 17 : 18; }

QString frequencyName(const QString& code)
{
    if (code == u"M")
        return QStringLiteral("Monthly");
    if (code == u"F")
        return QStringLiteral("Fortnightly");
    if (code == u"W")
        return QStringLiteral("Weekly");
    if (code == u"K")
        return QStringLiteral("4-Weekly");
    // Any other code is printed as it stands.
    return code;
}

std::vector<AnalysisColumn> planColumns(std::vector<AnalysisHeading> headings, const QStringList& codesUsed,
                                        AnalysisKind kind, bool showOtHours)
{
    // The sort is stable, so headings with equal sortOrder keep readHeadings' order, which is by
    // sortorder then ID.
    std::stable_sort(headings.begin(), headings.end(),
                     [](const AnalysisHeading& a, const AnalysisHeading& b) { return a.sortOrder < b.sortOrder; });
    const bool extras = kind != AnalysisKind::Section;
    std::vector<AnalysisColumn> cols;
    for (const AnalysisHeading& h : headings) {
        const QString code = h.code.trimmed().toUpper();
        // Every heading gets an Amount column. Because of this, a code that passes the check below
        // always has an Amount column, and buildRows' lookup of it cannot return -1.
        cols.push_back({code, h.caption, ColumnRole::Amount});
        // The employer's N.I. and overtime-hours columns are inserted directly after their
        // heading's column, and only in the department and employee reports.
        if (extras && code == kNi)
            cols.push_back({code, QStringLiteral("Emplyr N.I."), ColumnRole::EmployerNi});
        if (extras && showOtHours && code == kOt)
            cols.push_back({code, QStringLiteral("O/T Hrs."), ColumnRole::OvertimeHours});
    }
    const int limit = columnLimit(kind);
    // The count includes the extra columns. For example, 17 headings with NI and shown OT hours
    // need 19 columns, which exceeds the limit of 18.
    if (int(cols.size()) > limit)
        throw AnalysisError(QStringLiteral("The analysis headings need %1 columns; the %2 has room for %3. "
                                           "Remove or merge headings in the analysis headings table.")
                                .arg(cols.size())
                                .arg(reportTitle(kind))
                                .arg(limit));
    // Each missing code is listed once, in the order the run lines first used it.
    QStringList unknown;
    for (const QString& used : codesUsed) {
        const QString code = used.trimmed().toUpper();
        const bool known = std::any_of(cols.begin(), cols.end(), [&](const AnalysisColumn& c) { return c.code == code; });
        if (!known && !unknown.contains(code))
            unknown << code;
    }
    if (!unknown.isEmpty())
        throw AnalysisError(QStringLiteral("The pay fields are analysed under %1 \"%2\", which the analysis headings "
                                           "do not have. Add the heading or change the fields' analysis code.")
                                .arg(unknown.size() == 1 ? QStringLiteral("the code") : QStringLiteral("the codes"),
                                     unknown.join(QStringLiteral("\", \""))));
    return cols;
}

// Returns the first problem found, in the order frequency, year, first run, last run, range, or an
// empty string when the selection passes.
QString selectionProblem(const AnalysisOptions& o)
{
    if (!QStringList{"M", "F", "W", "K"}.contains(o.frequency))
        return QStringLiteral("Select Payroll Frequency !");
    if (o.year <= 0)
        return QStringLiteral("Select Payroll Year !");
    if (o.firstRun <= 0)
        return QStringLiteral("Select Payroll Run From!");
    if (o.lastRun <= 0)
        return QStringLiteral("Select Payroll Run To!");
    if (o.lastRun < o.firstRun)
        return QStringLiteral("Inavlid Run Selection !");
    return {};
}

std::vector<AnalysisHeading> readHeadings(db::Database& db)
{
    std::vector<AnalysisHeading> out;
    // Headings with a null or blank code are skipped, so they never become columns.
    db::Query q = db.query(QStringLiteral("select ColCOde, ColDesc, sortorder from tblPayAnalRep "
                                          "where ColCOde is not null and ColCOde <> '' order by sortorder, ID"));
    q.exec();
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()});
    return out;
}

namespace {

// One summed run line: an employee's amount and hours of one analysis code
// in one run, with the group and set-up the run had.
struct AnalysisLine {
    int empNo;
    QString name;
    QString group;
    int groupId;
    int runNo;
    QString status, taxStatus, code;
    Money amount;
    double hours;
};

using RunKey = QPair<int, int>;  // employee, run

// One line per employee (per run for the employee report), group and
// analysis code; the run lines of the chosen frequency only. The run set-up
// is joined on "+tr.RunNo" and the like: with plain columns SQLite carries
// the run range over to the set-up table and scans the range's set-ups for
// every run line instead of looking up its one row.
std::vector<AnalysisLine> readAnalysisLines(db::Database& db, const AnalysisOptions& o)
{
    // The section report groups by tblSection/SecId; the department and employee reports group by
    // tblDep/DepId.
    const bool bySection = o.kind == AnalysisKind::Section;
    const QString groupTable = bySection ? QStringLiteral("tblSection") : QStringLiteral("tblDep");
    const QString groupId = bySection ? QStringLiteral("SecId") : QStringLiteral("DepId");
    const QString groupName = bySection ? QStringLiteral("Section") : QStringLiteral("Department");
    // %1 is the group id column, %2 the group name column and %3 the group table. The left join
    // keeps lines whose set-up has no group, and those come back with a null name.
    QString sql = QStringLiteral(
                      "select tr.EmpNo, te.Name, te.Surname, g.%2, tre.%1, tr.RunNo, tre.Status, tre.TaxStat, "
                      "upper(tf.DepAnal), sum(tr.Amount), sum(tr.Hrs) "
                      "from tblRuns tr "
                      "join tblEmp te on te.EmpNo = tr.EmpNo "
                      "join tblRunsEmpSet tre on (tre.RunYear = +tr.RunYear and tre.RunNo = +tr.RunNo "
                      "and tre.EmpNo = +tr.EmpNo) "
                      "left join %3 g on g.%1 = tre.%1 "
                      "join tblFields tf on tf.FieldCode = tr.FieldCode "
                      "where tr.RunYear = ? and tr.RunNo between ? and ? and tr.Frq = ? "
                      "and tf.DepAnal is not null and tf.DepAnal <> '' ")
                      .arg(groupId, groupName, groupTable);
    // The values are bound in the order of the placeholders, so the optional filter added below
    // must also be appended after the four base values.
    QVariantList values{o.year, o.firstRun, o.lastRun, o.frequency};
    if (o.kind == AnalysisKind::Employee) {
        sql += QStringLiteral("and tr.EmpNo = ? ");
        values << o.empNo;
    } else {
        const int filter = bySection ? o.secId : o.depId;
        // A group id of -1 means all groups, so no filter is added.
        if (filter != -1) {
            sql += QStringLiteral("and tre.%1 = ? ").arg(groupId);
            values << filter;
        }
    }
    sql += QStringLiteral("group by tr.EmpNo, te.Name, te.Surname, g.%2, tre.%1, tr.RunNo, tre.Status, tre.TaxStat, "
                          "upper(tf.DepAnal) ")
               .arg(groupId, groupName);
    db::Query q = db.query(sql);
    for (const QVariant& v : values)
        q.bind(v);
    q.exec();
    std::vector<AnalysisLine> lines;
    // Joining name and surname and then trimming leaves no stray space when either part is empty.
    while (q.next())
        lines.push_back({q.value(0).toInt(),
                         (q.value(1).toString() + u' ' + q.value(2).toString()).trimmed(),
                         q.value(3).toString(),
                         q.value(4).isNull() ? -1 : q.value(4).toInt(),
                         q.value(5).toInt(),
                         q.value(6).toString(),
                         q.value(7).toString(),
                         q.value(8).toString().trimmed(),
                         Money::fromRaw(q.value(9).toLongLong()),
                         q.value(10).toDouble()});
    return lines;
}

// The employer's contributions, by employee, run and department of the run's
// set-up (none recorded: the employee's, whatever his department). Kept by
// employee and run, each with the department it was paid under, so that
// closing a row looks up its own runs only.
QHash<RunKey, std::vector<std::pair<int, Money>>> readEmployerNi(db::Database& db, const AnalysisOptions& o)
{
    // A pair list is kept instead of a single sum because one employee and run can carry
    // contributions under more than one department.
    QHash<RunKey, std::vector<std::pair<int, Money>>> out;
    db::Query n = db.query(QStringLiteral(
        "select n.EmpNo, n.RunNo, s.DepId, sum(n.EmployersRate) from tblRunsNi n "
        "left join tblRunsEmpSet s on (s.RunYear = +n.RYear and s.RunNo = +n.RunNo and s.EmpNo = +n.EmpNo) "
        "where n.RYear = ? and n.RunNo between ? and ? group by n.EmpNo, n.RunNo, s.DepId"));
    n.bind(o.year).bind(o.firstRun).bind(o.lastRun).exec();
    while (n.next())
        out[{n.value(0).toInt(), n.value(1).toInt()}].emplace_back(n.value(2).isNull() ? -1 : n.value(2).toInt(),
                                                                   Money::fromRaw(n.value(3).toLongLong()));
    return out;
}

// Non-cash fringe benefits by employee and run.
QHash<RunKey, Money> readNonCashBenefits(db::Database& db, const AnalysisOptions& o)
{
    QHash<RunKey, Money> out;
    // Only the 'Non-Cash' pay type is summed. These amounts fill the NC FBV column.
    db::Query b = db.query(QStringLiteral("select EmpNo, RunNo, sum(Amount) from tblRunsFBV where RYear = ? "
                                          "and RunNo between ? and ? and PayType = 'Non-Cash' group by EmpNo, RunNo"));
    b.bind(o.year).bind(o.firstRun).bind(o.lastRun).exec();
    while (b.next())
        out[{b.value(0).toInt(), b.value(1).toInt()}] += Money::fromRaw(b.value(2).toLongLong());
    return out;
}

// Rows: one per employee and group (per run for the employee report), each
// amount under its column, with the employer's contributions and benefits
// of the row's runs and the wage summary's totals.
void buildRows(AnalysisData& data, std::vector<AnalysisLine> lines,
               const QHash<RunKey, std::vector<std::pair<int, Money>>>& employerNi, const QHash<RunKey, Money>& benefits)
{
    const AnalysisOptions& o = data.options;
    const bool perRun = o.kind == AnalysisKind::Employee;
    // Lines come unordered; sort by group, employee, run.
    std::sort(lines.begin(), lines.end(), [](const AnalysisLine& a, const AnalysisLine& b) {
        const int g = QString::compare(a.group, b.group, Qt::CaseInsensitive);
        if (g != 0)
            return g < 0;
        if (a.groupId != b.groupId)
            return a.groupId < b.groupId;
        if (a.empNo != b.empNo)
            return a.empNo < b.empNo;
        return a.runNo < b.runNo;
    });
    // Matches on both code and role, because NI and OT may each have two columns under the same
    // code.
    auto columnOf = [&](const QString& code, ColumnRole role) {
        for (int i = 0; i < int(data.columns.size()); ++i)
            if (data.columns[i].code == code && data.columns[i].role == role)
                return i;
        return -1;
    };
    const int niColumn = columnOf(kNi, ColumnRole::EmployerNi);
    AnalysisRow* row = nullptr;
    QList<int> runsOfRow;
    // Adds the benefits and the employer's contributions once per run of the finished row, and not
    // once per line, so a run with several analysis codes is not counted twice.
    auto closeRow = [&]() {
        if (!row)
            return;
        for (int run : runsOfRow) {
            row->nonCashBenefits += benefits.value({row->empNo, run});
            Money eni;
            if (const auto found = employerNi.constFind({row->empNo, run}); found != employerNi.constEnd())
                for (const auto& [depId, amount] : *found)
                    if (depId == row->groupId || depId == -1)
                        eni += amount;
            // The contributions still go into the totals when there is no employer N.I. column,
            // that is when the headings have no NI code.
            if (niColumn >= 0)
                row->values[niColumn] += eni;
            if (o.kind != AnalysisKind::Section)
                data.totals.employerContributions += eni;
        }
    };
    for (const AnalysisLine& l : lines) {
        // In the employee report, a row also splits on run, status and tax status; in the other
        // reports, all of an employee's runs in one group make a single row.
        const bool sameRow = row && row->empNo == l.empNo && row->groupId == l.groupId && row->group == l.group &&
                             (!perRun || (row->runNo == l.runNo && row->status == l.status && row->taxStatus == l.taxStatus));
        if (!sameRow) {
            // The old row must be closed before push_back, because the push can reallocate the
            // vector and leave row dangling; row is reset to the new back element right after.
            closeRow();
            AnalysisRow r;
            r.empNo = l.empNo;
            r.empName = l.name;
            r.group = l.group;
            r.groupId = l.groupId;
            r.runNo = perRun ? l.runNo : 0;
            r.status = perRun ? l.status : QString();
            r.taxStatus = perRun ? l.taxStatus : QString();
            r.values.assign(data.columns.size(), Money());
            data.rows.push_back(std::move(r));
            row = &data.rows.back();
            runsOfRow.clear();
        }
        if (!runsOfRow.contains(l.runNo))
            runsOfRow << l.runNo;
        // An overtime-hours column exists only for OT and only when showOtHours was requested. Its
        // value is the hours as ten-thousandths; for example, 7.5 hours is added as 75000.
        row->values[columnOf(l.code, ColumnRole::Amount)] += l.amount;
        if (const int h = columnOf(l.code, ColumnRole::OvertimeHours); h >= 0)
            row->values[h] += hoursValue(l.hours);
        // The wage-summary totals skip the section report. Since that report never shows the
        // summary, these totals stay zero there.
        if (o.kind != AnalysisKind::Section) {
            if (l.code == kNet)
                data.totals.net += l.amount;
            else if (l.code == kNi)
                data.totals.contributions += l.amount;
            else if (l.code == kFss || l.code == kAtax)
                data.totals.tax += l.amount;
        }
    }
    closeRow();
}

}  // namespace

AnalysisData loadAnalysis(db::Database& db, const AnalysisOptions& o)
{
    // An invalid selection is thrown before any query runs.
    if (const QString p = selectionProblem(o); !p.isEmpty())
        throw ValidationError(p);
    AnalysisData data;
    data.options = o;
    data.first = readRunEnd(db, o.frequency, o.year, o.firstRun, true);
    data.last = readRunEnd(db, o.frequency, o.year, o.lastRun, false);

    std::vector<AnalysisLine> lines = readAnalysisLines(db, o);
    QStringList codesUsed;
    for (const AnalysisLine& l : lines)
        if (!codesUsed.contains(l.code))
            codesUsed << l.code;
    // The columns are planned even when there are no lines. An empty range still reports too many
    // headings, but it never reports unknown codes.
    data.columns = planColumns(readHeadings(db), codesUsed, o.kind, o.showOtHours);
    if (o.kind == AnalysisKind::Employee) {
        data.employeeName = payroll::employeeOnFile(db, o.empNo).value_or(QString());
    }
    // With no lines, the data keeps its run ends and columns and has no rows or totals.
    if (lines.empty())
        return data;
    // The section report skips the employer N.I. query; it has no employer N.I. column and no wage
    // totals.
    const auto employerNi =
        o.kind == AnalysisKind::Section ? QHash<RunKey, std::vector<std::pair<int, Money>>>{} : readEmployerNi(db, o);
    buildRows(data, std::move(lines), employerNi, readNonCashBenefits(db, o));
    return data;
}

QString runLine(const AnalysisData& d)
{
    auto mark = [](const RunEnd& e) {
        // "{Not Final} " is added only when the run was found and is not final.
        return (e.found && !e.final ? QStringLiteral("{Not Final} ") : QString()) + Format::date(e.date);
    };
    return QStringLiteral("%1 - Year: %2 from Run (No.%3) %4 to Run (No.%5) %6")
        .arg(frequencyName(d.options.frequency))
        .arg(d.options.year)
        .arg(d.first.runNo)
        .arg(mark(d.first))
        .arg(d.last.runNo)
        .arg(mark(d.last));
}

QStringList wageSummaryLines(const AnalysisTotals& t, const QString& sym)
{
    // The position of each line matters, because buildAnalysisReport prints wage[0] to wage[3] at
    // fixed heights. The transfer line repeats the currency symbol in all three %1 places.
    return {QStringLiteral("NET WAGES: %1 %2").arg(sym, amountText(t.net)),
            QStringLiteral("INLAND REVENUE: %1 %2").arg(sym, amountText(t.inlandRevenue())),
            QStringLiteral("Please transfer   %1 %2  and   %1 __________ (Health Fund), totalling   %1 ___________")
                .arg(sym, amountText(t.transfer())),
            QStringLiteral("_________________________________   (Authorised Signatory)")};
}

namespace {

// Up to 19 columns of amounts across the page: a narrow face, and a smaller
// size when the widest total (the grand totals, in bold) would not fit its
// column.
TextStyle amountStyle(const AnalysisData& d, qreal colWidth)
{
    // 6.5 points is the starting size. Eliding cuts off what still does not fit rather than
    // spilling into the next column.
    TextStyle cell = TextStyle().withSize(6.5).withOverflow(Overflow::Elide);
    cell.family = QStringLiteral("Liberation Sans");
    std::vector<Money> grand(d.columns.size());
    Money grandFbv;
    for (const AnalysisRow& row : d.rows) {
        for (std::size_t i = 0; i < grand.size() && i < row.values.size(); ++i)
            grand[i] += row.values[i];
        grandFbv += row.nonCashBenefits;
    }
    // The non-cash benefits total is measured as well, because it fills the last column.
    grand.push_back(grandFbv);
    qreal widest = 0;
    for (const Money& m : grand)
        widest = std::max(widest, textWidth(amountText(m), cell.withBold()));
    // The size shrinks in proportion to the overflow, with a floor of 4.5 points. For example, a
    // 40-point column whose widest total measures 46 gives 6.5 × 37 / 46 ≈ 5.23 points.
    if (widest > colWidth - 3)
        cell = cell.withSize(std::max(4.5, 6.5 * (colWidth - 3) / widest));
    return cell;
}

// The column titles wrap at spaces; their size lets the longest word fit.
qreal titleSizeFor(const std::vector<AnalysisColumn>& columns, const TextStyle& bold, qreal colWidth)
{
    // Each word that overflows shrinks the size from its current value, so the result fits every
    // word measured so far, with a floor of 4.5 points.
    qreal titleSize = 6;
    for (const AnalysisColumn& col : columns)
        for (const QString& word : col.caption.split(u' ', Qt::SkipEmptyParts))
            if (const qreal w = textWidth(word, bold.withSize(titleSize)); w > colWidth - 3)
                titleSize = std::max(4.5, titleSize * (colWidth - 3) / w);
    return titleSize;
}

}  // namespace

PageModel buildAnalysisReport(const AnalysisData& d, const lists::ListHeading& heading)
{
    PageSetup setup;
    setup.orientation = QPageLayout::Landscape;
    setup.margins = QMarginsF(mm(10), mm(10), mm(10), mm(10));
    BandedReport r(setup);
    const AnalysisOptions& o = d.options;
    const bool perRun = o.kind == AnalysisKind::Employee;
    const QString title = reportTitle(o.kind);
    const QString line = runLine(d);
    const QString subject = perRun ? QStringLiteral("Employee %1 - %2").arg(o.empNo).arg(d.employeeName) : QString();
    r.title = title;

    const qreal width = lists::contentWidth(setup);
    const qreal noWidth = perRun ? 44 : 40;
    const qreal nameWidth = 88;
    // The value columns are the planned columns plus the trailing NC FBV column, as in
    // amountStyle.
    const int valueCount = int(d.columns.size()) + 1;  // and the non-cash benefits
    // Columns share the width left after the number and name columns, capped at 70. For example, a
    // 760-point content width and 19 value columns give (760 − 40 − 88) / 19 ≈ 33.3.
    const qreal colWidth = std::min<qreal>(70, (width - noWidth - nameWidth) / valueCount);
    auto colLeft = [=](int i) { return noWidth + nameWidth + i * colWidth; };
    const TextStyle cell = amountStyle(d, colWidth);
    const TextStyle cellRight = cell.right();
    const TextStyle bold = cell.withBold();
    const TextStyle boldRight = bold.right();
    const qreal titleSize = titleSizeFor(d.columns, bold, colWidth);

    // The company name takes the left 60% and the page number the right 40%. Only the employee
    // report prints its subject line at the right of the run line.
    r.pageHeader = {58, [=, name = heading.companyName](BandContext& c) {
                        c.text({0, 0, c.width() * 0.6, 18}, name, TextStyle().withSize(11).withBold().withOverflow(Overflow::Elide));
                        c.pageNumberText({c.width() * 0.6, 0, c.width() * 0.4, 14}, TextStyle().withSize(7.5).right());
                        c.text({0, 18, c.width(), 18}, title, TextStyle().withSize(12).withBold());
                        c.text({0, 37, c.width() * 0.7, 14}, line, TextStyle().withSize(8).withOverflow(Overflow::Elide));
                        if (!subject.isEmpty())
                            c.text({c.width() * 0.7, 37, c.width() * 0.3, 14}, subject,
                                   TextStyle().withSize(8).withBold().right().withOverflow(Overflow::Elide));
                        c.hline(55, {0.75});
                    }};
    // Column titles of up to three lines ("Allowances & Commissions").
    r.columnHeader = {34, [=, cols = d.columns](BandContext& c) {
                          TextStyle t = bold.withSize(6.5).withAlign(Qt::AlignLeft | Qt::AlignBottom);
                          t.wrap = true;
                          // In the employee report, the first two columns hold the run and the
                          // status, because each row there is one run.
                          c.text({0, 0, noWidth, 30}, perRun ? QStringLiteral("Run") : QStringLiteral("Emp.No."), t);
                          c.text({noWidth, 0, nameWidth, 30}, perRun ? QStringLiteral("Status") : QStringLiteral("Name"), t);
                          TextStyle tr = bold.withSize(titleSize).withAlign(Qt::AlignRight | Qt::AlignBottom);
                          tr.wrap = true;
                          for (int i = 0; i < int(cols.size()); ++i)
                              c.text({colLeft(i), 0, colWidth - 2, 30}, cols[i].caption, tr);
                          c.text({colLeft(int(cols.size())), 0, colWidth - 2, 30}, QStringLiteral("NC FBV"), tr);
                          c.hline(32.5, {0.75});
                      }};

    r.setRows(int(d.rows.size()));
    std::vector<int> sums;
    for (int i = 0; i < int(d.columns.size()); ++i)
        sums.push_back(r.addSum(QStringLiteral("c%1").arg(i), [&d, i](int row) { return d.rows[row].values[i]; }));
    const int fbvSum = r.addSum(QStringLiteral("fbv"), [&d](int row) { return d.rows[row].nonCashBenefits; });

    // The key joins the group name and id with a unit separator, so groups sharing a name but not
    // an id still break into separate groups.
    auto& group = r.addGroup([&d](int row) { return d.rows[row].group + u'\x1f' + QString::number(d.rows[row].groupId); });
    group.newPage = o.newPagePerGroup;
    group.repeatHeader = true;
    const QString groupWord = o.kind == AnalysisKind::Section ? QStringLiteral("Section") : QStringLiteral("Department");
    group.header = {18, [&d, groupWord](BandContext& c) {
                        // The first row of the group supplies the heading; a row with no group
                        // shows "(No Department)" or "(No Section)".
                        const QString g = d.rows[c.row()].group;
                        c.text({0, 2, c.width(), 14},
                               (g.isEmpty() ? QStringLiteral("(No %1)").arg(groupWord) : g) +
                                   (c.continued() ? QStringLiteral(" (continued)") : QString()),
                               TextStyle().withSize(8.5).withBold());
                    }};
    auto totalsLine = [=](BandContext& c, const QString& label, bool grand) {
        // The grand totals get a heavier rule than the sub-totals.
        c.hline(1, {grand ? 1.0 : 0.5});
        c.text({0, 3, noWidth + nameWidth, 12}, label, bold);
        for (int i = 0; i < int(sums.size()); ++i)
            c.text({colLeft(i), 3, colWidth - 2, 12},
                   amountText(grand ? c.reportSum(sums[i]) : c.groupSum(sums[i])), boldRight);
        c.text({colLeft(int(sums.size())), 3, colWidth - 2, 12},
               amountText(grand ? c.reportSum(fbvSum) : c.groupSum(fbvSum)), boldRight);
    };
    group.footer = {20, [=](BandContext& c) { totalsLine(c, QStringLiteral("Sub-Totals"), false); }};

    r.detail = {12, [=, &d](BandContext& c) {
                    const AnalysisRow& row = d.rows[c.row()];
                    if (perRun) {
                        c.text({0, 0, noWidth, 12}, QStringLiteral("%1/%2").arg(o.year).arg(row.runNo), cell);
                        c.text({noWidth, 0, nameWidth - 4, 12}, row.status + u' ' + row.taxStatus, cell);
                    } else {
                        c.text({0, 0, noWidth, 12}, QString::number(row.empNo), cell);
                        c.text({noWidth, 0, nameWidth - 4, 12}, row.empName, cell);
                    }
                    for (int i = 0; i < int(row.values.size()); ++i)
                        c.text({colLeft(i), 0, colWidth - 2, 12}, amountText(row.values[i]), cellRight);
                    // A zero benefit prints blank, while the other columns print zero amounts.
                    c.text({colLeft(int(row.values.size())), 0, colWidth - 2, 12},
                           row.nonCashBenefits.isZero() ? QString() : amountText(row.nonCashBenefits), cellRight);
                }};

    const bool summary = o.kind == AnalysisKind::Department && o.showWageSummary;
    const QStringList wage = wageSummaryLines(d.totals, heading.currencySymbol);
    // The band is made taller only when the wage summary is printed under the grand totals, and
    // only the department report can print it.
    r.summary = {summary ? 110.0 : 20.0, [=](BandContext& c) {
                     totalsLine(c, QStringLiteral("Grand Totals"), true);
                     if (!summary)
                         return;
                     const TextStyle s = TextStyle().withSize(9);
                     c.text({0, 28, c.width(), 14}, wage[0], s.withBold());
                     c.text({0, 44, c.width(), 14}, wage[1], s.withBold());
                     c.text({0, 64, c.width(), 14}, wage[2], s);
                     c.text({0, 90, c.width(), 14}, wage[3], s);
                 }};
    return r.build();
}

}  // namespace lark::reports::analysis
