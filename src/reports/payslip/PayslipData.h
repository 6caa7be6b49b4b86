#pragma once
// The figures of one run's payslips, read in bulk: a handful of queries for
// the whole run (the payslip lines of every employee, the employees, the
// run-line texts, the overtime lines, the year-to-date and net totals, the
// non-cash benefits, the leave ledger, the salary history), never one query
// per employee or per line. Only reads the database.

#include "core/Money.h"
#include "database/Database.h"
#include "reports/payslip/PayslipOptions.h"

#include <QDate>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace lark::reports::payslip {

// One payslip line of an employee: the run lines of every field that adds
// to one payslip code with one field operator, summed.
struct SlipLine {
    QString code;  // tblPayslip.PaySlipCode
    QString desc;  // tblPayslip.PaysipDesc
    int sortOrder = 0;
    bool isBreak = false;  // a sub-total line: bold, with a rule
    bool hideIfZero = false;
    bool showMyText = false;
    QString oper;  // tblFields.FieldOper
    Money amount;  // sum of tblRuns.Amount
    Money rate;    // sum of tblRuns.Rate
    double units = 0;  // sum of tblRuns.Hrs
    QString myText;  // the run-line texts of the code's fields, joined with ", " (showMyText lines)
};

struct OvertimeLine {
    int fieldOrder = 0;
    QString desc;  // tblFields.FieldDesc
    double hours = 0;
    Money rate;
    Money amount;
};

// Leave balances up to the balance date and leave taken in the pay period
// (postings other than entitlements, sign reversed).
struct LeaveFigures {
    double vacation = 0, sick = 0, special = 0;
    double vacationTaken = 0, sickTaken = 0, specialTaken = 0;
};

struct EmployeeSlip {
    int empNo = 0;
    QString name, surname, idNo, email;
    QString address, street, locality, postcode;
    QString niNo;         // social security number (tblEmp.NINo)
    double weekHours = 0;  // weekly hours of the run (tblRunsEmpSet.WeekHours)
    int typId = 0;
    int depId = 0, secId = 0;
    Money salaryAtStart;  // the salary in force on the period's first day
    Money net;            // NET of this run
    std::map<QString, Money> yearToDate;  // GROSS, FSS, ATAX, NI, NET up to this run number
    Money nonCashTaxable;  // taxable non-cash fringe benefits of the run
    Money employerNi;      // the employer's N.I. contributions of the run (tblRunsNi.EmployersRate)
    Money maternityFund;   // the employer's maternity fund contributions of the run (tblRunsNi.MatFund)
    std::vector<SlipLine> lines;  // in SortOrder
    std::vector<OvertimeLine> overtime;  // in field order
    std::optional<LeaveFigures> leave;  // none when the ledger could not be read

    Money ytd(const QString& fieldCode) const;
};

// The company's own lines (tblCmp), printed by the layouts that carry them.
struct CompanyLines {
    QString address, street, location, postcode;
    QString peNo, vatNo;
};

struct PayslipRun {
    QString frq;
    int year = 0;
    int runNo = 0;
    QDate from, to;  // the pay period
    bool final = false;
    QString companyName;
    CompanyLines company;
    int eurState = 2;
    int lastButOneSortOrder = 0;  // the sort order of the last-but-one line kind
    bool hasLastButOne = false;
    QDate leaveDate;  // leave balances are up to this day
    QString leaveProblem;  // why the leave ledger could not be read; empty when it was
    std::vector<EmployeeSlip> employees;  // in employee-number order
};

// The year-to-date fields of the box, in its order.
const std::vector<QString>& yearToDateFields();

// The last day of the run's pay period; null when there is no such run.
// Throws DbError when the query fails.
QDate runEndDate(db::Database& db, const QString& frq, int year, int runNo);

// Reads the run's payslips: the employees of the run in the employee range
// (`firstEmp` -1: all; else firstEmp..lastEmp), department and section
// (-1: all) of the request. Leave balances run to 31 December of the run's
// year with `leaveWholeYear`, else to the period's end. Throws DbError
// when the run does not exist or a query fails (a failing leave query only
// leaves the leave figures out, with its reason in leaveProblem).
PayslipRun loadPayslipRun(db::Database& db, const PayslipRequest& request, int firstEmp, int lastEmp,
                          bool leaveWholeYear);

// What the user is told when the leave balances are left out.
QString leaveLeftOutText(const QString& leaveProblem);

}  // namespace lark::reports::payslip
