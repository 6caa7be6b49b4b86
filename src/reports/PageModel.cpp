#include "reports/PageModel.h"

namespace lark::reports {

bool TextStyle::operator==(const TextStyle& o) const
{
    return family == o.family && pointSize == o.pointSize && bold == o.bold && italic == o.italic &&
           underline == o.underline && fixedPitch == o.fixedPitch && charPitch == o.charPitch &&
           align.toInt() == o.align.toInt() && wrap == o.wrap && overflow == o.overflow && color == o.color;
}

QString bandName(BandKind kind)
{
    switch (kind) {
    case BandKind::None: return QStringLiteral("none");
    case BandKind::PageHeader: return QStringLiteral("page header");
    case BandKind::Title: return QStringLiteral("title");
    case BandKind::ColumnHeader: return QStringLiteral("column header");
    case BandKind::GroupHeader: return QStringLiteral("group header");
    case BandKind::Detail: return QStringLiteral("detail");
    case BandKind::GroupFooter: return QStringLiteral("group footer");
    case BandKind::Summary: return QStringLiteral("summary");
    case BandKind::PageFooter: return QStringLiteral("page footer");
    case BandKind::TearLine: return QStringLiteral("tear line");
    }
    return {};
}

QRectF Item::bounds() const
{
    struct V {
        QRectF operator()(const TextItem& t) const { return t.rect; }
        QRectF operator()(const LineItem& l) const { return QRectF(l.line.p1(), l.line.p2()).normalized(); }
        QRectF operator()(const BoxItem& b) const { return b.rect; }
        QRectF operator()(const ImageItem& i) const { return i.rect; }
    };
    return std::visit(V{}, shape);
}

void Item::translate(const QPointF& by)
{
    struct V {
        QPointF d;
        void operator()(TextItem& t) const { t.rect.translate(d); }
        void operator()(LineItem& l) const { l.line.translate(d); }
        void operator()(BoxItem& b) const { b.rect.translate(d); }
        void operator()(ImageItem& i) const { i.rect.translate(d); }
    };
    std::visit(V{by}, shape);
    origin += by;
}

QSizeF Page::sizeUnits() const
{
    const QSizeF inches = size.size(QPageSize::Inch);
    QSizeF s(inches.width() * kUnitsPerInch, inches.height() * kUnitsPerInch);
    if (orientation == QPageLayout::Landscape)
        s.transpose();
    return s;
}

QRectF Page::contentRect() const
{
    return QRectF(QPointF(0, 0), sizeUnits()).marginsRemoved(margins);
}

QPageLayout Page::layout() const
{
    QPageLayout l(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
    l.setMode(QPageLayout::FullPageMode);  // the origin at the paper's corner, whatever a printer's margins
    return l;
}

namespace {
template <class Pred>
std::vector<TextHit> collect(const std::vector<Page>& pages, Pred keep)
{
    std::vector<TextHit> out;
    for (int p = 0; p < int(pages.size()); ++p)
        for (const Item& item : pages[std::size_t(p)].items)
            if (const TextItem* t = item.text()) {
                TextHit hit{p, t->rect, t->text, item.band, item.row, t->style.align};
                if (keep(hit))
                    out.push_back(std::move(hit));
            }
    return out;
}
}  // namespace

std::vector<TextHit> PageModel::texts() const
{
    return collect(pages, [](const TextHit&) { return true; });
}

std::vector<TextHit> PageModel::texts(BandKind band) const
{
    return collect(pages, [band](const TextHit& h) { return h.band == band; });
}

std::vector<TextHit> PageModel::textsBetween(int page, qreal top, qreal bottom) const
{
    return collect(pages, [=](const TextHit& h) {
        const qreal c = h.rect.center().y();
        return h.page == page && c >= top && c < bottom;
    });
}

std::vector<TextHit> PageModel::findTexts(const QString& text) const
{
    return collect(pages, [&](const TextHit& h) { return h.text == text; });
}

std::optional<TextHit> PageModel::findText(const QString& text) const
{
    for (int p = 0; p < int(pages.size()); ++p)
        for (const Item& item : pages[std::size_t(p)].items)
            if (const TextItem* t = item.text(); t && t->text == text)
                return TextHit{p, t->rect, t->text, item.band, item.row, t->style.align};
    return std::nullopt;
}

}  // namespace lark::reports
