#pragma once
// The leave program's printed reports on the report engine: the leave
// statement of one employee, the leave balances with what was available in
// the period, the leave taken by department, the negative vacation and sick
// balances, and who is on leave grouped by date or by employee. Loading
// reads the ledger; building lays out pages and touches no database.

#include "leave/Ledger.h"
#include "reports/PageModel.h"

#include <QDate>

#include <utility>
#include <vector>

namespace lark::reports::leave {

// The caption of the question the reports by department put first.
inline const QString kChooseDepartmentCaption = QStringLiteral("Select a Department");

using lark::leave::Amounts;

// The printed statement: title "Leave Statement as from FROM to TO", the
// employee line, "Balance b/f", one line per row (amounts as stored, "ENT"
// lines on yellow) and "Balance".
PageModel buildLeaveStatementReport(const QString& companyName, const lark::leave::ListedEmployee& employee,
                                    const lark::leave::Statement& statement, const QDate& from, const QDate& to,
                                    const QDate& printedOn);

struct BalanceLine {
    int empNo = 0;
    QString name;
    QString surname;
    Amounts balance{};    // up to and including To
    Amounts available{};  // before From, plus the entitlements From..To
};
// `department` -1 for all; `showTerminated` false lists only employees not
// terminated on `today`.
std::vector<BalanceLine> loadLeaveBalances(db::Database& db, const QDate& from, const QDate& to, int department,
                                           bool showTerminated, const QDate& today);
// " [All Departments]" or " [Department: NAME]".
QString departmentSuffix(db::Database& db, int department);
PageModel buildLeaveBalancesReport(const QString& companyName, const std::vector<BalanceLine>& lines,
                                   const QDate& from, const QDate& to, const QString& suffix, const QDate& printedOn);

struct OnLeaveLine {
    QDate date;
    int empNo = 0;
    QString empName;
    Amounts amounts{};  // as stored
};
// Rows between the dates that are neither entitlements nor resets, by date
// then employee.
std::vector<OnLeaveLine> loadOnLeave(db::Database& db, const QDate& from, const QDate& to);
// "[ 8.00 Vacation, 4.00 Sick ]": leave taken per type with an amount, in
// the order vacation, sick, half sick, marriage, injury, special, study,
// bereavement, unpaid, other.
QString leaveText(const Amounts& stored);
// "No Employee is recorded as having leave between D1 and D2" when empty.
QString noLeaveMessage(const QDate& from, const QDate& to);
PageModel buildOnLeaveByDateReport(const QString& companyName, const std::vector<OnLeaveLine>& lines,
                                   const QDate& from, const QDate& to, const QDate& printedOn);

// The same rows by employee, then date.
std::vector<OnLeaveLine> loadOnLeaveByEmployee(db::Database& db, const QDate& from, const QDate& to);
// Each employee's dates with the leave text, closed by "Number of Leave Days
// for NAME : N".
PageModel buildOnLeaveByEmployeeReport(const QString& companyName, const std::vector<OnLeaveLine>& lines,
                                       const QDate& from, const QDate& to, const QDate& printedOn);

// The departments the chooser lists, by name: (DepId, Department).
std::vector<std::pair<int, QString>> departments(db::Database& db);

struct TakenLine {
    int empNo = 0;
    QString name;
    QString surname;
    QString department;  // empty for an employee without one
    Amounts taken{};     // leave taken: the negated sums of the rows that are not entitlements
};
// Leave taken between the dates (both included) by every row that is not an
// entitlement, reset rows included; by department, then employee.
std::vector<TakenLine> loadLeaveTaken(db::Database& db, const QDate& from, const QDate& to, int department);
// Grouped by department ("Department:") with the sums in each group's
// footer, and "Grand Totals" at the end.
PageModel buildLeaveTakenReport(const QString& companyName, const std::vector<TakenLine>& lines, const QDate& from,
                                const QDate& to, const QString& suffix, const QDate& printedOn);
// The sums of a type over lines.
Amounts totalTaken(const std::vector<TakenLine>& lines);

struct NegativeLine {
    int empNo = 0;
    QString name;
    QString surname;
    double vacation = 0;
    double sick = 0;
    double halfSick = 0;
};
// Employees in employment in To's year with at least one of the vacation,
// sick and half-sick balances up to To below 0.
std::vector<NegativeLine> loadNegativeBalances(db::Database& db, const QDate& to, int department);
// A balance as the report prints it: "-" when above 0, else "0.00".
QString negativeBalanceText(double balance);
PageModel buildNegativeBalancesReport(const QString& companyName, const std::vector<NegativeLine>& lines,
                                      const QDate& to, const QString& suffix, const QDate& printedOn);

}  // namespace lark::reports::leave
