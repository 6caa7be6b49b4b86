#pragma once
// Bulk wage increase: a fixed weekly amount added, from one date D, to the
// annual salary of every employee chosen. Each gets a salary history row
// (tblSalaries) dated D with the salary in force the day before D plus 52
// times the weekly amount; the engine takes the salary in force on each day,
// so the rise applies from D in every run.
//
// An employee who already has a row dated D is left as he is and named. One
// with a row dated after D is listed so that the user can decide; the rows
// of one increase are written in one transaction.

#include "core/Money.h"
#include "database/Database.h"
#include "payroll/Engine.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace lark::payroll {

// The salary in force on `day`: the row with the latest date on or before
// it (of rows with one date, the last given); 0 when there is none.
Money salaryInForce(const std::vector<SalaryChange>& history, const QDate& day);
// current + weekly x 52, exact.
Money increasedSalary(Money current, Money weekly);
// A weekly increase has at most two whole digits and two decimals.
bool isValidWeeklyIncrease(Money weekly);

struct WageIncreaseFilter {
    QDate effective;             // D
    Money weekly;                // the weekly increase
    std::optional<int> typId;    // nothing: "All"
    std::optional<int> depId;
    std::optional<int> secId;
    QString frq;                 // "M", "F", "W", "K"; empty: "All Payroll Types"
};

// One employee of the list.
struct WageIncreaseRow {
    int empNo = 0;
    QString name;
    QString surname;
    Money current;               // in force the day before D
    Money proposed;              // current + weekly x 52
    bool alreadyDefined = false; // a row dated D exists
    std::vector<QDate> laterChanges;  // rows dated after D
};

struct WageIncreaseOutcome {
    struct Added {
        int empNo = 0;
        Money salary;
    };
    std::vector<Added> added;
    std::vector<int> alreadyDefined;  // a row dated D was there
    std::vector<int> leftOut;         // left out by the user (later-dated rows)

    // The message at the end: "Viravidu Successfully Updated !" when rows
    // were added, with the count, the employees already defined and those
    // left out.
    QString summary() const;
};

class WageIncrease {
public:
    explicit WageIncrease(db::Database& db) : m_db(db) {}

    // The employees engaged on or before D and not gone before D, narrowed by
    // the filters, in employee-number order, with their salaries.
    std::vector<WageIncreaseRow> employees(const WageIncreaseFilter& filter);

    // Adds a row dated D for each of `empNos` that has none, at the salary in
    // force the day before D plus weekly x 52, all in one transaction.
    // `leftOut` only goes into the outcome. Throws DbError (nothing added)
    // on failure and std::invalid_argument for an invalid date or amount.
    WageIncreaseOutcome apply(const QDate& effective, Money weekly, const std::vector<int>& empNos,
                              const std::vector<int>& leftOut = {});

private:
    db::Database& m_db;
};

}  // namespace lark::payroll
