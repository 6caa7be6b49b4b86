#pragma once
// The banded layout builder: a report is a set of bands (page header, title,
// column header, group headers and footers, detail, summary, page footer),
// each a height and a painter, over rows the report supplies. build() lays
// the bands out on pages and returns the page model.
//
// Bands are placed top to bottom on each page: page header, title (first page
// only), column header, then the body (group headers, detail rows, group
// footers, summary); the page footer sits at the bottom of the content area.
// A band is never split: one that does not fit in what is left of a page
// moves whole to the next page.
//
// Rows are indices 0..rowCount-1; the report's painters read their own data
// (a vector of records captured by the lambdas, typically). Groups are runs
// of consecutive rows with the same key, so rows must come sorted by the
// group keys; the engine does not sort. Nothing here touches a database.
//
//   BandedReport r;
//   r.setRows(int(rows.size()));
//   const int amount = r.addSum("amount", [&](int i) { return rows[i].amount; });
//   auto& dept = r.addGroup([&](int i) { return rows[i].department; });
//   dept.footer = {18, [=](BandContext& c) { c.money({560, 0, 120, 18}, c.groupSum(amount)); }};
//   r.detail = {16, [&](BandContext& c) { c.text({0, 0, 200, 16}, rows[c.row()].name); }};
//   PageModel model = r.build();

#include "core/Errors.h"
#include "core/Money.h"
#include "reports/PageModel.h"

#include <deque>
#include <functional>
#include <stdexcept>

namespace lark::reports {

// A report that cannot be laid out (a band taller than a page, a bad height,
// an unknown sum or group level). The message says which band and why.
class ReportError : public Error {
public:
    using Error::Error;
};

struct PageSetup {
    QPageSize size = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins = QMarginsF(mm(15), mm(12), mm(15), mm(12));  // of each report page, in units
    // Two report pages on each sheet (two payslips on one A4): one above the
    // other on a portrait sheet, side by side on a landscape one, with a
    // dashed tear line between (on every sheet, the last one too). Margins
    // and page numbers are per half.
    bool twoUp = false;
    Stroke tearLine = {0.75, QColor(Qt::darkGray), Qt::DashLine};

    QSizeF sheetSizeUnits() const;       // the physical sheet
    QSizeF reportPageSizeUnits() const;  // the sheet, or half of it when two-up
};

namespace detail {
struct Layout;
}

// What a band painter sees: where it is (page, row, group) and the running
// counts and sums, and the calls that put items on the page. Coordinates are
// band-local: (0, 0) is the band's top-left corner at the left margin.
class BandContext {
public:
    BandKind kind() const { return m_kind; }
    // The detail row; for a group band the group's first row; -1 elsewhere.
    int row() const { return m_row; }
    // The group level of a group band (0 = outermost), else -1.
    int level() const { return m_level; }
    // A group header repeated at the top of a later page of its group.
    bool continued() const { return m_continued; }
    qreal width() const;
    qreal height() const { return m_height; }
    int pageNumber() const;  // 1-based report page (each half of a two-up sheet counts)

    // The group's key, row count and sums, complete in header and footer
    // alike. `level` -1 means the band's own level (for a detail row, the
    // innermost group holding it).
    QString groupKey(int level = -1) const;
    int groupCount(int level = -1) const;
    Money groupSum(int sum, int level = -1) const;
    Money groupSum(const QString& sum, int level = -1) const;
    // Every row of the report.
    int reportCount() const;
    Money reportSum(int sum) const;
    Money reportSum(const QString& sum) const;
    // Detail rows placed on the current page so far (complete in the page footer).
    int pageRowCount() const;
    Money pageSum(int sum) const;
    Money pageSum(const QString& sum) const;

    // Drawing (not available while a band is being measured).
    void text(const QRectF& rect, const QString& text, const TextStyle& style = {});
    // Right-aligned by default, formatted "1,234.56" through lark::Format.
    void money(const QRectF& rect, Money amount, const TextStyle& style = TextStyle().right());
    // "Page %1 of %2": %1 the page number, %2 the page count, filled in once
    // the whole report is laid out.
    void pageNumberText(const QRectF& rect, const TextStyle& style = {},
                        const QString& pattern = QStringLiteral("Page %1 of %2"));
    void line(const QPointF& from, const QPointF& to, const Stroke& stroke = {});
    void hline(qreal y, const Stroke& stroke = {});  // across the band's width
    void box(const QRectF& rect, const Stroke& stroke = {}, const QColor& fill = {});
    void image(const QRectF& rect, const QImage& image, bool keepAspect = true);

private:
    friend struct detail::Layout;
    BandContext(detail::Layout* layout, BandKind kind) : m_layout(layout), m_kind(kind) {}
    void add(Shape shape);
    int levelOf(int level) const;
    int spanOf(int level) const;  // index of the group at `level` holding this band's row
    int sumIndex(const QString& name) const;
    void checkSum(int sum) const;

    detail::Layout* m_layout;
    BandKind m_kind;
    int m_row = -1;
    int m_level = -1;
    bool m_continued = false;
    bool m_measuring = false;
    qreal m_height = 0;
    QPointF m_origin;
};

struct Band {
    Band() = default;
    Band(qreal h, std::function<void(BandContext&)> painter) : height(h), paint(std::move(painter)) {}

    qreal height = 0;  // units
    std::function<void(BandContext&)> paint;
    // When set, the band's height for each use (a wrapped text, a variable
    // list); `height` is then ignored. Called before paint, may be called
    // more than once, must not draw.
    std::function<qreal(const BandContext&)> heightFor;

    bool used() const { return height > 0 || paint || heightFor; }
};

struct GroupLevel {
    std::function<QString(int row)> key;
    Band header;
    Band footer;
    bool newPage = false;       // each group but the first starts a new page
    bool keepTogether = false;  // a group that would split starts on a new page, when it fits on one
    bool repeatHeader = false;  // the header is repeated (continued() true) on each page the group spills onto
};

// A column of a plain list: the default column header and detail painters
// draw these when the report sets no painter of its own.
struct Column {
    QString title;
    qreal left = 0;
    qreal width = 0;
    Qt::Alignment align = Qt::AlignLeft;
    std::function<QString(int row)> text;

    // A right-aligned amount, "1,234.56".
    static Column money(const QString& title, qreal left, qreal width, std::function<Money(int row)> value);
};

class BandedReport {
public:
    explicit BandedReport(PageSetup setup = {});

    PageSetup setup;
    QString title;  // the document title

    Band pageHeader;
    bool pageHeaderOnFirstPage = true;
    Band titleBand;  // first page only, below the page header
    Band columnHeader;  // every page, above the body
    Band detail;
    QColor alternateRowFill;  // when valid, every second detail row of a group is shaded
    Band summary;
    Band pageFooter;  // fixed height (heightFor is not used)

    std::vector<Column> columns;
    TextStyle columnTextStyle;
    TextStyle columnTitleStyle = TextStyle().withBold();

    void setRows(int count);
    int rowCount() const { return m_rows; }
    // A Money value summed per group, per page and over the report; returns
    // the sum's index for the BandContext calls.
    int addSum(const QString& name, std::function<Money(int row)> value);
    // Group levels, outermost first.
    GroupLevel& addGroup(std::function<QString(int row)> key);

    // Lays the report out. Throws ReportError when it cannot (a band taller
    // than the space a page has for it, a negative height, ...).
    PageModel build() const;

private:
    friend struct detail::Layout;
    friend class BandContext;
    struct Sum {
        QString name;
        std::function<Money(int)> value;
    };
    int m_rows = 0;
    std::vector<Sum> m_sums;
    std::deque<GroupLevel> m_groups;  // a deque: addGroup's references stay valid
};

}  // namespace lark::reports
