#include "reports/analysis/HoursReports.h"

#include "core/Format.h"
#include "reports/BandedReport.h"
#include "reports/lists/ListFrame.h"

#include <QHash>

#include <cmath>
#include <stdexcept>

namespace lark::reports::analysis {

namespace {

// Hours are summed and printed like amounts: held as ten-thousandths.
Money asMoney(double hours) { return Money::fromRaw(qRound64(hours * 10000.0)); }
QString hoursText(double hours) { return Format::amount(asMoney(hours), 2, false); }

void checkRange(const QString& frq, int year, int first, int last)
{
    AnalysisOptions o;
    o.frequency = frq;
    o.year = year;
    o.firstRun = first;
    o.lastRun = last;
    if (const QString p = selectionProblem(o); !p.isEmpty())
        throw std::invalid_argument(p.toStdString());
}

// Leave taken per employee in [from, to] (entitlements and resets left out),
// as positive numbers, one column per kind.
QHash<int, std::array<double, LeaveKinds>> leaveTaken(db::Database& db, const QDate& from, const QDate& to,
                                                       const QString& dateFilter = {})
{
    QHash<int, std::array<double, LeaveKinds>> out;
    db::Query q = db.query(QStringLiteral("select t1.EmpNo, sum(coalesce(-Vac, 0)), sum(coalesce(-Sick, 0)), "
                                          "sum(coalesce(-HalfSick, 0)), sum(coalesce(-Special, 0)), "
                                          "sum(coalesce(-Study, 0)), sum(coalesce(-Marraige, 0)), "
                                          "sum(coalesce(-Beriev, 0)), sum(coalesce(-Injury, 0)), "
                                          "sum(coalesce(-Unpaid, 0)), sum(coalesce(-Other, 0)) "
                                          "from tblLveTrans t1 %1"
                                          "where t1.LeaveDate between ? and ? and t1.Oper <> 'ENT' and t1.Oper <> 'RST' "
                                          "group by t1.EmpNo")
                               .arg(dateFilter));
    q.bind(from).bind(to).exec();
    while (q.next()) {
        std::array<double, LeaveKinds> a{};
        for (int k = 0; k < LeaveKinds; ++k)
            a[k] = q.value(k + 1).toDouble();
        out.insert(q.value(0).toInt(), a);
    }
    return out;
}

// Sums of hours of tblRuns per employee under `condition` (bound values after
// year and run range and frequency), by the key column.
QHash<QPair<int, QString>, double> runHours(db::Database& db, const QString& keyColumn, const QString& condition, int year,
                                             int first, int last, const QString& frq)
{
    QHash<QPair<int, QString>, double> out;
    db::Query q = db.query(QStringLiteral("select EmpNo, upper(%1), sum(Hrs) from tblRuns where RunYear = ? and RunNo "
                                          "between ? and ? and Frq = ? and %2 group by EmpNo, upper(%1)")
                               .arg(keyColumn, condition));
    q.bind(year).bind(first).bind(last).bind(frq).exec();
    while (q.next())
        out.insert({q.value(0).toInt(), q.value(1).toString()}, q.value(2).toDouble());
    return out;
}

// Nineteen columns of hours across the page: a narrow face, so that a year's
// totals ("20944.00" in bold) fit their columns.
TextStyle cell()
{
    TextStyle s = TextStyle().withSize(6.5).withOverflow(Overflow::Elide);
    s.family = QStringLiteral("Liberation Sans");
    return s;
}

void pageHeader(BandedReport& r, const QString& company, const QString& title, const QString& line)
{
    r.pageHeader = {58, [=](BandContext& c) {
                        c.text({0, 0, c.width() * 0.6, 18}, company,
                               TextStyle().withSize(11).withBold().withOverflow(Overflow::Elide));
                        c.pageNumberText({c.width() * 0.6, 0, c.width() * 0.4, 14}, TextStyle().withSize(7.5).right());
                        c.text({0, 18, c.width(), 18}, title, TextStyle().withSize(12).withBold().withOverflow(Overflow::Elide));
                        c.text({0, 37, c.width(), 14}, line, TextStyle().withSize(8).withOverflow(Overflow::Elide));
                        c.hline(55, {0.75});
                    }};
}

PageSetup landscape()
{
    PageSetup setup;
    setup.orientation = QPageLayout::Landscape;
    setup.margins = QMarginsF(mm(10), mm(10), mm(10), mm(10));
    return setup;
}

}  // namespace

double dailyHours(double weekHours, bool paySat, bool paySun)
{
    const int days = 5 + (paySat ? 1 : 0) + (paySun ? 1 : 0);
    return std::round(weekHours / days * 10000.0) / 10000.0;
}

int countedDays(const QDate& runFrom, const QDate& runTo, const QDate& engaged, const QDate& terminated, bool paySat,
                bool paySun)
{
    QDate from = runFrom;
    QDate to = runTo;
    if (engaged.isValid() && engaged > from)
        from = engaged;
    if (terminated.isValid() && terminated < to)
        to = terminated;
    int days = 0;
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
        const int dow = d.dayOfWeek();
        if (dow <= 5 || (dow == 6 && paySat) || (dow == 7 && paySun))
            ++days;
    }
    return days;
}

double HoursRow::leaveHours() const
{
    double total = 0;
    for (int k = 0; k < LeaveKinds; ++k)
        if (k != Special)
            total += leave[k];
    return leaveInDays ? total * kHoursPerLeaveDay : total;
}

double HoursRow::totalOvertime() const
{
    double t = 0;
    for (double h : overtime)
        t += h;
    return t;
}

HoursData loadHoursReport(db::Database& db, const HoursOptions& o)
{
    checkRange(o.frequency, o.year, o.firstRun, o.lastRun);
    HoursData data;
    data.options = o;
    data.from = readRunEnd(db, o.frequency, o.year, o.firstRun, true).date;
    data.to = readRunEnd(db, o.frequency, o.year, o.lastRun, false).date;

    db::Query e = db.query(QStringLiteral(
        "select t2.EmpNo, t2.Name, t2.Surname, t2.DOE, t2.DOT, t2.Sex, t4.Type from tblRunsEmpSet t1 "
        "join tblEmp t2 on t2.EmpNo = t1.EmpNo left join tblEmpType t4 on t4.TypId = t1.TypId "
        "where t1.RunYear = ? and t1.RunNo between ? and ? and t2.FRQ = ? "
        "group by t2.EmpNo, t2.Name, t2.Surname, t2.DOE, t2.DOT, t2.Sex, t4.Type "
        "order by t4.Type, t2.Sex, t2.Name, t2.Surname, t2.EmpNo"));
    e.bind(o.year).bind(o.firstRun).bind(o.lastRun).bind(o.frequency).exec();
    struct Dates {
        QDate doe, dot;
    };
    QHash<int, Dates> dates;
    while (e.next()) {
        HoursRow r;
        r.empNo = e.value(0).toInt();
        r.name = QStringLiteral("%1 - %2 %3").arg(r.empNo).arg(e.value(1).toString(), e.value(2).toString());
        r.sex = e.value(5).toString();
        r.type = e.value(6).toString();
        r.leaveInDays = o.leaveInDays;
        dates.insert(r.empNo, {lists::dateValue(e.value(3)), lists::dateValue(e.value(4))});
        data.rows.push_back(r);
    }
    if (data.rows.empty())
        return data;

    // Standard hours: each run set-up of the range whose run has the
    // employee's own frequency.
    QHash<int, double> standard;
    db::Query s = db.query(QStringLiteral(
        "select t1.EmpNo, t1.WeekHours, t1.PaySat, t1.PaySun, t2.Datefrom, t2.Dateto from tblRunsEmpSet t1 "
        "join tblEmp te on te.EmpNo = t1.EmpNo "
        "join tblPayrun t2 on (t1.RunYear = t2.RYear and t1.RunNo = t2.RunNo and t2.FRQ = te.FRQ) "
        "where t1.RunYear = ? and t1.RunNo between ? and ? and te.FRQ = ?"));
    s.bind(o.year).bind(o.firstRun).bind(o.lastRun).bind(o.frequency).exec();
    while (s.next()) {
        const int emp = s.value(0).toInt();
        const bool sat = lists::flagValue(s.value(2));
        const bool sun = lists::flagValue(s.value(3));
        const Dates d = dates.value(emp);
        standard[emp] += countedDays(lists::dateValue(s.value(4)), lists::dateValue(s.value(5)), d.doe, d.dot, sat, sun) *
                         dailyHours(s.value(1).toDouble(), sat, sun);
    }
    const auto leave = leaveTaken(db, data.from, data.to);
    const auto ot = runHours(db, QStringLiteral("FieldCode"),
                             QStringLiteral("upper(FieldCode) in ('OT1', 'OT2', 'OT3', 'OT4', 'OT5')"), o.year,
                             o.firstRun, o.lastRun, o.frequency);
    for (HoursRow& r : data.rows) {
        r.standardHours = standard.value(r.empNo);
        r.leave = leave.value(r.empNo);
        for (int i = 0; i < 5; ++i)
            r.overtime[i] = ot.value({r.empNo, QStringLiteral("OT%1").arg(i + 1)});
    }
    return data;
}

PageModel buildHoursReport(const HoursData& d, const QString& companyName)
{
    BandedReport r(landscape());
    r.title = QLatin1String(kHoursTitle);
    pageHeader(r, companyName, QLatin1String(kHoursTitle),
               QStringLiteral("Period From %1 to %2").arg(Format::date(d.from), Format::date(d.to)));
    const QStringList titles{"Vacation Leave", "Sick Leave",    "1/2 Sick Leave", "Special Leave", "Study Leave",
                             "Marriage Leave", "Bereav. Leave", "Injury Leave",   "Unpaid Leave",  "Other Leave",
                             "Leave Hours",    "Standard Hours", "Worked Hours",  "O/Time x1.0",   "O/Time x1.5",
                             "O/Time x2.0",    "O/Time x3.0",   "O/Time Flat",    "Total O/Time"};
    const qreal width = lists::contentWidth(r.setup);
    const qreal nameWidth = 140;
    const qreal colWidth = (width - nameWidth) / titles.size();
    // Each printed value of a row, in the titles' order.
    auto values = [&d](int row) {
        const HoursRow& h = d.rows[row];
        std::vector<double> v(h.leave.begin(), h.leave.end());
        v.push_back(h.leaveHours());
        v.push_back(h.standardHours);
        v.push_back(h.workedHours());
        // The overtime columns print x1.0, x1.5, x2.0, x3.0, then the flat rate (OT4).
        for (int i : {0, 1, 2, 4, 3})
            v.push_back(h.overtime[i]);
        v.push_back(h.totalOvertime());
        return v;
    };
    r.columnHeader = {30, [=](BandContext& c) {
                          TextStyle t = cell().withBold().withAlign(Qt::AlignLeft | Qt::AlignBottom);
                          c.text({0, 0, nameWidth, 26}, QStringLiteral("Employee"), t);
                          TextStyle tr = t.withAlign(Qt::AlignRight | Qt::AlignBottom);
                          tr.wrap = true;
                          for (int i = 0; i < titles.size(); ++i)
                              c.text({nameWidth + i * colWidth, 0, colWidth - 2, 26}, titles[i], tr);
                          c.hline(28.5, {0.75});
                      }};
    r.setRows(int(d.rows.size()));
    std::vector<int> sums;
    for (int i = 0; i < titles.size(); ++i)
        sums.push_back(r.addSum(QStringLiteral("h%1").arg(i), [values, i](int row) { return asMoney(values(row)[i]); }));
    auto& group = r.addGroup([&d](int row) { return d.rows[row].sex; });
    group.header = {16, [&d](BandContext& c) {
                        const QString sex = d.rows[c.row()].sex;
                        c.text({0, 2, c.width(), 12}, sex.isEmpty() ? QStringLiteral("(Sex not given)") : sex,
                               cell().withSize(8).withBold());
                    }};
    auto totals = [=](BandContext& c, const QString& label, bool grand) {
        c.hline(1, {grand ? 1.0 : 0.5});
        c.text({0, 3, nameWidth, 12}, label, cell().withBold());
        for (int i = 0; i < int(sums.size()); ++i)
            c.text({nameWidth + i * colWidth, 3, colWidth - 2, 12},
                   Format::amount(grand ? c.reportSum(sums[i]) : c.groupSum(sums[i]), 2, false), cell().withBold().right());
    };
    group.footer = {18, [=](BandContext& c) { totals(c, QStringLiteral("Sub-Totals"), false); }};
    r.detail = {12, [=, &d](BandContext& c) {
                    c.text({0, 0, nameWidth - 4, 12}, d.rows[c.row()].name, cell());
                    const auto v = values(c.row());
                    for (int i = 0; i < int(v.size()); ++i)
                        c.text({nameWidth + i * colWidth, 0, colWidth - 2, 12}, hoursText(v[i]), cell().right());
                }};
    r.summary = {44, [=](BandContext& c) {
                     totals(c, QStringLiteral("Totals"), true);
                     c.text({0, 24, c.width(), 14}, QStringLiteral("*** End Of Report ***"),
                            TextStyle().withSize(8.5).withBold().centred());
                 }};
    return r.build();
}

AttendanceFigures attendanceFigures(const AttendanceInputs& in, int year, int firstRun)
{
    AttendanceFigures f;
    f.planned = in.planned;
    f.standard = in.standard;
    f.vacation = in.vacation;
    f.sick = in.sick + in.halfSick / 2;
    f.otherLeave = in.otherLeave;
    f.absent = in.deductedPaid + in.halfSick / 2;
    f.overtime = in.overtimePaid;
    if (year == 2007 && firstRun == 9) {
        // That year's runs from 9 on were analysed against the standard
        // week, less the public holidays' share of it.
        const double share = in.standard == 64 ? 0.125 : 0.1;
        const double holidayHours = in.holidays * in.standard * share;
        f.worked = in.standard - f.vacation - f.sick - f.otherLeave - f.absent + f.overtime;
        f.theoretical = f.overtime + in.standard - holidayHours;
    } else {
        f.worked = in.planned - f.vacation - f.sick - f.otherLeave - f.absent + f.overtime + in.vacationOnHolidays;
        f.theoretical = f.overtime + in.vacationOnHolidays + in.planned;
    }
    return f;
}

AttendanceData loadAttendanceReport(db::Database& db, const AttendanceOptions& o)
{
    checkRange(o.frequency, o.year, o.firstRun, o.lastRun);
    AttendanceData data;
    data.options = o;
    data.runs.options.frequency = o.frequency;
    data.runs.options.year = o.year;
    data.runs.first = readRunEnd(db, o.frequency, o.year, o.firstRun, true);
    data.runs.last = readRunEnd(db, o.frequency, o.year, o.lastRun, false);
    data.from = data.runs.first.date;
    data.to = data.runs.last.date;

    QString sql = QStringLiteral(
        "select t2.EmpNo, t2.Name, t2.Surname, t3.Department, t2.FRQ, t2.weekhours, sum(coalesce(t1.Planned, 0)) "
        "from (tbleHrs t1 left join tblEmp t2 on t1.Empno = t2.EmpNo) left join tblDep t3 on t2.DepId = t3.DepId "
        "where t1.RunYear = ? and t1.RunFrq = ? and t1.RunNo between ? and ? ");
    if (o.depId != -1)
        sql += QStringLiteral("and t2.DepId = ? ");
    sql += QStringLiteral("group by t2.EmpNo, t2.Name, t2.Surname, t3.Department, t2.FRQ, t2.weekhours "
                          "order by t3.Department, t2.EmpNo");
    db::Query q = db.query(sql);
    q.bind(o.year).bind(o.frequency).bind(o.firstRun).bind(o.lastRun);
    if (o.depId != -1)
        q.bind(o.depId);
    q.exec();
    struct Base {
        AttendanceRow row;
        AttendanceInputs in;
    };
    std::vector<Base> base;
    while (q.next()) {
        if (q.value(0).isNull())
            continue;  // hours of an employee no longer on file
        Base b;
        b.row.empNo = q.value(0).toInt();
        b.row.name = (q.value(1).toString() + u' ' + q.value(2).toString()).trimmed();
        b.row.department = q.value(3).toString();
        const QString frq = q.value(4).toString();
        const double week = q.value(5).toDouble();
        b.in.standard = frq == u"F" ? week * 2 : frq == u"W" ? week : 0;
        b.in.planned = q.value(6).toDouble();
        base.push_back(b);
    }
    if (base.empty())
        return data;

    if (data.from.isValid() && data.to.isValid()) {
        db::Query h = db.query(QStringLiteral("select count(*) from tblPub where PubDate between ? and ?"));
        h.bind(data.from).bind(data.to).exec();
        data.holidays = h.next() ? h.value(0).toInt() : 0;
    }
    const auto leave = leaveTaken(db, data.from, data.to);
    const auto onHolidays = leaveTaken(db, data.from, data.to, QStringLiteral("join tblPub p on p.PubDate = t1.LeaveDate "));
    const auto ot = runHours(db, QStringLiteral("FieldCatCode"), QStringLiteral("upper(FieldCatCode) = 'OT'"), o.year,
                             o.firstRun, o.lastRun, o.frequency);
    const auto ded = runHours(db, QStringLiteral("FieldCode"), QStringLiteral("upper(FieldCode) = 'PYD'"), o.year,
                              o.firstRun, o.lastRun, o.frequency);
    for (Base& b : base) {
        const auto l = leave.value(b.row.empNo);
        b.in.vacation = l[Vacation];
        b.in.sick = l[Sick];
        b.in.halfSick = l[HalfSick];
        b.in.otherLeave = l[Special] + l[Study] + l[Marriage] + l[Bereavement] + l[Injury] + l[Unpaid] + l[Other];
        b.in.vacationOnHolidays = onHolidays.value(b.row.empNo)[Vacation];
        b.in.overtimePaid = ot.value({b.row.empNo, QStringLiteral("OT")});
        b.in.deductedPaid = ded.value({b.row.empNo, QStringLiteral("PYD")});
        b.in.holidays = data.holidays;
        b.row.figures = attendanceFigures(b.in, o.year, o.firstRun);
        data.rows.push_back(b.row);
    }
    return data;
}

PageModel buildAttendanceReport(const AttendanceData& d, const QString& companyName)
{
    BandedReport r(landscape());
    r.title = QLatin1String(kAttendanceTitle);
    pageHeader(r, companyName, QLatin1String(kAttendanceSubtitle), runLine(d.runs));
    const QStringList titles{"Planned Hours",  "Worked Hours", "Vacation Hours", "Sick Hours",
                             "Oth.Lve Hours",  "Overtime Hours", "Absent Hours", "Standard Hours",
                             "Theoratical Hours"};
    auto values = [&d](int row) {
        const AttendanceFigures& f = d.rows[row].figures;
        return std::vector<double>{f.planned,  f.worked, f.vacation, f.sick,       f.otherLeave,
                                   f.overtime, f.absent, f.standard, f.theoretical};
    };
    const qreal width = lists::contentWidth(r.setup);
    const qreal noWidth = 50, nameWidth = 190;
    const qreal colWidth = (width - noWidth - nameWidth) / titles.size();
    auto dash = [](Money m) { return m.isZero() ? QStringLiteral("-") : Format::amount(m, 2, false); };
    const TextStyle text = TextStyle().withSize(8).withOverflow(Overflow::Elide);
    r.columnHeader = {30, [=](BandContext& c) {
                          TextStyle t = text.withBold().withAlign(Qt::AlignLeft | Qt::AlignBottom);
                          c.text({0, 0, noWidth, 26}, QStringLiteral("Emp.No."), t);
                          c.text({noWidth, 0, nameWidth, 26}, QStringLiteral("Name"), t);
                          TextStyle tr = t.withAlign(Qt::AlignRight | Qt::AlignBottom);
                          tr.wrap = true;
                          for (int i = 0; i < titles.size(); ++i)
                              c.text({noWidth + nameWidth + i * colWidth, 0, colWidth - 4, 26}, titles[i], tr);
                          c.hline(28.5, {0.75});
                      }};
    r.setRows(int(d.rows.size()));
    std::vector<int> sums;
    for (int i = 0; i < titles.size(); ++i)
        sums.push_back(r.addSum(QStringLiteral("a%1").arg(i), [values, i](int row) { return asMoney(values(row)[i]); }));
    auto& group = r.addGroup([&d](int row) { return d.rows[row].department; });
    group.newPage = d.options.newPagePerGroup;
    group.header = {18, [&d, text](BandContext& c) {
                        const QString dep = d.rows[c.row()].department;
                        c.text({0, 2, c.width(), 14}, dep.isEmpty() ? QStringLiteral("(No Department)") : dep,
                               text.withSize(9).withBold());
                    }};
    group.footer = {6, [](BandContext& c) { c.hline(2, {0.25, QColor(Qt::gray)}); }};
    r.detail = {14, [=, &d](BandContext& c) {
                    c.text({0, 0, noWidth, 14}, QString::number(d.rows[c.row()].empNo), text);
                    c.text({noWidth, 0, nameWidth - 4, 14}, d.rows[c.row()].name, text);
                    const auto v = values(c.row());
                    for (int i = 0; i < int(v.size()); ++i)
                        c.text({noWidth + nameWidth + i * colWidth, 0, colWidth - 4, 14}, dash(asMoney(v[i])), text.right());
                }};
    r.summary = {44, [=](BandContext& c) {
                     c.hline(1, {1.0});
                     c.text({0, 3, noWidth + nameWidth, 14}, QStringLiteral("Grand Totals"), text.withBold());
                     for (int i = 0; i < int(sums.size()); ++i)
                         c.text({noWidth + nameWidth + i * colWidth, 3, colWidth - 4, 14}, dash(c.reportSum(sums[i])),
                                text.withBold().right());
                     c.text({0, 26, c.width(), 14}, QLatin1String(kAttendanceNote), text.withItalic());
                 }};
    return r.build();
}

}  // namespace lark::reports::analysis
