#pragma once
// Finding employees for the payroll windows: the small look-up list and the
// check that a typed number is on file.

#include "database/Database.h"

#include <QString>

#include <optional>
#include <vector>

namespace lark::payroll {

struct EmployeeBrief {
    int empNo = 0;
    QString name;
    QString surname;
};

// Employees whose name or surname contains `text` (any case; every one when
// empty), by surname, name and number.
std::vector<EmployeeBrief> employeesByName(db::Database& db, const QString& text);

// "Name Surname" of an employee (each part trimmed), or nullopt when he is
// not on file: the one reader of an employee's name by number.
std::optional<QString> employeeOnFile(db::Database& db, int empNo);

}  // namespace lark::payroll
