#pragma once
// The payroll engine: what processing one employee in one run reads, the
// pure computation of his lines, and what it writes.
//
// A pass loads its inputs in bulk (RunContext once per run, EmployeeInputs
// per employee), computes each employee with computeEmployee() — a pure
// function of those inputs — and writes each employee's results in one
// transaction (EngineStore). The rules of the pay fields are small units
// registered by field code in a RuleSet; a field without a rule of its own
// takes the generic rule (units x rate, or the amount typed).
//
// Rounding: every line's amount is rounded to cents (Money::roundCents) after
// its rule and fixed data; intermediate figures are kept at four places.

#include "core/Money.h"
#include "payroll/Frequency.h"
#include "payroll/RateTables.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace lark::payroll {

// One pay field, as tblFields defines it.
struct FieldDef {
    QString code;
    QString desc;
    QString oper;  // "-": subtracted from the total it belongs to
    QString catCode;
    int order = 0;
    bool autoCalc = false;
    bool fromTimeAndAttendance = false;  // getfromta
    bool timeAndAttendanceAmount = false;  // TADirectAMT
    bool subtracts() const { return oper == u"-"; }
};

// One line of a run (tblRuns).
struct RunLine {
    qint64 trId = 0;  // 0: new in this processing
    QString fieldCode;
    QString fieldCatCode;
    int fieldOrder = 0;
    Money amount;
    double units = 0;  // Hrs
    Money rate;
    QString myText;
};

// One NI line (rNIData): a Monday, or an extra NI date, of the run.
struct NiLine {
    QDate monday;
    Money employee;  // EmpRate
    Money employer;  // EmployersRate
    Money annualWage;  // ASal
    QString category;
    bool extra = false;
    Money maternity;  // MatFund: the employer's maternity fund contribution of the week
    friend bool operator==(const NiLine&, const NiLine&) = default;
};

// The employee's parameters for the run (tblRunsEmpSet): a copy of his
// master record, kept from the first processing unless asked otherwise.
struct RunParams {
    QString status, bank, bankAcName, bankAcNo, bic, empPos, taxStat;
    int depId = 0, secId = 0, typId = 1, taxRate = 0, arrearsTaxRate = 0, weekDays = 0;
    Money annualSalary, arrearsTaxAmt, prevTax, prevEmol, niRate, defComRate, defOtRate, fssExemption;
    double weekHours = 0;
    bool payBon = false, payNi = false, payTax = false, paySat = false, paySun = false, isDirector = false,
         enforcePtt = false, enforceNic = false, doNotPayLeave = false;
    QDate probExp, contractExp;
};

struct SalaryChange {
    QDate from;  // EDate
    Money annual;
};

// A fixed amount or rate of the employee for a pay field, as applied to
// this run (tblRunsFixedData): `posted` is what the previous processing of
// the run put into the line (0 for a rate).
struct FixedImage {
    QString fieldCode;
    Money amount;
    Money posted;
    bool isRate = false;
};

// A fringe benefit as copied into the run (tblRunsFBV).
struct FringeBenefit {
    QString category;  // "A", "B", "C"
    QString desc;
    QString payType;   // "Cash", "Pre-Paid Cash", "Non-Cash"
    Money amount;
    bool taxable = false;
    bool recurs = false;
    int fbYear = 0;
    int fbRunNo = 0;
};

// The statutory bonus terms a run needs for each code.
struct BonusCode {
    QString code;  // "MAR", "JUN", "SEP", "DEC"
    BonusTerms terms;
    bool paidThisYear = false;  // a run of the year carries the bare code
    bool paidNextYear = false;  // same, for the year after (MAR's offset)
    int customMonth = 0;        // CustomBon.ini: issue month instead of the usual one
};

// Who belongs to a run, as an SQL condition on tblEmp: engaged by the last
// day, not gone before the first, of the run's frequency. It binds, in
// order, the last day, the first day and the frequency code.
inline constexpr const char* kRunMembership = "DOE <= ? and (DOT >= ? or DOT is null) and FRQ = ?";

// Everything about the run that is the same for each employee.
struct RunContext {
    Frequency frequency = Frequency::Monthly;
    QString frq;  // "M", "F", "W", "K"
    int year = 0;
    int runNo = 0;
    QDate from;  // first day of the period
    QDate to;    // last day
    int runsInYear = 0;  // N
    std::vector<FieldDef> fields;  // in Fieldorder
    bool lira = false;             // Eur_State 0
    // Settings of the pass.
    bool paidLeaveAutoRate = true;
    bool paidDaysAutoRate = true;
    bool payNiOnBonus = true;
    bool forceTimeAndAttendance = false;
    bool retainOriginalParams = true;
    bool hoursUseMap = false;
    std::map<QString, QString> hoursMap;  // field code -> tbleHrs column, with the map
    // Statutory bonuses.
    std::vector<BonusCode> bonuses;
    bool bonusProRataDisabled = false;
    // Rate tables, read once per run: every row dated up to the period's last
    // day (the look-ups pick the row in force on a date).
    std::vector<TaxBand> taxBands;  // by EDate, then ID
    std::vector<NiRate> niRates;    // by EDate, then as entered
};

// Everything about one employee that his processing reads.
struct EmployeeInputs {
    int empNo = 0;
    QString name, surname;
    QDate dob, doe, dot;
    RunParams params;
    bool storeParams = true;  // false: the run keeps the parameters it had
    std::vector<SalaryChange> salaries;  // by EDate
    std::map<QString, RunLine> previousLines;  // by field code (upper case)
    std::vector<FixedImage> fixed;
    std::vector<FringeBenefit> fringe;
    Money exemptedEarlier;  // EXFB of the earlier runs of the year
    double paidLeaveTaken = 0;  // vacation + sick leave of the period
    std::optional<std::map<QString, double>> hours;  // the tbleHrs row, columns in lower case
    std::vector<QDate> extraNiMondays;
    std::set<QDate> noNiMondays;  // tblNoPayMon, from the year's start to the period's end
    // The earlier runs of the year (run numbers below this one, any
    // frequency), each sum rounded to cents.
    Money grossEarlier;          // GROSS lines
    Money taxEarlier;            // FSS lines
    Money nonCashFringeEarlier;  // taxable non-cash fringe benefits (tblRunsFBV)
    bool processedAlone = false;  // not in a pass over the whole run
};

class Work;

// The NI of the Mondays, made while BASIC walks the days (see NiRules).
class NiMaker {
public:
    virtual ~NiMaker() = default;
    // Before the first Monday line: the extra NI Mondays.
    virtual void extraMondays(Work& w) = 0;
    virtual void monday(Work& w, const QDate& day, Money annualWage) = 0;
};

// The state of one employee's processing, handed to each field's rule.
class Work {
public:
    Work(const RunContext& ctx, const EmployeeInputs& in);

    const RunContext& ctx;
    const EmployeeInputs& in;

    // Working values.
    QDate employmentStart;
    QDate employmentEnd;
    QDate dot;  // empty when the DOT is after the period
    Money annualSalary;
    int paidDays = 0;
    Money basicTotal;
    Money grossTotal;
    Money netAdjustments;
    Money niTotal;
    std::vector<NiLine> niLines;
    Money bonusExcludedFromNi;
    Money fringeExempt;
    Money fringePrePaid;
    bool afterGross = false;
    bool reducedHours = false;
    QString bonusCode;  // the code of a bonus this run issues (bare code)
    QStringList notices;  // information the user is told when processing alone

    NiMaker* ni = nullptr;

    // The line being worked out and what it held before.
    RunLine line;
    std::optional<RunLine> previous;
    const FieldDef* field = nullptr;
    bool isNew() const { return !previous.has_value(); }
    // The rule left the stored amount as it was (a typed amount): fixed
    // data then replaces what it posted before instead of adding again.
    bool amountKept = false;
    // The rate came from time and attendance as an amount: rules that set
    // a rate of their own leave it.
    bool rateFromTimeAndAttendance = false;

    Money salaryOn(const QDate& day) const;  // in force on that day, 0 when none
    Money hourlyRate() const;                // annual / 52 / WeekHours, to cents
    bool isPaidDay(const QDate& day) const;
};

using Rule = std::function<void(Work&)>;

// The rules of the pay fields, by code. A code without a rule takes the
// generic rule.
class RuleSet {
public:
    void add(const QString& code, Rule rule);
    const Rule* find(const QString& code) const;

private:
    std::map<QString, Rule> m_rules;
};

// The rules of this engine: earnings, statutory bonuses and fringe benefits.
const RuleSet& standardRules();
// The whole payroll: the standard rules with income tax ("FSS", "ATAX") and
// National Insurance ("NI"). Use it with defaultNiMaker().
const RuleSet& payrollRules();
// Adds the earnings, bonus and fringe rules (the tax and NI units add theirs).
void addEarningsRules(RuleSet& rules);
void addBonusRules(RuleSet& rules);
void addFringeRules(RuleSet& rules);
void addTaxRules(RuleSet& rules);  // TaxRules.cpp
void addNiRules(RuleSet& rules);   // NiRules.cpp
// The maker of the NI lines: one per Monday of employment, rated by
// category (NiRules.cpp). Stateless; one instance serves every run.
NiMaker& defaultNiMaker();
// The rule of every field without one of its own.
void genericRule(Work& w);
void timeAndAttendanceUnits(Work& w);

// Statutory bonus of one code for the run and employee (0 when none is due);
// sets w.bonusCode when the run issues it. Throws std::invalid_argument for
// an issue day that does not exist in its month.
Money statutoryBonus(Work& w, const BonusCode& b);

struct EmployeeResult {
    int empNo = 0;
    std::vector<RunLine> lines;  // in field order
    std::vector<NiLine> ni;      // the NI break-down rows (see niBreakdownRows)
    QString bonusCode;  // bare code issued by this run, or empty
    QStringList notices;
    Money gross;
    Money net;
};

// The lines of one employee in one run, from the inputs alone. Without an
// NiMaker no NI lines are made.
EmployeeResult computeEmployee(const RunContext& ctx, const EmployeeInputs& in, const RuleSet& rules,
                               NiMaker* ni = nullptr);

// Paid days of the period: Monday to Friday, Saturday with PaySat, Sunday
// with PaySun.
int paidDaysOf(const QDate& from, const QDate& to, bool paySat, bool paySun);

// The part of a year's salary one period carries: 1/12, 1/26, 1/52, 4/52.
Money periodSalary(Money annual, Frequency f);

// The NI lines one employee may hold in one run.
inline constexpr std::size_t kMaxNiLines = 53;
// The rows of the NI break-down: the lines in order up to (not including)
// the first with an empty category.
std::vector<NiLine> niBreakdownRows(const std::vector<NiLine>& lines);

}  // namespace lark::payroll
