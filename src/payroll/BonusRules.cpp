// The statutory bonuses of March, June, September and December, and the
// GBON line that pays them.
#include "payroll/Engine.h"

#include <stdexcept>

namespace lark::payroll {
namespace {

struct Window {
    QDate first;
    QDate last;
};

Window accrualWindow(const QString& code, int year, int offset)
{
    if (code == u"MAR")
        return {QDate(year + offset - 1, 10, 1), QDate(year + offset, 3, 31)};
    if (code == u"JUN")
        return {QDate(year, 1, 1), QDate(year, 6, 30)};
    if (code == u"SEP")
        return {QDate(year, 4, 1), QDate(year, 9, 30)};
    return {QDate(year, 7, 1), QDate(year, 12, 31)};  // DEC
}

// The most one half-year pays: the bonus set's maximum (121.16 for the
// weekly allowance since 2016). A set without one: its full rate when paid
// pro rata by days (the rate is the half-year's amount), else 52.00 (March,
// September) or 58.00 (June, December) liri, in euro the same divided by
// 0.4293 to four places.
Money cap(const QString& code, const BonusTerms& terms, bool lira)
{
    if (!terms.max.isZero())
        return terms.max;
    if (terms.payDay < 1 || terms.payDay > 7)
        return terms.rate;
    const Money liri = Money::fromUnits(code == u"MAR" || code == u"SEP" ? 52 : 58);
    return lira ? liri : liri.div(Money::fromRaw(4293));
}

int weekdaysBetween(const QDate& from, const QDate& to, int qtDayOfWeek)
{
    int n = 0;
    for (QDate d = from; d <= to; d = d.addDays(1))
        if (d.dayOfWeek() == qtDayOfWeek)
            ++n;
    return n;
}

}  // namespace

Money statutoryBonus(Work& w, const BonusCode& b)
{
    const int y = w.ctx.year;
    int offset = 0;
    bool alreadyPaid = b.paidThisYear;
    // MAR of an employee engaged after September is next year's bonus.
    if (b.code == u"MAR" && QDate(y, 9, 30) < w.employmentStart) {
        offset = 1;
        alreadyPaid = b.paidNextYear;
    }
    const int issueDay = b.terms.issueDay == 0 ? 12 : b.terms.issueDay;
    const QDate issue = b.customMonth >= 1 && b.customMonth <= 12
        ? QDate(y, b.customMonth, issueDay)
        : QDate(y + (b.code == u"MAR" ? offset : 0), bonusMonth(b.code), issueDay);
    if (!issue.isValid())
        throw std::invalid_argument(QStringLiteral("The issue day %1 of the bonus %2 is not a date in its month.")
                                        .arg(issueDay)
                                        .arg(b.code)
                                        .toStdString());
    const bool issuedInRun = issue >= w.ctx.from && issue <= w.ctx.to;
    if (issuedInRun && !alreadyPaid)
        w.bonusCode = b.code;
    if (alreadyPaid || !(issuedInRun || w.dot.isValid()))
        return {};

    const Window win = accrualWindow(b.code, y, offset);
    if (w.dot.isValid() && w.dot < win.first)
        return {};
    const qint64 windowDays = win.first.daysTo(win.last) + 1;
    const QDate from = w.in.doe.isValid() && w.in.doe > win.first ? w.in.doe : win.first;
    const QDate to = w.dot.isValid() && w.dot < win.last ? w.dot : win.last;
    // Engaged after the window ended: nothing accrued (never a negative bonus).
    const qint64 daysEmployed = qMax<qint64>(0, from.daysTo(to) + 1);
    Money bonus;
    if (b.terms.payDay >= 1 && b.terms.payDay <= 7) {
        const int qtDay = b.terms.payDay == 1 ? Qt::Sunday : b.terms.payDay - 1;  // 1 Sunday ... 7 Saturday
        bonus = b.terms.rate.mul(qint64(daysEmployed > 0 ? weekdaysBetween(from, to, qtDay) : 0));
    } else {
        bonus = b.terms.rate.mulDiv(daysEmployed, windowDays).roundCents();
    }
    bonus = qMin(bonus, cap(b.code, b.terms, w.ctx.lira));

    if (!w.ctx.bonusProRataDisabled) {
        const int type = w.in.params.typId;
        if (type == 3 || type == 4)
            bonus = bonus.mul(Money::fromRaw(5000));  // x 0.5
        else if (w.in.params.weekHours < 40)
            bonus = bonus.mul(Money::fromRaw(qRound64(w.in.params.weekHours * 250.0)));  // x hours x 0.025
    }
    if (!w.in.params.payBon)
        return {};
    return bonus;
}

void addBonusRules(RuleSet& rules)
{
    rules.add(QStringLiteral("GBON"), [](Work& w) {
        Money total;
        for (const BonusCode& b : w.ctx.bonuses)
            total += statutoryBonus(w, b);
        w.line.amount = total.roundCents();
        w.line.units = 0;
        w.line.rate = Money();
        if (!w.ctx.payNiOnBonus)
            w.bonusExcludedFromNi = w.line.amount;
    });
}

}  // namespace lark::payroll
