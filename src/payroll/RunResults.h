#pragma once
// The read side of a run's results, for the reports that print them: the
// run lines with their fields, the employees' set-up of the run, the year
// to date, the fringe benefits, the employer's contributions and the hours
// table. Each call is one query over the whole run (never one per
// employee); rows come sorted as each call says. Only reads; throws DbError
// when a query fails.
//
//   RunResultsReader results(db);
//   RunEmployeeFilter who;          // all employees of the run
//   for (const RunLineRow& l : results.lines("M", 2026, 3, who)) ...

#include "core/Money.h"
#include "database/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace lark::payroll {

// Who of the run is read: an employee range (firstEmp -1: all; the two ends
// in either order), a department and a section of the run's set-up (-1: any).
struct RunEmployeeFilter {
    int firstEmp = -1;
    int lastEmp = -1;
    int depId = -1;
    int secId = -1;
};

// One run line with what its field says of it.
struct RunLineRow {
    qint64 trId = 0;
    int empNo = 0;
    QString fieldCode;     // upper case
    QString fieldCatCode;  // tblFields.FieldCatCode, upper case ("OT", "PAY", ...)
    QString payslipCode;   // tblFields.Payslip, upper case: the payslip line it adds to
    QString fieldDesc;
    QString fieldOper;     // trimmed
    int fieldOrder = 0;
    Money amount;
    Money rate;
    double hours = 0;  // tblRuns.Hrs, the line's units
    QString myText;    // trimmed
};

// An employee's set-up for the run (tblRunsEmpSet).
struct RunSetupRow {
    int empNo = 0;
    int typId = 0;
    int depId = 0;
    int secId = 0;
    double weekHours = 0;
    int weekDays = 0;
    bool paySat = false;
    bool paySun = false;
    QString position;  // EmpPos as the run copied it
};

// The year to date of one field: up to and including the run number, every
// frequency; `thisRun` is the part of the run itself.
struct YearToDate {
    Money total;
    Money thisRun;
};

struct EmployerContributions {
    Money ni;             // tblRunsNi.EmployersRate
    Money maternityFund;  // tblRunsNi.MatFund
};

// The hours table's row of an employee for the run (tbleHrs), as time and
// attendance or the punch cards left it.
struct RunHoursRow {
    double planned = 0;
    double attended = 0;
    double vacation = 0;
    double sick = 0;
    double otherLeave = 0;
    double deducted = 0;
};

class RunResultsReader {
public:
    explicit RunResultsReader(db::Database& db) : m_db(db) {}

    // Every line of the run's employees in the filter, ordered by employee,
    // field order, field code and line.
    std::vector<RunLineRow> lines(const QString& frq, int year, int runNo, const RunEmployeeFilter& who);
    // The set-up of the run's employees in the filter, by employee (one row
    // each: the latest copy).
    std::vector<RunSetupRow> setups(int year, int runNo, const RunEmployeeFilter& who);
    // For each employee of the run and each of `fieldCodes` (upper case).
    std::map<int, std::map<QString, YearToDate>> yearToDate(int year, int runNo, const QStringList& fieldCodes);
    // The taxable non-cash fringe benefits of the run, per employee.
    std::map<int, Money> nonCashTaxableBenefits(const QString& frq, int year, int runNo);
    std::map<int, EmployerContributions> employerContributions(int year, int runNo);
    // The hours table's rows of the run, per employee (summed should the
    // table hold two for one employee).
    std::map<int, RunHoursRow> hours(const QString& frq, int year, int runNo);

private:
    db::Database& m_db;
};

}  // namespace lark::payroll
