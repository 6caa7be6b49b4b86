/*
 * Builds the note print report. Each note becomes its own one-row BandedReport whose bands capture
 * that note, and the pages of all of them are appended into one PageModel, so every note begins on
 * a new page. Inside notePages, the detail band's height and its drawing use the same per-line
 * formula, so the measured height and the drawn lines match.
 */
#include "records/reports/repHRNote.h"

#include "core/Format.h"
#include "reports/BandedReport.h"
#include "reports/Render.h"

namespace lark::records {

using namespace lark::reports;

namespace {

// Width of the label column; the values and note lines start to its right.
constexpr qreal kLabelWidth = 90;

PageModel notePages(const NotePrintRow& row, const QString& companyName, const QDateTime& printedAt)
{
    BandedReport r;
    r.title = QLatin1String(kNoteReportTitle);
    // One row, so the detail band, which carries the whole note, is placed once.
    r.setRows(1);
    const TextStyle plain = TextStyle().withSize(10);
    const TextStyle label = plain.withBold();
    const TextStyle lineStyle = [&] {
        TextStyle s = plain;
        s.wrap = true;
        s.align = Qt::AlignLeft | Qt::AlignTop;
        return s;
    }();

    // The lambdas capture by copy, so each keeps its own copy of the note, the company name and
    // the time.
    r.pageHeader = {96, [=](BandContext& c) {
                        c.text({0, 0, c.width() - 160, 24}, QStringLiteral("LARK - Human Resources"),
                               TextStyle().withSize(15).withBold());
                        c.text({c.width() - 160, 0, 160, 18}, Format::date(printedAt.date()) + QStringLiteral("  ") +
                                                                  printedAt.time().toString(QStringLiteral("HH:mm")),
                               plain.withSize(9).right());
                        c.text({0, 26, c.width(), 18}, QStringLiteral("for ") + companyName, plain.withSize(11));
                        c.text({0, 56, c.width(), 22}, QStringLiteral("[ ") + row.note.type + QStringLiteral(" Note ]"),
                               TextStyle().withSize(12).withBold().centred());
                        c.hline(88, {1.0});
                    }};
    // Two 24-unit rows for Employee and Date plus 8, then each line's height plus 4, then 8. With
    // a one-line height of 15 and lines wrapping to 15 and 30: 56 + 19 + 34 + 8 = 117.
    r.detail.heightFor = [=](const BandContext& c) {
        qreal h = 2 * 24 + 8;
        for (const QString& l : row.note.lines)
            h += qMax<qreal>(lineHeight(lineStyle), wrappedHeight(l, lineStyle, c.width() - kLabelWidth)) + 4;
        return h + 8;
    };
    r.detail.paint = [=](BandContext& c) {
        c.text({0, 8, kLabelWidth, 20}, QStringLiteral("Employee "), label);
        c.text({kLabelWidth, 8, c.width() - kLabelWidth, 20}, row.name + QStringLiteral(" ") + row.surname,
               plain.withSize(11).withBold());
        c.text({0, 32, kLabelWidth, 20}, QStringLiteral("Date"), label);
        c.text({kLabelWidth, 32, 200, 20}, Format::date(row.note.nDate), plain);
        // Note lines start below the Employee and Date rows, at 64, matching the 2 × 24 + 8 + 8
        // counted in heightFor.
        qreal y = 64;
        c.text({0, y, kLabelWidth, 20}, QStringLiteral("Note"), label.withAlign(Qt::AlignLeft | Qt::AlignTop));
        for (const QString& l : row.note.lines) {
            // The same formula as heightFor, so the lines fill exactly the measured height.
            const qreal h = qMax<qreal>(lineHeight(lineStyle), wrappedHeight(l, lineStyle, c.width() - kLabelWidth));
            c.text({kLabelWidth, y, c.width() - kLabelWidth, h}, l, lineStyle);
            y += h + 4;
        }
    };
    r.pageFooter = {30, [=](BandContext& c) {
                        c.hline(2, {0.75});
                        c.text({0, 8, c.width() / 2, 18},
                               QStringLiteral("for ") + row.name + QStringLiteral(" ") + row.surname, plain.withSize(9));
                        c.text({c.width() / 2, 8, c.width() / 2, 18}, companyName, plain.withSize(9).right());
                    }};
    return r.build();
}

}  // namespace

PageModel buildNoteReport(const std::vector<NotePrintRow>& notes, const QString& companyName, const QDateTime& printedAt)
{
    PageModel model;
    model.title = QLatin1String(kNoteReportTitle);
    // With no notes the result has a title and no pages.
    for (const NotePrintRow& row : notes) {
        PageModel one = notePages(row, companyName, printedAt);
        for (Page& p : one.pages)
            model.pages.push_back(std::move(p));
    }
    return model;
}

}  // namespace lark::records
