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

// The caption of the frequency list, and what the run dialogs say when OK
// is pressed with a list left empty.
inline const QString kChooseFrequencyCaption = QStringLiteral("Select Payroll Frequency");
inline const QString kChooseRunCaption = QStringLiteral("Select Payroll Run");
// The first list left empty, in the order frequency, year, run, as the
// user is told it ("Select Payroll Frequency !", ...); empty when all are
// chosen.
QString runChoiceProblem(bool frequencyChosen, bool yearChosen, bool runChosen);

}  // namespace lark::payroll
