#pragma once
// National Insurance: one weekly contribution for every Monday on which the
// employee is employed, rated by category (age, employment type, weekly
// wage), plus the extra NI Mondays the user adds to a run. The "NI" line is
// the sum of the employee contributions; the employer part is kept on each
// line of the break-down (tblRunsNi).
//
// niOfMonday() rates one Monday; the engine's NiMaker, the "NI" rule (which
// rebuilds the lines from gross pay for hourly-paid and reduced-hours
// employees) and the break-down check all go through it.

#include "core/Money.h"
#include "database/Database.h"
#include "payroll/Engine.h"
#include "payroll/RateTables.h"

#include <QDate>
#include <QString>

#include <vector>

namespace lark::payroll {

// What rating a Monday reads of the employee.
struct NiPerson {
    int empNo = 0;
    QDate dob;
    bool payNi = false;
    int typId = 1;
    bool enforceNic = false;
    Money niRate;  // a fixed weekly contribution (category "S") when not 0
};

struct NiOptions {
    // A reduced-hours full-timer (type 5) of category B with EnforceNIC pays
    // weekly wage x NIC.
    bool reducedHoursRule = true;
    // The category a Monday without NI shows; empty keeps the one found.
    QString noNiCategory;
};

// Age by the calendar: under 18 (65) until the 18th (65th) birthday, so
// contributions are due for every Monday before it.
bool under18On(const QDate& dob, const QDate& day);
bool under65On(const QDate& dob, const QDate& day);

// The NI row in force on a day, from all rows by date (then as entered):
// the latest dated on or before it, the first entered of that date; all
// zeros when none.
NiRate niRateOn(const std::vector<NiRate>& rates, const QDate& day);

// The NI line of one Monday (or extra NI date) for an annual wage, rated on
// the C/D set of the person's date of birth (niSetFor). The line carries
// the employer's maternity fund contribution: MatRate of his contribution
// before rounding (for category C, of the wage times the rate), rounded once
// to cents; none when he pays no employer contribution. The caller has
// checked that an employee who pays NI has a date of birth.
NiLine niOfMonday(const NiRate& rates, const NiPerson& p, const QDate& day, Money annualWage, bool noNi,
                  const NiOptions& options = {});

// `matRate` of an employer's contribution, rounded once to cents (half up).
Money maternityOf(Money employerShare, Money matRate);

// The periods of a year a run's gross is multiplied by when the lines are
// rebuilt from gross pay: 12, 26, 52, 13.
int periodsInYear(Frequency f);

// The person as the engine's working state holds him.
NiPerson niPerson(const Work& w);

// The NI lines the engine makes for an employee in a run whose lines are
// stored: basic pay is walked again (the stored "BASIC" line stands for
// what the user typed) and the "NI" rule runs on the stored gross pay and
// statutory bonus. Used by the break-down check, so that it rates each
// Monday exactly as the engine did. Throws as the engine does (no date of
// birth, too many lines).
std::vector<NiLine> niLinesOfStoredRun(const RunContext& ctx, const EmployeeInputs& in);

// The employer's maternity fund contributions of a calendar month: the sum
// of tblRunsNi.MatFund over the N.I. lines whose Monday (Mon) falls in the
// month, whatever the run or frequency (as the month's contributions are
// taken by their Monday).
Money maternityFundOfMonth(db::Database& db, int year, int month);

// An employee's NI break-down of a run as stored (tblRunsNi), by date.
std::vector<NiLine> readNiBreakdown(db::Database& db, int empNo, int year, int runNo);
// The break-down as CSV for scripts: the header
// "Mon,Cat,EmpRate,EmployersRate,ASal,Extra", dates "dd/mm/yyyy", amounts
// with two decimals, Extra 1 or 0.
QStringList niBreakdownCsv(const std::vector<NiLine>& rows);

}  // namespace lark::payroll
