#pragma once
// The lists the run selection dialogs and filters offer besides the runs
// themselves: the company's employment types, departments and sections.

#include "database/Database.h"

#include <QString>

#include <vector>

namespace lark::payroll {

struct NamedId {
    int id = 0;
    QString name;
};

std::vector<NamedId> listEmploymentTypes(db::Database& db);  // tblEmpType, by TypId
std::vector<NamedId> listDepartments(db::Database& db);  // tblDep, by name
std::vector<NamedId> listSections(db::Database& db);     // tblSection, by name

}  // namespace lark::payroll
