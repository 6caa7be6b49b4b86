#include "leave/PublicHolidays.h"

#include "leave/Ledger.h"

namespace lark::leave {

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
