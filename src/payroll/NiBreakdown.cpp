/*
 * Reads the stored N.I. rows of one employee's run, ordered by Monday and then by Id, so rows of
 * one Monday keep their stored order. An employee with none gives an empty vector.
 */
#include "payroll/NiBreakdown.h"

namespace lark::payroll {

std::vector<NiBreakdownRow> niBreakdownOf(db::Database& db, int empNo, int year, int runNo)
{
    db::Query q = db.query(QStringLiteral("select Mon, Cat, EmpRate, EmployersRate, Extra from tblRunsNi "
                                          "where EmpNo = ? and RunNo = ? and RYear = ? order by Mon, Id"));
    // The binds follow the placeholder order: run number before year.
    q.bind(empNo).bind(runNo).bind(year).exec();
    std::vector<NiBreakdownRow> rows;
    while (q.next())
        rows.push_back({q.date(QStringLiteral("Mon")), q.text(QStringLiteral("Cat")),
                        q.money(QStringLiteral("EmpRate")), q.money(QStringLiteral("EmployersRate")),
                        q.boolean(QStringLiteral("Extra"))});
    return rows;
}

}  // namespace lark::payroll
