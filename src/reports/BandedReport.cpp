/*
 * Lays out a banded report into pages. BandedReport collects the page setup, the row count, named
 * sums and group levels; build() hands them to detail::Layout. Layout first reads every row's sum
 * values and the group spans. It then walks the rows, placing group headers, detail bands and
 * group footers from top to bottom and starting a new page whenever a band does not fit. Finally
 * it fills in the page-number texts and, for two-up, pairs pages onto sheets. Bands draw through
 * BandContext, which places items at the band's origin on the current page and answers group, page
 * and report totals from the layout. Heights are always measured before drawing.
 */
#include "reports/BandedReport.h"

#include "core/Format.h"

#include <algorithm>
#include <cmath>

namespace lark::reports {

namespace {
// Lets a band fit when floating-point sums of heights overshoot the limit by a hair.
constexpr qreal kEps = 0.01;  // units; absorbs rounding in sums of heights

// Units to millimetres at 25.4 mm per inch, one decimal, used only in error messages.
QString millimetres(qreal units) { return QString::number(units * 25.4 / kUnitsPerInch, 'f', 1); }
}  // namespace

QSizeF PageSetup::sheetSizeUnits() const
{
    Page p;
    p.size = size;
    p.orientation = orientation;
    return p.sizeUnits();
}

QSizeF PageSetup::reportPageSizeUnits() const
{
    const QSizeF sheet = sheetSizeUnits();
    if (!twoUp)
        return sheet;
    // Two-up halves the sheet along its longer side: an upright sheet of 800 × 1100 units gives
    // report pages of 800 × 550; a wide sheet is halved across its width.
    return sheet.height() >= sheet.width() ? QSizeF(sheet.width(), sheet.height() / 2)
                                           : QSizeF(sheet.width() / 2, sheet.height());
}

Column Column::money(const QString& title, qreal left, qreal width, std::function<Money(int)> value)
{
    Column c;
    c.title = title;
    c.left = left;
    c.width = width;
    c.align = Qt::AlignRight;
    // Amounts are formatted by Format::amount with 2 decimals and the flag passed as true.
    c.text = [value = std::move(value)](int row) { return Format::amount(value(row), 2, true); };
    return c;
}

namespace detail {

// One group at one level: rows first..last inclusive, with its key and the sums over those rows.
struct GroupSpan {
    int first = 0;
    int last = 0;
    QString key;
    std::vector<Money> sums;
    // Child spans at the next level are taken from this index while they start within first..last.
    int firstChild = 0;  // index of its first group one level in
};

struct Layout {
    struct Fixup {
        std::size_t page;
        std::size_t item;
        QString pattern;
    };

    const BandedReport& r;
    Band columnHeader;
    Band detail;
    int levels;
    QSizeF pageSize;
    QRectF content;
    qreal bottom = 0;  // lowest point of the body: above the page footer
    qreal y = 0;
    qreal bodyTop = 0;
    int currentRow = -1;
    std::vector<std::vector<GroupSpan>> spans;  // per level
    std::vector<std::vector<Money>> values;     // per sum, per row
    std::vector<Money> totals;
    // Used when a page starts, to repeat the headers of groups still open across the break.
    std::vector<int> open;  // per level: the group whose header is placed and footer is not, or -1
    int pageRows = 0;
    std::vector<Money> pageSums;
    // Counts detail rows since the last group opened; odd counts get the alternate fill.
    int shade = 0;
    std::vector<Page> pages;
    // Page-number texts placed before the page total is known; run() rewrites them at the end.
    std::vector<Fixup> fixups;

    explicit Layout(const BandedReport& report);
    PageModel run();

    void readRows();
    // Contexts also serve const measuring; drawing through them is refused.
    BandContext context(BandKind kind, int row = -1, int level = -1) const
    {
        // const measuring also builds contexts, hence the const_cast. Drawing is blocked by
        // m_measuring, not by constness.
        BandContext c(const_cast<Layout*>(this), kind);
        c.m_row = row;
        c.m_level = level;
        return c;
    }
    BandContext groupContext(BandKind kind, int level, int span) const
    {
        return context(kind, spans[std::size_t(level)][std::size_t(span)].first, level);
    }
    int spanAt(int level, int row) const;
    qreal heightOf(const Band& band, BandContext ctx) const;
    bool fits(qreal h) const { return y + h <= bottom + kEps; }
    // True once any band sits below the page's fixed top bands.
    bool pageHasBody() const { return y > bodyTop + kEps; }
    void put(const Band& band, BandContext ctx, qreal h, bool shaded = false);
    void place(const Band& band, BandContext ctx, bool shaded = false);
    void startPage();
    void finishPage();
    void newPage()
    {
        finishPage();
        startPage();
    }
    qreal freshCapacity() const;
    qreal measureGroup(int level, int span) const;
    void openGroups(int row, int from);
    PageModel compose();
    [[noreturn]] void tooTall(BandKind kind, qreal h) const;
};

Layout::Layout(const BandedReport& report)
    : r(report), columnHeader(report.columnHeader), detail(report.detail), levels(int(report.m_groups.size()))
{
    pageSize = r.setup.reportPageSizeUnits();
    content = QRectF(QPointF(0, 0), pageSize).marginsRemoved(r.setup.margins);
    // Margins that use up the whole page make a report impossible, so this fails at once.
    if (content.width() <= 0 || content.height() <= 0)
        throw ReportError(QStringLiteral("The margins leave no room on a %1 x %2 mm page.")
                              .arg(millimetres(pageSize.width()), millimetres(pageSize.height()))
                              .toStdString());
    // A negative footer height counts as 0.
    bottom = content.bottom() - std::max<qreal>(0, r.pageFooter.height);

    if (!r.columns.empty()) {
        // A column row is 1.5 times the column text size in units, rounded.
        const qreal rowHeight = std::round(pt(r.columnTextStyle.pointSize) * 1.5);
        // Default column titles are used only when the caller gave no header paint; the default
        // height is 1.5 times the title size plus 4.
        if (!columnHeader.paint) {
            if (columnHeader.height <= 0)
                columnHeader.height = std::round(pt(r.columnTitleStyle.pointSize) * 1.5) + 4;
            columnHeader.paint = [this](BandContext& c) {
                for (const Column& col : r.columns)
                    c.text(QRectF(col.left, 0, col.width, c.height() - 3), col.title,
                           r.columnTitleStyle.withAlign(col.align | Qt::AlignVCenter));
                c.hline(c.height() - 1.5);
            };
        }
        // The default detail band is used only when the caller gave neither paint nor heightFor.
        if (!detail.paint && !detail.heightFor) {
            if (detail.height <= 0)
                detail.height = rowHeight;
            detail.paint = [this](BandContext& c) {
                for (const Column& col : r.columns)
                    c.text(QRectF(col.left, 0, col.width, c.height()), col.text ? col.text(c.row()) : QString(),
                           r.columnTextStyle.withAlign(col.align | Qt::AlignVCenter));
            };
        }
    }
}

void Layout::readRows()
{
    const int n = r.m_rows;
    values.resize(r.m_sums.size());
    // Values are read once per row and sum here, so band callbacks never recompute them.
    totals.assign(r.m_sums.size(), Money());
    for (std::size_t s = 0; s < r.m_sums.size(); ++s) {
        values[s].resize(std::size_t(n));
        for (int row = 0; row < n; ++row) {
            values[s][std::size_t(row)] = r.m_sums[s].value(row);
            totals[s] += values[s][std::size_t(row)];
        }
    }

    // Groups: a group at level L starts wherever the key at L or at any
    // level outside it changes.
    spans.assign(std::size_t(levels), {});
    std::vector<QString> previous(static_cast<std::size_t>(levels));
    for (int row = 0; row < n; ++row) {
        bool changed = row == 0;
        for (int level = 0; level < levels; ++level) {
            const GroupLevel& g = r.m_groups[std::size_t(level)];
            QString key = g.key ? g.key(row) : QString();
            // Once a level has changed, every level inside it also starts a new span. Keys (A,x),
            // (A,x), (B,x): row 2 changes level 0, so level 1 opens a new span for x too.
            changed = changed || key != previous[std::size_t(level)];
            auto& list = spans[std::size_t(level)];
            if (changed) {
                GroupSpan span;
                span.first = row;
                span.key = key;
                span.sums.assign(r.m_sums.size(), Money());
                // Inner levels run after this one for the same row, so the current size of the
                // next level's list is the index of the child span this row is about to open.
                span.firstChild = level + 1 < levels ? int(spans[std::size_t(level) + 1].size()) : 0;
                list.push_back(std::move(span));
            }
            GroupSpan& span = list.back();
            span.last = row;
            for (std::size_t s = 0; s < r.m_sums.size(); ++s)
                span.sums[s] += values[s][std::size_t(row)];
            previous[std::size_t(level)] = std::move(key);
        }
    }
}

int Layout::spanAt(int level, int row) const
{
    const auto& list = spans[std::size_t(level)];
    // Spans are in row order, so upper_bound on `first` finds the span just past the row. With
    // firsts 0, 4, 9 and row 6, it points to index 2, so 1 is returned.
    auto it = std::upper_bound(list.begin(), list.end(), row, [](int v, const GroupSpan& s) { return v < s.first; });
    // Happens only when no span starts at or before the row, such as a level with no spans.
    if (it == list.begin())
        throw ReportError(QStringLiteral("No group at level %1 holds row %2.").arg(level).arg(row).toStdString());
    return int(it - list.begin()) - 1;
}

[[noreturn]] void Layout::tooTall(BandKind kind, qreal h) const
{
    throw ReportError(QStringLiteral("The %1 band is %2 mm high, but a page has only %3 mm for it.")
                          .arg(bandName(kind), millimetres(h), millimetres(std::max<qreal>(0, bottom - bodyTop)))
                          .toStdString());
}

qreal Layout::heightOf(const Band& band, BandContext ctx) const
{
    ctx.m_measuring = true;
    // A fixed height is used when no heightFor is given. Negative, infinite or NaN heights throw
    // ReportError.
    const qreal h = band.heightFor ? band.heightFor(ctx) : band.height;
    if (!std::isfinite(h) || h < 0)
        throw ReportError(
            QStringLiteral("The %1 band has a height of %2.").arg(bandName(ctx.kind())).arg(h).toStdString());
    return h;
}

// Places without checking room; callers decide whether it fits. Any shading is drawn first so the
// band paints over it.
void Layout::put(const Band& band, BandContext ctx, qreal h, bool shaded)
{
    ctx.m_measuring = false;
    ctx.m_height = h;
    ctx.m_origin = QPointF(content.left(), y);
    if (shaded)
        ctx.box(QRectF(0, 0, content.width(), h), Stroke::none(), r.alternateRowFill);
    if (band.paint)
        band.paint(ctx);
    y += h;
}

void Layout::place(const Band& band, BandContext ctx, bool shaded)
{
    const qreal h = heightOf(band, ctx);
    if (!fits(h)) {
        // If the band does not fit on a page with no body, a new page will not help, so this
        // throws. The exception is the first page, where a title may take the room, so a new page
        // is tried there first.
        if (!pageHasBody() && pages.size() > 1)
            tooTall(ctx.kind(), h);
        newPage();
        if (!fits(h))
            tooTall(ctx.kind(), h);
    }
    put(band, ctx, h, shaded);
}

void Layout::startPage()
{
    Page page;
    page.size = r.setup.size;
    page.orientation = r.setup.orientation;
    page.margins = r.setup.margins;
    pages.push_back(std::move(page));
    y = content.top();
    pageRows = 0;
    pageSums.assign(r.m_sums.size(), Money());

    // The page header goes on every later page, and on the first page only when
    // pageHeaderOnFirstPage is set.
    if (r.pageHeader.used() && (pages.size() > 1 || r.pageHeaderOnFirstPage)) {
        BandContext c = context(BandKind::PageHeader);
        put(r.pageHeader, c, heightOf(r.pageHeader, c));
    }
    if (pages.size() == 1 && r.titleBand.used()) {
        BandContext c = context(BandKind::Title);
        put(r.titleBand, c, heightOf(r.titleBand, c));
    }
    if (columnHeader.used()) {
        BandContext c = context(BandKind::ColumnHeader);
        put(columnHeader, c, heightOf(columnHeader, c));
    }
    // Headers of groups still open from the previous page are repeated, marked as continued.
    for (int level = 0; level < levels; ++level) {
        const GroupLevel& g = r.m_groups[std::size_t(level)];
        const int span = open[std::size_t(level)];
        if (span >= 0 && g.repeatHeader && g.header.used()) {
            BandContext c = groupContext(BandKind::GroupHeader, level, span);
            c.m_continued = true;
            put(g.header, c, heightOf(g.header, c));
        }
    }
    bodyTop = y;
    // If the fixed top bands and the footer cannot share one page, no body could ever be placed.
    if (y > bottom + kEps)
        throw ReportError(QStringLiteral("The page header, title and column header (%1 mm) and the page footer "
                                         "(%2 mm) do not fit on a page with %3 mm for them.")
                              .arg(millimetres(y - content.top()), millimetres(content.bottom() - bottom),
                                   millimetres(content.height()))
                              .toStdString());
}

void Layout::finishPage()
{
    if (!r.pageFooter.used())
        return;
    // The footer is pinned to the bottom of the content, whatever y the body reached.
    y = content.bottom() - r.pageFooter.height;
    put(r.pageFooter, context(BandKind::PageFooter), r.pageFooter.height);
}

// The room a new page would offer, counting only the page header and the column header.
qreal Layout::freshCapacity() const
{
    qreal furniture = 0;
    if (r.pageHeader.used())
        furniture += heightOf(r.pageHeader, context(BandKind::PageHeader));
    if (columnHeader.used())
        furniture += heightOf(columnHeader, context(BandKind::ColumnHeader));
    return bottom - content.top() - furniture;
}

// Full height of a group: its header and footer, plus its detail rows at the innermost level or
// its child groups, measured recursively.
qreal Layout::measureGroup(int level, int span) const
{
    const GroupLevel& g = r.m_groups[std::size_t(level)];
    const GroupSpan& s = spans[std::size_t(level)][std::size_t(span)];
    qreal h = 0;
    if (g.header.used())
        h += heightOf(g.header, groupContext(BandKind::GroupHeader, level, span));
    if (g.footer.used())
        h += heightOf(g.footer, groupContext(BandKind::GroupFooter, level, span));
    if (level + 1 == levels) {
        for (int row = s.first; row <= s.last; ++row)
            h += heightOf(detail, context(BandKind::Detail, row));
    } else {
        const auto& inner = spans[std::size_t(level) + 1];
        for (int j = s.firstChild; j < int(inner.size()) && inner[std::size_t(j)].first <= s.last; ++j)
            h += measureGroup(level + 1, j);
    }
    return h;
}

void Layout::openGroups(int row, int from)
{
    if (pageHasBody()) {
        bool breakPage = false;
        // When a page already has body, any opening level with newPage forces a break.
        for (int level = from; level < levels && !breakPage; ++level)
            breakPage = r.m_groups[std::size_t(level)].newPage;
        // keepTogether breaks only when the group does not fit here but would fit on a new page. A
        // group taller than a new page just flows across pages.
        for (int level = from; level < levels && !breakPage; ++level)
            if (r.m_groups[std::size_t(level)].keepTogether) {
                const qreal need = measureGroup(level, spanAt(level, row));
                breakPage = !fits(need) && need <= freshCapacity() + kEps;
            }
        if (!breakPage) {
            // A group header never ends a page: it needs room for its first row.
            qreal need = heightOf(detail, context(BandKind::Detail, row));
            for (int level = from; level < levels; ++level) {
                const GroupLevel& g = r.m_groups[std::size_t(level)];
                if (g.header.used())
                    need += heightOf(g.header, groupContext(BandKind::GroupHeader, level, spanAt(level, row)));
            }
            breakPage = !fits(need);
        }
        if (breakPage)
            newPage();
    }
    for (int level = from; level < levels; ++level) {
        const GroupLevel& g = r.m_groups[std::size_t(level)];
        const int span = spanAt(level, row);
        if (g.header.used())
            place(g.header, groupContext(BandKind::GroupHeader, level, span));
        open[std::size_t(level)] = span;
    }
    // Resets the shading so each group's first row is never shaded.
    shade = 0;
}

PageModel Layout::run()
{
    readRows();
    open.assign(std::size_t(levels), -1);
    startPage();
    for (int row = 0; row < r.m_rows; ++row) {
        currentRow = row;
        // The outermost level whose span starts at this row. Inner levels always start where outer
        // ones do, so every level from here inward opens too.
        int from = levels;
        for (int level = 0; level < levels; ++level)
            if (spans[std::size_t(level)][std::size_t(spanAt(level, row))].first == row) {
                from = level;
                break;
            }
        if (from < levels)
            openGroups(row, from);

        // Shading applies only when alternateRowFill is valid, on every second row within a group.
        place(detail, context(BandKind::Detail, row), r.alternateRowFill.isValid() && shade % 2 == 1);
        ++shade;
        ++pageRows;
        for (std::size_t s = 0; s < values.size(); ++s)
            pageSums[s] += values[s][std::size_t(row)];

        // Innermost first, so inner footers come before the outer footers that close on the same
        // row.
        for (int level = levels - 1; level >= 0; --level) {
            const int span = open[std::size_t(level)];
            if (span < 0 || spans[std::size_t(level)][std::size_t(span)].last != row)
                continue;
            const GroupLevel& g = r.m_groups[std::size_t(level)];
            if (g.footer.used())
                place(g.footer, groupContext(BandKind::GroupFooter, level, span));
            open[std::size_t(level)] = -1;
        }
    }
    // The summary follows the last row, and the final page gets its footer.
    if (r.summary.used())
        place(r.summary, context(BandKind::Summary));
    finishPage();

    const QString total = QString::number(pages.size());
    for (const Fixup& f : fixups) {
        auto& item = std::get<TextItem>(pages[f.page].items[f.item].shape);
        // The pattern takes the page number and the total: "Page %1 of %2" on the third of seven
        // pages gives "Page 3 of 7".
        item.text = QString(f.pattern).arg(QString::number(f.page + 1), total);
    }
    return compose();
}

PageModel Layout::compose()
{
    PageModel model;
    model.title = r.title;
    // Two-up takes pages in pairs: the second page's items move by one report page onto the other
    // half of the sheet, with a tear line between. With an odd count, the last sheet carries one
    // page and the tear line.
    if (!r.setup.twoUp) {
        model.pages = std::move(pages);
        return model;
    }
    const QSizeF sheet = r.setup.sheetSizeUnits();
    const bool stacked = sheet.height() >= sheet.width();
    const QPointF offset = stacked ? QPointF(0, pageSize.height()) : QPointF(pageSize.width(), 0);
    const QLineF tear = stacked ? QLineF(0, pageSize.height(), sheet.width(), pageSize.height())
                                : QLineF(pageSize.width(), 0, pageSize.width(), sheet.height());
    for (std::size_t i = 0; i < pages.size(); i += 2) {
        Page out;
        out.size = r.setup.size;
        out.orientation = r.setup.orientation;
        out.margins = r.setup.margins;
        out.items = std::move(pages[i].items);
        Item cut;
        cut.shape = LineItem{tear, r.setup.tearLine};
        cut.band = BandKind::TearLine;
        cut.origin = tear.p1();
        out.items.push_back(std::move(cut));
        if (i + 1 < pages.size())
            for (Item& item : pages[i + 1].items) {
                item.translate(offset);
                out.items.push_back(std::move(item));
            }
        model.pages.push_back(std::move(out));
    }
    return model;
}

}  // namespace detail

// ---- BandContext

qreal BandContext::width() const { return m_layout->content.width(); }

// The number of pages so far, which is the current page counted from 1.
int BandContext::pageNumber() const { return int(m_layout->pages.size()); }

int BandContext::levelOf(int level) const
{
    if (m_layout->levels == 0)
        throw ReportError("The report has no groups.");
    // A negative level means the band's own level, or the innermost level for bands outside a
    // group.
    if (level < 0)
        level = m_level >= 0 ? m_level : m_layout->levels - 1;
    if (level >= m_layout->levels)
        throw ReportError(QStringLiteral("The report has no group level %1.").arg(level).toStdString());
    return level;
}

int BandContext::spanOf(int level) const
{
    // Bands without their own row, such as page footers, use the row being placed.
    const int row = m_row >= 0 ? m_row : m_layout->currentRow;
    if (row < 0)
        throw ReportError(QStringLiteral("The %1 band is in no group.").arg(bandName(m_kind)).toStdString());
    return m_layout->spanAt(level, row);
}

int BandContext::sumIndex(const QString& name) const
{
    const auto& sums = m_layout->r.m_sums;
    for (std::size_t i = 0; i < sums.size(); ++i)
        if (sums[i].name == name)
            return int(i);
    throw ReportError(QStringLiteral("The report has no sum named \"%1\".").arg(name).toStdString());
}

void BandContext::checkSum(int sum) const
{
    if (sum < 0 || sum >= int(m_layout->r.m_sums.size()))
        throw ReportError(QStringLiteral("The report has no sum number %1.").arg(sum).toStdString());
}

QString BandContext::groupKey(int level) const
{
    level = levelOf(level);
    return m_layout->spans[std::size_t(level)][std::size_t(spanOf(level))].key;
}

int BandContext::groupCount(int level) const
{
    level = levelOf(level);
    const auto& s = m_layout->spans[std::size_t(level)][std::size_t(spanOf(level))];
    return s.last - s.first + 1;
}

Money BandContext::groupSum(int sum, int level) const
{
    checkSum(sum);
    level = levelOf(level);
    return m_layout->spans[std::size_t(level)][std::size_t(spanOf(level))].sums[std::size_t(sum)];
}

Money BandContext::groupSum(const QString& sum, int level) const { return groupSum(sumIndex(sum), level); }

int BandContext::reportCount() const { return m_layout->r.m_rows; }

Money BandContext::reportSum(int sum) const
{
    checkSum(sum);
    return m_layout->totals[std::size_t(sum)];
}

Money BandContext::reportSum(const QString& sum) const { return reportSum(sumIndex(sum)); }

int BandContext::pageRowCount() const { return m_layout->pageRows; }

Money BandContext::pageSum(int sum) const
{
    checkSum(sum);
    return m_layout->pageSums[std::size_t(sum)];
}

Money BandContext::pageSum(const QString& sum) const { return pageSum(sumIndex(sum)); }

void BandContext::add(Shape shape)
{
    Item item;
    item.shape = std::move(shape);
    // This check makes measuring a failure, rather than letting it leave stray items on the page.
    if (m_measuring)
        throw ReportError(
            QStringLiteral("The %1 band drew while its height was being measured.").arg(bandName(m_kind)).toStdString());
    item.translate(m_origin);
    item.origin = m_origin;
    item.band = m_kind;
    // Only detail items carry their row; every other item gets -1.
    item.row = m_kind == BandKind::Detail ? m_row : -1;
    m_layout->pages.back().items.push_back(std::move(item));
}

void BandContext::text(const QRectF& rect, const QString& text, const TextStyle& style)
{
    add(TextItem{rect, text, style});
}

void BandContext::money(const QRectF& rect, Money amount, const TextStyle& style)
{
    text(rect, Format::amount(amount, 2, true), style);
}

void BandContext::pageNumberText(const QRectF& rect, const TextStyle& style, const QString& pattern)
{
    text(rect, pattern, style);
    // Records the page and index of the item just added, so run() can rewrite its text once the
    // total is known.
    m_layout->fixups.push_back({m_layout->pages.size() - 1, m_layout->pages.back().items.size() - 1, pattern});
}

void BandContext::line(const QPointF& from, const QPointF& to, const Stroke& stroke)
{
    add(LineItem{QLineF(from, to), stroke});
}

void BandContext::hline(qreal y, const Stroke& stroke) { line(QPointF(0, y), QPointF(width(), y), stroke); }

void BandContext::box(const QRectF& rect, const Stroke& stroke, const QColor& fill)
{
    add(BoxItem{rect, stroke, fill});
}

void BandContext::image(const QRectF& rect, const QImage& image, bool keepAspect)
{
    add(ImageItem{rect, image, keepAspect});
}

// ---- BandedReport

BandedReport::BandedReport(PageSetup s) : setup(std::move(s)) {}

// A negative count gives zero rows.
void BandedReport::setRows(int count) { m_rows = std::max(0, count); }

int BandedReport::addSum(const QString& name, std::function<Money(int)> value)
{
    m_sums.push_back({name, std::move(value)});
    // The index that groupSum, reportSum and pageSum accept.
    return int(m_sums.size()) - 1;
}

GroupLevel& BandedReport::addGroup(std::function<QString(int)> key)
{
    m_groups.emplace_back();
    m_groups.back().key = std::move(key);
    // The reference points into m_groups, so it stays valid only until the next addGroup.
    return m_groups.back();
}

PageModel BandedReport::build() const
{
    // A new Layout on each call, so build() keeps no state between runs.
    detail::Layout layout(*this);
    return layout.run();
}

}  // namespace lark::reports
