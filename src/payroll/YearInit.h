#pragma once
// Initialising a payroll year: creating the calendar rows of each ticked
// frequency, re-setting a frequency whose rows exist.
//
// The dialogue (questions and messages) runs first; the rows of every
// frequency the user let through are then written in one transaction, so a
// failure leaves the calendar as it was. A frequency is refused, and the
// others still go ahead, when one of its runs is final or when its runs
// already have pay lines (the lines would lose their calendar rows).

#include "database/Database.h"
#include "payroll/PayrollCalendar.h"

#include <QString>

#include <vector>

namespace lark::payroll {

struct YearInitRequest {
    int year = 0;
    bool monthly = false;
    bool fortnightly = false;
    bool weekly = false;
    bool fourWeekly = false;
    CalendarInputs dates;

    std::vector<Frequency> ticked() const;  // in initialisation order
};

// The texts of the dialogue.
namespace YearInitText {
QString euroQuestion();  // lira company, year after 2007
QString aborted();       // "Aborted !"
QString nothingToInitialise();
QString notAMonday();
QString dateOutsideYear(Frequency f, int year);
QString resetQuestion(int year, Frequency f);
QString finalisedCannotReset();
QString processedCannotReset();
QString initialised(int year, Frequency f);
}  // namespace YearInitText

// Why a request cannot go ahead at all (empty text: it can). Checked in
// this order: nothing ticked; a fortnightly or weekly first Monday that is
// not a Monday; a first Monday outside the year, or a 4-weekly start before
// the year before (such a date would make a calendar of hundreds of runs).
QString checkRequest(const YearInitRequest& r);

// The questions and messages of the dialogue. The window asks the user;
// larkctl answers from its options.
class YearInitDialogue {
public:
    virtual ~YearInitDialogue() = default;
    virtual bool confirm(const QString& question) = 0;  // warning, Yes/No
    virtual void error(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
};

struct FrequencyState {
    bool exists = false;    // the year has rows of the frequency
    bool hasFinal = false;  // one of them is final
    bool hasLines = false;  // pay lines exist for the frequency and year
};

struct YearInitOutcome {
    bool stopped = false;                 // refused or aborted before anything was written
    std::vector<Frequency> initialised;   // in order
    std::vector<Frequency> refused;       // re-set refused (final runs or pay lines)
    std::vector<Frequency> skipped;       // the user kept the existing rows
};

class YearInitialiser {
public:
    explicit YearInitialiser(db::Database& db) : m_db(db) {}

    FrequencyState state(int year, Frequency f);

    // The whole dialogue and the writing. Throws DbError when writing fails
    // (nothing is then written).
    YearInitOutcome run(const YearInitRequest& r, YearInitDialogue& dialogue);

    // Deletes the rows of each frequency of `plan` for the year and creates
    // its periods, in one transaction. Throws DbError, also when a frequency
    // turns out to have a final run or pay lines.
    void apply(int year, const std::vector<Frequency>& plan, const CalendarInputs& dates);

private:
    db::Database& m_db;
};

}  // namespace lark::payroll
