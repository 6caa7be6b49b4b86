#include "payroll/WageIncrease.h"

#include <QStringList>

#include <map>
#include <set>
#include <stdexcept>

namespace lark::payroll {
namespace {

QString numberList(const std::vector<int>& numbers)
{
    QStringList out;
    for (int n : numbers)
        out << QString::number(n);
    return out.join(QStringLiteral(", "));
}

// Every dated salary row of the employees, by employee, in date order (rows
// of one date in the order they were added).
std::map<int, std::vector<SalaryChange>> salaryHistories(db::Database& db, const std::vector<int>* only)
{
    std::map<int, std::vector<SalaryChange>> out;
    db::Query q = db.query(QStringLiteral("select EmpNo, EDate, ASal from tblSalaries where EDate is not null "
                                          "order by EmpNo, EDate, Id"));
    q.exec();
    while (q.next())
        out[q.integer(QStringLiteral("EmpNo"))].push_back(
            {q.date(QStringLiteral("EDate")), q.money(QStringLiteral("ASal"))});
    if (only) {
        std::map<int, std::vector<SalaryChange>> kept;
        for (int e : *only)
            if (auto it = out.find(e); it != out.end())
                kept[e] = it->second;
        return kept;
    }
    return out;
}

}  // namespace

Money salaryInForce(const std::vector<SalaryChange>& history, const QDate& day)
{
    Money found;
    QDate best;
    for (const SalaryChange& s : history)
        if (s.from.isValid() && s.from <= day && (!best.isValid() || s.from >= best)) {
            best = s.from;
            found = s.annual;
        }
    return found;
}

Money increasedSalary(Money current, Money weekly) { return current + weekly.mul(std::int64_t(52)); }

bool isValidWeeklyIncrease(Money weekly)
{
    return !weekly.isNegative() && weekly < Money::fromUnits(100) && weekly.raw() % 100 == 0;
}

QString WageIncreaseOutcome::summary() const
{
    QStringList parts;
    if (!added.empty())
        parts << QStringLiteral("Viravidu Successfully Updated !") + QStringLiteral("\r\r") +
                     QStringLiteral("%1 salary row%2 added.").arg(added.size()).arg(added.size() == 1 ? "" : "s");
    else
        parts << QStringLiteral("No salary rows were added.");
    QString text = parts.join(QString());
    if (!alreadyDefined.empty())
        text += QStringLiteral("\r\rAlready Defined for Employee No. ") + numberList(alreadyDefined);
    if (!leftOut.empty())
        text += QStringLiteral("\r\rLeft out (salary changes dated later) for Employee No. ") + numberList(leftOut);
    return text;
}

std::vector<WageIncreaseRow> WageIncrease::employees(const WageIncreaseFilter& filter)
{
    std::vector<WageIncreaseRow> out;
    if (!filter.effective.isValid())
        return out;
    QString sql = QStringLiteral("select EmpNo, Name, Surname from tblEmp where DOE <= ? and (DOT >= ? or DOT is null)");
    QVariantList values{filter.effective, filter.effective};
    if (filter.typId) {
        sql += QStringLiteral(" and TypId = ?");
        values << *filter.typId;
    }
    if (filter.depId) {
        sql += QStringLiteral(" and DepId = ?");
        values << *filter.depId;
    }
    if (filter.secId) {
        sql += QStringLiteral(" and SecId = ?");
        values << *filter.secId;
    }
    if (!filter.frq.isEmpty()) {
        sql += QStringLiteral(" and FRQ = ?");
        values << filter.frq;
    }
    sql += QStringLiteral(" order by EmpNo");
    db::Query q = m_db.query(sql);
    for (const QVariant& v : values)
        q.bind(v);
    q.exec();
    while (q.next()) {
        WageIncreaseRow r;
        r.empNo = q.integer(QStringLiteral("EmpNo"));
        r.name = q.text(QStringLiteral("Name"));
        r.surname = q.text(QStringLiteral("Surname"));
        out.push_back(std::move(r));
    }

    const auto histories = salaryHistories(m_db, nullptr);
    const QDate dayBefore = filter.effective.addDays(-1);
    for (WageIncreaseRow& r : out) {
        const auto it = histories.find(r.empNo);
        if (it != histories.end()) {
            r.current = salaryInForce(it->second, dayBefore);
            for (const SalaryChange& s : it->second) {
                if (s.from == filter.effective)
                    r.alreadyDefined = true;
                else if (s.from > filter.effective)
                    r.laterChanges.push_back(s.from);
            }
        }
        r.proposed = increasedSalary(r.current, filter.weekly);
    }
    return out;
}

WageIncreaseOutcome WageIncrease::apply(const QDate& effective, Money weekly, const std::vector<int>& empNos,
                                        const std::vector<int>& leftOut)
{
    if (!effective.isValid())
        throw std::invalid_argument("the date of a wage increase is not a date");
    if (!isValidWeeklyIncrease(weekly))
        throw std::invalid_argument("a weekly increase has at most two whole digits and two decimals");

    WageIncreaseOutcome outcome;
    outcome.leftOut = leftOut;
    db::Transaction tx(m_db);
    // Read inside the transaction, so that the salary added is computed from
    // the rows as they are when it is written.
    const auto histories = salaryHistories(m_db, &empNos);
    const QDate dayBefore = effective.addDays(-1);
    db::Query insert = m_db.query(QStringLiteral("insert into tblSalaries (EmpNo, EDate, ASal) values (?, ?, ?)"));
    std::set<int> done;
    for (int empNo : empNos) {
        if (!done.insert(empNo).second)
            continue;  // named twice: one row
        const auto it = histories.find(empNo);
        static const std::vector<SalaryChange> none;
        const std::vector<SalaryChange>& history = it == histories.end() ? none : it->second;
        bool defined = false;
        for (const SalaryChange& s : history)
            defined = defined || s.from == effective;
        if (defined) {
            outcome.alreadyDefined.push_back(empNo);
            continue;
        }
        const Money salary = increasedSalary(salaryInForce(history, dayBefore), weekly);
        insert.bind(empNo).bind(effective).bind(salary).exec();
        outcome.added.push_back({empNo, salary});
    }
    tx.commit();
    return outcome;
}

}  // namespace lark::payroll
