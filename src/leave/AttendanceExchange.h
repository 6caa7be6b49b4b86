#pragma once
// Leave exchanged with time-and-attendance, both ways:
//  - ClockingsWriter writes each posted "APP" ledger row into the clockings
//    database's tblClocks as one leave clocking ("LVE", ExternalID "LKH" +
//    the row's trid), replaces it when the row changes and removes it with
//    the row, so attendance calculations see the absence.
//  - TimeSpaceFetch reads the leave recorded in the attendance product for
//    one employee and period and posts it into the ledger as "APP" rows from
//    an outside application (RunNo 100, ext_id = the product's event).
// Questions and messages go through the Prompter; the windows only start
// these and show what they return.

#include "leave/Ledger.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace lark {
class Prompter;
class Settings;
}
namespace lark::attendance {
class TimeSpaceClient;
}

namespace lark::leave {

// Hours added to the leave written to attendance: SickOffset for sick leave,
// LeaveOffset for every other type. A setting that is not a number is 0.
struct LeaveOffsets {
    double sick = 0;
    double leave = 0;
};
LeaveOffsets readOffsets(const Settings& settings);
double offsetValue(const QString& setting);

// How the offsets are decided: one question per type (a row posted in the
// statement), or once for a whole bulk copy (all or none).
enum class OffsetChoice { AskPerType, IncludeAll, IncludeNone };

// The leave clocking a ledger row makes: its description ("Vacation",
// "Sick" or "Other") and its hours, positive and enlarged by each offset the
// user included. `vacationAndSick` says that the row carried both, so only
// the vacation went in. `include(question)` answers the offset questions.
struct LeaveClocking {
    QString eventDesc;
    double hours = 0;
    bool vacationAndSick = false;
};
LeaveClocking clockingFor(const Amounts& stored, const LeaveOffsets& offsets, OffsetChoice choice,
                          const std::function<bool(const QString& question)>& include);

// The clockings' external identifier of a ledger row.
QString externalIdFor(int trid);

class ClockingsWriter {
public:
    // `ledger` is the company database (to read the row back by its trid),
    // `clockings` the linked clockings database.
    ClockingsWriter(db::Database& ledger, db::Database& clockings, LeaveOffsets offsets);

    // Writes back the ledger row `trid` after it was posted in the statement
    // (`isNew`: added rather than changed). Only "APP" rows make a clocking;
    // a changed row first loses the clockings of its earlier version. Every
    // failure is told through the Prompter and leaves the ledger row as it is;
    // returns whether a clocking was written.
    bool writeBack(int trid, bool isNew);
    // The same for a row of a bulk copy, offsets decided once for the copy,
    // with the copy's own error texts.
    bool writeBackCopied(const Posting& row, bool isNew, bool includeOffsets);
    // Removes the clockings of a ledger row that is being deleted.
    void removeFor(int trid);

private:
    bool write(const Posting& row, bool isNew, OffsetChoice choice, bool bulk);

    db::Database& m_ledger;
    db::Database& m_clockings;
    LeaveOffsets m_offsets;
};

// ---- Fetching leave from the attendance product ----

// The nine leave categories of the product in the order of the ledger's
// columns (Unpaid has none), and the product's code that is collected but
// never posted.
inline constexpr int kFetchedTypeCount = 9;
struct FetchedType {
    const char* code;     // Category.short_name
    int ledgerIndex;      // into Amounts
    const char* caption;  // the break-down grid's column
};
const std::array<FetchedType, kFetchedTypeCount>& fetchedTypes();
inline constexpr const char* kUnpostedCategory = "PRL";

enum class RoundType { Next, Previous };
RoundType roundTypeFrom(const QString& setting);  // "Previous" (any case), else Next
QString roundTypeName(RoundType t);
// Minutes rounded to a whole number of `step` minutes (at least 1): Next
// goes up to the next step unless already on one, Previous goes down.
int roundMinutes(int minutes, int step, RoundType type);
// The leave day of a transaction: its date, or with night shifts the day
// before when the time of day is before 11:00.
QDate leaveDayOf(const QDateTime& at, bool nightShift);

struct FetchRequest {
    int empNo = 0;
    QDate from;  // the statement's period: rows outside it are refused
    QDate to;
    bool nightShift = false;
    int roundStep = 1;
    RoundType roundType = RoundType::Next;
    QString appUser;
    QString appPassword;
};

struct FetchRow {
    QDate day;
    std::array<int, kFetchedTypeCount> minutes{};
    bool posted = false;  // a ledger row was added for it
};

struct FetchResult {
    bool ok = false;                  // false: the fetch stopped with `errors`
    QStringList errors;               // the messages to show, in order
    int scanned = 0;                  // transactions read
    int edited = 0;                   // leave transactions handled
    int posted = 0;                   // ledger rows added
    std::vector<FetchRow> rows;
    std::array<int, kFetchedTypeCount> totals{};  // minutes
    QStringList warnings;             // shown as they came
    // What the end of the fetch tells when nothing was there to take, or empty.
    QString notice() const;
};

class TimeSpaceFetch {
public:
    TimeSpaceFetch(db::Database& ledger, attendance::TimeSpaceClient& client) : m_ledger(ledger), m_client(client) {}

    // Called after each ledger row the fetch adds ("APP", so the row goes
    // to the clockings database too when a link is configured).
    void setAfterPost(std::function<void(const Posting&)> hook) { m_afterPost = std::move(hook); }
    // Called between transactions, so a window can repaint.
    void setPump(std::function<void()> pump) { m_pump = std::move(pump); }

    // Runs the fetch. Messages are not shown here: the result carries the
    // warnings, the notice and the error for the caller to show.
    FetchResult fetch(const FetchRequest& r);

private:
    db::Database& m_ledger;
    attendance::TimeSpaceClient& m_client;
    std::function<void(const Posting&)> m_afterPost;
    std::function<void()> m_pump;
};

// A minutes figure as the break-down grid shows it: hours, "0.00".
QString hoursText(int minutes);

}  // namespace lark::leave
