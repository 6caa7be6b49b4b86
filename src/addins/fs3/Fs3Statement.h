#pragma once
// The FS3, the payee's statement of earnings for a year: per person (identity
// card number) and tax status, the gross emoluments, fringe benefits, tax,
// arrears tax and social security contributions of the year's runs, the
// period of employment and the weeks without pay, stored as a row of tblfs3
// with its social-security lines in tblfs3ss. A person with several employee
// numbers in the year is stored under the highest of them.
//
// Compiling reads the year's run lines, set-ups, benefits and contributions
// with a few grouped queries and works each person out in memory; each
// statement replaces the stored one of the same year, identity number and
// status, and the whole compile stands or falls in one transaction.

#include "core/Money.h"
#include "database/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lark::fs3 {

// Whole units with the fraction dropped (emoluments, benefits, allowances).
Money cutUnits(Money m);
// Whole units, halves away from zero (the tax figures).
Money roundUnitsHalfUp(Money m);

// The part-time limits of a year: gross and tax.
struct PartTimeLimits {
    Money gross;
    Money tax;
};
PartTimeLimits partTimeLimits(int year);

// The frequency of a person's group from the lowest and highest frequency
// code of its lines: the code when they agree, else M, K, F, W in that order.
QString mergedFrequency(const QString& lowest, const QString& highest);

// A run of weeks without pay.
struct NoPayPeriod {
    QDate from;
    QDate to;
    int weeks = 0;
    friend bool operator==(const NoPayPeriod&, const NoPayPeriod&) = default;
};
// The weeks without pay (in date order) split wherever two are more than
// seven days apart.
std::vector<NoPayPeriod> noPayPeriods(const std::vector<QDate>& weeks);

// The boxes of a statement.
struct Fs3Figures {
    Money c1, c2, c3, c4, c5, c6, c7, c8;
    Money d1, d2, d3, d4;
};

// Moves the part of C2 above the year's gross limit to C1 and then the part
// of D2 above the tax limit to D1; and, unless `ignorePartTimeNi`, moves all
// of C2 and D2 to C1 and D1 for a person who paid employee contributions and
// has no C1. Recomputes C3, C4 and D4.
void applyPartTimeRules(Fs3Figures& f, int year, bool paidEmployeeNi, bool ignorePartTimeNi);

// What the period of employment is worked out from.
struct PeriodInputs {
    int year = 0;
    QDate runsStart, runsEnd;  // earliest start and latest end of the person's runs (invalid when none)
    bool firstRunIsRunOne = false;
    bool lastRunIsYearsLast = false;
    QDate earliestEngaged;           // the group's earliest engagement date
    QDate latestTerminated;          // the group's latest termination date
    std::optional<QDate> terminated; // when every employment of the person in the year ended: the latest end
};
struct Period {
    QDate from, to;
    friend bool operator==(const Period&, const Period&) = default;
};
Period employmentPeriod(const PeriodInputs& in);

// One social-security line of a statement.
struct SsLine {
    Money basicPay;  // weekly wage
    int weeks = 0;   // 0 with an empty category: a line of a period without pay alone
    QString cat;
    Money employee, employer;
    std::optional<NoPayPeriod> noPay;
};

// The basic weekly wage of an annual salary: a 52nd, to the cent.
Money weeklyWage(Money annualSalary, const QString& cat);

// Places the periods without pay on the contribution lines: with 1 to 15
// periods one per line in order, the rest (all of them with 16 or more) on
// lines of their own after the last.
void placeNoPayPeriods(std::vector<SsLine>& lines, const std::vector<NoPayPeriod>& periods);

// Whether a statement gives the spouse's identity number (printed form and
// lodgement): its status is married, or its tax computation is one of the
// married computations (a band type whose name begins with "Married":
// Married, Married1Child, Married2Plus), in any case.
bool showsSpouse(const QString& status, const QString& taxComputation);

struct Fs3Statement {
    int empNo = 0;
    int year = 0;
    QString idNo;
    QString status;
    // The tax computation (band type) of the group's latest run with this
    // status: the set-up's TaxStat, empty when it had none.
    QString taxComputation;
    QString frequency;
    Period period;
    Fs3Figures figures;
    QString weeksNoPay;  // wknopay
    std::vector<SsLine> ssLines;
};

// Which statements a compile makes.
struct Fs3Selection {
    enum class Mode { All, One, Range };
    Mode mode = Mode::All;
    int from = -1;  // employee numbers; One: both the employee's
    int to = -1;
    static Fs3Selection all() { return {}; }
    static Fs3Selection one(int empNo) { return {Mode::One, empNo, empNo}; }
    static Fs3Selection range(int a, int b) { return {Mode::Range, a, b}; }
};

// Reads the employee-number box: "nnn-nnn" in range mode, one number
// otherwise. nullopt with the message in *error ("Invalid Employee Range",
// "Select Employee !", "Employee Not Found !").
std::optional<Fs3Selection> parseSelection(db::Database& db, const QString& box, bool allEmployees, bool rangeMode,
                                           QString* error);

struct Fs3Compilation {
    std::vector<Fs3Statement> statements;
    // One mode: the other employee numbers the statements were stored under,
    // with the warning texts.
    QStringList warnings;
    std::optional<int> otherEmpNo;
};

class Fs3Compiler {
public:
    explicit Fs3Compiler(db::Database& db, QString wildcard = QStringLiteral("%"));

    // Works out the statements of `selection` for `year` (reads only).
    std::vector<Fs3Statement> compute(int year, const Fs3Selection& selection, bool ignorePartTimeNi);
    // Replaces the stored statements of the selection by `statements` in one transaction.
    void store(int year, const Fs3Selection& selection, const std::vector<Fs3Statement>& statements);

    Fs3Compilation compile(int year, const Fs3Selection& selection, bool ignorePartTimeNi = false);

private:
    db::Database& m_db;
    QString m_wildcard;
};

// The stored statement rows of a year for the report and the lodgement.
struct StoredSsLine {
    Money basicPay;
    int weeks = 0;
    QString cat;
    Money employee, employer, total;
    QDate noPayFrom, noPayTo;
    std::optional<int> noPayWeeks;
};
struct StoredStatement {
    int id = 0;
    int empNo = 0;
    int year = 0;
    QString status;
    QString taxComputation;
    QDate from, to;
    Money grossFt, grossPt, fbva, fbvb, fbvc, exfbv, totfbv, totgrossfbv, taxft, taxpt, atax, tottax;
    QString weeksNoPay;
    // from tblEmp
    QString name, surname, idNo, niNo, spouseId;
    std::vector<StoredSsLine> ssLines;
};
// The year's statements in the order of their keys; `from`/`to` limit the
// employee numbers unless -1.
std::vector<StoredStatement> storedStatements(db::Database& db, int year, int from = -1, int to = -1);

}  // namespace lark::fs3
