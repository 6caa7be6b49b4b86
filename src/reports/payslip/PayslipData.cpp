#include "reports/payslip/PayslipData.h"

#include "leave/Ledger.h"
#include "leave/PublicHolidays.h"
#include "payroll/EmploymentType.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/RunResults.h"
#include "records/Company.h"
#include "records/Employee.h"
#include "reports/payslip/PayslipSettings.h"

#include <cmath>

#include <algorithm>
#include <set>
#include <tuple>

namespace lark::reports::payslip {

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
    const auto f = payroll::frequencyFromCode(frq);
    if (!f)
        return {};
    const auto run = payroll::PayrunRepository(db).find(*f, year, runNo);
    return run ? run->dateTo : QDate();
}

QString CompanyLines::oneLine() const
{
    QStringList parts;
    for (const QString& p : {address, street})
        if (!p.trimmed().isEmpty())
            parts << p.trimmed();
    QString place = location.trimmed();
    if (!postcode.trimmed().isEmpty())
        place += (place.isEmpty() ? QString() : QStringLiteral(" ")) + postcode.trimmed();
    if (!place.isEmpty())
        parts << place;
    return parts.join(QStringLiteral(", "));
}

double standardHours(double weekHours, bool paySat, bool paySun, const QDate& from, const QDate& to,
                     const QDate& engaged, const QDate& terminated, const std::set<QDate>& holidays)
{
    if (!(weekHours > 0) || !from.isValid() || !to.isValid())
        return 0;
    const double daily = std::round(weekHours / (5 + (paySat ? 1 : 0) + (paySun ? 1 : 0)) * 10000.0) / 10000.0;
    const QDate first = engaged.isValid() && engaged > from ? engaged : from;
    const QDate last = terminated.isValid() && terminated < to ? terminated : to;
    double hours = 0;
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1)) {
        const int dow = d.dayOfWeek();
        const bool counted = dow <= 5 || (dow == 6 && paySat) || (dow == 7 && paySun);
        if (counted && !holidays.count(d))
            hours += daily;
    }
    return hours;
}

namespace {

// A payslip line kind of the layout (tblPayslip).
struct LineKind {
    QString desc;
    int sortOrder = 0;
    bool isBreak = false;
    bool hideIfZero = false;
    bool showMyText = false;
};

// Reads one run's payslips step by step, each step one read over the whole
// run, filling the slips of the employees that have payslip lines.
class PayslipLoader {
public:
    PayslipLoader(db::Database& db, const PayslipRequest& request, int firstEmp, int lastEmp, bool leaveWholeYear)
        : m_db(db), m_results(db), m_leaveInDays(request.leaveInDays)
    {
        m_run.frq = request.frq.toUpper();
        m_run.year = request.year;
        m_run.runNo = request.runNo;
        m_leaveWholeYear = leaveWholeYear;
        m_who.firstEmp = firstEmp;
        m_who.lastEmp = firstEmp == -1 ? -1 : lastEmp;
        m_who.depId = request.depId;
        m_who.secId = request.secId;
    }

    PayslipRun load()
    {
        readRun();
        readCompany();
        readLayout();
        readLines();
        readSetups();
        readEmployees();
        readYearToDate();
        readBenefitsAndContributions();
        readSalaries();
        readHours();
        readLeave();  // last: a ledger that fails leaves the transaction, if any, unusable
        settleNormalHours();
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
        const auto f = payroll::frequencyFromCode(m_run.frq);
        const auto run = f ? payroll::PayrunRepository(m_db).find(*f, m_run.year, m_run.runNo) : std::nullopt;
        if (!run)
            throw db::DbError(QStringLiteral("There is no payroll run %1 of %2 for the frequency \"%3\".")
                                  .arg(m_run.runNo)
                                  .arg(m_run.year)
                                  .arg(m_run.frq));
        m_run.from = run->dateFrom;
        m_run.to = run->dateTo;
        m_run.final = run->final;
        m_run.leaveDate = m_leaveWholeYear ? QDate(m_run.year, 12, 31) : m_run.to;
    }

    void readCompany()
    {
        const records::CompanyRecord c = records::CompanyRepository(m_db).load();
        m_run.companyName = c.cmpName;
        m_run.company.address = c.address;
        m_run.company.street = c.street;
        m_run.company.location = c.location;
        m_run.company.postcode = c.postcode;
        m_run.company.peNo = c.peNo;
        m_run.company.vatNo = c.vatNo;
        m_run.eurState = c.cmpId == 0 ? 2 : c.eurState;
    }

    // The payslip's own layout: the line kinds, and the last-but-one kind
    // (the second row in descending order).
    void readLayout()
    {
        auto q = m_db.query(QStringLiteral("select PaySlipCode, PaysipDesc, SortOrder, Break, HideIfZero, showMyText "
                                           "from tblPayslip order by SortOrder desc"));
        q.exec();
        int row = 0;
        while (q.next()) {
            const int order = q.integer(QStringLiteral("SortOrder"));
            if (++row == 2) {
                m_run.lastButOneSortOrder = order;
                m_run.hasLastButOne = true;
            }
            const QString code = q.text(QStringLiteral("PaySlipCode")).trimmed().toUpper();
            if (code.isEmpty() || m_kinds.count(code))
                continue;
            LineKind k;
            k.desc = q.text(QStringLiteral("PaysipDesc"));
            k.sortOrder = order;
            k.isBreak = q.boolean(QStringLiteral("Break"));
            k.hideIfZero = q.boolean(QStringLiteral("HideIfZero"));
            k.showMyText = q.boolean(QStringLiteral("showMyText"));
            m_kinds[code] = k;
        }
    }

    // The payslip lines: the run lines summed per payslip code and field
    // operator; the texts typed on them; the overtime box's lines.
    void readLines()
    {
        m_lines = m_results.lines(m_run.frq, m_run.year, m_run.runNo, m_who);
        struct Key {
            int emp;
            int sortOrder;
            QString code;
            QString oper;
            bool operator<(const Key& o) const
            {
                return std::tie(emp, sortOrder, code, oper) < std::tie(o.emp, o.sortOrder, o.code, o.oper);
            }
        };
        std::map<Key, SlipLine> grouped;
        std::map<std::pair<int, QString>, QString> texts;
        for (const payroll::RunLineRow& r : m_lines) {
            const auto kind = m_kinds.find(r.payslipCode);
            if (kind == m_kinds.end())
                continue;  // a field that prints on no payslip line
            const LineKind& k = kind->second;
            SlipLine& l = grouped[{r.empNo, k.sortOrder, r.payslipCode, r.fieldOper}];
            if (l.code.isEmpty()) {
                l.code = r.payslipCode;
                l.desc = k.desc;
                l.sortOrder = k.sortOrder;
                l.isBreak = k.isBreak;
                l.hideIfZero = k.hideIfZero;
                l.showMyText = k.showMyText;
                l.oper = r.fieldOper;
            }
            l.amount += r.amount;
            l.rate += r.rate;
            l.units += r.hours;
            if (!r.amount.isZero()) {
                SlipPart p;
                p.fieldCode = r.fieldCode;
                p.desc = k.showMyText && !r.myText.isEmpty() ? r.myText : r.fieldDesc;
                p.amount = r.amount;
                p.rate = r.rate;
                p.units = r.hours;
                l.parts.push_back(std::move(p));
            }
            if (!r.myText.isEmpty()) {
                QString& joined = texts[{r.empNo, r.payslipCode}];
                if (!joined.isEmpty())
                    joined += QStringLiteral(", ");
                joined += r.myText;
            }
            EmployeeSlip& e = m_slips[r.empNo];
            e.empNo = r.empNo;
            if (r.payslipCode == u"OT") {
                OvertimeLine o;
                o.fieldOrder = r.fieldOrder;
                o.desc = r.fieldDesc;
                o.amount = r.amount;
                o.rate = r.rate;
                o.hours = r.hours;
                e.overtime.push_back(std::move(o));
            }
        }
        for (auto& [key, line] : grouped) {
            if (line.showMyText)
                if (const auto it = texts.find({key.emp, key.code}); it != texts.end())
                    line.myText = it->second;
            m_slips[key.emp].lines.push_back(std::move(line));
        }
    }

    void readSetups()
    {
        for (const payroll::RunSetupRow& s : m_results.setups(m_run.year, m_run.runNo, m_who))
            if (EmployeeSlip* e = findSlip(s.empNo)) {
                e->typId = s.typId;
                e->depId = s.depId;
                e->secId = s.secId;
                e->weekHours = s.weekHours;
                e->position = s.position;
                m_setups[s.empNo] = s;
            }
    }

    // The master record: names, identity and e-mail, address; the
    // designation where the run's copy has none.
    void readEmployees()
    {
        for (auto& [emp, p] : records::EmployeeRepository(m_db).particulars(m_who.firstEmp, m_who.lastEmp)) {
            EmployeeSlip* e = findSlip(emp);
            if (!e)
                continue;
            e->name = p.name;
            e->surname = p.surname;
            e->idNo = p.idNo;
            e->email = p.email;
            e->address = p.address;
            e->street = p.street;
            e->locality = p.locality;
            e->postcode = p.postcode;
            e->niNo = p.niNo;
            if (e->position.isEmpty())
                e->position = p.position;
            m_engaged[emp] = {p.engaged, p.terminated};
        }
    }

    // Year to date up to this run number (every frequency), and this run's net.
    void readYearToDate()
    {
        QStringList fields;
        for (const QString& f : yearToDateFields())
            fields << f;
        for (const auto& [emp, byField] : m_results.yearToDate(m_run.year, m_run.runNo, fields))
            if (EmployeeSlip* e = findSlip(emp))
                for (const auto& [field, y] : byField) {
                    e->yearToDate[field] += y.total;
                    if (field == u"NET")
                        e->net += y.thisRun;
                }
    }

    void readBenefitsAndContributions()
    {
        for (const auto& [emp, amount] : m_results.nonCashTaxableBenefits(m_run.frq, m_run.year, m_run.runNo))
            if (EmployeeSlip* e = findSlip(emp))
                e->nonCashTaxable += amount;
        for (const auto& [emp, c] : m_results.employerContributions(m_run.year, m_run.runNo))
            if (EmployeeSlip* e = findSlip(emp)) {
                e->employerNi += c.ni;
                e->maternityFund += c.maternityFund;
            }
    }

    // The salary in force on the period's first day.
    void readSalaries()
    {
        for (const auto& [emp, salary] : records::EmployeeRepository(m_db).salariesInForce(m_run.from))
            if (EmployeeSlip* e = findSlip(emp))
                e->salaryAtStart = salary;
    }

    // Leave: balances up to the balance date, and what was taken in the
    // period. A ledger that cannot be read leaves the leave box out and says
    // why in leaveProblem; the payslips still print.
    void readLeave()
    {
        try {
            const auto positions = leave::LeaveLedger(m_db).positions(m_run.leaveDate, m_run.from, m_run.to);
            for (auto& [emp, e] : m_slips) {
                const auto it = positions.find(emp);
                LeaveFigures f;
                if (it != positions.end()) {
                    const leave::LeavePosition& p = it->second;
                    f.vacation = p.balance[kVac];
                    f.sick = p.balance[kSick];
                    f.special = p.balance[kSpecial];
                    f.vacationTaken = p.taken[kVac];
                    f.sickTaken = p.taken[kSick];
                    f.specialTaken = p.taken[kSpecial];
                    // Leave of every kind but special counts against the
                    // hours worked.
                    double away = 0;
                    for (int i = 0; i < leave::kLeaveTypeCount; ++i)
                        if (i != kSpecial)
                            away += p.taken[std::size_t(i)];
                    m_leaveHours[emp] = m_leaveInDays ? away * 8 : away;
                }
                e.leave = f;
            }
        } catch (const db::DbError& e) {
            for (auto& [emp, slip] : m_slips)
                slip.leave.reset();
            m_run.leaveProblem = e.message();
        }
    }

    // The hours of the period. Normal hours: the hours paid on the basic
    // line of an employee paid by the hour; else the hours planned for him
    // in the hours table, or his weekly hours over the working days of the
    // period he was employed (public holidays left out), less the leave he
    // took and the absent hours deducted. Overtime and special-rate hours:
    // the units of the run lines by the kind of their field.
    void readHours()
    {
        const HoursKinds kinds = PayslipSettingsRepository(m_db).hoursKinds();
        m_run.publicHolidayHoursSet = kinds.anySetTo(HoursKind::PublicHoliday);
        m_hoursTable = m_results.hours(m_run.frq, m_run.year, m_run.runNo);
        if (m_run.from.isValid() && m_run.to.isValid()) {
            leave::PublicHolidays pub(m_db);
            for (int y = m_run.from.year(); y <= m_run.to.year(); ++y)
                for (const leave::PublicHoliday& h : pub.ofYear(y))
                    m_holidays.insert(h.date);
        }
        for (const payroll::RunLineRow& r : m_lines) {
            EmployeeSlip* e = findSlip(r.empNo);
            if (!e)
                continue;
            if (r.payslipCode == u"BASIC")
                m_basicHours[r.empNo] += r.hours;
            if (r.fieldCode == u"PYD")
                m_absentHours[r.empNo] += r.hours;
            switch (kinds.of(r.fieldCode, r.fieldCatCode)) {
            case HoursKind::BeyondNormal:
                e->hours.beyondNormal += r.hours;
                break;
            case HoursKind::Sunday:
                e->hours.sunday += r.hours;
                break;
            case HoursKind::PublicHoliday:
                e->hours.publicHoliday += r.hours;
                break;
            case HoursKind::None:
                break;
            }
        }
    }

    // The normal hours, from what was read (no query).
    void settleNormalHours()
    {
        for (auto& [emp, e] : m_slips) {
            PayslipHours& h = e.hours;
            if (payroll::isReducedHours(e.typId) && e.salaryAtStart.isZero()) {
                h.normal = m_basicHours[emp];
                h.normalKnown = true;
                continue;
            }
            const auto row = m_hoursTable.find(emp);
            double scheduled = 0;
            if (row != m_hoursTable.end() && row->second.planned > 0) {
                scheduled = row->second.planned;
                h.normalKnown = true;
            } else if (const auto s = m_setups.find(emp); s != m_setups.end() && s->second.weekHours > 0) {
                const auto dates = m_engaged[emp];
                scheduled = standardHours(s->second.weekHours, s->second.paySat, s->second.paySun, m_run.from,
                                          m_run.to, dates.first, dates.second, m_holidays);
                h.normalKnown = true;
            }
            h.normal = std::max(0.0, scheduled - m_leaveHours[emp] - m_absentHours[emp]);
        }
    }

    static constexpr std::size_t kVac = 0, kSick = 1, kSpecial = 3;  // in leave::leaveTypes()

    db::Database& m_db;
    payroll::RunResultsReader m_results;
    const bool m_leaveInDays;
    payroll::RunEmployeeFilter m_who;
    bool m_leaveWholeYear = false;
    PayslipRun m_run;
    std::map<QString, LineKind> m_kinds;
    std::vector<payroll::RunLineRow> m_lines;
    std::map<int, EmployeeSlip> m_slips;
    std::map<int, payroll::RunSetupRow> m_setups;
    std::map<int, std::pair<QDate, QDate>> m_engaged;  // engaged, terminated
    std::map<int, double> m_leaveHours;
    std::map<int, double> m_basicHours, m_absentHours;
    std::map<int, payroll::RunHoursRow> m_hoursTable;
    std::set<QDate> m_holidays;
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
