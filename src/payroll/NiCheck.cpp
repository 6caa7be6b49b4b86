/*
 * Checks each final run of a year and frequency for N.I. break-down rows the engine would have
 * written but that are missing, and can insert them. For every run, employeesOf picks the
 * employees, the engine reloads the run and its inputs, and niLinesOfStoredRun gives the expected
 * lines. These are compared with the tblRunsNi rows over the span of their Mondays. A missing line
 * is repaired only when the stored total plus the missing amounts equals the NI line already
 * deducted. A run employee with no master record ends the whole check at once, though inserts
 * committed for earlier runs remain.
 */
#include "payroll/NiCheck.h"

#include "core/Format.h"
#include "payroll/NiRules.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/PayrollEngine.h"

#include <map>
#include <set>
#include <utility>

namespace lark::payroll {

QString NiCheckText::checking(int year, int runNo)
{
    return QStringLiteral("Checking Year %1 Run No %2").arg(year).arg(runNo);
}

QString NiCheckText::notFound(int empNo) { return QStringLiteral("Emp: %1 not found ! Aborting !").arg(empNo); }

namespace {

struct RunEmployee {
    int empNo = 0;
    bool inMaster = false;
};

// The employees of a run whose master frequency is the run's; one whose
// master is gone is kept when the run has pay lines of this frequency for
// him, so that the check can stop on him.
std::vector<RunEmployee> employeesOf(db::Database& db, const PayrunRow& run)
{
    db::Query q = db.query(QStringLiteral(
        "select t1.EmpNo as EmpNo, t2.EmpNo as MasterNo from tblRunsEmpSet t1 left join tblEmp t2 on t1.EmpNo = t2.EmpNo "
        "where t1.RunYear = ? and t1.RunNo = ? and (t2.FRQ = ? or (t2.EmpNo is null and exists (select 1 from tblRuns r "
        "where r.EmpNo = t1.EmpNo and r.RunYear = t1.RunYear and r.RunNo = t1.RunNo and r.Frq = ?))) "
        "order by t1.RunYear, t1.RunNo, t1.EmpNo"));
    q.bind(run.year).bind(run.runNo).bind(run.frq).bind(run.frq).exec();
    std::vector<RunEmployee> out;
    while (q.next()) {
        const int emp = q.integer(QStringLiteral("EmpNo"));
        // The query is ordered by employee, so repeated rows of one employee from the join are
        // adjacent and only the first is kept.
        if (!out.empty() && out.back().empNo == emp)
            continue;
        // MasterNo is null only when the left join found no tblEmp row.
        out.push_back({emp, !q.isNull(QStringLiteral("MasterNo"))});
    }
    return out;
}

}  // namespace

NiCheckResult NiBreakdownCheck::run(int year, Frequency f, bool repair, const std::function<void(const QString&)>& status)
{
    NiCheckResult result;
    PayrunRepository runs(m_db);
    db::Query finals = m_db.query(QStringLiteral("select RunNo from tblPayrun where RYear = ? and Final = ? and FRQ = ? "
                                                 "order by RYear, RunNo"));
    finals.bind(year).bind(true).bind(frequencyCode(f)).exec();
    std::vector<int> runNumbers;
    while (finals.next())
        runNumbers.push_back(finals.integer(QStringLiteral("RunNo")));

    PayrollEngine engine(m_db, m_settings);
    for (int runNo : runNumbers) {
        const auto row = runs.find(f, year, runNo);
        // A final run the repository cannot find is skipped without a status message.
        if (!row)
            continue;
        const QString text = NiCheckText::checking(year, runNo);
        if (status)
            status(text);
        const std::vector<RunEmployee> employees = employeesOf(m_db, *row);
        for (const RunEmployee& e : employees)
            if (!e.inMaster) {
                result.aborted = true;
                result.abortMessage = NiCheckText::notFound(e.empNo);
                result.status = QString::fromLatin1(NiCheckText::kErrorsFound);
                return result;
            }
        if (employees.empty())
            continue;

        const RunContext ctx = engine.loadRun(f, year, runNo);
        std::map<int, EmployeeInputs> inputs = engine.loadInputs(ctx, std::nullopt);

        // What the engine would have written, employee by employee.
        std::map<int, std::vector<NiLine>> expected;
        // The window starts as the run's period and widens to any expected Monday outside it. For
        // a period starting on a Wednesday, the line for the Monday two days earlier moves first
        // back to that Monday.
        QDate first = ctx.from, last = ctx.to;
        for (const RunEmployee& e : employees) {
            const auto it = inputs.find(e.empNo);
            if (it == inputs.end())
                continue;  // no longer employed in the period: no Mondays
            try {
                std::vector<NiLine> lines = niLinesOfStoredRun(ctx, it->second);
                for (const NiLine& l : lines) {
                    first = qMin(first, l.monday);
                    last = qMax(last, l.monday);
                }
                expected[e.empNo] = std::move(lines);
            } catch (const std::exception& ex) {
                // An engine failure counts as a mismatch. The employee is left out of `expected`,
                // so he is neither compared nor repaired.
                result.list << text + QStringLiteral("   -  ") + QString::number(e.empNo) + QStringLiteral(" - ") +
                                   QString::fromUtf8(ex.what());
                ++result.mismatched;
            }
        }

        // The break-down as it stands: every row of the employees' Mondays
        // (whatever the run), and this run's employee total.
        std::set<std::pair<int, QDate>> present;
        db::Query have = m_db.query(QStringLiteral("select EmpNo, Mon from tblRunsNi where Mon between ? and ?"));
        have.bind(first).bind(last).exec();
        while (have.next())
            present.insert({have.integer(QStringLiteral("EmpNo")), have.date(QStringLiteral("Mon"))});
        std::map<int, Money> stored;
        db::Query totals = m_db.query(QStringLiteral("select EmpNo, sum(EmpRate) as tot from tblRunsNi where RYear = ? "
                                                     "and RunNo = ? group by EmpNo"));
        totals.bind(year).bind(runNo).exec();
        while (totals.next())
            stored[totals.integer(QStringLiteral("EmpNo"))] = totals.money(QStringLiteral("tot"));

        for (const auto& [emp, lines] : expected) {
            const EmployeeInputs& in = inputs.at(emp);
            std::vector<NiLine> missing;
            Money missingTotal;
            for (const NiLine& l : lines) {
                if (present.count({emp, l.monday}))
                    continue;
                // A Monday marked with no N.I. is listed with "-" in place of its category but
                // still counts as missing.
                const bool noNi = in.noNiMondays.count(l.monday) > 0;
                result.list << text + QStringLiteral("   -  ") + QString::number(emp) + QStringLiteral(" - ") +
                                   Format::date(l.monday) + QStringLiteral(" - ") +
                                   (noNi ? QStringLiteral("-") : l.category) + QStringLiteral(" - ") +
                                   Format::amount(l.employee, 2);
                missing.push_back(l);
                missingTotal += l.employee;
                ++result.missing;
            }
            if (missing.empty())
                continue;
            const auto niLine = in.previousLines.find(QStringLiteral("NI"));
            const Money deducted = niLine == in.previousLines.end() ? Money() : niLine->second.amount;
            const auto had = stored.find(emp);
            const Money already = had == stored.end() ? Money() : had->second;
            // Deducted comes from the previous NI line, zero when there is none. With 30.00
            // deducted, 20.00 stored and 10.00 missing, the totals agree and the lines may be
            // inserted; with 12.00 missing, the employee is a mismatch instead.
            if (already + missingTotal != deducted) {
                result.list << QString::fromLatin1(NiCheckText::kNoMatch) << QString();
                ++result.mismatched;
                continue;
            }
            // Without repair, the missing lines stay listed and counted but nothing is written.
            if (!repair)
                continue;
            // Each employee's inserts get their own transaction. A DbError here is not caught and
            // leaves earlier employees' inserts committed.
            db::Transaction tx(m_db);
            for (const NiLine& l : missing)
                m_db.exec(QStringLiteral("insert into tblRunsNi (EmpNo, EmpRate, EmployersRate, ASal, Cat, RYear, RunNo, "
                                         "Mon, Extra, MatFund) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          {emp, db::moneyValue(l.employee), db::moneyValue(l.employer), db::moneyValue(l.annualWage),
                           l.category, year, runNo, l.monday, l.extra, db::moneyValue(l.maternity)});
            tx.commit();
            result.repaired += int(missing.size());
            for (const NiLine& l : missing)
                present.insert({emp, l.monday});
        }
    }
    result.status = QString::fromLatin1(result.errorsFound() ? NiCheckText::kErrorsFound : NiCheckText::kNoErrors);
    return result;
}

}  // namespace lark::payroll
