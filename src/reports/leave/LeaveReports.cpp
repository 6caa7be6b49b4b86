#include "reports/leave/LeaveReports.h"

#include "core/Format.h"
#include "reports/BandedReport.h"
#include "reports/lists/ListFrame.h"

#include <cmath>
#include <map>
#include <memory>

namespace lark::reports::leave {

using namespace lark::leave;
using lists::ListColumn;

namespace {

constexpr qreal kFirstWidth = 150;
constexpr qreal kAmountWidth = 66;

std::vector<ListColumn> typeColumns(const QString& first)
{
    std::vector<ListColumn> cols{{first, 0, kFirstWidth}};
    qreal x = kFirstWidth;
    for (const LeaveTypeInfo& t : leaveTypes()) {
        cols.push_back({QLatin1String(t.caption), x, kAmountWidth, Qt::AlignRight});
        x += kAmountWidth + 4;
    }
    return cols;
}

// One line of a type per column, 15 units high from `top`.
void drawAmounts(BandContext& c, const std::vector<ListColumn>& cols, const QString& first, const Amounts& a,
                 const TextStyle& style, qreal top = 0)
{
    c.text({cols[0].left, top, cols[0].width, 15}, first, style);
    for (int i = 0; i < kLeaveTypeCount; ++i) {
        const ListColumn& col = cols[std::size_t(i) + 1];
        c.text({col.left, top, col.width, 15}, formatAmount(a[i]), TextStyle(style).right());
    }
}

PageSetup landscape()
{
    PageSetup setup;
    setup.orientation = QPageLayout::Landscape;
    setup.margins = QMarginsF(mm(12), mm(10), mm(12), mm(10));
    return setup;
}

QString sums(const QString& condition)
{
    QStringList parts;
    for (const LeaveTypeInfo& t : leaveTypes())
        parts << QStringLiteral("coalesce(sum(case when %1 then t1.%2 else 0 end), 0)")
                     .arg(condition, QLatin1String(t.field));
    return parts.join(QStringLiteral(", "));
}

}  // namespace

PageModel buildLeaveStatementReport(const QString& companyName, const ListedEmployee& employee,
                                    const Statement& statement, const QDate& from, const QDate& to,
                                    const QDate& printedOn)
{
    BandedReport r(landscape());
    // Row 0 is the "Balance b/f" line, then one row per posting.
    auto rows = std::make_shared<const std::vector<Posting>>(statement.rows);
    r.setRows(int(rows->size()) + 1);
    lists::frameList(r, companyName, QStringLiteral("Leave Statement"),
                     QStringLiteral("Leave Statement as from ") + Format::date(from) + QStringLiteral(" to ") +
                         Format::date(to),
                     QString::number(employee.empNo) + QStringLiteral(" - ") + employee.displayName(), printedOn);
    const auto cols = typeColumns(QStringLiteral("Date"));
    const Amounts bf = statement.broughtForward;
    const Amounts balance = statement.balance;
    r.columnHeader = lists::columnHeaderBand(cols);
    r.detail = {15, [rows, cols, bf](BandContext& c) {
                    if (c.row() == 0) {
                        drawAmounts(c, cols, QStringLiteral("Balance b/f"), bf, lists::rowStyle().withBold());
                        return;
                    }
                    const Posting& p = (*rows)[std::size_t(c.row() - 1)];
                    if (p.oper == kEntitlement)
                        c.box({0, 0, c.width(), c.height()}, Stroke::none(), QColor(Qt::yellow));
                    drawAmounts(c, cols, Format::date(p.leaveDate) + QStringLiteral("  ") + p.oper, p.amounts,
                                lists::rowStyle());
                }};
    r.summary = {22, [cols, balance](BandContext& c) {
                     c.hline(2);
                     drawAmounts(c, cols, QStringLiteral("Balance"), balance, lists::rowStyle().withBold(), 5);
                 }};
    return r.build();
}

std::vector<BalanceLine> loadLeaveBalances(db::Database& db, const QDate& from, const QDate& to, int department,
                                           bool showTerminated, const QDate& today)
{
    db::Query q = db.query(QStringLiteral("select t2.EmpNo, t2.Name, t2.Surname, %1, %2 "
                                          "from tblLveTrans t1 join tblEmp t2 on t2.EmpNo = t1.EmpNo "
                                          "where t1.LeaveDate <= ? and (t2.DepId = ? or -1 = ?) "
                                          "and (t2.DOT >= ? or t2.DOT is null) and t2.DOE <= ? "
                                          "and (t2.DOT >= ? or t2.DOT is null) "
                                          "group by t2.EmpNo, t2.Name, t2.Surname order by t2.EmpNo")
                               .arg(sums(QStringLiteral("1 = 1")),
                                    sums(QStringLiteral("(t1.LeaveDate < ? or t1.Oper = 'ENT')"))));
    for (int i = 0; i < kLeaveTypeCount; ++i)
        q.bind(from);
    q.bind(to).bind(department).bind(department).bind(from).bind(to).bind(showTerminated ? QDate(1, 1, 1) : today);
    q.exec();
    std::vector<BalanceLine> lines;
    while (q.next()) {
        BalanceLine l;
        l.empNo = q.value(0).toInt();
        l.name = q.value(1).toString();
        l.surname = q.value(2).toString();
        for (int i = 0; i < kLeaveTypeCount; ++i) {
            l.balance[i] = q.value(3 + i).toDouble();
            l.available[i] = q.value(3 + kLeaveTypeCount + i).toDouble();
        }
        lines.push_back(l);
    }
    return lines;
}

QString departmentSuffix(db::Database& db, int department)
{
    if (department == -1)
        return QStringLiteral(" [All Departments]");
    const QString name = db.scalar(QStringLiteral("select Department from tblDep where DepId = ?"), {department}).toString();
    return QStringLiteral(" [Department: ") + name + u']';
}

PageModel buildLeaveBalancesReport(const QString& companyName, const std::vector<BalanceLine>& lines,
                                   const QDate& from, const QDate& to, const QString& suffix, const QDate& printedOn)
{
    BandedReport r(landscape());
    auto rows = std::make_shared<const std::vector<BalanceLine>>(lines);
    r.setRows(int(rows->size()));
    lists::frameList(r, companyName, QStringLiteral("Leave Balances Report"),
                     QStringLiteral("LARK - Leave Management System  [ Leave Balances Report ]"), QStringLiteral("As At ") + Format::date(to) + suffix,
                     printedOn);
    const auto cols = typeColumns(QStringLiteral("Employee"));
    r.columnHeader = lists::columnHeaderBand(cols);
    r.detail = {32, [rows, cols](BandContext& c) {
                    const BalanceLine& l = (*rows)[std::size_t(c.row())];
                    drawAmounts(c, cols, QString::number(l.empNo) + QStringLiteral(" ") + l.name + u' ' + l.surname,
                                l.balance, lists::rowStyle());
                    TextStyle small = lists::rowStyle();
                    small.color = QColor(Qt::darkGray);
                    for (int i = 0; i < kLeaveTypeCount; ++i) {
                        const ListColumn& col = cols[std::size_t(i) + 1];
                        c.text({col.left, 15, col.width, 15}, formatAmount(l.available[i]) + u'*',
                               TextStyle(small).right());
                    }
                }};
    // The grey figure under each balance says what was there to take.
    const QString note = QStringLiteral("* (grey) Available: the balance brought forward to ") + Format::date(from) +
                         QStringLiteral(" plus the entitlement, before the leave taken between ") + Format::date(from) +
                         QStringLiteral(" and ") + Format::date(to) + u'.';
    r.summary = {24, [note](BandContext& c) {
                     c.hline(2);
                     c.text({0, 6, c.width(), 16}, note, lists::rowStyle());
                 }};
    return r.build();
}

namespace {

std::vector<OnLeaveLine> onLeaveRows(db::Database& db, const QDate& from, const QDate& to, const QString& order)
{
    db::Query q = db.query(QStringLiteral(
        "select t1.LeaveDate, t1.EmpNo, t2.Name, t2.Surname, t1.Vac, t1.Sick, t1.HalfSick, t1.Special, t1.Study, "
        "t1.Marraige, t1.Beriev, t1.Injury, t1.Unpaid, t1.Other from tblLveTrans t1 "
        "left join tblEmp t2 on t1.EmpNo = t2.EmpNo where t1.LeaveDate between ? and ? "
        "and t1.Oper <> 'RST' and t1.Oper <> 'ENT' order by ") + order);
    q.bind(from).bind(to).exec();
    std::vector<OnLeaveLine> lines;
    while (q.next()) {
        OnLeaveLine l;
        l.date = q.date(QStringLiteral("LeaveDate"));
        l.empNo = q.value(1).toInt();
        l.empName = q.value(2).toString() + u' ' + q.value(3).toString();
        for (int i = 0; i < kLeaveTypeCount; ++i)
            l.amounts[i] = q.value(4 + i).toDouble();
        lines.push_back(l);
    }
    return lines;
}

}  // namespace

std::vector<OnLeaveLine> loadOnLeave(db::Database& db, const QDate& from, const QDate& to)
{
    return onLeaveRows(db, from, to, QStringLiteral("t1.LeaveDate, t1.EmpNo, t1.trid"));
}

std::vector<OnLeaveLine> loadOnLeaveByEmployee(db::Database& db, const QDate& from, const QDate& to)
{
    return onLeaveRows(db, from, to, QStringLiteral("t1.EmpNo, t1.LeaveDate, t1.trid"));
}

QString leaveText(const Amounts& stored)
{
    // Type index and word, in the order the text lists them.
    static const std::pair<int, const char*> order[] = {{0, "Vacation"}, {1, "Sick"},    {2, "1/2 Sick"},
                                                        {5, "Marriage"}, {7, "Injury"},  {3, "Special"},
                                                        {4, "Study"},    {6, "Bereavement"}, {8, "Unpaid"},
                                                        {9, "Other"}};
    QStringList items;
    for (const auto& [index, word] : order)
        if (stored[index] != 0.0)
            items << formatAmount(-stored[index]) + u' ' + QLatin1String(word);
    return QStringLiteral("[ ") + items.join(QStringLiteral(", ")) + QStringLiteral(" ]");
}

QString noLeaveMessage(const QDate& from, const QDate& to)
{
    return QStringLiteral("No Employee is recorded as having leave between ") + Format::date(from) +
           QStringLiteral(" and ") + Format::date(to);
}

PageModel buildOnLeaveByDateReport(const QString& companyName, const std::vector<OnLeaveLine>& lines,
                                   const QDate& from, const QDate& to, const QDate& printedOn)
{
    BandedReport r;
    auto rows = std::make_shared<const std::vector<OnLeaveLine>>(lines);
    r.setRows(int(rows->size()));
    lists::frameList(r, companyName, QStringLiteral("Who is on leave ? - Report"), QStringLiteral("Who is on leave ? - Report"),
                     QStringLiteral("From ") + Format::date(from) + QStringLiteral(" To ") + Format::date(to), printedOn);
    auto& byDate = r.addGroup([rows](int i) { return Format::date((*rows)[std::size_t(i)].date); });
    byDate.header = {20, [](BandContext& c) {
                         c.text({0, 3, c.width(), 16}, QStringLiteral("Employees having Leave on ") + c.groupKey(),
                                lists::rowStyle().withBold());
                     }};
    byDate.footer = {20, [](BandContext& c) {
                         c.text({0, 2, c.width(), 16},
                                QStringLiteral("Number of Employees having Leave on ") + c.groupKey() + QStringLiteral(" : ") +
                                    QString::number(c.groupCount()),
                                lists::rowStyle());
                     }};
    r.detail = {15, [rows](BandContext& c) {
                    const OnLeaveLine& l = (*rows)[std::size_t(c.row())];
                    c.text({20, 0, 50, 15}, QString::number(l.empNo), lists::rowStyle());
                    c.text({75, 0, 200, 15}, l.empName, lists::rowStyle());
                    c.text({280, 0, c.width() - 280, 15}, leaveText(l.amounts), lists::rowStyle());
                }};
    r.summary = {24, [](BandContext& c) {
                     c.text({0, 6, c.width(), 16}, QStringLiteral("*** End Of Report ***"),
                            TextStyle(lists::rowStyle()).withBold());
                 }};
    return r.build();
}

PageModel buildOnLeaveByEmployeeReport(const QString& companyName, const std::vector<OnLeaveLine>& lines,
                                       const QDate& from, const QDate& to, const QDate& printedOn)
{
    BandedReport r;
    auto rows = std::make_shared<const std::vector<OnLeaveLine>>(lines);
    r.setRows(int(rows->size()));
    lists::frameList(r, companyName, QStringLiteral("Who is on leave ? - by Employee"),
                     QStringLiteral("Who is on leave ? - Report grouped by Employee"),
                     QStringLiteral("From ") + Format::date(from) + QStringLiteral(" To ") + Format::date(to), printedOn);
    auto& byEmployee = r.addGroup([rows](int i) { return QString::number((*rows)[std::size_t(i)].empNo); });
    byEmployee.header = {20, [rows](BandContext& c) {
                             const OnLeaveLine& l = (*rows)[std::size_t(c.row())];
                             c.text({0, 3, c.width(), 16}, QString::number(l.empNo) + QStringLiteral(" - ") + l.empName,
                                    lists::rowStyle().withBold());
                         }};
    byEmployee.footer = {20, [rows](BandContext& c) {
                             const OnLeaveLine& l = (*rows)[std::size_t(c.row())];
                             c.text({0, 2, c.width(), 16},
                                    QStringLiteral("Number of Leave Days for ") + l.empName + QStringLiteral(" : ") +
                                        QString::number(c.groupCount()),
                                    lists::rowStyle());
                         }};
    r.detail = {15, [rows](BandContext& c) {
                    const OnLeaveLine& l = (*rows)[std::size_t(c.row())];
                    c.text({20, 0, 80, 15}, Format::date(l.date), lists::rowStyle());
                    c.text({110, 0, c.width() - 110, 15}, leaveText(l.amounts), lists::rowStyle());
                }};
    r.summary = {24, [](BandContext& c) {
                     c.text({0, 6, c.width(), 16}, QStringLiteral("*** End Of Report ***"),
                            TextStyle(lists::rowStyle()).withBold());
                 }};
    return r.build();
}

std::vector<std::pair<int, QString>> departments(db::Database& db)
{
    db::Query q = db.query(QStringLiteral("select DepId, Department from tblDep order by Department, DepId"));
    q.exec();
    std::vector<std::pair<int, QString>> list;
    while (q.next())
        list.emplace_back(q.value(0).toInt(), q.value(1).toString());
    return list;
}

std::vector<TakenLine> loadLeaveTaken(db::Database& db, const QDate& from, const QDate& to, int department)
{
    QStringList taken;
    for (const LeaveTypeInfo& t : leaveTypes())
        taken << QStringLiteral("coalesce(sum(-t1.%1), 0)").arg(QLatin1String(t.field));
    // Every row but an entitlement is leave taken: reset rows carry the
    // balance they cleared, and count with it.
    db::Query q = db.query(QStringLiteral("select t2.EmpNo, t2.Name, t2.Surname, t3.Department, %1 "
                                          "from tblLveTrans t1 left join tblEmp t2 on t2.EmpNo = t1.EmpNo "
                                          "left join tblDep t3 on t2.DepId = t3.DepId "
                                          "where t1.LeaveDate between ? and ? and (t2.DepId = ? or -1 = ?) "
                                          "and t1.Oper <> 'ENT' "
                                          "group by t2.EmpNo, t2.Name, t2.Surname, t3.Department "
                                          "order by coalesce(t3.Department, ''), t2.EmpNo")
                               .arg(taken.join(QStringLiteral(", "))));
    q.bind(from).bind(to).bind(department).bind(department).exec();
    std::vector<TakenLine> lines;
    while (q.next()) {
        TakenLine l;
        l.empNo = q.value(0).toInt();
        l.name = q.value(1).toString();
        l.surname = q.value(2).toString();
        l.department = q.value(3).toString();
        for (int i = 0; i < kLeaveTypeCount; ++i)
            l.taken[i] = q.value(4 + i).toDouble();
        lines.push_back(l);
    }
    return lines;
}

Amounts totalTaken(const std::vector<TakenLine>& lines)
{
    Amounts sum{};
    for (const TakenLine& l : lines)
        for (int i = 0; i < kLeaveTypeCount; ++i)
            sum[i] += l.taken[i];
    return sum;
}

PageModel buildLeaveTakenReport(const QString& companyName, const std::vector<TakenLine>& lines, const QDate& from,
                                const QDate& to, const QString& suffix, const QDate& printedOn)
{
    BandedReport r(landscape());
    auto rows = std::make_shared<const std::vector<TakenLine>>(lines);
    // Each department's sums, for its footer.
    auto byDepartment = std::make_shared<std::map<QString, Amounts>>();
    for (const TakenLine& l : lines) {
        Amounts& sum = (*byDepartment)[l.department];
        for (int i = 0; i < kLeaveTypeCount; ++i)
            sum[i] += l.taken[i];
    }
    const Amounts grand = totalTaken(lines);
    r.setRows(int(rows->size()));
    lists::frameList(r, companyName, QStringLiteral("Leave Taken Report"),
                     QStringLiteral("LARK - Leave Management System  [ Leave Taken Report ]"),
                     QStringLiteral("From ") + Format::date(from) + QStringLiteral(" To ") + Format::date(to) + suffix,
                     printedOn);
    const auto cols = typeColumns(QStringLiteral("Employee"));
    r.columnHeader = lists::columnHeaderBand(cols);
    auto& group = r.addGroup([rows](int i) { return (*rows)[std::size_t(i)].department; });
    group.header = {20, [](BandContext& c) {
                        c.text({0, 3, c.width(), 16}, QStringLiteral("Department: ") + c.groupKey(),
                               lists::rowStyle().withBold());
                    }};
    group.footer = {22, [cols, byDepartment](BandContext& c) {
                        c.hline(1, Stroke{0.5, QColor(Qt::gray)});
                        drawAmounts(c, cols, QString(), byDepartment->at(c.groupKey()), lists::rowStyle().withBold(), 3);
                    }};
    r.detail = {15, [rows, cols](BandContext& c) {
                    const TakenLine& l = (*rows)[std::size_t(c.row())];
                    drawAmounts(c, cols, QString::number(l.empNo) + u' ' + l.name + u' ' + l.surname, l.taken,
                                lists::rowStyle());
                }};
    r.summary = {26, [cols, grand](BandContext& c) {
                     c.hline(2);
                     drawAmounts(c, cols, QStringLiteral("Grand Totals"), grand, lists::rowStyle().withBold(), 6);
                 }};
    return r.build();
}

std::vector<NegativeLine> loadNegativeBalances(db::Database& db, const QDate& to, int department)
{
    // Employees in employment at some time in To's year.
    db::Query q = db.query(QStringLiteral(
        "select t2.EmpNo, t2.Name, t2.Surname, coalesce(sum(t1.Vac), 0), coalesce(sum(t1.Sick), 0), "
        "coalesce(sum(t1.HalfSick), 0) from tblLveTrans t1 join tblEmp t2 on t2.EmpNo = t1.EmpNo "
        "where t1.LeaveDate <= ? and (t2.DepId = ? or -1 = ?) "
        "and (t2.DOT >= ? or t2.DOT is null) and t2.DOE <= ? "
        "group by t2.EmpNo, t2.Name, t2.Surname order by t2.EmpNo"));
    q.bind(to).bind(department).bind(department).bind(QDate(to.year(), 1, 1)).bind(QDate(to.year(), 12, 31)).exec();
    std::vector<NegativeLine> lines;
    while (q.next()) {
        NegativeLine l;
        l.empNo = q.value(0).toInt();
        l.name = q.value(1).toString();
        l.surname = q.value(2).toString();
        // Sums of values stored with four decimals, rounded back to them so
        // that a balance of nothing is 0, not a rounding remainder below it.
        l.vacation = std::round(q.value(3).toDouble() * 10000) / 10000;
        l.sick = std::round(q.value(4).toDouble() * 10000) / 10000;
        l.halfSick = std::round(q.value(5).toDouble() * 10000) / 10000;
        if (l.vacation < 0 || l.sick < 0 || l.halfSick < 0)
            lines.push_back(l);
    }
    return lines;
}

QString negativeBalanceText(double balance)
{
    return balance > 0 ? QStringLiteral("-") : formatAmount(balance);
}

PageModel buildNegativeBalancesReport(const QString& companyName, const std::vector<NegativeLine>& lines,
                                      const QDate& to, const QString& suffix, const QDate& printedOn)
{
    BandedReport r(landscape());  // the title is long
    auto rows = std::make_shared<const std::vector<NegativeLine>>(lines);
    r.setRows(int(rows->size()));
    lists::frameList(r, companyName, QStringLiteral("Negative Vacation/Sick Balances Report"),
                     QStringLiteral("LARK - Leave Management System  [ Negative Vacation & Sick Leave Balances Report ]"),
                     QStringLiteral("As At ") + Format::date(to) + suffix, printedOn);
    const std::vector<ListColumn> cols{{QStringLiteral("Employee"), 0, 260},
                                       {QStringLiteral("Vacation"), 270, 90, Qt::AlignRight},
                                       {QStringLiteral("Sick"), 370, 90, Qt::AlignRight},
                                       {QStringLiteral("1/2 Sick"), 470, 90, Qt::AlignRight}};
    r.columnHeader = lists::columnHeaderBand(cols);
    r.detail = {15, [rows, cols](BandContext& c) {
                    const NegativeLine& l = (*rows)[std::size_t(c.row())];
                    c.text({cols[0].left, 0, cols[0].width, 15},
                           QString::number(l.empNo) + u' ' + l.name + u' ' + l.surname, lists::rowStyle());
                    const double values[] = {l.vacation, l.sick, l.halfSick};
                    for (int i = 0; i < 3; ++i)
                        c.text({cols[std::size_t(i) + 1].left, 0, cols[std::size_t(i) + 1].width, 15},
                               negativeBalanceText(values[i]), TextStyle(lists::rowStyle()).right());
                }};
    r.summary = lists::countSummary(QStringLiteral("Employees with a negative balance: "));
    return r.build();
}

}  // namespace lark::reports::leave
