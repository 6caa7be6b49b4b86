#pragma once
// The three rate tables the payroll calculation reads: dated tax bands
// (tblTaxBands), dated NI rates (tblNIRate) and the statutory bonus
// definitions (tblBonuses), with the look-ups that fix which row wins.
//
// Tax bands: the set in force on a date is the one with the latest EDate on
// or before it over the whole table, whatever the band type (both types are
// renewed on the same dates). In that set, the bands of the band type are
// tried in ID order and the first with FromAmt <= income < ToAmt + 1 wins, so
// an income with cents above a whole-unit ToAmt stays in its band. No band
// gives rate 0 and rebate 0.
//
// NI rates: the row with the latest EDate on or before the date (of two rows
// of one date, the one entered first); none gives every amount 0.
//
// Bonuses: the first row of the code (in ID order); none gives zeros; an
// IssueDay of 0 means the 12th.

#include "core/Money.h"
#include "database/Database.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace lark::payroll {

// ------------------------------------------------------------ tax bands

inline constexpr const char* kSingle = "Single";
inline constexpr const char* kMarried = "Married";

// A tax computation (the band type of a set, the employee's "FSS Status") is
// data: any name the rate tables hold. A name is letters and digits, starts
// with a letter and has at most kBandTypeLength characters, so that it fits
// the columns and names its default-rate file ("<name>tax.lrk").
inline constexpr int kBandTypeLength = 15;
bool validBandTypeName(const QString& name);
// The computations of Maltese tax the suite knows, in the order they are
// listed: "Single", "Married", "Parent" (from 2012), and from 2026
// "Married1Child", "Married2Plus" (two or more children), "Parent1Child",
// "Parent2Plus".
const QStringList& knownBandTypes();
// The known computations followed by every other band type in `stored`
// (in the order given), without repeats (compared without regard to case).
QStringList bandTypeChoices(const QStringList& stored);

struct TaxBand {
    int id = 0;
    QString bandType;
    QDate eDate;
    Money fromAmt;
    Money toAmt;
    Money rate;    // a fraction: 0.15 is 15 %
    Money rebate;  // subtracted from income x rate
    friend bool operator==(const TaxBand&, const TaxBand&) = default;
};

struct BandRate {
    Money rate;
    Money rebate;
    bool found = false;
};

// The latest date on or before `on`; a null date when none is.
QDate latestOnOrBefore(const QList<QDate>& dates, const QDate& on);
// The first band (in the order given) with fromAmt <= income < toAmt + 1.
std::optional<TaxBand> matchBand(const std::vector<TaxBand>& bandsInIdOrder, Money income);

class TaxBandRepository {
public:
    explicit TaxBandRepository(db::Database& db) : m_db(db) {}

    // The band types of the table, by name.
    QStringList bandTypes();
    // The effective dates of a band type, oldest first.
    QList<QDate> dates(const QString& bandType);
    // The bands of one set, in ID order.
    std::vector<TaxBand> bands(const QString& bandType, const QDate& eDate);
    bool exists(const QString& bandType, const QDate& eDate);
    // The effective date in force on `on` over the whole table (null: none).
    QDate effectiveDate(const QDate& on);
    // The rate and rebate for an annual income of a band type on a date.
    BandRate lookUp(const QString& bandType, Money income, const QDate& on);

    // The writes below check what they write (RateChecks.h) and throw
    // InvalidRate, writing nothing, when it is out of range or a band would
    // overlap another band of its set.

    // Adds a band (its ID is assigned) and returns the ID.
    int add(const TaxBand& band);
    void update(const TaxBand& band);  // by ID
    void remove(int id);
    // Deletes the set of (bandType, eDate) and inserts `bands` with that type
    // and date, in one transaction.
    void replaceSet(const QString& bandType, const QDate& eDate, const std::vector<TaxBand>& bands);

    // A band to add to a set: an empty band (rate and rebate 0) on the first
    // income above the set's highest ToAmt, or on 0 when the set is empty.
    TaxBand nextBand(const QString& bandType, const QDate& eDate);

private:
    int insert(const TaxBand& band);
    // The set of the band `id` becomes the clerk's (RateSets.h).
    void forgetSetOf(int id);

    db::Database& m_db;
};

// ------------------------------------------------------------ NI rates

// One row of N.I. rates. Since 2011 the tables give two sets of category C
// and D rates, chosen by the employee's date of birth: MaxWage, NIC, NICE,
// NID and NIDE hold the set of persons born from 1 January 1962 (and the
// only set of older tables); the "61" columns hold the set of persons born
// up to 31 December 1961, and a row without it (MaxWage61 0) rates everybody
// on the first set. MatRate is the employer's maternity fund contribution as
// a fraction of his N.I. contribution of the week (0.03: the published 0.3 %
// of the wage on a 10 % contribution); 0 where the tables give no fund.
struct NiRate {
    int id = 0;
    QDate eDate;
    Money minWage, maxWage;
    Money nia, niae, nib, nibe, nic, nice, nid, nide;
    Money nie, niee, nieMax, nieeMax;
    Money nif, nife, nifMax, nifeMax;
    Money maxWage61, nic61, nice61, nid61, nide61;
    Money matRate;
    bool hasBornTo1961Set() const { return !maxWage61.isZero(); }
    friend bool operator==(const NiRate&, const NiRate&) = default;
};

// The last day of birth of the persons rated on the "61" set.
inline const QDate kBornTo1961Last{1961, 12, 31};

// The C/D set that rates a person born on `dob`: a copy of `r` whose
// MaxWage, NIC, NICE, NID and NIDE are those of his set.
NiRate niSetFor(const NiRate& r, const QDate& dob);

// The amount columns of tblNIRate in their table order, for code that treats
// them alike (the window's fields, the file format, the SQL, the checks).
// A rate is a fraction of the weekly wage (0.10 is 10 %); an amount is a
// weekly wage, contribution or maximum.
enum class NiValue { Amount, Rate };
struct NiColumn {
    const char* column;
    Money NiRate::*member;
    NiValue kind;
    const char* label;  // what it is, for messages
};
inline constexpr std::array<NiColumn, 24> kNiColumns{{
    {"MinWage", &NiRate::minWage, NiValue::Amount, "minimum wage"},
    {"MaxWage", &NiRate::maxWage, NiValue::Amount, "ceiling wage"},
    {"NIA", &NiRate::nia, NiValue::Amount, "Category A employee contribution"},
    {"NIAE", &NiRate::niae, NiValue::Amount, "Category A employer contribution"},
    {"NIB", &NiRate::nib, NiValue::Amount, "Category B employee contribution"},
    {"NIBE", &NiRate::nibe, NiValue::Amount, "Category B employer contribution"},
    {"NIC", &NiRate::nic, NiValue::Rate, "Category C employee rate"},
    {"NICE", &NiRate::nice, NiValue::Rate, "Category C employer rate"},
    {"NID", &NiRate::nid, NiValue::Amount, "Category D employee contribution"},
    {"NIDE", &NiRate::nide, NiValue::Amount, "Category D employer contribution"},
    {"NIE", &NiRate::nie, NiValue::Rate, "Category E employee rate"},
    {"NIEE", &NiRate::niee, NiValue::Rate, "Category E employer rate"},
    {"NIEmax", &NiRate::nieMax, NiValue::Amount, "Category E employee maximum"},
    {"NIEEmax", &NiRate::nieeMax, NiValue::Amount, "Category E employer maximum"},
    {"NIF", &NiRate::nif, NiValue::Rate, "Category F employee rate"},
    {"NIFE", &NiRate::nife, NiValue::Rate, "Category F employer rate"},
    {"NIFmax", &NiRate::nifMax, NiValue::Amount, "Category F employee maximum"},
    {"NIFEmax", &NiRate::nifeMax, NiValue::Amount, "Category F employer maximum"},
    {"MaxWage61", &NiRate::maxWage61, NiValue::Amount, "ceiling wage of persons born up to 1961"},
    {"NIC61", &NiRate::nic61, NiValue::Rate, "Category C employee rate of persons born up to 1961"},
    {"NICE61", &NiRate::nice61, NiValue::Rate, "Category C employer rate of persons born up to 1961"},
    {"NID61", &NiRate::nid61, NiValue::Amount, "Category D employee contribution of persons born up to 1961"},
    {"NIDE61", &NiRate::nide61, NiValue::Amount, "Category D employer contribution of persons born up to 1961"},
    {"MatRate", &NiRate::matRate, NiValue::Rate, "maternity fund rate"},
}};

class NiRateRepository {
public:
    explicit NiRateRepository(db::Database& db) : m_db(db) {}

    std::vector<NiRate> all();  // by date, then as entered
    // The row in force on `on`; all zeros (id 0) when none.
    NiRate inForce(const QDate& on);
    bool exists(const QDate& eDate);
    // The writes check each row (RateChecks.h) and throw InvalidRate,
    // writing nothing, when one is out of range.
    int add(const NiRate& r);
    void update(const NiRate& r);  // by Id
    void remove(int id);
    // Deletes the rows of `eDate` and inserts `rows` with that date, in one
    // transaction.
    void replaceDate(const QDate& eDate, const std::vector<NiRate>& rows);

private:
    int insert(const NiRate& r);
    void forgetSetOf(int id);

    db::Database& m_db;
};

// ------------------------------------------------------------ bonuses

// The four statutory bonus codes, in the order of the year.
inline constexpr std::array<const char*, 4> kBonusCodes{"MAR", "JUN", "SEP", "DEC"};
// The month a bonus code is issued in (3, 6, 9, 12); 0 for another code.
int bonusMonth(const QString& code);
// The highest IssueDay the code's month has (31 for MAR and DEC, 30 for JUN
// and SEP): a later day would make the issue date invalid.
int maxIssueDay(const QString& code);

// "Not Applicable", "Sunday" ... "Saturday" for BonPayDay 0..7.
QString payDayName(int payDay);
QStringList payDayNames();
std::optional<int> payDayFromName(const QString& name);

struct BonusDef {
    int id = 0;
    QString code;
    QString desc;
    Money rate;
    QDate from;
    QDate to;
    int payDay = 0;
    QString fieldCat;
    int issueDay = 0;
    Money max;  // the most a half-year pays (BonMax); 0: see BonusTerms::max
    friend bool operator==(const BonusDef&, const BonusDef&) = default;
};

// What the calculation reads of a bonus code.
struct BonusTerms {
    Money rate;
    int payDay = 0;
    int issueDay = 12;  // 0 in the table means the 12th
    // The most one half-year pays, as the bonus set gives it (121.16 for
    // the weekly allowance since 2016, 121.13 up to 2015, 135.10 for the
    // statutory bonus). 0 (a set from before the table held it): the full
    // rate when the bonus is paid pro rata by days, else the lira caps
    // (52.00 / 58.00 liri, in euro divided by 0.4293).
    Money max;
    bool found = false;
};

class BonusRepository {
public:
    explicit BonusRepository(db::Database& db) : m_db(db) {}

    std::vector<BonusDef> all();  // in ID order
    BonusTerms terms(const QString& code);
    // Both writes check each row (RateChecks.h) and throw InvalidRate, its
    // row the index in `rows` / `defs`, writing nothing, when one is wrong.

    // Writes BonDesc, BonRate, BonPayDay and IssueDay of each row by ID, in
    // one transaction (the window's held changes).
    void save(const std::vector<BonusDef>& rows);
    // Sets description, rate, pay day, issue day and maximum of each code
    // from `defs`, adding a row for a code the table lacks, in one
    // transaction.
    void applyDefaults(const std::vector<BonusDef>& defs);

private:
    db::Database& m_db;
};

// ------------------------------------------------------------ company

// The choices of the employee's "FSS Status": an empty entry, then
// bandTypeChoices() of the company's tax bands.
QStringList fssStatusChoices(db::Database& db);

// Whether the company works in Maltese lira (tblCmp.Eur_State 0); a company
// row that is missing counts as euro.
bool companyWorksInLira(db::Database& db);

}  // namespace lark::payroll
