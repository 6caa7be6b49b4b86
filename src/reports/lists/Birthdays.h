#pragma once
// The birthdays report: every employee born in a chosen month (terminated
// employees too), with his age in the chosen year (the year less the year of
// birth, so a year before his birth gives a negative age), closed by
// "Total Birthdays : " and the count. Rows come in order of the day of the
// month, then employee number.

#include "database/Database.h"
#include "reports/PageModel.h"
#include "reports/lists/EmpList.h"

#include <QDate>
#include <QStringList>

#include <vector>

namespace lark::reports::lists {

inline constexpr const char* kBirthdaysCaption = "Birthdays Report";

// "January" ... "December".
QStringList monthNames();
// The years offered: 2001 to the year after `today`'s.
QStringList birthdayYears(const QDate& today);

struct BirthdayRow {
    int empNo = 0;
    QString name, surname, address, street, locality, postCode, sex, status, empPos;
    QDate dob;
};

// month 1..12; throws std::invalid_argument for another month, db::DbError.
std::vector<BirthdayRow> loadBirthdays(db::Database& db, int month);

// The age printed for a row: year - year of birth.
int ageIn(const BirthdayRow& row, int year);
// "March 2024"
QString birthdaysTitle(int month, int year);

PageModel buildBirthdaysReport(const std::vector<BirthdayRow>& rows, int month, int year, const ListHeading& heading);

}  // namespace lark::reports::lists
