#include "leave/Reset.h"

#include "core/Format.h"
#include "leave/BulkLeave.h"

#include <unordered_map>

namespace lark::leave {

Posting resetRow(int empNo, const QDate& date, const Amounts& balance, bool resetVacation)
{
    Posting p;
    p.empNo = empNo;
    p.oper = kReset;
    p.leaveDate = date;
    for (int i = 0; i < kLeaveTypeCount; ++i)
        p.amounts[i] = balance[i] == 0.0 ? 0.0 : -balance[i];
    if (!resetVacation)
        p.amounts[0] = 0.0;
    p.amounts = storedAmounts(p.oper, p.amounts);  // rounding only: reset rows keep their sign
    return p;
}

QString resetModeQuestion()
{
    return QStringLiteral(
        "Do you wish to scan Employees one-by-one?\r\rClick Yes to reset leave with a confirmation for each "
        "employee.\rClick No to reset leave for ALL employees at one go.");
}

QString resetStartQuestion()
{
    return QStringLiteral(
        "Do you wish to start scanning from the current Employee?\r\rClick Yes to start scan from the current "
        "Employee.\rClick No to start scan from the beginning of the Employee list.");
}

QString resetVacationQuestion()
{
    return QStringLiteral(
        "Do you wish to Reset VACATION Leave Balances ?\r\rClick YES to reset all leave balances including VACATION "
        "LEAVE.\rClick NO to reset all leave balances EXCEPT Vacation Leave.");
}

QStringList resetWarnings(bool resetVacation, const QDate& date)
{
    const QString text = (resetVacation ? QStringLiteral("This option will reset ALL LEAVE BALANCES ")
                                        : QStringLiteral("This option will reset leave balances (EXCEPT VACATION LEAVE BALANCES)")) +
                         QStringLiteral(" to 0(ZERO) as on ") + Format::date(date);
    // Asked once: a second "Confirm ?" after "Are You Sure ?" only teaches
    // the clerk to click twice.
    return {text + QStringLiteral("\r\rAre You Sure ?")};
}

QString resetEmployeeQuestion(const ResetEmployee& e)
{
    return QStringLiteral("Employee No. ") + QString::number(e.employee.empNo) + QStringLiteral(" - ") +
           e.employee.displayName() + QStringLiteral("\r\r") + QStringLiteral("Vacation Leave Balance - ") +
           formatAmount(e.balance[0]) + QStringLiteral("\r") + QStringLiteral("Sick Leave Balance - ") +
           formatAmount(e.balance[1]) + QStringLiteral("\r\r") + QStringLiteral("Do you wish to reset ?");
}

std::unordered_map<int, Amounts> LeaveReset::balancesOn(const QDate& date)
{
    QStringList sums;
    for (const LeaveTypeInfo& t : leaveTypes())
        sums << QStringLiteral("coalesce(sum(%1), 0)").arg(QLatin1String(t.field));
    db::Query q = m_db.query(QStringLiteral("select EmpNo, %1 from tblLveTrans where LeaveDate <= ? group by EmpNo")
                                 .arg(sums.join(QStringLiteral(", "))));
    q.bind(date).exec();
    std::unordered_map<int, Amounts> byEmployee;
    while (q.next()) {
        Amounts a{};
        for (int i = 0; i < kLeaveTypeCount; ++i)
            a[i] = q.value(i + 1).toDouble();
        byEmployee[q.value(0).toInt()] = storedAmounts(kEntitlement, a);  // rounded to four places
    }
    return byEmployee;
}

std::vector<ResetEmployee> LeaveReset::balances(const std::vector<ListedEmployee>& employees, const QDate& date)
{
    const std::unordered_map<int, Amounts> byEmployee = balancesOn(date);
    std::vector<ResetEmployee> result;
    result.reserve(employees.size());
    for (const ListedEmployee& e : employees) {
        const auto it = byEmployee.find(e.empNo);
        ResetEmployee r{e, {}};
        if (it != byEmployee.end())
            r.balance = it->second;
        result.push_back(r);
    }
    return result;
}

int LeaveReset::write(const std::vector<int>& empNos, const QDate& date, bool resetVacation,
                      const std::function<void(int written)>& afterRow)
{
    if (const QString problem = leaveDateProblem(date); !problem.isEmpty())
        throw LeaveError(problem);
    // One reset (or bulk posting) at a time, and the balances read inside
    // the transaction that writes their reset: a second reset finds them
    // already at zero, never the same balances again.
    const auto lock = lockBulkPosting(m_db);
    db::Transaction tx(m_db);
    const std::unordered_map<int, Amounts> balance = balancesOn(date);
    db::Query q = m_db.query(QStringLiteral(
        "insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac, Sick, HalfSick, Special, Study, Marraige, Beriev, "
        "Injury, Unpaid, Other, RunYear, RunNo, Third_Party, Locked, ext_id) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int written = 0;
    for (const int empNo : empNos) {
        const auto it = balance.find(empNo);
        const Posting p = resetRow(empNo, date, it == balance.end() ? Amounts{} : it->second, resetVacation);
        q.bind(p.empNo).bind(p.oper).bind(p.leaveDate);
        for (double a : p.amounts)
            q.bind(a);
        q.bind(p.runYear).bind(p.runNo).bind(false).bind(false).bind(p.extId).exec();
        ++written;
        if (afterRow)
            afterRow(written);
    }
    tx.commit();
    return written;
}

int LeaveReset::resetAll(const std::vector<ListedEmployee>& employees, const QDate& date, bool resetVacation,
                         const std::function<void(int written)>& afterRow)
{
    std::vector<int> empNos;
    empNos.reserve(employees.size());
    for (const ListedEmployee& e : employees)
        empNos.push_back(e.empNo);
    return write(empNos, date, resetVacation, afterRow);
}

}  // namespace lark::leave
