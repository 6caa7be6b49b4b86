#include "payroll/FringeBenefitRepository.h"

namespace lark::payroll {
namespace {

FringeBenefitRow rowFrom(const db::Query& q)
{
    FringeBenefitRow b;
    b.category = q.text(QStringLiteral("FbCat"));
    b.desc = q.text(QStringLiteral("FbDesc"));
    b.amount = q.money(QStringLiteral("Amount"));
    b.taxable = q.boolean(QStringLiteral("Taxable"));
    b.payType = q.text(QStringLiteral("PayType"));
    b.recurs = q.boolean(QStringLiteral("Recurs"));
    b.fbYear = q.integer(QStringLiteral("FbYear"));
    b.fbRunNo = q.integer(QStringLiteral("FbRunNo"));
    return b;
}

}  // namespace

std::optional<std::pair<int, int>> currentRunOf(db::Database& db, const QString& frq)
{
    db::Query q = db.query(QStringLiteral("select RYear, RunNo from tblPayrun where (Final = ? or Final is null) "
                                          "and FRQ = ? order by RYear, RunNo"));
    q.bind(false).bind(frq).exec();
    if (!q.next())
        return std::nullopt;
    return std::make_pair(q.integer(QStringLiteral("RYear")), q.integer(QStringLiteral("RunNo")));
}

std::vector<std::pair<QString, QString>> FringeBenefitRepository::categories()
{
    db::Query q = m_db.query(QStringLiteral("select FBCat, FBCatDesc from tblFBcat order by FBCat"));
    q.exec();
    std::vector<std::pair<QString, QString>> out;
    while (q.next())
        out.emplace_back(q.text(QStringLiteral("FBCat")), q.text(QStringLiteral("FBCatDesc")));
    return out;
}

std::optional<FringeEmployee> FringeBenefitRepository::employee(int empNo)
{
    db::Query e = m_db.query(QStringLiteral("select Name, Surname, FRQ from tblEmp where EmpNo = ?"));
    e.bind(empNo).exec();
    if (!e.next())
        return std::nullopt;
    return FringeEmployee{e.text(QStringLiteral("Name")) + QLatin1Char(' ') + e.text(QStringLiteral("Surname")),
                          e.text(QStringLiteral("FRQ"))};
}

std::vector<FringeBenefitRow> FringeBenefitRepository::rows(int empNo)
{
    db::Query q = m_db.query(QStringLiteral("select * from tblFBV where EmpNo = ? order by Id"));
    q.bind(empNo).exec();
    std::vector<FringeBenefitRow> out;
    while (q.next()) {
        FringeBenefitRow b = rowFrom(q);
        b.id = q.integer64(QStringLiteral("Id"));
        b.empNo = empNo;
        out.push_back(b);
    }
    return out;
}

std::vector<FringeBenefitRow> FringeBenefitRepository::runRows(int empNo, int year, int runNo)
{
    db::Query q = m_db.query(QStringLiteral("select FbCat, FbDesc, Amount, Taxable, PayType, Recurs, FbYear, FbRunNo "
                                            "from tblRunsFBV where EmpNo = ? and RunNo = ? and RYear = ? order by Id"));
    q.bind(empNo).bind(runNo).bind(year).exec();
    std::vector<FringeBenefitRow> out;
    while (q.next())
        out.push_back(rowFrom(q));
    return out;
}

void FringeBenefitRepository::save(std::vector<FringeBenefitRow>& rows, const std::vector<qint64>& deleted,
                                   const QString& frq)
{
    std::vector<FringeBenefitRow> saved = rows;
    std::optional<std::optional<std::pair<int, int>>> current;
    for (FringeBenefitRow& b : saved) {
        if (!b.changed)
            continue;
        if (b.recurs) {
            b.fbYear = 0;
            b.fbRunNo = 0;
        } else if (b.fbYear == 0 || b.fbRunNo == 0) {
            if (!current)
                current = currentRunOf(m_db, frq);
            if (!*current)
                throw NoOpenRun{};
            b.fbYear = (*current)->first;
            b.fbRunNo = (*current)->second;
        }
    }
    db::Transaction tx(m_db);
    for (qint64 id : deleted)
        m_db.exec(QStringLiteral("delete from tblFBV where Id = ?"), {id});
    for (FringeBenefitRow& b : saved) {
        if (!b.changed)
            continue;
        const QVariantList values{b.empNo,   b.category, b.desc,    db::moneyValue(b.amount), b.taxable,
                                  b.fbYear, b.fbRunNo,  b.payType, b.recurs};
        if (b.id > 0) {
            QVariantList withId = values;
            withId << b.id;
            m_db.exec(QStringLiteral("update tblFBV set EmpNo = ?, FbCat = ?, FbDesc = ?, Amount = ?, Taxable = ?, "
                                     "FbYear = ?, FbRunNo = ?, PayType = ?, Recurs = ? where Id = ?"),
                      withId);
        } else {
            b.id = m_db.insert(QStringLiteral("tblFBV"),
                               {QStringLiteral("EmpNo"), QStringLiteral("FbCat"), QStringLiteral("FbDesc"),
                                QStringLiteral("Amount"), QStringLiteral("Taxable"), QStringLiteral("FbYear"),
                                QStringLiteral("FbRunNo"), QStringLiteral("PayType"), QStringLiteral("Recurs")},
                               values, QStringLiteral("Id"));
        }
    }
    tx.commit();
    for (FringeBenefitRow& b : saved)
        b.changed = false;
    rows = std::move(saved);
}

}  // namespace lark::payroll
