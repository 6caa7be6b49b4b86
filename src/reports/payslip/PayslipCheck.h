#pragma once
// Before payslips are printed or mailed: the items the law wants on every
// payslip that the company's data leaves blank (the employer's address, a
// designation, the hours that give the normal hours, the leave ledger, a
// field for public-holiday hours), one short line each, so the clerk can
// fill them in first. Pure: reads only the run already loaded.

#include "reports/payslip/PayslipData.h"
#include "reports/payslip/PayslipSettings.h"

#include <QStringList>

#include <functional>

namespace lark::reports::payslip {

// One line per missing item; empty when the payslips lack nothing.
QStringList missingItems(const PayslipRun& run);

// For mailing under a password rule: one line naming the employees with a
// usable address whose payslip has no password to be protected with
// (`hasPassword` answers for one employee); empty when none lacks one.
QStringList missingPasswords(const PayslipRun& run, PasswordRule rule,
                             const std::function<bool(const EmployeeSlip&)>& hasPassword);

}  // namespace lark::reports::payslip
