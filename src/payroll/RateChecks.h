#pragma once
// The ranges a stored rate keeps, checked the same way wherever it comes
// from: a default-rate file (a rate window's "Load Defaults", `larkctl rates
// load`) or a row typed in a rate window. The repositories of RateTables.h
// refuse a row that fails them (InvalidRate, nothing written); the file
// parsers refuse the whole file before anything is loaded.
//
//   - rates (tax band Rate; NI NIC/NICE, NIE/NIEE, NIF/NIFE), stored as
//     fractions, lie between 0 and 1 (0 % to 100 %);
//   - amounts (band limits, NI wages, contributions and maxima, bonus
//     rates) are not negative;
//   - a band's ToAmt is not below its FromAmt, and the bands of one set
//     (band type and effective date) do not overlap, taking each band as
//     the incomes FromAmt <= I < ToAmt + 1 that the look-up gives it;
//   - the NI ceilings (MaxWage, and MaxWage61 when the row has the set of
//     persons born up to 1961) are not below the minimum wage (MinWage), and
//     the rates of that set come with its ceiling;
//   - a tax computation (band type) is named as validBandTypeName() says;
//   - effective dates lie in the years 1900 to 2100;
//   - bonuses: one of the four codes, a description of at most 15
//     characters, pay day 0 to 7, issue day 0 to the last day of the month.
//
// A tax band's rebate is not checked: the rebate that keeps a scale
// continuous may be of either sign.

#include "payroll/RateTables.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace lark::payroll {

inline constexpr int kFirstRateYear = 1900;
inline constexpr int kLastRateYear = 2100;
inline constexpr int kBonusDescLength = 15;

// The first thing wrong with the rows checked.
struct RateProblem {
    int row = -1;     // index of the row at fault in what was checked; -1: the set as a whole (its date)
    QString column;   // the table column at fault ("Rate", "MaxWage", "EDate", ...)
    QString message;  // for the user: names the row, the field and the value
};

// A write of rates that the checks refuse; nothing was written.
class InvalidRate : public db::DbError {
public:
    explicit InvalidRate(RateProblem p) : db::DbError(p.message), m_problem(std::move(p)) {}
    const RateProblem& problem() const { return m_problem; }

private:
    RateProblem m_problem;
};

// Whether a date lies in the years rates may be dated in.
bool rateDateInRange(const QDate& d);

// The whole set of `bandType` dated `eDate`, in ID order (band n is
// bands[n - 1]): the date, each band's fields, and every pair that overlaps.
std::optional<RateProblem> checkTaxBands(const QString& bandType, const QDate& eDate,
                                         const std::vector<TaxBand>& bands);
// Band `index` of the set, as it would be written: its date, its fields and
// its overlaps with each other band of `bands` (other pairs are not looked at).
std::optional<RateProblem> checkTaxBand(const QString& bandType, const QDate& eDate,
                                        const std::vector<TaxBand>& bands, int index);
std::optional<RateProblem> checkNiRate(const NiRate& r);
std::optional<RateProblem> checkBonus(const BonusDef& b);

// The same, throwing InvalidRate.
void requireValid(const std::optional<RateProblem>& problem);

// A decimal amount in its shortest form ("8151", "0.15", "1222.5").
QString plainDecimal(Money m);
// A fraction as a percentage: "15 %", "120 %", "-0.5 %".
QString percentText(Money fraction);

}  // namespace lark::payroll
