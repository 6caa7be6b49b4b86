/*
 * Supplies the parts every company list shares. frameList fills a BandedReport's page header,
 * title band and page footer. columnHeaderBand and countSummary return further bands, and
 * dateValue and flagValue turn raw query values into QDate and bool. Each band pairs a height with
 * a lambda that draws into a BandContext. The lambdas capture their strings and columns by value,
 * so a band still draws after the caller's arguments are gone.
 */
#include "reports/lists/ListFrame.h"

#include "core/Format.h"
#include "reports/Render.h"

namespace lark::reports::lists {

qreal contentWidth(const PageSetup& setup)
{
    // Page width less both margins, in the units reportPageSizeUnits gives.
    return setup.reportPageSizeUnits().width() - setup.margins.left() - setup.margins.right();
}

TextStyle rowStyle() { return TextStyle().withSize(8.5).withOverflow(Overflow::Elide); }
TextStyle titleStyle() { return TextStyle().withSize(8.5).withBold(); }

void frameList(BandedReport& report, const QString& companyName, const QString& reportName, const QString& title,
               const QString& subtitle, const QDate& printedOn)
{
    report.title = title;
    // The company name gets the left 65% of the width and the report name the right 35%,
    // right-aligned. Both sit in an 18-high strip above a rule at 20 in the 24-high band.
    report.pageHeader = {24, [companyName, reportName](BandContext& c) {
                             c.text({0, 0, c.width() * 0.65, 18}, companyName,
                                    TextStyle().withSize(11).withBold().withOverflow(Overflow::Elide));
                             c.text({c.width() * 0.65, 0, c.width() * 0.35, 18}, reportName,
                                    TextStyle().withSize(9).withColor(Qt::darkGray).right());
                             c.hline(20, {0.75});
                         }};
    // The title alone needs 38. A subtitle adds a 16-high line at 30, ending at 46, so the band
    // grows to 54.
    const qreal titleHeight = subtitle.isEmpty() ? 38 : 54;
    report.titleBand = {titleHeight, [title, subtitle](BandContext& c) {
                            c.text({0, 6, c.width(), 24}, title,
                                   TextStyle().withSize(14).withBold().withOverflow(Overflow::Elide));
                            if (!subtitle.isEmpty())
                                c.text({0, 30, c.width(), 16}, subtitle,
                                       TextStyle().withSize(8.5).withItalic().withColor(QColor(0x44, 0x44, 0x44))
                                           .withOverflow(Overflow::Elide));
                        }};
    // Print date on the left half, page number right-aligned on the right half, under a thin grey
    // rule.
    report.pageFooter = {22, [printedOn](BandContext& c) {
                             c.hline(4, {0.5, QColor(Qt::darkGray)});
                             const TextStyle small = TextStyle().withSize(7.5).withColor(QColor(0x44, 0x44, 0x44));
                             c.text({0, 6, c.width() / 2, 14},
                                    QStringLiteral("Printed %1 ~ LARK Payroll").arg(Format::date(printedOn)), small);
                             c.pageNumberText({c.width() / 2, 6, c.width() / 2, 14}, small.right());
                         }};
}

Band columnHeaderBand(std::vector<ListColumn> columns)
{
    // One wrapping title makes the whole band 36 high instead of 20, so all titles share one
    // height and, being bottom-aligned, end on the same line.
    bool twoLines = false;
    for (const ListColumn& col : columns)
        twoLines = twoLines || col.wrapTitle;
    const qreal height = twoLines ? 36 : 20;
    return {height, [columns = std::move(columns)](BandContext& c) {
                for (const ListColumn& col : columns) {
                    TextStyle s = titleStyle().withAlign(col.align | Qt::AlignBottom);
                    s.wrap = col.wrapTitle;
                    // Titles stop 4 above the band's bottom, clear of the rule drawn 1.5 above it.
                    c.text({col.left, 0, col.width, c.height() - 4}, col.title, s);
                }
                c.hline(c.height() - 1.5, {0.75});
            }};
}

Band countSummary(const QString& label)
{
    return {34, [label](BandContext& c) {
                c.hline(4, {0.75});
                const TextStyle bold = TextStyle().withSize(10).withBold();
                // The count starts 8 past the trimmed label's width: a label 60 wide puts it at
                // 68. Trimming keeps trailing spaces from pushing the number right.
                const qreal w = textWidth(label.trimmed(), bold) + 8;
                c.text({0, 10, w, 20}, label, bold);
                // reportCount is read when the band draws, so it shows the report's row count, not
                // a value fixed when the band was built.
                c.text({w, 10, 80, 20}, QString::number(c.reportCount()), bold);
            }};
}

QDate dateValue(const QVariant& v)
{
    // Null gives an invalid date, and QDate and QDateTime values are used as they are. Anything
    // else is read as text whose first 10 characters must be yyyy-MM-dd, so a date-and-time string
    // keeps its date part and any other text gives an invalid date.
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

bool flagValue(const QVariant& v)
{
    // Text counts as true only when it is exactly "t", "true" or "1", and case matters, so "TRUE"
    // is false. Other types go through QVariant::toBool.
    if (v.typeId() == QMetaType::QString)
        return v.toString() == u"t" || v.toString() == u"true" || v.toString() == u"1";
    return v.toBool();
}

}  // namespace lark::reports::lists
