// The earnings fields: basic pay day by day, overtime, paid leave, paid
// days, commission, and the units that come from time and attendance.
#include "payroll/Engine.h"

#include "payroll/EmploymentType.h"
namespace lark::payroll {
namespace {

Money unitsAsMoney(double units) { return Money::fromRaw(qRound64(units * 10000.0)); }

// units x rate. A new line has no typed units: what it has came from the
// leave ledger or time and attendance, and is paid at once.
void unitsTimesRate(Work& w) { w.line.amount = w.line.rate.mul(unitsAsMoney(w.line.units)); }

double timeAndAttendanceValue(const Work& w, const QString& code)
{
    if (!w.in.hours)
        return 0;
    QString column;
    if (w.ctx.hoursUseMap) {
        const auto it = w.ctx.hoursMap.find(code);
        if (it == w.ctx.hoursMap.end())
            return 0;
        column = it->second;
    } else {
        static const std::map<QString, QString> fixed = {
            {QStringLiteral("OT1"), QStringLiteral("ot1")},   {QStringLiteral("OT2"), QStringLiteral("ot15")},
            {QStringLiteral("OT3"), QStringLiteral("ot20")},  {QStringLiteral("OT4"), QStringLiteral("otlm")},
            {QStringLiteral("OT5"), QStringLiteral("ot30")}};
        const auto it = fixed.find(code);
        if (it == fixed.end())
            return 0;  // PYD and SA have no column of their own
        column = it->second;
    }
    const auto v = w.in.hours->find(column.toLower());
    return v == w.in.hours->end() ? 0 : v->second;
}

void basic(Work& w)
{
    const Money rememberedRate = w.line.rate;
    const double rememberedUnits = w.line.units;
    const bool reducedHours = isReducedHours(w.in.params.typId) && w.annualSalary.isZero();
    double units = 0;
    Money total;
    Money rate = w.line.rate;
    bool extrasAdded = false;
    for (QDate day = w.employmentStart; day.isValid() && day <= w.employmentEnd; day = day.addDays(1)) {
        units += 1;
        Money dayAnnual;
        if (!w.isPaidDay(day))
            units -= 1;
        else
            dayAnnual = w.salaryOn(day);
        const Money period = periodSalary(dayAnnual, w.ctx.frequency);
        const Money daily = w.paidDays > 0 ? period.div(w.paidDays) : Money();
        total += daily;
        if (units > 0)
            rate = total.div(qint64(units));
        if (reducedHours) {
            rate = rememberedRate;
            units = rememberedUnits;
            total = rate.mul(unitsAsMoney(units));
            w.reducedHours = true;
        }
        if (w.ni && day.dayOfWeek() == Qt::Monday) {
            if (!extrasAdded) {
                w.ni->extraMondays(w);
                extrasAdded = true;
            }
            w.ni->monday(w, day, dayAnnual);
        }
    }
    w.basicTotal = total;
    w.line.units = units;
    w.line.rate = rate;
    w.line.amount = total;
}

// OT2, OT3 and OT5: the hourly rate times their factor, to cents.
Rule overtime(qint64 factorTenths)
{
    return [factorTenths](Work& w) {
        if (!w.rateFromTimeAndAttendance)
            w.line.rate = w.hourlyRate().mul(factorTenths).div(10).roundCents();
        unitsTimesRate(w);
    };
}

void overtimeAtHourlyRate(Work& w)  // OT1
{
    if (!w.rateFromTimeAndAttendance)
        w.line.rate = w.hourlyRate();
    unitsTimesRate(w);
}

void paidLeave(Work& w)  // PLV
{
    if (w.ctx.paidLeaveAutoRate)
        w.line.rate = w.hourlyRate();
    if (w.ctx.year > 2006) {
        const double before = w.line.units;
        w.line.units = w.in.params.doNotPayLeave ? 0 : w.in.paidLeaveTaken;
        if (w.line.units != before && w.in.processedAlone)
            w.notices << QStringLiteral("Paid Vac/Sick Leave for Employee No. %1 - %2 %3 has been Updated !")
                             .arg(w.in.empNo)
                             .arg(w.in.name, w.in.surname);
    }
    unitsTimesRate(w);
}

void paidDays(Work& w)  // PYD
{
    if (w.ctx.paidDaysAutoRate)
        w.line.rate = w.hourlyRate().roundCents();
    unitsTimesRate(w);
}

// COM and OT4 take the employee's default rate when he has one.
Rule defaultRate(Money RunParams::*rate)
{
    return [rate](Work& w) {
        if (!(w.in.params.*rate).isZero() && !w.rateFromTimeAndAttendance)
            w.line.rate = w.in.params.*rate;
        genericRule(w);
    };
}

}  // namespace

void timeAndAttendanceUnits(Work& w)
{
    static const QStringList codes = {QStringLiteral("OT1"), QStringLiteral("OT2"), QStringLiteral("OT3"),
                                      QStringLiteral("OT4"), QStringLiteral("OT5"), QStringLiteral("PYD"),
                                      QStringLiteral("SA")};
    const QString code = w.line.fieldCode.toUpper();
    if (!w.field || !w.field->fromTimeAndAttendance || !codes.contains(code))
        return;
    if (w.line.units != 0 && !w.ctx.forceTimeAndAttendance)
        return;
    const double value = timeAndAttendanceValue(w, code);
    if (w.field->timeAndAttendanceAmount) {
        w.line.rate = unitsAsMoney(value);  // the value is an amount
        w.line.units = 1;
        w.rateFromTimeAndAttendance = true;
    } else {
        w.line.units = value;
    }
}

void addEarningsRules(RuleSet& rules)
{
    rules.add(QStringLiteral("BASIC"), basic);
    rules.add(QStringLiteral("OT1"), overtimeAtHourlyRate);
    rules.add(QStringLiteral("OT2"), overtime(15));
    rules.add(QStringLiteral("OT3"), overtime(20));
    rules.add(QStringLiteral("OT5"), overtime(30));
    rules.add(QStringLiteral("PLV"), paidLeave);
    rules.add(QStringLiteral("PYD"), paidDays);
    rules.add(QStringLiteral("COM"), defaultRate(&RunParams::defComRate));
    rules.add(QStringLiteral("OT4"), defaultRate(&RunParams::defOtRate));
}

}  // namespace lark::payroll
