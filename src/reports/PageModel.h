#pragma once
// The page model: what a report is built into and what every renderer draws
// from. A model is a list of pages; a page is a list of positioned items
// (texts, lines, boxes, images) in drawing order. Coordinates are in units
// of 1/96 inch from the top-left corner of the page, so a test can read where
// every text landed without rendering anything.
//
// Each item is tagged with the band that drew it and, for a detail band, the
// data row, so the detail texts can be exported as a table (see Export.h).

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace lark::reports {

inline constexpr qreal kUnitsPerInch = 96.0;
constexpr qreal mm(qreal millimetres) { return millimetres * kUnitsPerInch / 25.4; }
constexpr qreal pt(qreal points) { return points * kUnitsPerInch / 72.0; }

// What happens to a text wider than its rectangle.
enum class Overflow : quint8 {
    Clip,     // cut at the rectangle's edge
    Elide,    // shortened with "…" (single-line texts)
    Visible,  // drawn past the rectangle
};

struct TextStyle {
    QString family = QStringLiteral("DejaVu Sans");
    qreal pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // A fixed-pitch face (the family is then ignored): for forms and lists
    // whose characters must line up.
    bool fixedPitch = false;
    // > 0: each character is centred in its own cell this many units wide,
    // for the one-character-per-box fields of printed forms.
    qreal charPitch = 0;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;  // word wrap within the rectangle
    Overflow overflow = Overflow::Clip;
    QColor color = QColor(Qt::black);

    TextStyle withSize(qreal points) const { TextStyle s = *this; s.pointSize = points; return s; }
    TextStyle withBold(bool on = true) const { TextStyle s = *this; s.bold = on; return s; }
    TextStyle withItalic(bool on = true) const { TextStyle s = *this; s.italic = on; return s; }
    TextStyle withAlign(Qt::Alignment a) const { TextStyle s = *this; s.align = a; return s; }
    TextStyle withFixedPitch(bool on = true) const { TextStyle s = *this; s.fixedPitch = on; return s; }
    TextStyle withOverflow(Overflow o) const { TextStyle s = *this; s.overflow = o; return s; }
    TextStyle withColor(const QColor& c) const { TextStyle s = *this; s.color = c; return s; }
    // Right / left / centred, vertically centred.
    TextStyle right() const { return withAlign(Qt::AlignRight | Qt::AlignVCenter); }
    TextStyle left() const { return withAlign(Qt::AlignLeft | Qt::AlignVCenter); }
    TextStyle centred() const { return withAlign(Qt::AlignCenter); }

    bool operator==(const TextStyle& o) const;
};

// A pen: width in units (0 = no line), colour and dash style.
struct Stroke {
    qreal width = 0.75;
    QColor color = QColor(Qt::black);
    Qt::PenStyle style = Qt::SolidLine;

    static Stroke none() { return {0, QColor(), Qt::NoPen}; }
    bool isNone() const { return width <= 0 || style == Qt::NoPen; }
};

struct TextItem {
    QRectF rect;
    QString text;
    TextStyle style;
};

struct LineItem {
    QLineF line;
    Stroke stroke;
};

struct BoxItem {
    QRectF rect;
    Stroke stroke;
    QColor fill;  // invalid: not filled
};

struct ImageItem {
    QRectF rect;
    QImage image;
    bool keepAspect = true;  // scaled to fit and centred in the rectangle
};

// Which part of a report drew an item.
enum class BandKind : quint8 {
    None,
    PageHeader,
    Title,
    ColumnHeader,
    GroupHeader,
    Detail,
    GroupFooter,
    Summary,
    PageFooter,
    TearLine,
};
QString bandName(BandKind kind);

using Shape = std::variant<TextItem, LineItem, BoxItem, ImageItem>;

struct Item {
    Shape shape;
    BandKind band = BandKind::None;
    int row = -1;       // the data row of a detail band, else -1
    QPointF origin;     // top-left of the band that drew the item, in page units

    const TextItem* text() const { return std::get_if<TextItem>(&shape); }
    const LineItem* line() const { return std::get_if<LineItem>(&shape); }
    const BoxItem* box() const { return std::get_if<BoxItem>(&shape); }
    const ImageItem* image() const { return std::get_if<ImageItem>(&shape); }
    QRectF bounds() const;
    void translate(const QPointF& by);
};

struct Page {
    QPageSize size = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins;  // units; where the content area lies
    std::vector<Item> items;

    // The page's width and height in units, turned for landscape.
    QSizeF sizeUnits() const;
    QRectF contentRect() const;
    // Size and orientation in full-page mode: items are placed from the paper's corner.
    QPageLayout layout() const;
};

// One text of a model as a test or an export sees it.
struct TextHit {
    int page = 0;  // 0-based
    QRectF rect;
    QString text;
    BandKind band = BandKind::None;
    int row = -1;
    Qt::Alignment align;
};

class PageModel {
public:
    QString title;  // the document title (PDF metadata, window caption)
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }

    // Every text, page by page in drawing order.
    std::vector<TextHit> texts() const;
    std::vector<TextHit> texts(BandKind band) const;
    // Texts on `page` whose vertical centre lies in [top, bottom).
    std::vector<TextHit> textsBetween(int page, qreal top, qreal bottom) const;
    // Texts equal to `text`; the first of them.
    std::vector<TextHit> findTexts(const QString& text) const;
    std::optional<TextHit> findText(const QString& text) const;
};

// Draws straight onto a page, in units from the paper's corner: the
// printed forms whose boxes stand at fixed places (the FS returns).
class PageSheet {
public:
    explicit PageSheet(Page& page) : m_page(&page) {}
    void use(Page& page) { m_page = &page; }
    void text(const QRectF& r, const QString& t, const TextStyle& s = {}) { add(TextItem{r, t, s}); }
    void box(const QRectF& r, qreal width = 0.75, const QColor& fill = {}) { add(BoxItem{r, {width}, fill}); }
    void line(qreal x1, qreal y1, qreal x2, qreal y2, qreal width = 0.75)
    {
        add(LineItem{QLineF(x1, y1, x2, y2), {width}});
    }

private:
    void add(Shape s)
    {
        Item i;
        i.shape = std::move(s);
        m_page->items.push_back(std::move(i));
    }
    Page* m_page;
};

}  // namespace lark::reports
