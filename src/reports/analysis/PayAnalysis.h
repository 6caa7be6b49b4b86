#pragma once
// The pay analysis reports: pay by employee over a range of payroll runs of
// one frequency, one column per analysis heading (tblPayAnalRep), with group
// sub-totals and grand totals. Three shapes share one design:
//   - by department: one row per employee and department, with the
//     employer's contributions beside "NI", the overtime hours beside "OT",
//     and the wage summary (net wages, what goes to the Inland Revenue);
//   - by section: one row per employee and section, amounts only;
//   - per run for one employee: one row per run, grouped by department.
//
// Each amount goes under the heading whose code is its pay field's analysis
// code (tblFields.DepAnal), whatever other headings the employee has lines
// for. More headings than columns, or an analysis code that has no heading,
// stop the report with a message saying which. Rows are built in memory (two
// clerks on one company never share a work table) from the run lines of the
// chosen frequency only. Runs not yet final are analysed and marked
// "{Not Final} " in the run line.

#include "core/Errors.h"
#include "core/Money.h"
#include "database/Database.h"
#include "reports/PageModel.h"
#include "reports/lists/EmpList.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace lark::reports::analysis {

inline constexpr const char* kNoData = "No Data to Print !";
inline constexpr const char* kDepartmentTitle = "Department Payroll Analysis Report";
inline constexpr const char* kSectionTitle = "Section Payroll Analysis Report";
inline constexpr const char* kEmployeeTitle = "Employee Payroll Analysis Report";

enum class AnalysisKind { Department, Section, Employee };

// The report cannot be made as the company's headings stand (too many, a
// code without a heading); the message is for the user.
// The caption of the analysis reports' run range dialog.
inline const QString kChooseRunsCaption = QStringLiteral("Select Payroll Runs");

class AnalysisError : public Error {
public:
    using Error::Error;
};

struct AnalysisHeading {
    QString code;
    QString caption;
    int sortOrder = 0;
};

enum class ColumnRole { Amount, EmployerNi, OvertimeHours };

struct AnalysisColumn {
    QString code;  // the heading's code (the extra columns carry their heading's)
    QString caption;
    ColumnRole role = ColumnRole::Amount;
};

// 18 columns; 17 for the section report.
int columnLimit(AnalysisKind kind);

// The printed columns, left to right: the headings in ascending sort order,
// "Emplyr N.I." after "NI" and "O/T Hrs." after "OT" (with showOtHours) in
// the department and employee reports. Throws AnalysisError when they need
// more than columnLimit(kind) columns, or when a code of `codesUsed` has no
// heading.
std::vector<AnalysisColumn> planColumns(std::vector<AnalysisHeading> headings, const QStringList& codesUsed,
                                        AnalysisKind kind, bool showOtHours);

struct AnalysisOptions {
    AnalysisKind kind = AnalysisKind::Department;
    QString frequency;  // "M", "F", "W", "K"
    int year = 0;
    int firstRun = 0;
    int lastRun = 0;
    int depId = -1;  // -1: all
    int secId = -1;  // -1: all
    int empNo = 0;   // the employee report's employee
    bool newPagePerGroup = false;
    bool showOtHours = true;      // [DepAnal] ShowOTHours
    bool showWageSummary = true;  // department report only; [DepAnal] MasterWageSumm off
};

// The run selection's own checks, in order, with the dialog's texts
// ("Select Payroll Frequency !", ...); empty when the options can be used.
QString selectionProblem(const AnalysisOptions& options);

struct AnalysisRow {
    int empNo = 0;
    QString empName;  // name and surname
    QString group;    // department or section
    int groupId = -1;
    int runNo = 0;    // the employee report's run
    QString status, taxStatus;
    std::vector<Money> values;  // one per column; hours in ten-thousandths of an hour
    Money nonCashBenefits;
};

struct AnalysisTotals {
    Money net, contributions, tax, employerContributions;
    Money inlandRevenue() const { return tax + contributions + employerContributions; }
    Money transfer() const { return net + inlandRevenue(); }
};

struct RunEnd {
    int runNo = 0;
    QDate date;      // start of the first run, end of the last
    bool found = false;
    bool final = false;
};

struct AnalysisData {
    AnalysisOptions options;
    std::vector<AnalysisColumn> columns;
    std::vector<AnalysisRow> rows;  // by group, then employee (or run)
    AnalysisTotals totals;           // department and employee reports
    RunEnd first, last;
    QString employeeName;  // the employee report's employee
};

// A run of the chosen frequency: its start (`start`) or end date and
// whether it is final; found false when there is no such run.
RunEnd readRunEnd(db::Database& db, const QString& frequency, int year, int runNo, bool start);

QString frequencyName(const QString& code);
// "Monthly - Year: 2024 from Run (No.1) 01/01/2024 to Run (No.3) {Not Final} 31/03/2024"
QString runLine(const AnalysisData& data);

std::vector<AnalysisHeading> readHeadings(db::Database& db);

// Reads and places the rows. Throws AnalysisError for the headings,
// db::DbError for the database, ValidationError for options that
// selectionProblem refuses.
AnalysisData loadAnalysis(db::Database& db, const AnalysisOptions& options);

// Landscape A4: the company and report name, the run line, the column
// titles on every page; a "Sub-Totals" line per group, "Grand Totals", and
// for the department report the wage summary in the company's currency.
PageModel buildAnalysisReport(const AnalysisData& data, const lists::ListHeading& heading);

// The summary's lines as printed (for the report and its tests).
QStringList wageSummaryLines(const AnalysisTotals& totals, const QString& currencySymbol);

}  // namespace lark::reports::analysis
