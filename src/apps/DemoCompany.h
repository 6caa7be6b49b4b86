#pragma once
// A generated company for a first look at the suite, for tests and for
// benchmarks: departments and sections, employees over the four frequencies
// with salary histories and raises, fixed data, fringe benefits, the year's
// leave entitlements and leave taken (posted to the leave ledger) and the
// overtime hours of the year's first run, the default rates loaded and the
// calendar of the year initialised; on request, the runs of the year that
// have ended processed and finalised, so that reports have a history. The
// employees are taxed as single, married or (every seventh, employee 3, 10,
// ...) single parents, and are rated on the sets in force in the year.
//
// Everything comes from the seed: the same seed, employee count, history and
// year make the same rows.

#include "database/Database.h"

#include <QString>
#include <QStringList>

namespace lark::demo {

struct DemoOptions {
    int employees = 40;
    int historyYears = 3;  // salary history and engagements reach back this far
    quint32 seed = 1;
    int year = 0;          // the year initialised; 0: the current year
    bool finalisedHistory = false;  // the runs ended before today processed and finalised
};

struct DemoSummary {
    int employees = 0;
    int departments = 0;
    int sections = 0;
    int salaryRows = 0;
    int fixedRows = 0;
    int fringeRows = 0;
    int leaveRows = 0;
    int overtimeRows = 0;  // tbleHrs rows of the first run
    int finalisedRuns = 0;  // runs processed and finalised (finalisedHistory)
    QStringList ratesLoaded;  // one line per default-rate file
    QStringList ratesCarried;  // the sets carried forward to the year (none shipped of it)
    int year = 0;
};

// Fills a payroll database (an empty company made from the template): the
// company rows in one transaction, then the default rates found by
// locateDefaultsFile and the calendar of the year (every frequency). Throws
// DbError; nothing of the company rows is written when they fail.
DemoSummary fillDemoCompany(db::Database& db, const DemoOptions& options);

// Only the rows of the company (no rates, no calendar), in one transaction.
DemoSummary fillDemoRows(db::Database& db, const DemoOptions& options);

// Loads the default-rate files (single and married tax bands, N.I. rates,
// bonus definitions) found by locateDefaultsFile, then the dated tax bands
// (every computation), the N.I. rates and the bonus amounts of every year's
// set installed beside the programs up to `upToYear` (0: none), in one
// transaction. A file that is not found is
// skipped; one that cannot be read throws DbError.
QStringList loadDefaultRates(db::Database& db, int upToYear = 0);

// Carries the latest N.I. rates, tax bands (of the computations the
// employees use) and bonuses forward to `year` where the year has no set of
// its own, recorded as carried. Returns one line per kind carried.
QStringList carryMissingRates(db::Database& db, int year);

// Processes and finalises, frequency by frequency and in run order, every
// run of `year` whose period ended before `today`, as a clerk would have.
// Returns how many; throws DbError when an employee cannot be processed or a
// run cannot be finalised (the runs done before stay final).
int finaliseEndedRuns(db::Database& db, int year, const QDate& today);

// Creates the calendar of `year` for the four frequencies (weekly and
// fortnightly from the year's first Monday, 4-weekly from the same day).
void initialiseYear(db::Database& db, int year);

}  // namespace lark::demo
