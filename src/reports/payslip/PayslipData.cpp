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

namespace {

// Reads one run's payslips step by step: each step one query over the whole
// run, filling the slips of the employees found by the first.
class PayslipLoader {
public:
    PayslipLoader(db::Database& db, const PayslipRequest& request, int firstEmp, int lastEmp, bool leaveWholeYear)
        : m_db(db), m_filter(employeeFilter(request, firstEmp, lastEmp))
    {
        m_run.frq = request.frq.toUpper();
        m_run.year = request.year;
        m_run.runNo = request.runNo;
        m_leaveWholeYear = leaveWholeYear;
    }

    PayslipRun load()
    {
        readRun();
        readCompany();
        readLastButOne();
        readLines();
        readEmployees();
        readTexts();
        readOvertime();
        readYearToDate();
        readNonCash();
        readEmployerContributions();
        readSalaries();
        readLeave();
        m_run.employees.reserve(m_slips.size());
        for (auto& [emp, e] : m_slips)
            m_run.employees.push_back(std::move(e));
        return std::move(m_run);
    }

private:
    EmployeeSlip* findSlip(int emp)
    {
        const auto it = m_slips.find(emp);
        return it == m_slips.end() ? nullptr : &it->second;
    }

    void readRun()
    {
        auto q = m_db.query(QStringLiteral("select Datefrom, Dateto, Final from tblPayrun "
                                           "where FRQ = ? and RYear = ? and RunNo = ? order by RunId"));
        q.bind(m_run.frq).bind(m_run.year).bind(m_run.runNo).exec();
        if (!q.next())
            throw db::DbError(QStringLiteral("There is no payroll run %1 of %2 for the frequency \"%3\".")
                                  .arg(m_run.runNo)
                                  .arg(m_run.year)
                                  .arg(m_run.frq));
        m_run.from = q.date(QStringLiteral("Datefrom"));
        m_run.to = q.date(QStringLiteral("Dateto"));
        m_run.final = q.boolean(QStringLiteral("Final"));
        m_run.leaveDate = m_leaveWholeYear ? QDate(m_run.year, 12, 31) : m_run.to;
    }

    void readCompany()
    {
        auto q = m_db.query(QStringLiteral("select CmpName, Eur_State, Address, Street, Location, Postcode, PENo, VATNO "
                                           "from tblCmp order by CmpId"));
        q.exec();
        if (q.next()) {
            m_run.companyName = q.text(QStringLiteral("CmpName"));
            m_run.company.address = q.text(QStringLiteral("Address"));
            m_run.company.street = q.text(QStringLiteral("Street"));
            m_run.company.location = q.text(QStringLiteral("Location"));
            m_run.company.postcode = q.text(QStringLiteral("Postcode"));
            m_run.company.peNo = q.text(QStringLiteral("PENo"));
            m_run.company.vatNo = q.text(QStringLiteral("VATNO"));
            m_run.eurState = q.isNull(QStringLiteral("Eur_State")) ? 2 : q.integer(QStringLiteral("Eur_State"));
        }
    }

    void readLastButOne()
    {
        // The last-but-one line kind: the second row in descending order.
        auto q = m_db.query(QStringLiteral("select SortOrder from tblPayslip order by SortOrder desc"));
        q.exec();
        if (q.next() && q.next()) {
            m_run.lastButOneSortOrder = q.integer(QStringLiteral("SortOrder"));
            m_run.hasLastButOne = true;
        }
    }

    // The payslip lines of every employee of the run.
    void readLines()
    {
        auto q = m_db.query(
            QStringLiteral("select tr.EmpNo, ps.PaySlipCode, ps.PaysipDesc, ps.SortOrder, ps.Break, ps.HideIfZero, "
                           "ps.showMyText, tf.FieldOper, cast(sum(tr.Amount) as bigint) as Amt, "
                           "cast(sum(tr.Rate) as bigint) as Rt, sum(tr.Hrs) as Unt "
                           "from tblPayslip ps "
                           "join tblFields tf on tf.Payslip = ps.PaySlipCode "
                           "join tblRuns tr on tr.FieldCode = tf.FieldCode "
                           "join tblRunsEmpSet s on s.EmpNo = tr.EmpNo and s.RunYear = tr.RunYear and s.RunNo = tr.RunNo "
                           "where tr.RunNo = ? and tr.RunYear = ? and tr.Frq = ?") +
            m_filter.sql +
            QStringLiteral(" group by tr.EmpNo, ps.PaySlipCode, ps.PaysipDesc, ps.SortOrder, ps.Break, ps.HideIfZero, "
                           "ps.showMyText, tf.FieldOper "
                           "order by tr.EmpNo, ps.SortOrder, ps.PaySlipCode, tf.FieldOper"));
        q.bind(m_run.runNo).bind(m_run.year).bind(m_run.frq);
        bindAll(q, m_filter.values);
        q.exec();
        while (q.next()) {
            const int emp = q.integer(QStringLiteral("EmpNo"));
            EmployeeSlip& e = m_slips[emp];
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

    // The employees: master record and the run's parameters.
    void readEmployees()
    {
        auto q = m_db.query(QStringLiteral("select e.EmpNo, e.Name, e.Surname, e.IDno, e.Email, e.address, e.street, "
                                           "e.Locality, e.PostCode, e.NINo, s.TypId, s.DepId, s.SecId, s.WeekHours "
                                           "from tblRunsEmpSet s join tblEmp e on e.EmpNo = s.EmpNo "
                                           "where s.RunYear = ? and s.RunNo = ?") +
                          m_filter.sql + QStringLiteral(" order by e.EmpNo, s.STRID"));
        q.bind(m_run.year).bind(m_run.runNo);
        bindAll(q, m_filter.values);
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
    void readTexts()
    {
        auto q = m_db.query(QStringLiteral("select tr.EmpNo, tf.Payslip, tr.myText from tblRuns tr "
                                           "join tblFields tf on tf.FieldCode = tr.FieldCode "
                                           "where tr.RunNo = ? and tr.RunYear = ? and tr.Frq = ? "
                                           "and tr.myText is not null "
                                           "order by tr.EmpNo, tf.Fieldorder, tf.FieldCode"));
        q.bind(m_run.runNo).bind(m_run.year).bind(m_run.frq).exec();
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
        for (auto& [emp, e] : m_slips)
            for (SlipLine& l : e.lines)
                if (l.showMyText)
                    if (const auto it = texts.find({emp, l.code}); it != texts.end())
                        l.myText = it->second;
    }

    // The overtime lines.
    void readOvertime()
    {
        auto q = m_db.query(QStringLiteral("select tr.EmpNo, tf.Fieldorder, tf.FieldDesc, tr.Amount, tr.Rate, tr.Hrs "
                                           "from tblRuns tr join tblFields tf on tf.FieldCode = tr.FieldCode "
                                           "where tf.Payslip = ? and tr.RunNo = ? and tr.RunYear = ? and tr.Frq = ? "
                                           "order by tr.EmpNo, tf.Fieldorder, tr.TrId"));
        q.bind(QStringLiteral("OT")).bind(m_run.runNo).bind(m_run.year).bind(m_run.frq).exec();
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
    void readYearToDate()
    {
        QString marks;
        for (std::size_t i = 0; i < yearToDateFields().size(); ++i)
            marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        auto q = m_db.query(QStringLiteral("select EmpNo, FieldCode, cast(sum(Amount) as bigint) as ytd, "
                                           "cast(sum(case when RunNo = ? then Amount else 0 end) as bigint) as cur "
                                           "from tblRuns where RunYear = ? and RunNo <= ? and FieldCode in (") +
                          marks + QStringLiteral(") group by EmpNo, FieldCode"));
        q.bind(m_run.runNo).bind(m_run.year).bind(m_run.runNo);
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
    void readNonCash()
    {
        auto q = m_db.query(QStringLiteral("select EmpNo, cast(sum(Amount) as bigint) as amt from tblRunsFBV "
                                           "where RYear = ? and RunNo = ? and PayType = ? and Taxable = ? and Frq = ? "
                                           "group by EmpNo"));
        q.bind(m_run.year).bind(m_run.runNo).bind(QStringLiteral("Non-Cash")).bind(true).bind(m_run.frq).exec();
        while (q.next())
            if (EmployeeSlip* e = findSlip(q.integer(QStringLiteral("EmpNo"))))
                e->nonCashTaxable += q.money(QStringLiteral("amt"));
    }

    // The employer's contributions of the run: N.I. and maternity fund.
    void readEmployerContributions()
    {
        auto q = m_db.query(QStringLiteral("select EmpNo, cast(sum(EmployersRate) as bigint) as er, "
                                           "cast(sum(coalesce(MatFund, 0)) as bigint) as mat from tblRunsNi "
                                           "where RYear = ? and RunNo = ? group by EmpNo"));
        q.bind(m_run.year).bind(m_run.runNo).exec();
        while (q.next())
            if (EmployeeSlip* e = findSlip(q.integer(QStringLiteral("EmpNo")))) {
                e->employerNi += q.money(QStringLiteral("er"));
                e->maternityFund += q.money(QStringLiteral("mat"));
            }
    }

    // The salary in force on the period's first day.
    void readSalaries()
    {
        auto q = m_db.query(QStringLiteral("select EmpNo, ASal from tblSalaries where EDate <= ? and EmpNo in "
                                           "(select EmpNo from tblRunsEmpSet where RunYear = ? and RunNo = ?) "
                                           "order by EmpNo, EDate, Id"));
        q.bind(m_run.from).bind(m_run.year).bind(m_run.runNo).exec();
        while (q.next())
            if (EmployeeSlip* e = findSlip(q.integer(QStringLiteral("EmpNo"))))
                e->salaryAtStart = q.money(QStringLiteral("ASal"));  // the latest row wins
    }

    // Leave: balances up to the balance date, and what was taken in the
    // period (entitlement postings left out, sign reversed). A ledger that
    // cannot be read leaves the leave box out and says why in leaveProblem;
    // the payslips still print.
    void readLeave()
    {
        try {
            auto q = m_db.query(QStringLiteral(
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
            q.bind(m_run.leaveDate).bind(m_run.leaveDate).bind(m_run.leaveDate);
            for (int i = 0; i < 3; ++i)
                q.bind(m_run.from).bind(m_run.to).bind(QStringLiteral("ENT"));
            q.bind(m_run.year).bind(m_run.runNo).exec();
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
            for (auto& [emp, e] : m_slips) {
                const auto it = leave.find(emp);
                e.leave = it == leave.end() ? LeaveFigures() : it->second;
            }
        } catch (const db::DbError& e) {
            for (auto& [emp, slip] : m_slips)
                slip.leave.reset();
            m_run.leaveProblem = e.message();
        }
    }

    db::Database& m_db;
    const EmployeeFilter m_filter;
    bool m_leaveWholeYear = false;
    PayslipRun m_run;
    std::map<int, EmployeeSlip> m_slips;
};

}  // namespace

QString leaveLeftOutText(const QString& leaveProblem)
{
    return QStringLiteral("The leave ledger could not be read; the payslips are printed without leave balances.\r\r") +
           leaveProblem;
}

PayslipRun loadPayslipRun(db::Database& db, const PayslipRequest& request, int firstEmp, int lastEmp,
                          bool leaveWholeYear)
{
    return PayslipLoader(db, request, firstEmp, lastEmp, leaveWholeYear).load();
}

}  // namespace lark::reports::payslip
