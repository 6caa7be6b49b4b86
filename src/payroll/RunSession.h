#pragma once
// Working on one payroll run, as the run screen and larkctl do: opening the
// current run of a frequency, the pass over all its employees, the lines of
// one employee and their edits, and finalising and undoing runs. Questions
// and messages go through the Prompter; nothing here is a window.

#include "core/Settings.h"
#include "database/Database.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/PayrollEngine.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace lark::payroll {

enum class RunMode { Process, View };

// One line of the run grid.
struct GridLine {
    qint64 trId = 0;
    QString fieldCode;
    QString desc;
    QString oper;
    double units = 0;
    Money rate;
    Money amount;
    QString remarks;
};

// The heading of one employee on the run screen.
struct EmployeeHeading {
    QString title;       // "Employee: (7) Maria Camilleri"
    QString type;        // "Full-Time"
    QString civilStatus;
    QString fssBand;     // "Single", or "Fixed 15%"
    QString paysTax, paysNi, bonuses, enforceNic;  // "Yes" / "No"
    QString remark;      // empty, or "Remark:   Probation Expiry: ..."
};

struct RunEmployee {
    int empNo = 0;
    QString name;
    QString surname;
};

class RunSession {
public:
    RunSession(db::Database& db, const Settings& settings, RunMode mode, const PayrunRow& run);

    // The earliest run that is not final, for processing; nullopt after
    // telling the user "No Runs to Process !".
    static std::optional<PayrunRow> runToProcess(db::Database& db, Frequency f);

    RunMode mode() const { return m_mode; }
    const PayrunRow& run() const { return m_run; }
    const RunContext& context() const { return m_ctx; }
    PayrollEngine& engine() { return m_engine; }
    Frequency frequency() const { return m_frequency; }

    // "Monthly Payroll - ..." and the period, for the heading and caption.
    QString runTitle() const;
    // The run header: year "/" run " of " runs of the year " (" first day
    // " - " last day ")", as "2026/3 of 12 (01/03/2026 - 31/03/2026)".
    QString runHeader() const;

    // The rates of the run's year: true when every set the run needs is
    // there (RateSets.h); otherwise false after telling the user what is
    // missing. Processing is refused until the clerk loads the year's sets
    // or carries the latest forward.
    bool ratesReady();
    // The notes of sets carried forward to the run's year ("N.I. rates of
    // 2025 carried forward"), for the heading.
    QStringList rateNotes();
    // The employees whose basic weekly wage is below the year's minimum
    // wage for their age (WageFloor.h), one line each; empty when none or
    // when the year's minimum is not known.
    QStringList wageWarnings();

    const std::vector<RunEmployee>& employees() const { return m_employees; }
    void reloadEmployees();

    // Whether the run already has lines, and whether every employee of the
    // run has a complete set (only then is "editing only" offered).
    bool hasLines();
    // What the run's stored state is now: its processed and final marks and
    // the count and total of its lines. Another clerk's pass, edit, final
    // or undo changes it; compare with an earlier stamp to know.
    QString changeStamp();
    bool fullyProcessed();
    // The question asked before re-processing a run that has lines.
    QString reprocessQuestion() const;
    // The currency question for a lira company after 2007, or a euro one
    // before 2008; empty when none is due.
    QString currencyQuestion() const;

    // The whole pass (the questions already answered, the rates ready): every employee, one
    // transaction each, holding the frequency's lock (lockFrequency). It stops at the first employee that fails, telling
    // the user who and why; only a complete pass marks the run processed
    // and records the bonus it issued. Returns true when complete.
    bool processAll(const std::function<bool(int, int)>& progress = {});
    // Editing only: the run is marked processed, nothing is recalculated.
    // False (and the reason shown) when the run cannot be marked.
    bool markProcessedEditingOnly();

    // One employee after a change; false (and the error shown) on failure.
    // Does nothing in view mode.
    bool processEmployee(int empNo, bool retainOriginalParams = true);

    std::vector<GridLine> lines(int empNo);
    // Saves an edited line and processes the employee again.
    bool saveLine(int empNo, const GridLine& line);
    EmployeeHeading heading(int empNo);

    void setForceTimeAndAttendance(bool on) { m_ctx.forceTimeAndAttendance = on; }
    void setRetainOriginalParams(bool on) { m_ctx.retainOriginalParams = on; }

private:
    // The frequency's lock, once the run is checked not to be final; null
    // (and the reason shown) when another clerk holds it or the run is
    // final.
    std::unique_ptr<db::ExclusiveLock> lockRun();
    bool processLocked(int empNo, bool retainOriginalParams);

    db::Database& m_db;
    const Settings& m_settings;
    RunMode m_mode;
    PayrunRow m_run;
    Frequency m_frequency;
    PayrollEngine m_engine;
    RunContext m_ctx;
    std::vector<RunEmployee> m_employees;
};

// Finalise Payroll: the earliest processed run of the frequency, after two
// confirmations. True when a run was finalised.
bool finalisePayroll(db::Database& db, Frequency f);
// UNDO Last Final Run: the latest final run, after two confirmations.
bool undoLastFinalRun(db::Database& db, Frequency f);

}  // namespace lark::payroll
