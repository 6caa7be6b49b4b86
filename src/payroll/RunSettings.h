#pragma once
// An employee's run set-up rows of a year (tblRunsEmpSet) as the set-up
// check shows them, and the three flags a clerk may change on them.

#include "database/Database.h"

#include <QString>

#include <vector>

namespace lark::payroll {

struct RunSettingRow {
    qint64 strId = 0;
    int runNo = 0;
    QString taxStat, status;
    int typId = 0;
    bool payTax = false, payNi = false, payBon = false;
};

// The employee's rows of the year, by run number. Throws DbError.
std::vector<RunSettingRow> runSettings(db::Database& db, int empNo, int year);

// Writes the pays-tax, pays-N.I. and bonus flags of the rows, all in one
// transaction. Throws DbError (nothing written).
void saveRunFlags(db::Database& db, const std::vector<RunSettingRow>& rows);

}  // namespace lark::payroll
