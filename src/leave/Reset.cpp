#include "leave/Reset.h"

#include "core/Format.h"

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
    return {text + QStringLiteral("\r\rAre You Sure ?"), text + QStringLiteral("\r\rConfirm ?")};
}

QString resetEmployeeQuestion(const ResetEmployee& e)
{
    return QStringLiteral("Employee No. ") + QString::number(e.employee.empNo) + QStringLiteral(" - ") +
           e.employee.displayName() + QStringLiteral("\r\r") + QStringLiteral("Vacation Leave Balance - ") +
           formatAmount(e.balance[0]) + QStringLiteral("\r") + QStringLiteral("Sick Leave Balance - ") +
           formatAmount(e.balance[1]) + QStringLiteral("\r\r") + QStringLiteral("Do you wish to reset ?");
}

std::vector<ResetEmployee> LeaveReset::balances(const std::vector<ListedEmployee>& employees, const QDate& date)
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
        byEmployee[q.value(0).toInt()] = a;
    }
    std::vector<ResetEmployee> result;
    result.reserve(employees.size());
    for (const ListedEmployee& e : employees) {
        const auto it = byEmployee.find(e.empNo);
        ResetEmployee r{e, {}};
        if (it != byEmployee.end())
            r.balance = storedAmounts(kEntitlement, it->second);  // rounded to four places
        result.push_back(r);
    }
    return result;
}

void LeaveReset::write(const std::vector<Posting>& rows, const std::function<void(int written)>& afterRow)
{
    db::Transaction tx(m_db);
    db::Query q = m_db.query(QStringLiteral(
        "insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac, Sick, HalfSick, Special, Study, Marraige, Beriev, "
        "Injury, Unpaid, Other, RunYear, RunNo, Third_Party, Locked, ext_id) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int written = 0;
    for (const Posting& p : rows) {
        q.bind(p.empNo).bind(p.oper).bind(p.leaveDate);
        for (double a : p.amounts)
            q.bind(a);
        q.bind(p.runYear).bind(p.runNo).bind(false).bind(false).bind(p.extId).exec();
        ++written;
        if (afterRow)
            afterRow(written);
    }
    tx.commit();
}

int LeaveReset::resetAll(const std::vector<ListedEmployee>& employees, const QDate& date, bool resetVacation,
                         const std::function<void(int written)>& afterRow)
{
    std::vector<Posting> rows;
    for (const ResetEmployee& e : balances(employees, date))
        rows.push_back(resetRow(e.employee.empNo, date, e.balance, resetVacation));
    write(rows, afterRow);
    return int(rows.size());
}

}  // namespace lark::leave
