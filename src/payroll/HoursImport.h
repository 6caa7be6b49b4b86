#pragma once
// "T&A Import" of the run screen: overtime hours and paid days read from a
// time-and-attendance spreadsheet (.xls, .xlsx or .csv) into the run's lines.
//
// For each employee of the run, the row whose employee-number cell (column
// [TA_FLD_MAP] empmap, rows 1 to 400) holds his number, spaces aside, gives
// the hours of the columns mapped to "OT1".."OT5" and "PYD". Each value is
// written to tblRuns.Hrs of the line of the same field, to two decimals;
// the "PYD" value goes to the line "PRTD", at the employee's OT1 rate of the
// run. The caller then processes again every employee changed. An empty
// cell reads as 0 hours; a text that is a plain number reads as that number;
// a date, a time, another text, a truth value or an error is no number.
//
// All or nothing: a sheet that cannot be read, a column setting that names
// no column, or any cell of a run employee's row that is not a number means
// nothing is written; the result lists every such problem. Employee numbers
// that are not on the sheet are listed too but do not stop the others. The
// writes run in one transaction.

#include "core/Money.h"
#include "core/Settings.h"
#include "database/Database.h"
#include "sheets/Sheet.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace lark::payroll {

// What the run screen asks with: prompter().chooseFile(kHoursFileCaption, {},
// kHoursFileFilter, false); cancelling shows kHoursImportAborted.
inline constexpr const char* kHoursFileCaption = "Select Time & Attendance Report";
inline constexpr const char* kHoursFileFilter =
    "Time & Attendance Reports (*.xls *.xlsx *.csv);;Microsoft Excel Files (*.xls *.xlsx);;"
    "Comma-separated Files (*.csv)";
inline constexpr const char* kHoursImportAborted = "Aborted !!";

// Rows searched for employee numbers.
inline constexpr int kHoursLastRow = 400;

struct HoursImportProblem {
    enum class Kind {
        Unreadable,        // the file: nothing written
        BadSetting,        // a column setting naming no column: nothing written
        UnreadableCell,    // a cell of an employee's row: nothing written
        Database,          // the writes failed and were undone: nothing written
        NotFound,          // an employee of the run not on the sheet
        AfterLastRow,      // an employee found only after row 400
        Duplicate,         // an employee number on more than one row
        NoLine,            // the run has no line for a value read
    };
    Kind kind = Kind::Unreadable;
    int empNo = 0;   // 0 when about no one employee
    QString cell;    // "C12", when about a cell
    QString text;    // the message, complete

    // True for the problems that mean nothing was written.
    bool stopsImport() const
    {
        return kind == Kind::Unreadable || kind == Kind::BadSetting || kind == Kind::UnreadableCell ||
               kind == Kind::Database;
    }
};

// The hours of one employee as read from the sheet, and what was written.
struct EmployeeHours {
    int empNo = 0;
    int row = 0;                        // his row on the sheet
    std::map<QString, double> hours;    // field code ("OT1".."OT5", "PRTD") -> hours, two decimals
    std::optional<Money> prtdRate;      // the OT1 rate given to "PRTD", when a "PYD" value was read
    QStringList written;                // field codes whose line was updated
    bool changed() const { return !written.isEmpty(); }
};

// The sheet's columns, from [TA_FLD_MAP].
struct HoursColumns {
    int employee = 0;                  // column of employee numbers
    std::map<QString, int> fields;     // "OT1".."OT5", "PYD" -> column
};

struct HoursImportResult {
    QString file;
    bool readable = false;   // the sheet and its settings were read
    bool written = false;    // the values were stored (possibly none)
    std::vector<EmployeeHours> employees;  // those found on the sheet, in run order
    std::vector<HoursImportProblem> problems;

    bool stopped() const;
    // The employees whose lines changed: to process again.
    std::vector<int> changedEmployees() const;
    QStringList problemTexts() const;
    // One message for the user: what was done, then the problems (the list
    // cut after `maxLines` lines with a count of the rest).
    QString summary(int maxLines = 40) const;
};

// The columns of [TA_FLD_MAP]: empmap (default "A") and the keys "OT1" ..
// "OT5" and "PYD" that name a column. A setting that is not a column adds a
// BadSetting problem; a key's value is ignored without one when "usemap" is
// on (the keys then name columns of tbleHrs for the run).
HoursColumns hoursColumns(const Settings& settings, std::vector<HoursImportProblem>& problems);

// The hours of each employee of the run on the sheet (no database): rows 1
// to kHoursLastRow of the employee column, cells matched on their trimmed
// text. Adds the problems found.
std::vector<EmployeeHours> readHours(const sheets::Sheet& sheet, const HoursColumns& columns,
                                     const std::vector<int>& runEmployees,
                                     std::vector<HoursImportProblem>& problems);

// Reads the file and, when it and every cell needed could be read, writes
// the hours into run `runNo` of `year` in one transaction.
HoursImportResult importHours(db::Database& db, const Settings& settings, const QString& file, int year, int runNo,
                              const std::vector<int>& runEmployees);

}  // namespace lark::payroll
