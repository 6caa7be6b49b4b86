#pragma once
// Income tax under the Final Settlement System (the "FSS" line) and arrears
// tax (the "ATAX" line).
//
// The tax of a run is cumulative: the income of the year to date is
// projected to a full year (in the last run the actual income is used), the
// annual tax of that income comes from the tax bands in force, the share of
// it due up to this run is worked out and what was already withheld is
// taken off. Part-timers, and employees marked for it, pay a fixed
// percentage of each run's pay instead. Tax amounts are whole units
// (Money::roundUnits); no run withholds more than half its gross pay and no
// run refunds.
//
// computeFss() is the one calculation: the engine's "FSS" rule and the tax
// information window both call it, so they cannot disagree.

#include "core/Money.h"
#include "database/Database.h"
#include "payroll/Engine.h"
#include "payroll/Frequency.h"
#include "payroll/RateTables.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace lark::payroll {

// rFSSData: the tax calculation of one employee and run.
struct rFSSData {
    Money rate;             // a fraction: the band's rate, or TaxRate / 100 at the fixed rate
    Money rebate;           // the band's rebate (0 at the fixed rate)
    Money fssDue;           // the amount of the "FSS" line
    Money prevRunsGross;    // earlier runs' gross, plus prevEmpGross when it applies
    Money runGross;         // this run's gross plus its taxable non-cash fringe benefits
    Money estAnnualIncome;  // projected (in the last run: actual) annual income
    Money estAnnualTax;     // tax of estAnnualIncome for the year
    Money fssPaidToDate;    // earlier runs' tax, plus prevEmpFss when it applies
    Money fssExemptAmt;     // FSSEXAMT
    Money fssDueToDate;     // tax due for the year up to and including this run
    Money nonCashFbToDate;  // taxable non-cash fringe benefits of the earlier runs
    Money prevEmpGross;     // PrevEmol, when the employee joined in the run year
    Money prevEmpFss;       // PrevTax to units, likewise
    QString fssType;        // the band type ("Single", "Married") or "Fixed Rate"
    bool bandFound = false; // a band matched the income (band method)

    bool isFixedRate() const { return fssType.contains(QStringLiteral("Fixed")); }
};

inline constexpr const char* kFixedRate = "Fixed Rate";

// What the tax calculation reads.
struct FssInputs {
    // Run parameters.
    bool payTax = false;
    int typId = 1;
    bool enforcePtt = false;
    int taxRate = 0;  // whole percentage of the fixed-rate tax
    QString taxStat;  // band type
    Money prevTax, prevEmol;
    Money fssExemption;  // FSSEXAMT; a negative value counts as 0
    // The employee.
    QDate doe;
    bool leavesInRun = false;  // a date of termination within the period
    // This run.
    Money grossTotal;      // gross pay when the "FSS" line is worked out
    Money nonCashThisRun;  // taxable non-cash fringe benefits, categories A, B and C
    // Earlier runs of the year.
    Money grossEarlier;
    Money taxEarlier;
    Money nonCashEarlier;
    // The run.
    int year = 0;
    int runNo = 0;       // n
    int runsInYear = 0;  // N
    QDate from, to;
};

// Fixed-rate tax applies to part-timers ("Part-Time", "Part-Time Student")
// and to anyone with EnforcePTT.
bool paysFixedRateTax(int typId, bool enforcePtt);

// The tax of one employee and run. `bands` holds the tax band rows (any
// band type and date); the set in force on a date is the latest dated on or
// before it.
rFSSData computeFss(const FssInputs& in, const std::vector<TaxBand>& bands);
// Whether the set in force on `on` (over the whole table) has bands of
// `bandType`. The engine's "FSS" rule refuses an employee taxed by the
// bands whose computation has none ("Employee No. N - Name: no tax bands
// for Parent2Plus in 2026"): his tax would otherwise be 0.
bool hasBandsInForce(const std::vector<TaxBand>& bands, const QString& bandType, const QDate& on);

// The rate and rebate of a band type for an income on a date, from the rows
// given; TaxBandRepository::lookUp does the same against the database.
BandRate bandRateOn(const std::vector<TaxBand>& bands, const QString& bandType, Money income, const QDate& on);

// The tax calculation's inputs from the engine's working state.
FssInputs fssInputs(const Work& w);

// Taxable non-cash fringe benefits (categories A, B, C) among `fringe`.
Money taxableNonCash(const std::vector<FringeBenefit>& fringe);

// The "ATAX" amount: gross x rate / 100 to cents, then to units, plus the
// fixed arrears amount.
Money arrearsTax(Money grossTotal, int arrearsTaxRate, Money arrearsTaxAmt);

// The text of the tax information window, one entry per line.
QStringList fssInfoLines(const rFSSData& d, int runNo, int runsInYear);
inline constexpr const char* kFssInfoCaption = "FSS Tax Calculation Information";

// The tax calculation of a processed run, read from the database as the run
// screen shows it: the run's parameters, the gross of its "GROSS" line, its
// fringe benefits and the year to date. Throws DbError when the run or the
// employee's parameters of the run are not found.
struct FssCalculation {
    FssInputs inputs;
    rFSSData data;
};
FssCalculation loadFssCalculation(db::Database& db, Frequency f, int year, int runNo, int empNo);

// The year to date of the income tax, read the same way by the engine (all
// the run's employees) and the tax information (one): gross (TOTGP) and tax
// (TOTFSS) of the year's earlier runs of any frequency, and their taxable
// non-cash benefits (TOT). Bound: the run year and number (the benefits:
// true, then the year and number); the caller adds the employee and
// "group by EmpNo".
inline constexpr const char* kTaxToDateSelect =
    "select EmpNo, sum(CASE WHEN FieldCode = 'GROSS' THEN Amount ELSE 0 END) as TOTGP, "
    "sum(CASE WHEN FieldCode = 'FSS' THEN Amount ELSE 0 END) as TOTFSS from tblRuns "
    "where RunYear = ? and RunNo < ?";
inline constexpr const char* kNonCashToDateSelect =
    "select EmpNo, sum(Amount) as TOT from tblRunsFBV where PayType = 'Non-Cash' and Taxable = ? "
    "and RYear = ? and RunNo < ?";

// The tax band rows dated on or before `upTo`, by EDate then ID.
std::vector<TaxBand> loadTaxBands(db::Database& db, const QDate& upTo);

}  // namespace lark::payroll
