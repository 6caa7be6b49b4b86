#pragma once
// The employee list report: the employees in service on an "as at" date,
// with the position, status, department, section and type of the payroll
// run that covers that date for the employee's frequency, filtered, grouped,
// sorted, and printed in one of four layouts (detailed, list, list with the
// annual salary, contact list). Loading reads the company database; building
// makes the page model; nothing here opens a window.
//
// An employee is listed when he was engaged on or before the as-at date, is
// not terminated before it (with month terminations, one terminated earlier
// in the same month and year is listed too), and has a run set-up row for the
// run covering the date; the run is matched by its own payroll year, so a run
// that began in the previous calendar year still finds its set-up.

#include "core/Money.h"
#include "database/Database.h"
#include "reports/PageModel.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lark::reports::lists {

inline constexpr const char* kAccessNotAllowed = "Access not Allowed !";
inline constexpr const char* kEmpListCaption = "Employees List";

enum class EmpListLayout { Detailed, List, ListAndSalary, ContactList };

// The layout names as the report type options show them ("List && Annual
// Salary" shows one "&"), in that order.
QString layoutCaption(EmpListLayout layout);
QStringList layoutCaptions();
// "detailed", "list", "salary", "contact" (larkctl's names); nullopt when unknown.
std::optional<EmpListLayout> layoutFromName(const QString& name);
// True for the layout that prints salaries, which users with the salary
// restriction may not print.
bool showsSalary(EmpListLayout layout);

// The fields the list can be grouped and sorted by, by their titles
// ("Employee No.", "Name", "Surname", "Locality", ...).
QStringList listFieldTitles();
inline constexpr const char* kNoGrouping = "No Grouping";
inline constexpr const char* kDefaultGroup = "Locality";
inline constexpr const char* kDefaultSort = "Employee No.";

struct EmpListOptions {
    QDate asAt;
    std::optional<int> typeId;  // nullopt: all types
    std::optional<int> depId;
    std::optional<int> secId;
    // The engagement range; an empty "to" takes "from". Both empty: all.
    std::optional<QDate> engagedFrom;
    std::optional<QDate> engagedTo;
    QString frequency;                        // "M", "F", "W", "K"; empty: all payroll types
    QString groupBy = QLatin1String(kDefaultGroup);  // a field title, or empty / kNoGrouping
    QString sortBy = QLatin1String(kDefaultSort);
    bool monthTerminations = false;
    EmpListLayout layout = EmpListLayout::Detailed;
    bool showEmail = true;  // contact list only

    bool grouped() const;
    bool engagementFiltered() const { return engagedFrom.has_value() || engagedTo.has_value(); }
    // The engagement range as applied: [from, to] with an empty "to" taking "from".
    std::optional<QDate> engagedFromApplied() const;
    std::optional<QDate> engagedToApplied() const;
};

// Why the options cannot be used, in words for the user; empty when they can.
// (An unknown group or sort field, a missing as-at date, a bad frequency.)
QString optionsProblem(const EmpListOptions& options);

struct EmpListRow {
    int empNo = 0;
    QString name, surname, address, street, locality, postCode, country;
    QDate doe, dot, dob;
    QString idNo, mobile, tel, email, sex;
    QString status, empPos;  // of the run set-up
    bool isDirector = false;
    QString niNo, department, section, type;
    QDate permitExp;
    QString empTerms;
    QDate contractExp;
    Money salary;      // the salary in force on the as-at date (salary layout only)
    QString groupKey;  // the group field's text as printed (grouped lists only)
};

// Reads the rows, in group then sort order. Throws db::DbError (and
// std::invalid_argument for options that optionsProblem refuses).
std::vector<EmpListRow> loadEmpList(db::Database& db, const EmpListOptions& options);

// When the as-at date lies outside every processed run (processed or final)
// of the options' frequency (any frequency when none is chosen), the list
// has nothing to read: the end date of the latest processed run, offered
// instead, or an invalid date when no run was processed at all. Nullopt
// when some processed run covers the date.
std::optional<QDate> asAtOutsideProcessedRuns(db::Database& db, const EmpListOptions& options);
// What the user is told then; `offered` invalid: no run was processed.
QString asAtOutsideRunsMessage(const QDate& asAt, const QDate& offered);

// The statement loadEmpList runs (for tests and the record).
struct ListStatement {
    QString sql;
    QVariantList values;
};
ListStatement empListStatement(const EmpListOptions& options, db::Backend backend);

// What the page header of the company's lists prints.
struct ListHeading {
    QString companyName;
    QString currencySymbol = QStringLiteral("€");  // the company's primary symbol
    QDate printedOn;
};
// The company's name and euro state (tblCmp; 2 "euro only" when missing).
struct CompanyRow {
    QString name;
    int eurState = 2;
};
CompanyRow readCompany(db::Database& db);

// The filter lists of the employee list window: id and caption of each
// employment type, department and section, by id.
struct FilterChoice {
    int id = 0;
    QString caption;
};
struct FilterChoices {
    std::vector<FilterChoice> types, departments, sections;
};
FilterChoices readFilterChoices(db::Database& db);

// "Employees as at dd/mm/yyyy", with " ~ Engaged From <from> to <to>" when
// the engagement filter is set.
QString empListTitle(const EmpListOptions& options);
// "Annual Basic Pay as at dd/mm/yyyy"
QString salaryTitle(const QDate& asAt);

PageModel buildEmpListReport(const std::vector<EmpListRow>& rows, const EmpListOptions& options,
                             const ListHeading& heading);

}  // namespace lark::reports::lists
