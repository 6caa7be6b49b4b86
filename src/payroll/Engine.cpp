#include "payroll/Engine.h"

namespace lark::payroll {

Work::Work(const RunContext& c, const EmployeeInputs& i) : ctx(c), in(i)
{
    dot = (i.dot.isValid() && i.dot <= c.to) ? i.dot : QDate();
    employmentStart = i.doe.isValid() && i.doe > c.from ? i.doe : c.from;
    employmentEnd = dot.isValid() && dot < c.to ? dot : c.to;
    annualSalary = salaryOn(employmentStart);
    if (annualSalary.isZero())
        annualSalary = salaryOn(employmentEnd);
    paidDays = paidDaysOf(c.from, c.to, i.params.paySat, i.params.paySun);
}

Money Work::salaryOn(const QDate& day) const
{
    Money found;
    QDate best;
    for (const SalaryChange& s : in.salaries)
        if (s.from.isValid() && s.from <= day && (!best.isValid() || s.from >= best)) {
            best = s.from;
            found = s.annual;
        }
    return found;
}

Money Work::hourlyRate() const
{
    // WeekHours of 0 counts as 1; the hours are a measure, so they enter the
    // sum as an exact decimal of four places.
    const double hours = in.params.weekHours == 0 ? 1.0 : in.params.weekHours;
    const qint64 hoursRaw = qRound64(hours * 10000.0);
    return annualSalary.div(52).div(Money::fromRaw(hoursRaw)).roundCents();
}

bool Work::isPaidDay(const QDate& day) const
{
    const int dow = day.dayOfWeek();
    if (dow == Qt::Saturday)
        return in.params.paySat;
    if (dow == Qt::Sunday)
        return in.params.paySun;
    return true;
}

int paidDaysOf(const QDate& from, const QDate& to, bool paySat, bool paySun)
{
    int n = 0;
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
        const int dow = d.dayOfWeek();
        if ((dow == Qt::Saturday && !paySat) || (dow == Qt::Sunday && !paySun))
            continue;
        ++n;
    }
    return n;
}

Money periodSalary(Money annual, Frequency f)
{
    // Rounded to cents, halves away from zero.
    Money share;
    switch (f) {
    case Frequency::Monthly: share = annual.mulDiv(1, 12); break;
    case Frequency::Fortnightly: share = annual.mulDiv(1, 26); break;
    case Frequency::Weekly: share = annual.mulDiv(1, 52); break;
    case Frequency::FourWeekly: share = annual.mulDiv(4, 52); break;
    }
    // mulDiv keeps four places; the period salary is then taken to cents
    // with halves away from zero, for both signs.
    const Money away = share.abs().roundCents();
    return share.isNegative() ? -away : away;
}

void RuleSet::add(const QString& code, Rule rule) { m_rules[code.toUpper()] = std::move(rule); }

const Rule* RuleSet::find(const QString& code) const
{
    const auto it = m_rules.find(code.toUpper());
    return it == m_rules.end() ? nullptr : &it->second;
}

const RuleSet& standardRules()
{
    static const RuleSet rules = [] {
        RuleSet r;
        addEarningsRules(r);
        addBonusRules(r);
        addFringeRules(r);
        return r;
    }();
    return rules;
}

const RuleSet& payrollRules()
{
    static const RuleSet rules = [] {
        RuleSet r;
        addEarningsRules(r);
        addBonusRules(r);
        addFringeRules(r);
        addTaxRules(r);
        addNiRules(r);
        return r;
    }();
    return rules;
}

std::vector<NiLine> niBreakdownRows(const std::vector<NiLine>& lines)
{
    std::vector<NiLine> rows;
    for (const NiLine& l : lines) {
        if (l.category.isEmpty() || rows.size() == kMaxNiLines)
            break;
        rows.push_back(l);
    }
    return rows;
}

void genericRule(Work& w)
{
    if (!w.line.rate.isZero()) {
        w.line.amount = w.line.rate.mul(Money::fromRaw(qRound64(w.line.units * 10000.0)));
        return;
    }
    if (w.isNew()) {
        w.line.amount = Money();
        return;
    }
    w.amountKept = true;  // a rate of 0 keeps the amount as the user typed it
}

namespace {

void applyFixed(Work& w)
{
    for (const FixedImage& f : w.in.fixed) {
        if (f.fieldCode.compare(w.line.fieldCode, Qt::CaseInsensitive) != 0)
            continue;
        if (f.isRate) {
            w.line.rate = f.amount;
            w.line.amount = f.amount.mul(Money::fromRaw(qRound64(w.line.units * 10000.0)));
        } else if (w.amountKept) {
            w.line.amount = f.amount + w.line.amount - f.posted;  // replaces what it added last time
        } else {
            w.line.amount = w.line.amount + f.amount;  // the rule worked the amount out afresh
        }
        return;
    }
}

}  // namespace

EmployeeResult computeEmployee(const RunContext& ctx, const EmployeeInputs& in, const RuleSet& rules, NiMaker* ni)
{
    Work w(ctx, in);
    w.ni = ni;
    EmployeeResult out;
    out.empNo = in.empNo;
    for (const FieldDef& f : ctx.fields) {
        const auto prev = in.previousLines.find(f.code.toUpper());
        w.field = &f;
        if (prev != in.previousLines.end()) {
            w.previous = prev->second;
            w.line = prev->second;
        } else {
            w.previous.reset();
            w.line = RunLine();
        }
        w.line.fieldCode = f.code;
        w.line.fieldOrder = f.order;
        w.line.fieldCatCode = f.catCode;
        w.amountKept = false;
        w.rateFromTimeAndAttendance = false;

        timeAndAttendanceUnits(w);
        if (const Rule* rule = rules.find(f.code))
            (*rule)(w);
        else
            genericRule(w);

        applyFixed(w);
        w.line.amount = w.line.amount.roundCents();

        const QString code = f.code.toUpper();
        if (code == u"GROSS") {
            w.line.amount = w.grossTotal;
            w.afterGross = true;
        } else if (code == u"NET") {
            w.line.amount = w.grossTotal + w.netAdjustments;
        } else {
            const Money signedAmount = f.subtracts() ? -w.line.amount : w.line.amount;
            if (w.afterGross)
                w.netAdjustments += signedAmount;
            else
                w.grossTotal += signedAmount;
        }
        out.lines.push_back(w.line);
    }
    out.ni = niBreakdownRows(w.niLines);
    out.bonusCode = w.bonusCode;
    out.notices = w.notices;
    out.gross = w.grossTotal;
    out.net = w.grossTotal + w.netAdjustments;
    return out;
}

}  // namespace lark::payroll
