#pragma once
// The national minimum wage and the cost of living adjustment (COLA) of a
// year, as published: data beside the rate sets, "MinWage.lrk" in
// rates/<year>/ (a file of that name in the program folder wins):
//   line 1  "LarkMinWage"
//   line 2  the date it applies from, dd/mm/yyyy
//   then    Adult#weekly wage (18 and over), Age17#..., Under17#...,
//           COLA#weekly amount; a figure not published is left out.
// The run warns of a full-time employee whose basic weekly wage is below
// the minimum of his age; the bulk wage increase offers the year's COLA.

#include "core/Money.h"
#include "database/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace lark::payroll {

struct WageFloor {
    QDate from;
    std::optional<Money> adult;    // 18 and over
    std::optional<Money> age17;
    std::optional<Money> under17;
    std::optional<Money> cola;
    // The minimum weekly wage of a person of `age` (whole years); nullopt
    // when not published for that age.
    std::optional<Money> minimumFor(int age) const;
};

inline constexpr const char* kWageFloorFileName = "MinWage.lrk";

// Parses the text of a "MinWage.lrk"; nullopt with `error` set when it is
// not one or a line is wrong.
std::optional<WageFloor> parseWageFloor(const QString& text, QString* error);
// The figures of `year`; nullopt when none are shipped or readable.
std::optional<WageFloor> wageFloorOf(int year);

// Whole years of age on `day`, by the calendar.
int ageOn(const QDate& dob, const QDate& day);

// The full-time employees of a run (engaged by `to`, not gone before `from`,
// of frequency `frq`) whose basic weekly wage (the salary in force on `to`
// / 52) is below the minimum of `year` for their age on `to`, one line
// each: "Employee No. 7 - Maria Camilleri: basic weekly wage 200.00 is
// below the minimum wage of 2026 (229.44 at 18 and over)."
QStringList minimumWageWarnings(db::Database& db, int year, const QString& frq, const QDate& from, const QDate& to);

}  // namespace lark::payroll
