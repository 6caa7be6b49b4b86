#include "leave/PublicHolidays.h"

#include <algorithm>

#include "leave/Ledger.h"

namespace lark::leave {

QDate easterSunday(int year)
{
    // The anonymous Gregorian computus (Meeus/Jones/Butcher).
    const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31, day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

std::vector<PublicHoliday> maltesePublicHolidays(int year)
{
    const struct {
        int month, day;
        const char* name;
    } fixed[] = {{1, 1, "New Year's Day"},
                 {2, 10, "Feast of St Paul's Shipwreck"},
                 {3, 19, "Feast of St Joseph"},
                 {3, 31, "Freedom Day"},
                 {5, 1, "Workers' Day"},
                 {6, 7, "Sette Giugno"},
                 {6, 29, "Feast of St Peter and St Paul"},
                 {8, 15, "Feast of the Assumption"},
                 {9, 8, "Victory Day"},
                 {9, 21, "Independence Day"},
                 {12, 8, "Feast of the Immaculate Conception"},
                 {12, 13, "Republic Day"},
                 {12, 25, "Christmas Day"}};
    std::vector<PublicHoliday> out;
    for (const auto& f : fixed)
        out.push_back({0, QDate(year, f.month, f.day), QString::fromLatin1(f.name)});
    out.push_back({0, easterSunday(year).addDays(-2), QStringLiteral("Good Friday")});
    std::sort(out.begin(), out.end(), [](const PublicHoliday& a, const PublicHoliday& b) { return a.date < b.date; });
    return out;
}

std::vector<PublicHoliday> PublicHolidays::ofYear(int year)
{
    db::Query q = m_db.query(
        QStringLiteral("select PubId, PubDate, PubDesc from tblPub where PubDate between ? and ? order by PubDate, PubId"));
    q.bind(QDate(year, 1, 1)).bind(QDate(year, 12, 31)).exec();
    std::vector<PublicHoliday> list;
    while (q.next())
        list.push_back({q.integer(QStringLiteral("PubId")), q.date(QStringLiteral("PubDate")),
                        q.text(QStringLiteral("PubDesc"))});
    return list;
}

void PublicHolidays::save(PublicHoliday& h, int year)
{
    if (!h.date.isValid() || h.date.year() != year)
        throw LeaveError(QStringLiteral("Invalid Date Entry"));
    const QString desc = h.description.left(25);
    if (h.pubId > 0) {
        m_db.exec(QStringLiteral("update tblPub set PubYear = ?, PubDesc = ?, PubDate = ? where PubId = ?"),
                  {h.date.year(), desc, QVariant::fromValue(h.date), h.pubId});
    } else {
        h.pubId = int(m_db.insert(QStringLiteral("tblPub"), {QStringLiteral("PubYear"), QStringLiteral("PubDesc"),
                                                             QStringLiteral("PubDate")},
                                  {h.date.year(), desc, QVariant::fromValue(h.date)}, QStringLiteral("PubId")));
    }
}

void PublicHolidays::remove(int pubId)
{
    m_db.exec(QStringLiteral("delete from tblPub where PubId = ?"), {pubId});
}

}  // namespace lark::leave
