#pragma once
// The figures of one run's payslips, read in bulk: a handful of queries for
// the whole run, never one query per employee or per line, each through the
// module that owns the table (the run's results through payroll's
// RunResultsReader, the employees and the company through records, the
// leave ledger through leave); only the payslip's own layout and hour kinds
// are read here. Only reads the database.

#include "core/Money.h"
#include "database/Database.h"
#include "reports/payslip/PayslipOptions.h"

#include <QDate>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace lark::reports::payslip {

// One payslip line of an employee: the run lines of every field that adds
// to one payslip code with one field operator, summed.
// One field of a payslip line that gathers several (a breakdown row).
struct SlipPart {
    QString fieldCode;
    QString desc;  // tblFields.FieldDesc, or the run line's own text
    Money amount;
    Money rate;
    double units = 0;
};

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
    // The fields of the line that carry an amount, in field order; a line
    // with two or more prints them one by one (bonuses, allowances and
    // commissions itemised).
    std::vector<SlipPart> parts;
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

// The hours of the pay period: normal hours worked (Sunday and public-
// holiday hours of the schedule included) and the hours paid at overtime or
// special rates, split by kind.
struct PayslipHours {
    double normal = 0;
    bool normalKnown = false;  // false: neither weekly hours, nor the hours table, nor hours paid
    double beyondNormal = 0;   // overtime beyond the normal daily or weekly hours
    double sunday = 0;
    double publicHoliday = 0;
};

struct EmployeeSlip {
    int empNo = 0;
    QString name, surname, idNo, email;
    QString address, street, locality, postcode;
    QString niNo;         // social security number (tblEmp.NINo)
    QString position;      // the designation: the run's copy, else the master record's
    double weekHours = 0;  // weekly hours of the run (tblRunsEmpSet.WeekHours)
    PayslipHours hours;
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

    // The employer's address on one line: "12, Triq il-Kbira, Qormi QRM 1001";
    // empty when none is filled in.
    QString oneLine() const;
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
    bool publicHolidayHoursSet = false;  // some pay field counts as public-holiday hours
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

// The hours a weekly schedule gives from `from` to `to`: the weekly hours
// over 5 working days (6 with Saturdays, 7 with Sundays), each day counted
// from the later of `from` and the engagement to the earlier of `to` and
// the termination, public holidays left out.
double standardHours(double weekHours, bool paySat, bool paySun, const QDate& from, const QDate& to,
                     const QDate& engaged, const QDate& terminated, const std::set<QDate>& holidays);

// What the user is told when the leave balances are left out.
QString leaveLeftOutText(const QString& leaveProblem);

}  // namespace lark::reports::payslip
