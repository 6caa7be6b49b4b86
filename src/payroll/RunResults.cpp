#include "payroll/RunResults.h"

#include <algorithm>
#include <tuple>

namespace lark::payroll {

namespace {

// The filter on the run's set-up "s", as SQL text with "?" for each value,
// and the values in order.
struct FilterSql {
    QString sql;
    QVariantList values;
};

FilterSql filterSql(const RunEmployeeFilter& who)
{
    FilterSql f;
    if (who.firstEmp != -1) {
        f.sql += QStringLiteral(" and s.EmpNo between ? and ?");
        f.values << std::min(who.firstEmp, who.lastEmp) << std::max(who.firstEmp, who.lastEmp);
    }
    if (who.depId != -1) {
        f.sql += QStringLiteral(" and s.DepId = ?");
        f.values << who.depId;
    }
    if (who.secId != -1) {
        f.sql += QStringLiteral(" and s.SecId = ?");
        f.values << who.secId;
    }
    return f;
}

void bindAll(db::Query& q, const QVariantList& values)
{
    for (const QVariant& v : values)
        q.bind(v);
}

}  // namespace

std::vector<RunLineRow> RunResultsReader::lines(const QString& frq, int year, int runNo, const RunEmployeeFilter& who)
{
    const FilterSql f = filterSql(who);
    // A line belongs to an employee of the run's set-up that the filter
    // takes; the set-up may hold an employee twice, so it is asked with exists.
    auto q = m_db.query(
        QStringLiteral("select tr.TrId, tr.EmpNo, tr.FieldCode, tf.FieldCatCode, tf.Payslip, tf.FieldDesc, "
                       "tf.FieldOper, tf.Fieldorder, tr.Amount, tr.Rate, tr.Hrs, tr.myText "
                       "from tblRuns tr left join tblFields tf on tf.FieldCode = tr.FieldCode "
                       "where tr.RunNo = ? and tr.RunYear = ? and tr.Frq = ? and exists (select 1 from tblRunsEmpSet s "
                       "where s.EmpNo = tr.EmpNo and s.RunYear = tr.RunYear and s.RunNo = tr.RunNo") +
        f.sql + QStringLiteral(") order by tr.EmpNo, tf.Fieldorder, tr.FieldCode, tr.TrId"));
    q.bind(runNo).bind(year).bind(frq.toUpper());
    bindAll(q, f.values);
    q.exec();
    std::vector<RunLineRow> rows;
    while (q.next()) {
        RunLineRow r;
        r.trId = q.integer64(QStringLiteral("TrId"));
        r.empNo = q.integer(QStringLiteral("EmpNo"));
        r.fieldCode = q.text(QStringLiteral("FieldCode")).trimmed().toUpper();
        r.fieldCatCode = q.text(QStringLiteral("FieldCatCode")).trimmed().toUpper();
        r.payslipCode = q.text(QStringLiteral("Payslip")).trimmed().toUpper();
        r.fieldDesc = q.text(QStringLiteral("FieldDesc"));
        r.fieldOper = q.text(QStringLiteral("FieldOper")).trimmed();
        r.fieldOrder = q.integer(QStringLiteral("Fieldorder"));
        r.amount = q.money(QStringLiteral("Amount"));
        r.rate = q.money(QStringLiteral("Rate"));
        r.hours = q.real(QStringLiteral("Hrs"));
        r.myText = q.text(QStringLiteral("myText")).trimmed();
        rows.push_back(std::move(r));
    }
    return rows;
}

std::vector<RunSetupRow> RunResultsReader::setups(int year, int runNo, const RunEmployeeFilter& who)
{
    const FilterSql f = filterSql(who);
    auto q = m_db.query(QStringLiteral("select s.EmpNo, s.TypId, s.DepId, s.SecId, s.WeekHours, s.WeekDays, s.PaySat, "
                                       "s.PaySun, s.EmpPos from tblRunsEmpSet s where s.RunYear = ? and s.RunNo = ?") +
                        f.sql + QStringLiteral(" order by s.EmpNo, s.STRID"));
    q.bind(year).bind(runNo);
    bindAll(q, f.values);
    q.exec();
    std::vector<RunSetupRow> rows;
    while (q.next()) {
        RunSetupRow r;
        r.empNo = q.integer(QStringLiteral("EmpNo"));
        r.typId = q.integer(QStringLiteral("TypId"));
        r.depId = q.integer(QStringLiteral("DepId"));
        r.secId = q.integer(QStringLiteral("SecId"));
        r.weekHours = q.real(QStringLiteral("WeekHours"));
        r.weekDays = q.integer(QStringLiteral("WeekDays"));
        r.paySat = q.boolean(QStringLiteral("PaySat"));
        r.paySun = q.boolean(QStringLiteral("PaySun"));
        r.position = q.text(QStringLiteral("EmpPos")).trimmed();
        if (!rows.empty() && rows.back().empNo == r.empNo)
            rows.back() = std::move(r);  // the latest copy wins
        else
            rows.push_back(std::move(r));
    }
    return rows;
}

std::map<int, std::map<QString, YearToDate>> RunResultsReader::yearToDate(int year, int runNo,
                                                                          const QStringList& fieldCodes)
{
    std::map<int, std::map<QString, YearToDate>> out;
    if (fieldCodes.isEmpty())
        return out;
    QString marks;
    for (qsizetype i = 0; i < fieldCodes.size(); ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    auto q = m_db.query(QStringLiteral("select EmpNo, FieldCode, cast(sum(Amount) as bigint) as ytd, "
                                       "cast(sum(case when RunNo = ? then Amount else 0 end) as bigint) as cur "
                                       "from tblRuns where RunYear = ? and RunNo <= ? and FieldCode in (") +
                        marks + QStringLiteral(") group by EmpNo, FieldCode"));
    q.bind(runNo).bind(year).bind(runNo);
    for (const QString& f : fieldCodes)
        q.bind(f);
    q.exec();
    while (q.next()) {
        YearToDate& y = out[q.integer(QStringLiteral("EmpNo"))][q.text(QStringLiteral("FieldCode")).toUpper()];
        y.total += q.money(QStringLiteral("ytd"));
        y.thisRun += q.money(QStringLiteral("cur"));
    }
    return out;
}

std::map<int, Money> RunResultsReader::nonCashTaxableBenefits(const QString& frq, int year, int runNo)
{
    auto q = m_db.query(QStringLiteral("select EmpNo, cast(sum(Amount) as bigint) as amt from tblRunsFBV "
                                       "where RYear = ? and RunNo = ? and PayType = ? and Taxable = ? and Frq = ? "
                                       "group by EmpNo"));
    q.bind(year).bind(runNo).bind(QStringLiteral("Non-Cash")).bind(true).bind(frq.toUpper()).exec();
    std::map<int, Money> out;
    while (q.next())
        out[q.integer(QStringLiteral("EmpNo"))] += q.money(QStringLiteral("amt"));
    return out;
}

std::map<int, EmployerContributions> RunResultsReader::employerContributions(int year, int runNo)
{
    auto q = m_db.query(QStringLiteral("select EmpNo, cast(sum(EmployersRate) as bigint) as er, "
                                       "cast(sum(coalesce(MatFund, 0)) as bigint) as mat from tblRunsNi "
                                       "where RYear = ? and RunNo = ? group by EmpNo"));
    q.bind(year).bind(runNo).exec();
    std::map<int, EmployerContributions> out;
    while (q.next()) {
        EmployerContributions& c = out[q.integer(QStringLiteral("EmpNo"))];
        c.ni += q.money(QStringLiteral("er"));
        c.maternityFund += q.money(QStringLiteral("mat"));
    }
    return out;
}

std::map<int, RunHoursRow> RunResultsReader::hours(const QString& frq, int year, int runNo)
{
    // Rows written without a frequency (older imports) count for the run too.
    auto q = m_db.query(QStringLiteral("select Empno, sum(coalesce(Planned, 0)) as pl, sum(coalesce(Attend, 0)) as att, "
                                       "sum(coalesce(VacLve, 0)) as vac, sum(coalesce(SickLve, 0)) as sick, "
                                       "sum(coalesce(OthLve, 0)) as oth, sum(coalesce(Deduct, 0)) as ded from tbleHrs "
                                       "where RunYear = ? and RunNo = ? and (RunFrq = ? or RunFrq is null or RunFrq = '') "
                                       "group by Empno"));
    q.bind(year).bind(runNo).bind(frq.toUpper()).exec();
    std::map<int, RunHoursRow> out;
    while (q.next()) {
        RunHoursRow& r = out[q.integer(QStringLiteral("Empno"))];
        r.planned = q.real(QStringLiteral("pl"));
        r.attended = q.real(QStringLiteral("att"));
        r.vacation = q.real(QStringLiteral("vac"));
        r.sick = q.real(QStringLiteral("sick"));
        r.otherLeave = q.real(QStringLiteral("oth"));
        r.deducted = q.real(QStringLiteral("ded"));
    }
    return out;
}

}  // namespace lark::payroll
