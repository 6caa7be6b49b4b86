#include "reports/payslip/PayslipData.h"

#include <algorithm>
#include <set>

namespace lark::reports::payslip {

namespace {

// The filters of the run's employees, on tblRunsEmpSet "s", as SQL text with
// "?" for each value and the values in order.
struct EmployeeFilter {
    QString sql;
    QVariantList values;
};

EmployeeFilter employeeFilter(const PayslipRequest& r, int firstEmp, int lastEmp)
{
    EmployeeFilter f;
    if (firstEmp != -1) {
        f.sql += QStringLiteral(" and s.EmpNo between ? and ?");
        f.values << std::min(firstEmp, lastEmp) << std::max(firstEmp, lastEmp);
    }
    if (r.depId != -1) {
        f.sql += QStringLiteral(" and s.DepId = ?");
        f.values << r.depId;
    }
    if (r.secId != -1) {
        f.sql += QStringLiteral(" and s.SecId = ?");
        f.values << r.secId;
    }
    return f;
}

void bindAll(db::Query& q, const QVariantList& values)
{
    for (const QVariant& v : values)
        q.bind(v);
}

}  // namespace

Money EmployeeSlip::ytd(const QString& fieldCode) const
{
    const auto it = yearToDate.find(fieldCode.toUpper());
    return it == yearToDate.end() ? Money() : it->second;
}

const std::vector<QString>& yearToDateFields()
{
    static const std::vector<QString> fields = {QStringLiteral("GROSS"), QStringLiteral("FSS"),
                                                QStringLiteral("ATAX"), QStringLiteral("NI"), QStringLiteral("NET")};
    return fields;
}

QDate runEndDate(db::Database& db, const QString& frq, int year, int runNo)
{
    auto q = db.query(QStringLiteral("select Dateto from tblPayrun where FRQ = ? and RYear = ? and RunNo = ? "
                                     "order by RunId"));
    q.bind(frq).bind(year).bind(runNo).exec();
    return q.next() ? q.date(QStringLiteral("Dateto")) : QDate();
}

PayslipRun loadPayslipRun(db::Database& db, const PayslipRequest& request, int firstEmp, int lastEmp,
                          bool leaveWholeYear)
{
    PayslipRun run;
    run.frq = request.frq.toUpper();
    run.year = request.year;
    run.runNo = request.runNo;

    {
        auto q = db.query(QStringLiteral("select Datefrom, Dateto, Final from tblPayrun "
                                         "where FRQ = ? and RYear = ? and RunNo = ? order by RunId"));
        q.bind(run.frq).bind(run.year).bind(run.runNo).exec();
        if (!q.next())
            throw db::DbError(QStringLiteral("There is no payroll run %1 of %2 for the frequency \"%3\".")
                                  .arg(run.runNo)
                                  .arg(run.year)
                                  .arg(run.frq));
        run.from = q.date(QStringLiteral("Datefrom"));
        run.to = q.date(QStringLiteral("Dateto"));
        run.final = q.boolean(QStringLiteral("Final"));
    }
    run.leaveDate = leaveWholeYear ? QDate(run.year, 12, 31) : run.to;

    {
        auto q = db.query(QStringLiteral("select CmpName, Eur_State, Address, Street, Location, Postcode, PENo, VATNO "
                                         "from tblCmp order by CmpId"));
        q.exec();
        if (q.next()) {
            run.companyName = q.text(QStringLiteral("CmpName"));
            run.company.address = q.text(QStringLiteral("Address"));
            run.company.street = q.text(QStringLiteral("Street"));
            run.company.location = q.text(QStringLiteral("Location"));
            run.company.postcode = q.text(QStringLiteral("Postcode"));
            run.company.peNo = q.text(QStringLiteral("PENo"));
            run.company.vatNo = q.text(QStringLiteral("VATNO"));
            run.eurState = q.isNull(QStringLiteral("Eur_State")) ? 2 : q.integer(QStringLiteral("Eur_State"));
        }
    }
    {
        // The last-but-one line kind: the second row in descending order.
        auto q = db.query(QStringLiteral("select SortOrder from tblPayslip order by SortOrder desc"));
        q.exec();
        if (q.next() && q.next()) {
            run.lastButOneSortOrder = q.integer(QStringLiteral("SortOrder"));
            run.hasLastButOne = true;
        }
    }

    const EmployeeFilter filter = employeeFilter(request, firstEmp, lastEmp);

    // The payslip lines of every employee of the run.
    std::map<int, EmployeeSlip> slips;
    {
        auto q = db.query(
            QStringLiteral("select tr.EmpNo, ps.PaySlipCode, ps.PaysipDesc, ps.SortOrder, ps.Break, ps.HideIfZero, "
                           "ps.showMyText, tf.FieldOper, cast(sum(tr.Amount) as bigint) as Amt, "
                           "cast(sum(tr.Rate) as bigint) as Rt, sum(tr.Hrs) as Unt "
                           "from tblPayslip ps "
                           "join tblFields tf on tf.Payslip = ps.PaySlipCode "
                           "join tblRuns tr on tr.FieldCode = tf.FieldCode "
                           "join tblRunsEmpSet s on s.EmpNo = tr.EmpNo and s.RunYear = tr.RunYear and s.RunNo = tr.RunNo "
                           "where tr.RunNo = ? and tr.RunYear = ? and tr.Frq = ?") +
            filter.sql +
            QStringLiteral(" group by tr.EmpNo, ps.PaySlipCode, ps.PaysipDesc, ps.SortOrder, ps.Break, ps.HideIfZero, "
                           "ps.showMyText, tf.FieldOper "
                           "order by tr.EmpNo, ps.SortOrder, ps.PaySlipCode, tf.FieldOper"));
        q.bind(run.runNo).bind(run.year).bind(run.frq);
        bindAll(q, filter.values);
        q.exec();
        while (q.next()) {
            const int emp = q.integer(QStringLiteral("EmpNo"));
            EmployeeSlip& e = slips[emp];
            e.empNo = emp;
            SlipLine l;
            l.code = q.text(QStringLiteral("PaySlipCode")).toUpper();
            l.desc = q.text(QStringLiteral("PaysipDesc"));
            l.sortOrder = q.integer(QStringLiteral("SortOrder"));
            l.isBreak = q.boolean(QStringLiteral("Break"));
            l.hideIfZero = q.boolean(QStringLiteral("HideIfZero"));
            l.showMyText = q.boolean(QStringLiteral("showMyText"));
            l.oper = q.text(QStringLiteral("FieldOper")).trimmed();
            l.amount = q.money(QStringLiteral("Amt"));
            l.rate = q.money(QStringLiteral("Rt"));
            l.units = q.real(QStringLiteral("Unt"));
            e.lines.push_back(std::move(l));
        }
    }

    auto findSlip = [&slips](int emp) -> EmployeeSlip* {
        const auto it = slips.find(emp);
        return it == slips.end() ? nullptr : &it->second;
    };

    // The employees: master record and the run's parameters.
    {
        auto q = db.query(QStringLiteral("select e.EmpNo, e.Name, e.Surname, e.IDno, e.Email, e.address, e.street, "
                                         "e.Locality, e.PostCode, e.NINo, s.TypId, s.DepId, s.SecId, s.WeekHours "
                                         "from tblRunsEmpSet s join tblEmp e on e.EmpNo = s.EmpNo "
                                         "where s.RunYear = ? and s.RunNo = ?") +
                          filter.sql + QStringLiteral(" order by e.EmpNo, s.STRID"));
        q.bind(run.year).bind(run.runNo);
        bindAll(q, filter.values);
        q.exec();
        while (q.next()) {
            EmployeeSlip* e = findSlip(q.integer(QStringLiteral("EmpNo")));
            if (!e)
                continue;
            e->name = q.text(QStringLiteral("Name"));
            e->surname = q.text(QStringLiteral("Surname"));
            e->idNo = q.text(QStringLiteral("IDno"));
            e->email = q.text(QStringLiteral("Email"));
            e->address = q.text(QStringLiteral("address"));
            e->street = q.text(QStringLiteral("street"));
            e->locality = q.text(QStringLiteral("Locality"));
            e->postcode = q.text(QStringLiteral("PostCode"));
            e->niNo = q.text(QStringLiteral("NINo"));
            e->weekHours = q.real(QStringLiteral("WeekHours"));
            e->typId = q.integer(QStringLiteral("TypId"));
            e->depId = q.integer(QStringLiteral("DepId"));
            e->secId = q.integer(QStringLiteral("SecId"));
        }
    }

    // The texts typed on run lines, for the line kinds that print them.
    {
        auto q = db.query(QStringLiteral("select tr.EmpNo, tf.Payslip, tr.myText from tblRuns tr "
                                         "join tblFields tf on tf.FieldCode = tr.FieldCode "
                                         "where tr.RunNo = ? and tr.RunYear = ? and tr.Frq = ? "
                                         "and tr.myText is not null "
                                         "order by tr.EmpNo, tf.Fieldorder, tf.FieldCode"));
        q.bind(run.runNo).bind(run.year).bind(run.frq).exec();
        std::map<std::pair<int, QString>, QString> texts;
        while (q.next()) {
            const QString text = q.text(QStringLiteral("myText")).trimmed();
            if (text.isEmpty())
                continue;
            QString& joined = texts[{q.integer(QStringLiteral("EmpNo")), q.text(QStringLiteral("Payslip")).toUpper()}];
            if (!joined.isEmpty())
                joined += QStringLiteral(", ");
            joined += text;
        }
        for (auto& [emp, e] : slips)
            for (SlipLine& l : e.lines)
                if (l.showMyText)
                    if (const auto it = texts.find({emp, l.code}); it != texts.end())
                        l.myText = it->second;
    }

    // The overtime lines.
    {
        auto q = db.query(QStringLiteral("select tr.EmpNo, tf.Fieldorder, tf.FieldDesc, tr.Amount, tr.Rate, tr.Hrs "
                                         "from tblRuns tr join tblFields tf on tf.FieldCode = tr.FieldCode "
                                         "where tf.Payslip = ? and tr.RunNo = ? and tr.RunYear = ? and tr.Frq = ? "
                                         "order by tr.EmpNo, tf.Fieldorder, tr.TrId"));
        q.bind(QStringLiteral("OT")).bind(run.runNo).bind(run.year).bind(run.frq).exec();
        while (q.next())
            if (EmployeeSlip* e = findSlip(q.integer(QStringLiteral("EmpNo")))) {
                OvertimeLine o;
                o.fieldOrder = q.integer(QStringLiteral("Fieldorder"));
                o.desc = q.text(QStringLiteral("FieldDesc"));
                o.amount = q.money(QStringLiteral("Amount"));
                o.rate = q.money(QStringLiteral("Rate"));
                o.hours = q.real(QStringLiteral("Hrs"));
                e->overtime.push_back(std::move(o));
            }
    }

    // Year to date up to this run number (every frequency), and this run's net.
    {
        QString marks;
        for (std::size_t i = 0; i < yearToDateFields().size(); ++i)
            marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        auto q = db.query(QStringLiteral("select EmpNo, FieldCode, cast(sum(Amount) as bigint) as ytd, "
                                         "cast(sum(case when RunNo = ? then Amount else 0 end) as bigint) as cur "
                                         "from tblRuns where RunYear = ? and RunNo <= ? and FieldCode in (") +
                          marks + QStringLiteral(") group by EmpNo, FieldCode"));
        q.bind(run.runNo).bind(run.year).bind(run.runNo);
        for (const QString& f : yearToDateFields())
            q.bind(f);
        q.exec();
        while (q.next())
            if (EmployeeSlip* e = findSlip(q.integer(QStringLiteral("EmpNo")))) {
                const QString field = q.text(QStringLiteral("FieldCode")).toUpper();
                e->yearToDate[field] += q.money(QStringLiteral("ytd"));
                if (field == u"NET")
                    e->net += q.money(QStringLiteral("cur"));
            }
    }

    // Taxable non-cash fringe benefits.
    {
        auto q = db.query(QStringLiteral("select EmpNo, cast(sum(Amount) as bigint) as amt from tblRunsFBV "
                                         "where RYear = ? and RunNo = ? and PayType = ? and Taxable = ? and Frq = ? "
                                         "group by EmpNo"));
        q.bind(run.year).bind(run.runNo).bind(QStringLiteral("Non-Cash")).bind(true).bind(run.frq).exec();
        while (q.next())
            if (EmployeeSlip* e = findSlip(q.integer(QStringLiteral("EmpNo"))))
                e->nonCashTaxable += q.money(QStringLiteral("amt"));
    }

    // The employer's contributions of the run: N.I. and maternity fund.
    {
        auto q = db.query(QStringLiteral("select EmpNo, cast(sum(EmployersRate) as bigint) as er, "
                                         "cast(sum(coalesce(MatFund, 0)) as bigint) as mat from tblRunsNi "
                                         "where RYear = ? and RunNo = ? group by EmpNo"));
        q.bind(run.year).bind(run.runNo).exec();
        while (q.next())
            if (EmployeeSlip* e = findSlip(q.integer(QStringLiteral("EmpNo")))) {
                e->employerNi += q.money(QStringLiteral("er"));
                e->maternityFund += q.money(QStringLiteral("mat"));
            }
    }

    // The salary in force on the period's first day.
    {
        auto q = db.query(QStringLiteral("select EmpNo, ASal from tblSalaries where EDate <= ? and EmpNo in "
                                         "(select EmpNo from tblRunsEmpSet where RunYear = ? and RunNo = ?) "
                                         "order by EmpNo, EDate, Id"));
        q.bind(run.from).bind(run.year).bind(run.runNo).exec();
        while (q.next())
            if (EmployeeSlip* e = findSlip(q.integer(QStringLiteral("EmpNo"))))
                e->salaryAtStart = q.money(QStringLiteral("ASal"));  // the latest row wins
    }

    // Leave: balances up to the balance date, and what was taken in the
    // period (entitlement postings left out, sign reversed). A ledger that
    // cannot be read leaves the leave box out; the payslips still print.
    try {
        auto q = db.query(QStringLiteral(
            "select EmpNo, "
            "sum(case when LeaveDate <= ? then coalesce(Vac, 0) else 0 end) as vacBF, "
            "sum(case when LeaveDate <= ? then coalesce(Sick, 0) else 0 end) as sickBF, "
            "sum(case when LeaveDate <= ? then coalesce(Special, 0) else 0 end) as specialBF, "
            "sum(case when LeaveDate between ? and ? and coalesce(Oper, '') <> ? then -coalesce(Vac, 0) else 0 end) "
            "as vacNow, "
            "sum(case when LeaveDate between ? and ? and coalesce(Oper, '') <> ? then -coalesce(Sick, 0) else 0 end) "
            "as sickNow, "
            "sum(case when LeaveDate between ? and ? and coalesce(Oper, '') <> ? then -coalesce(Special, 0) else 0 "
            "end) as specialNow "
            "from tblLveTrans where EmpNo in "
            "(select EmpNo from tblRunsEmpSet where RunYear = ? and RunNo = ?) group by EmpNo"));
        q.bind(run.leaveDate).bind(run.leaveDate).bind(run.leaveDate);
        for (int i = 0; i < 3; ++i)
            q.bind(run.from).bind(run.to).bind(QStringLiteral("ENT"));
        q.bind(run.year).bind(run.runNo).exec();
        std::map<int, LeaveFigures> leave;
        while (q.next()) {
            LeaveFigures f;
            f.vacation = q.real(QStringLiteral("vacBF"));
            f.sick = q.real(QStringLiteral("sickBF"));
            f.special = q.real(QStringLiteral("specialBF"));
            f.vacationTaken = q.real(QStringLiteral("vacNow"));
            f.sickTaken = q.real(QStringLiteral("sickNow"));
            f.specialTaken = q.real(QStringLiteral("specialNow"));
            leave[q.integer(QStringLiteral("EmpNo"))] = f;
        }
        for (auto& [emp, e] : slips) {
            const auto it = leave.find(emp);
            e.leave = it == leave.end() ? LeaveFigures() : it->second;
        }
    } catch (const db::DbError&) {
        for (auto& [emp, e] : slips)
            e.leave.reset();
    }

    run.employees.reserve(slips.size());
    for (auto& [emp, e] : slips)
        run.employees.push_back(std::move(e));
    return run;
}

}  // namespace lark::reports::payslip
