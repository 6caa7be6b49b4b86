#pragma once
// Processing a payroll run against the company database: load the run and
// its employees' inputs in bulk, compute each employee (computeEmployee), and
// write each employee's results in one transaction.

#include "core/Settings.h"
#include "database/Database.h"
#include "payroll/Engine.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace lark::payroll {

// A run found final when one of its employees was about to be written (it
// was finalised while the pass went on): nothing of his is written, and the
// pass stops there.
class RunIsFinal : public db::DbError {
public:
    explicit RunIsFinal(const RunContext& run);
};

struct ProcessOptions {
    bool retainOriginalParams = true;     // "Retain Original Params."
    bool forceTimeAndAttendance = false;  // "Force T&A Data"
};

struct PassResult {
    int processed = 0;
    std::vector<std::pair<int, QString>> failures;  // employee number, reason
    QString bonusCode;  // bare code of a bonus the run issues, or empty
    bool cancelled = false;
};

class PayrollEngine {
public:
    // By default the whole payroll: earnings, bonuses, fringe benefits,
    // income tax and National Insurance.
    PayrollEngine(db::Database& db, const Settings& settings, const RuleSet& rules = payrollRules(),
                  NiMaker* ni = &defaultNiMaker());

    // The run and everything about it that every employee shares. Throws
    // DbError when there is no such run.
    RunContext loadRun(Frequency f, int year, int runNo, const ProcessOptions& options = {});

    // The employees of the run: engaged by its last day, not gone before its
    // first, of its frequency, in employee-number order.
    std::vector<int> runEmployees(const RunContext& run);

    // Processes one employee (after an edit in the run): all his lines,
    // parameters, fixed-data images, fringe benefits and NI rows are written
    // together or not at all. Throws DbError (nothing written) on failure.
    EmployeeResult processEmployee(const RunContext& run, int empNo, bool alone = true);

    // Processes every employee of the run, in employee-number order; one
    // employee's failure is recorded and the pass goes on, or, with
    // `stopOnFailure`, ends there (the employees done keep their results).
    // `progress(done, total)` is called after each employee; returning false
    // stops the pass.
    PassResult processRun(const RunContext& run, const std::function<bool(int, int)>& progress = {},
                          bool stopOnFailure = false);

    // Loads the inputs of the run's employees (all of them, or one).
    std::map<int, EmployeeInputs> loadInputs(const RunContext& run, std::optional<int> onlyEmp);
    // Writes one employee's results in one transaction, which first checks
    // that the run is not final (RunIsFinal otherwise) and reads the lines
    // he has in it, so each field is updated in place or inserted once. A
    // break-down row
    // that cannot be written fails the employee with "Error Filing NI
    // BreakDown !" and the reason (nothing of his is written).
    void store(const RunContext& run, const EmployeeInputs& in, const EmployeeResult& result);

private:
    class InputReader;
    // The statements run for every employee (`store`) and for every edit
    // (`loadInputs` of one employee), prepared once for the engine's life.
    // Each is run to its end before it is used again.
    db::Query& statement(const QString& sql);

    db::Database& m_db;
    const Settings& m_settings;
    const RuleSet& m_rules;
    NiMaker* m_ni;
    std::map<QString, std::unique_ptr<db::Query>> m_statements;
};

}  // namespace lark::payroll
