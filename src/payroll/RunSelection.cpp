#include "payroll/RunSelection.h"

namespace lark::payroll {
namespace {

std::vector<NamedId> list(db::Database& db, const QString& sql)
{
    db::Query q(db, sql);
    q.exec();
    std::vector<NamedId> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString()});
    return out;
}

}  // namespace

std::vector<NamedId> listEmploymentTypes(db::Database& db)
{
    return list(db, QStringLiteral("select TypId, Type from tblEmpType order by TypId"));
}

std::vector<NamedId> listDepartments(db::Database& db)
{
    return list(db, QStringLiteral("select DepId, Department from tblDep order by Department, DepId"));
}

std::vector<NamedId> listSections(db::Database& db)
{
    return list(db, QStringLiteral("select SecId, Section from tblSection order by Section, SecId"));
}

QString runChoiceProblem(bool frequencyChosen, bool yearChosen, bool runChosen)
{
    if (!frequencyChosen)
        return kChooseFrequencyCaption + QStringLiteral(" !");
    if (!yearChosen)
        return QStringLiteral("Select Payroll Year !");
    if (!runChosen)
        return QStringLiteral("Select Payroll Run !");
    return {};
}

}  // namespace lark::payroll
