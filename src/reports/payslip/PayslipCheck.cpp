#include "reports/payslip/PayslipCheck.h"

#include "mail/MailSender.h"

namespace lark::reports::payslip {

namespace {

// "2 Ġużeppi Borg, 3 Rita Vella" (at most six, then "and 4 more").
QString whoList(const std::vector<const EmployeeSlip*>& who)
{
    constexpr std::size_t kShown = 6;
    QStringList names;
    for (std::size_t i = 0; i < who.size() && i < kShown; ++i)
        names << QStringLiteral("%1 %2 %3").arg(who[i]->empNo).arg(who[i]->name, who[i]->surname).trimmed();
    QString text = names.join(QStringLiteral(", "));
    if (who.size() > kShown)
        text += QStringLiteral(" and %1 more").arg(who.size() - kShown);
    return text;
}

QString employees(std::size_t n) { return n == 1 ? QStringLiteral("1 employee") : QStringLiteral("%1 employees").arg(n); }

}  // namespace

QStringList missingItems(const PayslipRun& run)
{
    QStringList lines;
    if (run.company.oneLine().isEmpty())
        lines << QStringLiteral("The employer's address is not filled in (Company: Address, Street, Location, Postcode).");
    std::vector<const EmployeeSlip*> noDesignation, noHours;
    for (const EmployeeSlip& e : run.employees) {
        if (e.position.trimmed().isEmpty())
            noDesignation.push_back(&e);
        if (!e.hours.normalKnown)
            noHours.push_back(&e);
    }
    if (!noDesignation.empty())
        lines << QStringLiteral("No designation (Position) for %1: %2.")
                     .arg(employees(noDesignation.size()), whoList(noDesignation));
    if (!noHours.empty())
        lines << QStringLiteral("No weekly hours for %1, so the normal hours print as 0.00: %2.")
                     .arg(employees(noHours.size()), whoList(noHours));
    if (!run.leaveProblem.isEmpty())
        lines << QStringLiteral("The leave ledger cannot be read: annual leave is left out.");
    if (!run.publicHolidayHoursSet)
        lines << QStringLiteral("No pay field counts public-holiday hours: they print as 0.00.");
    return lines;
}

QStringList missingPasswords(const PayslipRun& run, PasswordRule rule,
                             const std::function<bool(const EmployeeSlip&)>& hasPassword)
{
    if (rule == PasswordRule::None || !hasPassword)
        return {};
    std::vector<const EmployeeSlip*> none;
    for (const EmployeeSlip& e : run.employees)
        if (mail::isUsableAddress(e.email) && !hasPassword(e))
            none.push_back(&e);
    if (none.empty())
        return {};
    return {QStringLiteral("No payslip password (%1) for %2, whose payslips will not be mailed: %3.")
                .arg(ruleCaption(rule), employees(none.size()), whoList(none))};
}

}  // namespace lark::reports::payslip
