#pragma once
// The Mondays the user adds to an employee's NI: extra NI Mondays of a run
// (tblExtraNi: weeks of earlier periods of the year paid in this run) and
// Mondays without NI (tblNoPayMon: unpaid weeks, or a reduced-hours
// full-timer's weeks of under 8 hours). The checks and messages of their
// windows live here; the windows only show them.

#include "database/Database.h"
#include "payroll/Frequency.h"
#include "payroll/PayrollCalendar.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace lark::payroll {

// Messages of the extra NI window.
namespace ExtraNiText {
inline constexpr const char* kNotAMonday = "Date is not a Monday !";
inline constexpr const char* kFutureDate = "Cannot Accept Current && Future Dates !";
inline constexpr const char* kAlreadyPaid = "N.I. Already Paid !";
inline constexpr const char* kNotThisYear = "Date Not in Current Year !";
inline constexpr const char* kZeroWage = "Basic Wage is ZERO as on this Date. Cannot Accept!";
inline constexpr const char* kNoEmployee = "No Valid Employee. Cannot Insert/Edit !";
inline constexpr const char* kErrorOpening = "Error Opening Form !\r\r";
}  // namespace ExtraNiText

// Messages of the two windows of Mondays without NI.
namespace NoNiText {
inline constexpr const char* kNotAMonday = "Not a Valid Monday !";
inline constexpr const char* kProcessed = "Payroll already processed !";
inline constexpr const char* kSaveEdits = "Save Edits ?";
inline constexpr const char* kUseLessThan8 = "Use the \"< 8 Hours\" Button for Full-Timers with reduced Hours !";
inline constexpr const char* kOnlyReduced = "This Option is only for Full-Timers with reduced Hours !";
inline constexpr const char* kNoPayReason = "N/a";
inline constexpr const char* kUnder8Reason = "P/T < 8 Hours";
// "Date: dd/mm/yyyy already defined !"
QString alreadyDefined(const QDate& mon);
}  // namespace NoNiText

// "Date: dd/mm/yyyy already defined !" also refuses an extra NI Monday the
// run already has.

struct ExtraNiRow {
    QDate mon;
    QString reason;
    friend bool operator==(const ExtraNiRow&, const ExtraNiRow&) = default;
};

class ExtraNiRepository {
public:
    explicit ExtraNiRepository(db::Database& db) : m_db(db) {}

    // The employee's extra NI Mondays of the run, by date.
    std::vector<ExtraNiRow> rows(int empNo, int year, int runNo);

    // Why `mon` cannot be an extra NI Monday of the run starting `runFrom`
    // in `runYear` (the first check that fails), or empty when it can.
    // `replacing` is the date of the row being edited, if any.
    QString refusal(int empNo, const QDate& runFrom, int runYear, int runNo, const QDate& mon,
                    const std::optional<QDate>& replacing = std::nullopt);

    // Each checks first and throws DbError with the refusal.
    void add(int empNo, const PayrunRow& run, const ExtraNiRow& row);
    void replace(int empNo, const PayrunRow& run, const QDate& oldMon, const ExtraNiRow& row);
    void remove(int empNo, int year, int runNo, const QDate& mon);

private:
    db::Database& m_db;
};

struct NoNiMonday {
    int id = 0;
    int empNo = 0;
    QDate mon;
    QString reason;
};

class NoNiMondayRepository {
public:
    explicit NoNiMondayRepository(db::Database& db) : m_db(db) {}

    // The employee's rows between two dates, by date; without an upper
    // bound ("Show All Records") from 1 January 1990 on.
    std::vector<NoNiMonday> rows(int empNo, const QDate& from, const std::optional<QDate>& to);
    bool exists(int empNo, const QDate& mon);
    int add(int empNo, const QDate& mon, const QString& reason);
    void update(const NoNiMonday& row);  // by Id
    void remove(int id);

private:
    db::Database& m_db;
};

// The Mondays from `from` to `to`, in order.
QList<QDate> mondaysBetween(const QDate& from, const QDate& to);

// Why a date typed in the grid of Mondays without NI is refused, or empty.
QString noNiMondayRefusal(const QDate& mon, const QDate& periodFrom);

// The open (not final) run of a frequency, year and number, as the windows
// of Mondays without NI read it; nullopt when final or missing.
std::optional<PayrunRow> openRun(db::Database& db, Frequency f, int year, int runNo);

// The employment type of an employee for a run: the run's parameters, or
// the master when the run has none yet; 0 when neither is found.
int employmentType(db::Database& db, int empNo, int year, int runNo);

}  // namespace lark::payroll
