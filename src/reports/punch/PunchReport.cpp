#include "reports/punch/PunchReport.h"

#include "core/Format.h"
#include "reports/BandedReport.h"
#include "reports/lists/ListFrame.h"

#include <map>
#include <memory>

namespace lark::punch {

using namespace lark::reports;

std::vector<CardLine> loadPunchCardLines(db::Database& db, const QDate& from, const QDate& to, int empNo)
{
    db::Query q = db.query(QStringLiteral(
        "select t1.Id, t1.EmpNo, t1.pcDate, t1.pcTimeIn, t1.pcTimeOut, t1.pcRndTimeIn, t1.pcRndTimeOut, t1.pcTime, "
        "t1.pcType, t1.pcUpdated, t1.pcManual, t2.Name, t2.Surname "
        "from tblPunch t1 left join tblEmp t2 on t1.EmpNo = t2.EmpNo "
        "where t1.pcDate between ? and ? and (t1.EmpNo = ? or -1 = ?) "
        "order by t1.EmpNo, t1.pcDate, t1.pcTimeIn, t1.pcType, t1.Id"));
    q.bind(from).bind(to).bind(empNo).bind(empNo).exec();
    std::vector<CardLine> out;
    while (q.next()) {
        CardLine l;
        l.row.id = q.value(0).toInt();
        l.row.empNo = q.value(1).toInt();
        l.row.date = q.date(QStringLiteral("pcDate"));
        l.row.timeIn = q.value(3).toString();
        l.row.timeOut = q.value(4).toString();
        l.row.rndTimeIn = q.value(5).toString();
        l.row.rndTimeOut = q.value(6).toString();
        l.row.hours = q.value(7).toDouble();
        l.row.type = q.value(8).toString();
        l.row.confirmed = q.boolean(QStringLiteral("pcUpdated"));
        l.row.manual = q.boolean(QStringLiteral("pcManual"));
        l.name = q.value(11).toString().trimmed();
        l.surname = q.value(12).toString().trimmed();
        out.push_back(std::move(l));
    }
    return out;
}

QString punchCardTitle(const QDate& from, const QDate& to)
{
    return QStringLiteral("Punch Card  From ") + Format::date(from) + QStringLiteral(" to ") + Format::date(to);
}

std::vector<QColor> lineFills(const std::vector<CardLine>& lines)
{
    const QColor white(Qt::white);
    const QColor light(228, 231, 233);
    std::vector<QColor> fills;
    fills.reserve(lines.size());
    bool shaded = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QDate d = lines[i].row.date;
        if (i > 0 && (d != lines[i - 1].row.date || lines[i].row.empNo != lines[i - 1].row.empNo))
            shaded = !shaded;
        if (i > 0 && lines[i].row.empNo != lines[i - 1].row.empNo)
            shaded = false;
        if (d.dayOfWeek() == 7)
            fills.push_back(QColor(192, 192, 192));
        else if (d.dayOfWeek() == 6)
            fills.push_back(QColor(212, 216, 217));
        else
            fills.push_back(shaded ? light : white);
    }
    return fills;
}

PageModel buildPunchCardReport(const QString& companyName, const std::vector<CardLine>& lines,
                               const QSet<QDate>& holidays, const QDate& from, const QDate& to,
                               const QDate& printedOn)
{
    auto data = std::make_shared<const std::vector<CardLine>>(lines);
    auto fills = std::make_shared<const std::vector<QColor>>(lineFills(lines));
    // Per employee: his logged hours and whether a row is still unconfirmed.
    struct Card {
        LoggedHours logged;
        bool open = false;
    };
    auto cards = std::make_shared<std::map<int, Card>>();
    {
        std::map<int, std::vector<PunchRow>> rows;
        for (const CardLine& l : lines) {
            rows[l.row.empNo].push_back(l.row);
            if (!l.row.confirmed)
                (*cards)[l.row.empNo].open = true;
        }
        for (const auto& [emp, r] : rows)
            (*cards)[emp].logged = loggedHours(r, holidays);
    }

    BandedReport r;
    r.setRows(int(lines.size()));
    lists::frameList(r, companyName, QStringLiteral("Punch Card"), punchCardTitle(from, to), QString(), printedOn);
    const std::vector<lists::ListColumn> cols{
        {QStringLiteral("Day"), 0, 50},
        {QStringLiteral("Date"), 54, 80},
        {QStringLiteral("< IN >"), 140, 60, Qt::AlignHCenter},
        {QStringLiteral("< OUT >"), 204, 60, Qt::AlignHCenter},
        {QStringLiteral("< IN >"), 280, 60, Qt::AlignHCenter},
        {QStringLiteral("< OUT >"), 344, 60, Qt::AlignHCenter},
        {QStringLiteral("Hours"), 410, 60, Qt::AlignRight},
        {QStringLiteral("Type"), 490, 120},
    };
    r.columnHeader = lists::columnHeaderBand(cols);
    auto& group = r.addGroup([data](int i) { return QString::number((*data)[std::size_t(i)].row.empNo); });
    group.newPage = true;
    group.repeatHeader = true;
    group.header = {26, [data, cards](BandContext& c) {
                        const CardLine& l = (*data)[std::size_t(c.row())];
                        const TextStyle head = lists::rowStyle().withSize(10).withBold();
                        c.text({0, 4, c.width() * 0.7, 18},
                               QStringLiteral("(%1) ").arg(l.row.empNo) + l.name + u' ' + l.surname +
                                   (c.continued() ? QStringLiteral("  (continued)") : QString()),
                               head);
                        if (cards->at(l.row.empNo).open)
                            c.text({c.width() * 0.7, 4, c.width() * 0.3, 18}, QStringLiteral("* Not Updated"),
                                   head.withColor(QColor(Qt::darkRed)).right());
                    }};
    group.footer = {40, [data, cards](BandContext& c) {
                        const LoggedHours& h = cards->at((*data)[std::size_t(c.row())].row.empNo).logged;
                        c.hline(3);
                        const TextStyle s = lists::rowStyle().withBold();
                        const std::pair<const char*, double> parts[] = {
                            {"Sun", h.sunday}, {"Sat", h.saturday}, {"Holidays", h.holidays},
                            {"Week", h.week},  {"Total", h.total()}};
                        qreal x = 0;
                        for (const auto& [label, value] : parts) {
                            c.text({x, 8, 60, 14}, QLatin1String(label), lists::rowStyle());
                            c.text({x + 60, 8, 50, 14}, hoursText(value), s.right());
                            x += 125;
                        }
                    }};
    r.detail = {15, [data, fills, cols](BandContext& c) {
                    const std::size_t i = std::size_t(c.row());
                    const PunchRow& row = (*data)[i].row;
                    c.box({0, 0, c.width(), c.height()}, Stroke::none(), (*fills)[i]);
                    const TextStyle s = lists::rowStyle();
                    const QString texts[] = {(row.confirmed ? QString() : QStringLiteral("*")) + dayText(row.date),
                                             Format::date(row.date),
                                             row.timeIn,
                                             row.timeOut,
                                             row.rndTimeIn,
                                             row.rndTimeOut,
                                             hoursText(row.hours),
                                             row.type};
                    for (std::size_t k = 0; k < cols.size(); ++k)
                        c.text({cols[k].left, 0, cols[k].width, 15}, texts[k], s.withAlign(cols[k].align | Qt::AlignVCenter));
                }};
    return r.build();
}

}  // namespace lark::punch
