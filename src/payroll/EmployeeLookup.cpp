#include "payroll/EmployeeLookup.h"

namespace lark::payroll {

std::vector<EmployeeBrief> employeesByName(db::Database& db, const QString& text)
{
    const QString like = QLatin1Char('%') + text.trimmed().toLower() + QLatin1Char('%');
    db::Query q = db.query(QStringLiteral("select EmpNo, Name, Surname from tblEmp where lower(Name) like ? "
                                          "or lower(Surname) like ? order by Surname, Name, EmpNo"));
    q.bind(like).bind(like).exec();
    std::vector<EmployeeBrief> out;
    while (q.next())
        out.push_back({q.integer(QStringLiteral("EmpNo")), q.text(QStringLiteral("Name")), q.text(QStringLiteral("Surname"))});
    return out;
}

std::optional<QString> employeeOnFile(db::Database& db, int empNo)
{
    db::Query q = db.query(QStringLiteral("select Name, Surname from tblEmp where EmpNo = ?"));
    q.bind(empNo).exec();
    if (!q.next())
        return std::nullopt;
    return (q.text(QStringLiteral("Name")).trimmed() + QLatin1Char(' ') + q.text(QStringLiteral("Surname")).trimmed())
        .trimmed();
}

}  // namespace lark::payroll
