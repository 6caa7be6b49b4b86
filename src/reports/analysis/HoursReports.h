#pragma once
// The hours reports over a range of payroll runs of one frequency:
//   - the employees' hours report: each employee's standard hours of the
//     runs set against the leave he took and the overtime he was paid,
//     grouped by sex, with sub-totals and report totals;
//   - the attendance report: the time-and-attendance hours imported for the
//     runs (tbleHrs) beside the leave ledger and the hours the payroll paid,
//     grouped by department.
// The day rules live in small pure functions below, which the tests table.

#include "core/Money.h"
#include "database/Database.h"
#include "reports/PageModel.h"
#include "reports/analysis/PayAnalysis.h"

#include <QDate>
#include <QString>

#include <array>
#include <vector>

namespace lark::reports::analysis {

inline constexpr const char* kHoursTitle = "LARK - Employees' Hours Report";
inline constexpr const char* kHoursSelectCaption = "Hours Report - Select Period";
inline constexpr const char* kAttendanceTitle = "LARK - Attendance Report";
inline constexpr const char* kAttendanceSubtitle =
    "LARK - Attendance Report (Data based on Actual Payroll Hours i.e. not Time & Attendance Hours)";
inline constexpr const char* kAttendanceNote = "Note: Planned Hours excludes Public Holiday Hours";
// Hours in a day of leave when leave is recorded in days.
inline constexpr double kHoursPerLeaveDay = 8.0;

// The hours of one day: the week's hours over the days worked (Monday to
// Friday, and Saturday and Sunday when paid), to four decimals.
double dailyHours(double weekHours, bool paySat, bool paySun);
// The days of a run the employee was employed on and that count: from the
// later of the run's start and his engagement to the earlier of the run's
// end and his termination (a null date does not limit), every Monday to
// Friday, Saturday with paySat, Sunday with paySun.
int countedDays(const QDate& runFrom, const QDate& runTo, const QDate& engaged, const QDate& terminated, bool paySat,
                bool paySun);

// The leave kinds of the ledger, in the report's order.
enum LeaveKind { Vacation, Sick, HalfSick, Special, Study, Marriage, Bereavement, Injury, Unpaid, Other, LeaveKinds };

struct HoursRow {
    int empNo = 0;
    QString name;  // "No. - Name Surname"
    QString sex, type;
    std::array<double, LeaveKinds> leave{};  // as recorded (hours, or days in days mode)
    double standardHours = 0;
    std::array<double, 5> overtime{};  // OT1 .. OT5
    bool leaveInDays = false;

    // Every kind but special leave; converted to hours in days mode.
    double leaveHours() const;
    double workedHours() const { return standardHours - leaveHours(); }
    double totalOvertime() const;
};

struct HoursOptions {
    QString frequency;
    int year = 0;
    int firstRun = 0;
    int lastRun = 0;
    bool leaveInDays = false;  // [Lve] RecTyp "Days"
};

struct HoursData {
    HoursOptions options;
    QDate from, to;  // start of the first run, end of the last
    std::vector<HoursRow> rows;  // by type, sex, name, surname
};

HoursData loadHoursReport(db::Database& db, const HoursOptions& options);
PageModel buildHoursReport(const HoursData& data, const QString& companyName);

// What the attendance report prints for one employee.
struct AttendanceInputs {
    double planned = 0, standard = 0;
    double vacation = 0, sick = 0, halfSick = 0, otherLeave = 0;  // taken, positive
    double overtimePaid = 0, deductedPaid = 0;
    double vacationOnHolidays = 0;
    int holidays = 0;
};
struct AttendanceFigures {
    double planned = 0, worked = 0, vacation = 0, sick = 0, otherLeave = 0, overtime = 0, absent = 0, standard = 0,
           theoretical = 0;
};
// The columns' rules; the year 2007 analysed from run 9 keeps its own rule
// (standard hours in place of planned, less the holidays' share).
AttendanceFigures attendanceFigures(const AttendanceInputs& in, int year, int firstRun);

struct AttendanceRow {
    int empNo = 0;
    QString name, department;
    AttendanceFigures figures;
};

struct AttendanceOptions {
    QString frequency;
    int year = 0;
    int firstRun = 0;
    int lastRun = 0;
    int depId = -1;
    bool newPagePerGroup = false;
};

struct AttendanceData {
    AttendanceOptions options;
    AnalysisData runs;  // the run line's ends
    QDate from, to;
    int holidays = 0;
    std::vector<AttendanceRow> rows;  // by department, employee
};

AttendanceData loadAttendanceReport(db::Database& db, const AttendanceOptions& options);
PageModel buildAttendanceReport(const AttendanceData& data, const QString& companyName);

}  // namespace lark::reports::analysis
