#pragma once
// The rules of a punch card that need no database: time and hours rounding,
// processing a row into rounded times and hours, pairing clockings into
// rows, the days' fill, the period limit, the display tag and day name, the
// logged-hours summary and the expected hours of a run.
//
// Times are "hh:nn" texts as stored in tblPunch; hours are doubles with four
// decimals (hours are not money).

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lark::punch {

inline const QString kTiming = QStringLiteral("Timing");
inline const QString kAway = QStringLiteral("Away");
inline const QString kBreak = QStringLiteral("Break");

// The rounding modes of the step lists; anything else is kept as text and
// rounds as the functions below say.
inline const QString kNearest = QStringLiteral("Nearest");
inline const QString kPrevious = QStringLiteral("Previous");
inline const QString kNext = QStringLiteral("Next");

// A time "h:nn" or "hh:nn" (00:00 to 23:59) as minutes since midnight;
// nullopt for anything else. holdsDigits() says whether a text is meant as
// a time at all (an empty mask "__:__" is not).
std::optional<int> parseTime(const QString& text);
bool holdsDigits(const QString& text);
// Minutes as "hh:nn"; a whole day (24:00) and beyond wraps round.
QString formatTime(int minutes);
// Hours as a time of day: 8 gives "08:00", 7.5 "07:30".
QString hoursAsTime(double hours);

// Time rounding of minutes since midnight `t` with step `step` minutes
// (below 1 counts as 1): Nearest halves up, Previous down, Next up when
// there is a remainder. An unknown mode leaves t as it is. The result may be
// 1440 (24:00).
int roundTime(const QString& mode, int step, int t);
// Hours rounding with a step of `step` minutes (below 1 counts as 1):
// Nearest halves up, Previous truncates, Next goes up when there is a
// fraction; an unknown mode gives 0. Four decimals.
double roundHours(const QString& mode, int step, double hours);
double round4(double v);

struct Rounding {
    QString inMode = kNearest;
    int inStep = 1;
    QString outMode = kNearest;
    int outStep = 1;
    QString hoursMode = kNearest;
    int hoursStep = 0;
    bool nights = false;
};

// The times and hours of one card row.
struct PunchRow {
    int id = 0;  // 0 for a row not yet stored
    int empNo = 0;
    QDate date;
    QString timeIn, timeOut;        // raw
    QString rndTimeIn, rndTimeOut;  // rounded
    double hours = 0;
    QString type = kTiming;
    bool confirmed = false;  // pcUpdated
    bool manual = true;      // pcManual
    QString remarks;
};

// Rounds a row's in and out times into rndTimeIn/rndTimeOut (the rounded
// text when it holds digits, else the raw one; with night shifts a missing in
// time is 24:00 and a missing out time 24:00, or 00:00 after an in time of
// 00:00) and returns the hours between them before hours rounding: an in time
// showing 00:00 counts as 0 when the out time is before 24:00, an out time
// showing 00:00 as 23:59:59. nullopt when the row has no usable times.
std::optional<double> spanHours(PunchRow& row, const Rounding& r);
// Processes one row: rounds its in and out times into rndTimeIn/rndTimeOut
// and sets its hours. A row without usable times keeps its hours unless it is
// a "Timing" row or has none (then 0); no message. Returns false for such a
// row.
bool processRow(PunchRow& row, const Rounding& r);
// Processes a card in display order, then (with night shifts) closes a
// "Timing" row's missing rounded time with "00:00".
void processCard(std::vector<PunchRow>& rows, const Rounding& r);

// "-" for 0 hours, "ERR" below 0, "OVR" above 12, else empty (hours taken to
// two decimals, halves up).
QString tagFor(double hours);
// "SUN", "MON", "TUE", "WED", "THR", "FRI", "SAT".
QString dayText(const QDate& date);

// The card may cover at most 31 days (To - From <= 30).
bool periodAllowed(const QDate& from, const QDate& to);
inline const QString kPeriodTooLong =
    QStringLiteral("Date Range Exceeds 31 Days. Cannot Create/Reset Punch Card !");

// A clocking of the attendance database.
struct Clocking {
    QDate date;
    QString time;
    QString inOut;        // "IN" / "OUT"
    QString description;  // EventDesc
};
// The event descriptions the card imports (trimmed, lower case).
const QStringList& importedDescriptions();
// Clockings of one date in time order, each OUT at 00:00 moved after the
// date's other clockings: a shift clocked 16:00 IN and 00:00 OUT on one date
// is one span to midnight.
std::vector<Clocking> inShiftOrder(const std::vector<Clocking>& clockings);
// Rows from clockings in date and time order (inShiftOrder): an IN opens a row; an OUT
// completes the last row when it is of the same date and still open, else
// starts a row of its own; an OUT before any IN of the import is dropped.
std::vector<PunchRow> rowsFromClockings(const std::vector<Clocking>& clockings, int empNo);

// The rows that filling the days From..To adds to a card holding `existing`:
// per day, an "Away" row for the leave taken that day (hours > 0) unless the
// day has one; `perDay` empty "Timing" rows unless the day has a "Timing"
// row, the first of them 00:00-08:00 on a public holiday.
std::vector<PunchRow> fillRows(const std::vector<PunchRow>& existing, const QDate& from, const QDate& to,
                               const std::function<double(const QDate&)>& leaveHours,
                               const QSet<QDate>& holidays, int perDay, int empNo);

struct LoggedHours {
    double sunday = 0;    // SunHrs
    double saturday = 0;  // SatHrs
    double holidays = 0;  // PubHrs (also within the day counts)
    double week = 0;      // NormalHrs, Monday to Friday
    double total() const { return week + sunday + saturday; }  // GrossHrs
};
LoggedHours loggedHours(const std::vector<PunchRow>& rows, const QSet<QDate>& holidays);

struct EmployeeTerms {
    double weekHours = 0;
    bool paySat = false;
    bool paySun = false;
    QDate engaged;     // DOE
    QDate terminated;  // DOT, null when still employed
};
// The hours the employee is expected to work over the run's dates.
double expectedHours(const EmployeeTerms& e, const QDate& runFrom, const QDate& runTo);

// "0.00".
QString hoursText(double hours);

}  // namespace lark::punch
