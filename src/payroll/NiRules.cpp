// National Insurance: the NI of one Monday, the lines made while basic pay
// walks the days, and the "NI" line.
#include "payroll/NiRules.h"

#include "payroll/EmploymentType.h"
#include "core/Format.h"

#include <stdexcept>

namespace lark::payroll {

namespace {

const QString kA = QStringLiteral("A");
const QString kB = QStringLiteral("B");
const QString kC = QStringLiteral("C");
const QString kD = QStringLiteral("D");
const QString kE = QStringLiteral("E");
const QString kF = QStringLiteral("F");
const QString kS = QStringLiteral("S");

NiLine lineFor(const Work& w, const QDate& day, Money annualWage, bool extra)
{
    const NiPerson p = niPerson(w);
    if (p.payNi && !p.dob.isValid())
        throw std::invalid_argument(
            QStringLiteral("Employee No. %1 has no Date of Birth: his N.I. cannot be worked out !").arg(p.empNo).toStdString());
    NiLine l = niOfMonday(niRateOn(w.ctx.niRates, day), p, day, annualWage, w.in.noNiMondays.count(day) > 0);
    l.extra = extra;
    return l;
}

void addLine(Work& w, const NiLine& l)
{
    if (w.niLines.size() >= kMaxNiLines)
        throw std::length_error(QStringLiteral("Employee No. %1 has more than %2 N.I. lines in this run (extra N.I. "
                                               "Mondays and the Mondays of the period): remove extra N.I. Mondays.")
                                    .arg(w.in.empNo)
                                    .arg(kMaxNiLines)
                                    .toStdString());
    w.niLines.push_back(l);
    w.niTotal += l.employee;
}

class StandardNiMaker final : public NiMaker {
public:
    void extraMondays(Work& w) override
    {
        for (const QDate& day : w.in.extraNiMondays)
            addLine(w, lineFor(w, day, w.salaryOn(day), true));
    }
    void monday(Work& w, const QDate& day, Money annualWage) override
    {
        addLine(w, lineFor(w, day, annualWage, false));
    }
};

// The "NI" line. Hourly-paid employees (no basic pay) and reduced-hours
// full-timers paid by hours get their lines again from gross pay, Monday
// lines only, starting from an empty list.
void niRule(Work& w)
{
    if (w.ni && (w.basicTotal.isZero() || w.reducedHours)) {
        w.niLines.clear();
        w.niTotal = Money();
        const Money annual = (w.grossTotal - w.bonusExcludedFromNi).mul(periodsInYear(w.ctx.frequency));
        for (QDate day = w.employmentStart; day.isValid() && day <= w.employmentEnd; day = day.addDays(1))
            if (day.dayOfWeek() == Qt::Monday)
                w.ni->monday(w, day, annual);
    }
    w.line.units = 0;
    w.line.rate = Money();
    w.line.amount = w.niTotal.isNegative() ? Money() : w.niTotal;
}

}  // namespace

// Ages by the calendar: a person is 18 (65) from his 18th (65th) birthday;
// one born on 29 February has it on 28 February in a common year.
bool under18On(const QDate& dob, const QDate& day) { return day < dob.addYears(18); }
bool under65On(const QDate& dob, const QDate& day) { return day < dob.addYears(65); }

NiRate niRateOn(const std::vector<NiRate>& rates, const QDate& day)
{
    const NiRate* best = nullptr;
    for (const NiRate& r : rates)
        if (r.eDate.isValid() && r.eDate <= day && (!best || r.eDate > best->eDate))
            best = &r;  // rows come by date, then as entered: the first of a date stays
    return best ? *best : NiRate{};
}

Money maternityOf(Money employerShare, Money matRate)
{
    if (employerShare.isNegative() || matRate.isNegative())
        return Money();
    // Ten-thousandths times ten-thousandths: hundred-millionths, rounded
    // once to cents, half up.
    const __int128 product = __int128(employerShare.raw()) * matRate.raw();
    constexpr std::int64_t perCent = 1000000;
    const __int128 cents = product / perCent + (product % perCent >= perCent / 2 ? 1 : 0);
    return Money::fromCents(std::int64_t(cents));
}

NiLine niOfMonday(const NiRate& rates, const NiPerson& p, const QDate& day, Money annualWage, bool noNi,
                  const NiOptions& options)
{
    NiLine l;
    l.monday = day;
    l.annualWage = annualWage;
    const NiRate r = niSetFor(rates, p.dob);
    // The employer's contribution before it is rounded (category C at a
    // rate of the wage), which the maternity fund is a share of.
    Money employerShare;
    if (p.payNi && under65On(p.dob, day)) {
        const bool young = under18On(p.dob, day);
        const Money minimum = r.minWage.mul(52).roundCents();
        const Money maximum = r.maxWage.mul(52).roundCents();
        QString cat;
        Money employee, employer;
        if (young && annualWage <= minimum) {
            cat = kA;
            employee = r.nia.roundCents();
            employer = r.niae.roundCents();
        }
        if (!young && annualWage <= minimum) {
            cat = kB;
            employee = r.nib.roundCents();
            employer = r.nibe.roundCents();
        }
        if (annualWage > maximum) {
            cat = kD;
            employee = r.nid.roundCents();
            employer = r.nide.roundCents();
        }
        const bool student = isStudent(p.typId);
        if (student)
            cat.clear();
        const Money weekly = annualWage.div(52).roundCents();
        if (options.reducedHoursRule && isReducedHours(p.typId) && cat == kB && p.enforceNic)
            employee = weekly.mul(r.nic.roundCents()).roundCents();  // the employer part stays NIBE
        employerShare = employer;
        if (cat.isEmpty()) {
            cat = kC;
            employee = weekly.mul(r.nic.roundCents()).roundCents();
            employerShare = weekly.mul(r.nice.roundCents());  // exact: cents x a two-place rate
            employer = employerShare.roundCents();
            if (student && young) {
                cat = kE;
                employee = qMin(employee, r.nieMax);
                employer = qMin(employer, r.nieeMax);
                employerShare = qMin(employerShare, r.nieeMax);
            } else if (student) {
                cat = kF;
                employee = qMin(employee, r.nifMax);
                employer = qMin(employer, r.nifeMax);
                employerShare = qMin(employerShare, r.nifeMax);
            }
        }
        if (!p.niRate.isZero()) {
            cat = kS;
            employee = p.niRate.roundCents();
            employer = Money();
            employerShare = Money();
        }
        if (noNi) {
            employee = Money();
            employer = Money();
            if (!options.noNiCategory.isEmpty())
                cat = options.noNiCategory;
        }
        l.category = cat;
        l.employee = employee;
        l.employer = employer;
    }
    if (l.employee.isZero())
        l.employer = Money();
    if (!l.employer.isZero())
        l.maternity = maternityOf(employerShare, r.matRate);
    return l;
}

int periodsInYear(Frequency f)
{
    switch (f) {
    case Frequency::Monthly: return 12;
    case Frequency::Fortnightly: return 26;
    case Frequency::Weekly: return 52;
    case Frequency::FourWeekly: return 13;
    }
    return 12;
}

NiPerson niPerson(const Work& w)
{
    NiPerson p;
    p.empNo = w.in.empNo;
    p.dob = w.in.dob;
    p.payNi = w.in.params.payNi;
    p.typId = w.in.params.typId;
    p.enforceNic = w.in.params.enforceNic;
    p.niRate = w.in.params.niRate;
    return p;
}

NiMaker& defaultNiMaker()
{
    static StandardNiMaker maker;
    return maker;
}

void addNiRules(RuleSet& rules) { rules.add(QStringLiteral("NI"), niRule); }

std::vector<NiLine> niLinesOfStoredRun(const RunContext& ctx, const EmployeeInputs& in)
{
    Work w(ctx, in);
    w.ni = &defaultNiMaker();
    auto stored = [&](const char* code) -> std::optional<RunLine> {
        const auto it = in.previousLines.find(QString::fromLatin1(code));
        return it == in.previousLines.end() ? std::nullopt : std::optional<RunLine>(it->second);
    };
    int basicAt = -1, bonusAt = -1, niAt = -1;
    for (int i = 0; i < int(ctx.fields.size()); ++i) {
        const QString code = ctx.fields[size_t(i)].code.toUpper();
        if (code == u"BASIC" && basicAt < 0)
            basicAt = i;
        else if (code == u"GBON" && bonusAt < 0)
            bonusAt = i;
        else if (code == u"NI" && niAt < 0)
            niAt = i;
    }
    auto run = [&](int at, const char* code) {
        w.field = &ctx.fields[size_t(at)];
        w.previous = stored(code);
        w.line = w.previous.value_or(RunLine());
        w.line.fieldCode = w.field->code;
        (*payrollRules().find(QString::fromLatin1(code)))(w);
    };
    if (basicAt >= 0)
        run(basicAt, "BASIC");
    if (niAt >= 0) {
        const auto gross = stored("GROSS");
        w.grossTotal = gross ? gross->amount : Money();
        const auto bonus = stored("GBON");
        if (!ctx.payNiOnBonus && bonusAt >= 0 && bonusAt < niAt && bonus)
            w.bonusExcludedFromNi = bonus->amount;
        w.afterGross = true;
        run(niAt, "NI");
    }
    return niBreakdownRows(w.niLines);
}

Money maternityFundOfMonth(db::Database& db, int year, int month)
{
    const QDate first(year, month, 1);
    db::Query q = db.query(QStringLiteral("select cast(sum(coalesce(MatFund, 0)) as bigint) as mat from tblRunsNi "
                                          "where Mon between ? and ?"));
    q.bind(first).bind(first.addMonths(1).addDays(-1)).exec();
    return q.next() ? q.money(QStringLiteral("mat")) : Money();
}

std::vector<NiLine> readNiBreakdown(db::Database& db, int empNo, int year, int runNo)
{
    db::Query q = db.query(QStringLiteral("select Mon, EmpRate, EmployersRate, ASal, Cat, Extra, MatFund from tblRunsNi "
                                          "where EmpNo = ? and RYear = ? and RunNo = ? order by Mon, Id"));
    q.bind(empNo).bind(year).bind(runNo).exec();
    std::vector<NiLine> out;
    while (q.next()) {
        NiLine l;
        l.monday = q.date(QStringLiteral("Mon"));
        l.employee = q.money(QStringLiteral("EmpRate"));
        l.employer = q.money(QStringLiteral("EmployersRate"));
        l.annualWage = q.money(QStringLiteral("ASal"));
        l.category = q.text(QStringLiteral("Cat")).trimmed();
        l.extra = q.boolean(QStringLiteral("Extra"));
        l.maternity = q.money(QStringLiteral("MatFund"));
        out.push_back(l);
    }
    return out;
}

QStringList niBreakdownCsv(const std::vector<NiLine>& rows)
{
    QStringList out{QStringLiteral("Mon,Cat,EmpRate,EmployersRate,ASal,Extra")};
    for (const NiLine& l : rows)
        out << QStringList{Format::date(l.monday), l.category, Format::amount(l.employee, 2),
                           Format::amount(l.employer, 2), Format::amount(l.annualWage, 2),
                           l.extra ? QStringLiteral("1") : QStringLiteral("0")}
                   .join(u',');
    return out;
}

}  // namespace lark::payroll
