#pragma once
// Public holidays (tblPub), kept per year: the leave program's dialog edits
// them and bulk posting skips them.

#include "database/Database.h"

#include <QDate>
#include <QString>

#include <vector>

namespace lark::leave {

struct PublicHoliday {
    int pubId = 0;  // 0 for a new one
    QDate date;
    QString description;
};

// Malta's fourteen public and national holidays of `year` (the Public
// Holidays Act, Cap. 252, as gov.mt lists them): eleven on fixed dates,
// Good Friday two days before Easter Sunday (Gregorian), by date.
std::vector<PublicHoliday> maltesePublicHolidays(int year);
// Easter Sunday of a Gregorian year.
QDate easterSunday(int year);

class PublicHolidays {
public:
    explicit PublicHolidays(db::Database& db) : m_db(db) {}

    // The holidays of a year, by date.
    std::vector<PublicHoliday> ofYear(int year);
    // Stores a holiday of `year` (new or changed); a date outside the year
    // gives LeaveError "Invalid Date Entry". PubYear is the date's year.
    void save(PublicHoliday& h, int year);
    void remove(int pubId);

private:
    db::Database& m_db;
};

}  // namespace lark::leave
