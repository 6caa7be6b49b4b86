#pragma once
// The check made when a run is opened for processing: employees who have a
// "NET" line in the run but are no longer employees of it (engaged after
// the period, terminated before it, or moved to another frequency) are
// offered, one by one, for clearing. Two questions guard each clearing; the
// employee's rows of the run go in one transaction.

#include "database/Database.h"
#include "payroll/Engine.h"

#include <QString>

#include <vector>

namespace lark::payroll {

struct StrayRunEmployee {
    int empNo = 0;
    QString name, surname;
    QDate doe, dot;
};

// The employees with a "NET" line in the run who are not employees of it.
std::vector<StrayRunEmployee> strayRunEmployees(db::Database& db, const RunContext& run);

// Deletes the employee's rows of the run from tblRuns, tblRunsEmpSet,
// tblRunsFBV, tblRunsFixedData and tblRunsNi, all or none.
void clearRunForEmployee(db::Database& db, const RunContext& run, int empNo);

// Asks about each stray employee (caption "Checking Run Employees") and
// clears those the user confirms twice. Returns how many were cleared.
int checkRunEmployees(db::Database& db, const RunContext& run);

inline constexpr const char* kCheckingRunEmployees = "Checking Run Employees";
inline constexpr const char* kDeletionAborted = "Deletion Aborted by User !";

}  // namespace lark::payroll
