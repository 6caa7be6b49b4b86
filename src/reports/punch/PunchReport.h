#pragma once
// The printed punch card ("Print Punch Card" for one employee, "Print All
// Punch Cards" for all): each employee's rows of the period under the
// heading "(number) name surname", with the logged-hours summary at the end
// of each card. Loading reads the rows; building lays out pages and touches
// no database.

#include "database/Database.h"
#include "punch/PunchRules.h"
#include "reports/PageModel.h"

#include <vector>

namespace lark::punch {

struct CardLine {
    PunchRow row;
    QString name, surname;
};

// `empNo` -1 for every employee; by employee, date, in time and type.
std::vector<CardLine> loadPunchCardLines(db::Database& db, const QDate& from, const QDate& to, int empNo);

// "Punch Card  From dd/mm/yyyy to dd/mm/yyyy".
QString punchCardTitle(const QDate& from, const QDate& to);

// The shading of each line: white and light grey alternating at each new
// day, silver on Sundays, grey on Saturdays.
std::vector<QColor> lineFills(const std::vector<CardLine>& lines);

reports::PageModel buildPunchCardReport(const QString& companyName, const std::vector<CardLine>& lines,
                                        const QSet<QDate>& holidays, const QDate& from, const QDate& to,
                                        const QDate& printedOn);

}  // namespace lark::punch
