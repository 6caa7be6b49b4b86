#pragma once
// The employment types (tblEmpType) by their fixed ids, their wording, and
// the groups the tax, N.I. and FSS rules test: written once here.

#include <QString>

#include <optional>

namespace lark::payroll {

enum class EmploymentType {
    FullTime = 1,
    PartTime = 2,
    FullTimeStudent = 3,
    PartTimeStudent = 4,
    FullTimeReduced = 5,  // full-time on reduced hours
};

// The type of an id, or nullopt for an id the suite does not know.
std::optional<EmploymentType> employmentType(int typId);

// "Full-Time", "Part-Time", "Full-Time Student", "Part-Time Student",
// "Full-Time (Reduced)"; an unknown id as its number.
QString employmentTypeName(int typId);

// Part-timers (the part-time tax method), students (no N.I. category), and
// full-timers on reduced hours.
bool isPartTime(int typId);
bool isFullTime(int typId);
bool isStudent(int typId);
bool isReducedHours(int typId);

}  // namespace lark::payroll
