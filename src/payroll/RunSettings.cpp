#include "payroll/RunSettings.h"

namespace lark::payroll {

std::vector<RunSettingRow> runSettings(db::Database& db, int empNo, int year)
{
    db::Query q = db.query(QStringLiteral("select STRID, RunNo, TaxStat, TypId, Status, PayTax, PayNI, PayBon "
                                          "from tblRunsEmpSet where EmpNo = ? and RunYear = ? order by RunNo"));
    q.bind(empNo).bind(year).exec();
    std::vector<RunSettingRow> rows;
    while (q.next())
        rows.push_back({q.integer64(QStringLiteral("STRID")), q.integer(QStringLiteral("RunNo")),
                        q.text(QStringLiteral("TaxStat")), q.text(QStringLiteral("Status")),
                        q.integer(QStringLiteral("TypId")), q.boolean(QStringLiteral("PayTax")),
                        q.boolean(QStringLiteral("PayNI")), q.boolean(QStringLiteral("PayBon"))});
    return rows;
}

void saveRunFlags(db::Database& db, const std::vector<RunSettingRow>& rows)
{
    db::Transaction tx(db);
    for (const RunSettingRow& r : rows)
        db.exec(QStringLiteral("update tblRunsEmpSet set PayTax = ?, PayNI = ?, PayBon = ? where STRID = ?"),
                {r.payTax, r.payNi, r.payBon, r.strId});
    tx.commit();
}

}  // namespace lark::payroll
