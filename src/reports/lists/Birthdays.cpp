/*
 * Loads the employees born in one month and lays them out as a landscape banded report with a
 * count at the end. loadBirthdays chooses the SQL for month and day that suits the backend,
 * filters on the month only and orders by day of month, then employee number. buildBirthdaysReport
 * copies the rows into a shared vector that the detail painter captures, and divides the page
 * width among the columns. Ages come from ageIn with the chosen year. birthdaysTitle supplies the
 * text used both in the page frame and in the model's title.
 */
#include "reports/lists/Birthdays.h"

#include "core/Format.h"
#include "reports/BandedReport.h"
#include "reports/lists/ListFrame.h"

#include <memory>
#include <stdexcept>

namespace lark::reports::lists {

QStringList monthNames()
{
    return {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
            QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
            QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
            QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
}

QStringList birthdayYears(const QDate& today)
{
    QStringList out;
    // Runs from 2001 through the year after today's year inclusive, so a `today` in 2024 offers
    // 2001..2025, 25 entries; a year before 2000 yields an empty list.
    for (int y = 2001; y <= today.year() + 1; ++y)
        out << QString::number(y);
    return out;
}

std::vector<BirthdayRow> loadBirthdays(db::Database& db, int month)
{
    // Checked before any query so that an impossible month never reaches the bound parameter.
    if (month < 1 || month > 12)
        throw std::invalid_argument("month out of range");
    // On SQLite, strftime yields zero-padded text such as '03', so the cast is needed for the
    // expression to equal the bound integer 3; the other branch uses the standard extract.
    const bool lite = db.backend() == db::Backend::SQLite;
    const QString monthOf = lite ? QStringLiteral("cast(strftime('%m', DOB) as integer)")
                                 : QStringLiteral("cast(extract(month from DOB) as integer)");
    const QString dayOf = lite ? QStringLiteral("cast(strftime('%d', DOB) as integer)")
                               : QStringLiteral("cast(extract(day from DOB) as integer)");
    // The month expression filters and the day expression orders, so the year of birth never
    // affects selection or order, and there is no termination filter.
    db::Query q = db.query(QStringLiteral("select EmpNo, Name, Surname, Address, Street, Locality, PostCode, Sex, "
                                          "Status, EmpPos, DOB from tblEmp where %1 = ? order by %2, EmpNo")
                               .arg(monthOf, dayOf));
    q.bind(month).exec();
    std::vector<BirthdayRow> rows;
    while (q.next()) {
        BirthdayRow r;
        r.empNo = q.value(0).toInt();
        r.name = q.value(1).toString();
        r.surname = q.value(2).toString();
        r.address = q.value(3).toString();
        r.street = q.value(4).toString();
        r.locality = q.value(5).toString();
        r.postCode = q.value(6).toString();
        r.sex = q.value(7).toString();
        r.status = q.value(8).toString();
        r.empPos = q.value(9).toString();
        r.dob = dateValue(q.value(10));
        rows.push_back(std::move(r));
    }
    return rows;
}

// A plain difference of years with no check on whether the birthday has passed: a date of birth in
// 1990 gives 34 for 2024.
int ageIn(const BirthdayRow& row, int year) { return year - row.dob.year(); }

QString birthdaysTitle(int month, int year)
{
    // QStringList::value gives an empty string for an index outside 0..11, so an unchecked month
    // of 13 yields " 2024".
    return monthNames().value(month - 1) + u' ' + QString::number(year);
}

PageModel buildBirthdaysReport(const std::vector<BirthdayRow>& data, int month, int year, const ListHeading& heading)
{
    PageSetup setup;
    setup.orientation = QPageLayout::Landscape;
    setup.margins = QMarginsF(mm(12), mm(10), mm(12), mm(10));
    BandedReport r(setup);
    // The detail painter captures this shared pointer by value, so the copied rows stay alive as
    // long as the painter does, independent of `data`.
    auto rows = std::make_shared<const std::vector<BirthdayRow>>(data);
    r.setRows(int(rows->size()));
    const QString title = birthdaysTitle(month, year);
    frameList(r, heading.companyName, QLatin1String(kBirthdaysCaption), title, QString(), heading.printedOn);

    const qreal width = contentWidth(setup);
    // The fields are title, left, width and alignment; a width of 0 marks a column that takes a
    // share of what is left. The fixed widths sum to 420 and the ten gaps of 7 to 70, so a content
    // width of 700 gives each of the four flexible columns floor(210 / 4) = 52.
    std::vector<ListColumn> cols = {{QStringLiteral("No."), 0, 36},
                                    {QStringLiteral("Name"), 0, 0},
                                    {QStringLiteral("Address"), 0, 0},
                                    {QStringLiteral("Street"), 0, 0},
                                    {QStringLiteral("Locality"), 0, 100},
                                    {QStringLiteral("Post Code"), 0, 66},
                                    {QStringLiteral("Sex"), 0, 44},
                                    {QStringLiteral("Status"), 0, 62},
                                    {QStringLiteral("Position"), 0, 0},
                                    {QStringLiteral("Date of Birth"), 0, 80},
                                    {QStringLiteral("Age"), 0, 32, Qt::AlignRight}};
    const qreal gap = 7;
    qreal fixed = 0;
    int flexible = 0;
    for (const ListColumn& c : cols) {
        fixed += c.width;
        flexible += c.width <= 0;
    }
    const qreal share = std::floor((width - fixed - gap * qreal(cols.size() - 1)) / flexible);
    qreal x = 0;
    for (ListColumn& c : cols) {
        if (c.width <= 0)
            c.width = share;
        c.left = x;
        x += c.width + gap;
    }
    r.columnHeader = columnHeaderBand(cols);
    // Each detail row is 15 points high; the text list must stay in the same order as `cols`,
    // because both are indexed together below.
    r.detail = {15, [rows, cols, year](BandContext& c) {
                    const BirthdayRow& e = (*rows)[std::size_t(c.row())];
                    const QStringList texts = {QString::number(e.empNo),
                                               (e.name + u' ' + e.surname).trimmed(),
                                               e.address,
                                               e.street,
                                               e.locality,
                                               e.postCode,
                                               e.sex,
                                               e.status,
                                               e.empPos,
                                               Format::date(e.dob),
                                               QString::number(ageIn(e, year))};
                    const TextStyle s = rowStyle();
                    for (std::size_t i = 0; i < cols.size(); ++i)
                        c.text({cols[i].left, 0, cols[i].width, c.height()}, texts.at(qsizetype(i)),
                               s.withAlign(cols[i].align | Qt::AlignVCenter));
                }};
    // Alternate rows get a light grey fill, and the summary prints its label followed by the row
    // count.
    r.alternateRowFill = QColor(0xf3, 0xf3, 0xf3);
    r.summary = countSummary(QStringLiteral("Total Birthdays : "));
    PageModel model = r.build();
    // For example, "Birthdays Report ~ March 2024".
    model.title = QLatin1String(kBirthdaysCaption) + QStringLiteral(" ~ ") + title;
    return model;
}

}  // namespace lark::reports::lists
