#pragma once
// The N.I. break-down rows (tblRunsNi) of one employee in one run, as the
// break-down window shows them: by Monday.

#include "core/Money.h"
#include "database/Database.h"

#include <QDate>
#include <QString>

#include <vector>

namespace lark::payroll {

struct NiBreakdownRow {
    QDate monday;
    QString category;
    Money employee;
    Money employer;
    bool extra = false;
};

// Throws DbError.
std::vector<NiBreakdownRow> niBreakdownOf(db::Database& db, int empNo, int year, int runNo);

}  // namespace lark::payroll
