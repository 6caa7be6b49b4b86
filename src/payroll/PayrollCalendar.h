#pragma once
// The payroll calendar (tblPayrun): one row per run of a frequency and year,
// with its pay period and its state.
//
// Pure parts: the periods of a year for each frequency, the list of payroll
// years offered in the windows, and the BonCode state changes. The
// repository below holds the SQL: which run each operation takes, the number
// of runs of a year (N), and the state changes of processing, finalising and
// undo.
//
// Run states: open (Decoy false, Final false) -> processed (Decoy true) ->
// final (Final true); undo takes the latest final run back to processed.
// Runs are processed and finalised strictly in date order per frequency.

#include "database/Database.h"
#include "database/ExclusiveLock.h"
#include "payroll/Frequency.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lark::payroll {

enum class WeekStart { Sunday, Monday };
QString weekStartName(WeekStart w);                          // "Sunday", "Monday"
std::optional<WeekStart> weekStartFromName(const QString& name);  // any case

struct Period {
    int runNo = 0;
    QDate from;  // first day, inclusive
    QDate to;    // last day, inclusive
    friend bool operator==(const Period&, const Period&) = default;
};

// What the user gives for a year's periods: the first Monday and the week
// start of fortnightly and weekly pay, and the first day of 4-weekly pay.
struct CalendarInputs {
    QDate fortnightlyMonday;
    WeekStart fortnightlyStart = WeekStart::Sunday;
    QDate weeklyMonday;
    WeekStart weeklyStart = WeekStart::Sunday;
    QDate fourWeeklyStart;
};

// The periods of `year`, numbered from 1:
//  - Monthly: the twelve calendar months.
//  - Fortnightly / Weekly: from the first Monday (one day earlier when the
//    week starts on Sunday), 14 / 7 days each; another period follows while
//    31 December is on or after its start + 1, so the last may end in the
//    next year and none starts on 31 December.
//  - 4-Weekly: from the date given as it is, 28 days each, on the same rule
//    and never more than 13 periods.
// The dates are not checked here (see YearInit); a null date gives nothing.
std::vector<Period> generatePeriods(int year, Frequency f, const CalendarInputs& in);

// 2001 to the year after `today`.
QList<int> payrollYears(const QDate& today = QDate::currentDate());
// The years a window offers for the company: the years of its calendar,
// `today`'s and the next, in order.
QList<int> offeredYears(db::Database& db, const QDate& today = QDate::currentDate());

// BonCode of a run: "d-" + code while the run that issues a bonus is
// processed, the bare code once final (only that marks the bonus as paid for
// the year), "u-" + code after the final run is undone.
namespace BonCode {
// What processing writes: "d-" + the code found, or empty when none.
QString processed(const QString& found);
// Finalising: a code containing "-" loses its first two characters.
QString finalised(const QString& stored);
// Undo: "u-" in front of a non-empty code. A code that still carries a
// state prefix has it replaced, so the text stays within its five characters.
QString undone(const QString& stored);
}  // namespace BonCode

struct PayrunRow {
    int runId = 0;
    int year = 0;
    int runNo = 0;
    QString frq;
    bool decoy = false;
    bool final = false;
    QString bonCode;
    QDate dateFrom;
    QDate dateTo;
};

// The messages of the operations when they find no run.
inline constexpr const char* kNoRunsToProcess = "No Runs to Process !";
inline constexpr const char* kNoRunsToFinalise = "No Runs to Finalise !";
inline constexpr const char* kNoFinalRunsFound = "No Final Runs Found !";

// Processing, re-processing an employee, finalising and undoing the runs of
// one frequency exclude each other, across processes and clerks: each takes
// this lock first. Throws db::LockBusy naming who holds it.
std::unique_ptr<db::ExclusiveLock> lockFrequency(db::Database& db, Frequency f);

class PayrunRepository {
public:
    explicit PayrunRepository(db::Database& db) : m_db(db) {}

    // Process payroll: the earliest run that is not final (open or processed).
    std::optional<PayrunRow> runToProcess(Frequency f);
    // Finalise: the earliest processed run that is not final.
    std::optional<PayrunRow> runToFinalise(Frequency f);
    // Undo: the latest final run.
    std::optional<PayrunRow> runToUndo(Frequency f);

    std::optional<PayrunRow> find(Frequency f, int year, int runNo);
    // The final run of `f` whose dates hold `day`, if there is one.
    std::optional<PayrunRow> finalRunOn(Frequency f, const QDate& day);
    std::optional<PayrunRow> findById(int runId);
    std::vector<PayrunRow> runs(Frequency f, int year);  // in run-number order
    // Run numbers of the processed runs (Decoy true), for choosing a run to view.
    QList<int> processedRunNumbers(Frequency f, int year);
    // N: the highest run number of the year, 0 when the year has no runs.
    int runsInYear(int year, Frequency f);
    // Whether any frequency has calendar rows for the year.
    bool yearHasRuns(int year);
    // The years that have calendar rows, in order.
    QList<int> years();
    // What a window offers first: the first frequency (Monthly, Fortnightly,
    // Weekly, 4-Weekly) that has processed runs, in the latest year it has
    // them; nullopt when no run was processed.
    std::optional<std::pair<Frequency, int>> firstProcessed();

    // Runs are processed in calendar order: empty when `run` is the earliest
    // run of its frequency that is not final, else the reason it cannot be
    // processed now.
    QString outOfOrder(const PayrunRow& run);

    // Marks a run processed; with a bonus code also records it (see
    // BonCode::processed). False when no such run, or it is final (checked
    // in the same transaction).
    bool markProcessed(Frequency f, int year, int runNo, const std::optional<QString>& bonCode);
    // Finalise and undo by RunId, each in one transaction that checks the
    // run's state first; false when the run cannot be located or is no
    // longer in the state the operation needs (nothing changes). Finalising
    // takes only a processed run with no earlier run of its frequency still
    // open. Undo takes only the latest final run.
    bool finalise(int runId);
    bool undo(int runId);

private:
    std::optional<PayrunRow> first(const QString& sql, const QVariantList& values);
    std::vector<PayrunRow> all(const QString& sql, const QVariantList& values);
    db::Database& m_db;
};

}  // namespace lark::payroll
