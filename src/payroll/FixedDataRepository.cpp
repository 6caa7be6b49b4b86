#include "payroll/FixedDataRepository.h"

namespace lark::payroll {

std::vector<std::pair<QString, QString>> FixedDataRepository::fields()
{
    db::Query q = m_db.query(QStringLiteral("select FieldCode, FieldDesc from tblFields where AutoCalc = ? "
                                            "order by FieldCode"));
    q.bind(false).exec();
    std::vector<std::pair<QString, QString>> out;
    while (q.next())
        out.emplace_back(q.text(QStringLiteral("FieldCode")), q.text(QStringLiteral("FieldDesc")));
    return out;
}

std::vector<FixedDataRow> FixedDataRepository::rows(int empNo)
{
    db::Query q = m_db.query(QStringLiteral("select ID, EmpNo, FieldCode, Amount, isRate from tblFixedData "
                                            "where EmpNo = ? order by ID"));
    q.bind(empNo).exec();
    std::vector<FixedDataRow> out;
    while (q.next())
        out.push_back({q.integer64(QStringLiteral("ID")), q.integer(QStringLiteral("EmpNo")),
                       q.text(QStringLiteral("FieldCode")), q.money(QStringLiteral("Amount")),
                       q.boolean(QStringLiteral("isRate"))});
    return out;
}

void FixedDataRepository::save(std::vector<FixedDataRow>& rows, const std::vector<qint64>& deleted)
{
    db::Transaction tx(m_db);
    for (qint64 id : deleted)
        m_db.exec(QStringLiteral("delete from tblFixedData where ID = ?"), {id});
    std::vector<FixedDataRow> saved = rows;
    for (FixedDataRow& row : saved) {
        if (row.id > 0)
            m_db.exec(QStringLiteral("update tblFixedData set FieldCode = ?, Amount = ?, isRate = ? where ID = ?"),
                      {row.fieldCode, db::moneyValue(row.amount), row.isRate, row.id});
        else
            row.id = m_db.insert(QStringLiteral("tblFixedData"),
                                 {QStringLiteral("EmpNo"), QStringLiteral("FieldCode"), QStringLiteral("Amount"),
                                  QStringLiteral("isRate")},
                                 {row.empNo, row.fieldCode, db::moneyValue(row.amount), row.isRate},
                                 QStringLiteral("ID"));
    }
    tx.commit();
    rows = std::move(saved);
}

}  // namespace lark::payroll
