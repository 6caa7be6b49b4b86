#pragma once
// The NI break-down check: over the final runs of one year and frequency,
// the NI lines the engine makes for each employee of each run are made
// again (with the engine's own rules, from the run's stored parameters and
// lines) and every one that has no row in the break-down (tblRunsNi) for
// its employee and Monday is listed. With repair, the missing rows are
// written, an employee's rows together, and only when they reconcile: the
// rows already there plus the missing ones must add up to the run's "NI"
// line, so a repair can never put in the break-down what was not deducted.

#include "core/Money.h"
#include "core/Settings.h"
#include "database/Database.h"
#include "payroll/Frequency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace lark::payroll {

namespace NiCheckText {
inline constexpr const char* kCaption = "N.I. Break-Down Check Routine";
inline constexpr const char* kBackupWarning =
    "Make sure that you have a Backup Copy of your Data Before selecting this Option !";
inline constexpr const char* kBackupQuestion =
    "Make sure that you have a Backup Copy of your Data Before selecting this Option !\r\rContinue ?";
inline constexpr const char* kNoMatch = "New Calculation does not Match Run Data !";
inline constexpr const char* kErrorsFound = " Scan Complete. << Errors Found ! >>";
inline constexpr const char* kNoErrors = " Scan Complete. No Errors Found !";
// "Checking Year Y Run No R"
QString checking(int year, int runNo);
// "Emp: E not found ! Aborting !"
QString notFound(int empNo);
}  // namespace NiCheckText

struct NiCheckResult {
    QStringList list;    // the lines of "Errors Found (Missing N.I. Break-Down)"
    QString status;      // the status line at the end
    int missing = 0;     // break-down rows found missing
    int repaired = 0;    // rows written
    int mismatched = 0;  // employees whose rows do not reconcile (not repaired)
    bool aborted = false;
    QString abortMessage;  // when aborted: shown to the user as an error
    bool errorsFound() const { return missing > 0 || mismatched > 0 || aborted; }
};

class NiBreakdownCheck {
public:
    NiBreakdownCheck(db::Database& db, const Settings& settings) : m_db(db), m_settings(settings) {}

    // Checks (and with `repair` mends) the final runs of `year` and `f`.
    // `status` is told "Checking Year Y Run No R" as each run starts.
    // Throws DbError when the database fails (rows of an employee already
    // repaired stay; his own are written together or not at all).
    NiCheckResult run(int year, Frequency f, bool repair, const std::function<void(const QString&)>& status = {});

private:
    db::Database& m_db;
    const Settings& m_settings;
};

}  // namespace lark::payroll
