#include "reports/Render.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace lark::reports {

namespace {

void fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A 96-dpi device, so that measured widths come out in units.
const QPaintDevice* unitDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        img.setDotsPerMeterX(3780);  // 96 dpi
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return &device;
}

void drawText(QPainter& p, const TextItem& t, const QFontMetricsF& metrics)
{
    const TextStyle& s = t.style;
    p.setPen(s.color);
    if (s.charPitch > 0) {
        const Qt::Alignment vertical = s.align & Qt::AlignVertical_Mask;
        for (qsizetype i = 0; i < t.text.size(); ++i) {
            const QRectF cell(t.rect.left() + qreal(i) * s.charPitch, t.rect.top(), s.charPitch, t.rect.height());
            p.drawText(cell, int(Qt::AlignHCenter | (vertical ? vertical : Qt::AlignVCenter)), t.text.mid(i, 1));
        }
        return;
    }
    int flags = int(s.align);
    if (s.wrap)
        flags |= Qt::TextWordWrap;
    QString text = t.text;
    switch (s.overflow) {
    case Overflow::Clip:
        break;  // QPainter clips a text that overruns its rectangle
    case Overflow::Visible:
        flags |= Qt::TextDontClip;
        break;
    case Overflow::Elide:
        if (!s.wrap)
            text = metrics.elidedText(text, Qt::ElideRight, t.rect.width());
        break;
    }
    p.drawText(t.rect, flags, text);
}

bool sameFont(const TextStyle& a, const TextStyle& b)
{
    return a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.fixedPitch == b.fixedPitch && (a.fixedPitch || a.family == b.family);
}

QPen penFor(const Stroke& s)
{
    if (s.isNone())
        return QPen(Qt::NoPen);
    QPen pen(s.color, s.width, s.style);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

}  // namespace

QFont fontFor(const TextStyle& style, const QPaintDevice* device)
{
    QFont f = style.fixedPitch ? QFont(QStringLiteral("DejaVu Sans Mono")) : QFont(style.family);
    if (style.fixedPitch) {
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
    }
    // The painter is scaled from units to device pixels, and QPainter sizes a
    // font by the device's dpi; sizing it for 96 dpi undoes the difference.
    const int dpi = device ? device->logicalDpiY() : 96;
    f.setPointSizeF(style.pointSize * kUnitsPerInch / qreal(dpi > 0 ? dpi : 96));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setHintingPreference(QFont::PreferNoHinting);  // the same widths at every resolution
    return f;
}

qreal textWidth(const QString& text, const TextStyle& style)
{
    const QPaintDevice* d = unitDevice();
    if (style.charPitch > 0)
        return qreal(text.size()) * style.charPitch;
    return QFontMetricsF(fontFor(style, d), d).horizontalAdvance(text);
}

qreal lineHeight(const TextStyle& style)
{
    const QPaintDevice* d = unitDevice();
    return QFontMetricsF(fontFor(style, d), d).height();
}

qreal wrappedHeight(const QString& text, const TextStyle& style, qreal width)
{
    const QPaintDevice* d = unitDevice();
    const QRectF r = QFontMetricsF(fontFor(style, d), d)
                         .boundingRect(QRectF(0, 0, width, 1e6), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap),
                                       text);
    return r.height();
}

void drawPage(QPainter& p, const Page& page, qreal scale)
{
    p.save();
    p.scale(scale, scale);
    const TextStyle* lastStyle = nullptr;
    QFontMetricsF metrics(p.font(), p.device());
    for (const Item& item : page.items) {
        if (const TextItem* t = item.text()) {
            if (!lastStyle || !sameFont(*lastStyle, t->style)) {
                const QFont font = fontFor(t->style, p.device());
                p.setFont(font);
                metrics = QFontMetricsF(font, p.device());
                lastStyle = &t->style;
            }
            drawText(p, *t, metrics);
        } else if (const LineItem* l = item.line()) {
            if (l->stroke.isNone())
                continue;
            p.setPen(penFor(l->stroke));
            p.drawLine(l->line);
        } else if (const BoxItem* b = item.box()) {
            p.setPen(penFor(b->stroke));
            p.setBrush(b->fill.isValid() ? QBrush(b->fill) : QBrush(Qt::NoBrush));
            p.drawRect(b->rect);
            p.setBrush(Qt::NoBrush);
        } else if (const ImageItem* i = item.image()) {
            if (i->image.isNull())
                continue;
            QRectF target = i->rect;
            if (i->keepAspect) {
                const QSizeF fitted = QSizeF(i->image.size()).scaled(i->rect.size(), Qt::KeepAspectRatio);
                target = QRectF(QPointF(0, 0), fitted);
                target.moveCenter(i->rect.center());
            }
            p.drawImage(target, i->image);
        }
    }
    p.restore();
}

QImage renderPage(const Page& page, qreal dpi)
{
    const QSizeF size = page.sizeUnits() * (dpi / kUnitsPerInch);
    QImage img(size.toSize(), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    drawPage(p, page, dpi / kUnitsPerInch);
    return img;
}

bool writePdf(const PageModel& model, QIODevice& device, QString* error)
{
    if (model.pages.empty()) {
        fail(error, QStringLiteral("The report has no pages to write."));
        return false;
    }
    QPdfWriter writer(&device);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("LARK"));
    writer.setTitle(model.title);
    writer.setPageLayout(model.pages.front().layout());
    QPainter p;
    if (!p.begin(&writer)) {
        fail(error, QStringLiteral("The PDF could not be started."));
        return false;
    }
    const qreal scale = qreal(writer.resolution()) / kUnitsPerInch;
    for (std::size_t i = 0; i < model.pages.size(); ++i) {
        const Page& page = model.pages[i];
        if (i > 0) {
            writer.setPageLayout(page.layout());
            if (!writer.newPage()) {
                p.end();
                fail(error, QStringLiteral("Page %1 of the PDF could not be started.").arg(i + 1));
                return false;
            }
        }
        drawPage(p, page, scale);
    }
    if (!p.end()) {
        fail(error, QStringLiteral("The PDF could not be finished."));
        return false;
    }
    return true;
}

bool writePdf(const PageModel& model, const QString& path, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(error, QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    if (!writePdf(model, file, error)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        fail(error, QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool writePageImages(const PageModel& model, const QString& path, qreal dpi, QStringList* written, QString* error)
{
    if (written)
        written->clear();
    if (model.pages.empty()) {
        fail(error, QStringLiteral("The report has no pages to write."));
        return false;
    }
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    const char* format = suffix == u"png" ? "PNG" : (suffix == u"jpg" || suffix == u"jpeg") ? "JPEG" : nullptr;
    if (!format) {
        fail(error, QStringLiteral("Page images are written as PNG or JPEG; \"%1\" is neither.").arg(info.fileName()));
        return false;
    }
    if (!(dpi >= 10 && dpi <= 1200)) {
        fail(error, QStringLiteral("A page image needs a resolution from 10 to 1200 dpi, not %1.").arg(dpi));
        return false;
    }
    const int n = model.pageCount();
    for (int i = 0; i < n; ++i) {
        const QString name = n == 1 ? path
                                    : info.dir().filePath(QStringLiteral("%1-%2.%3")
                                                              .arg(info.completeBaseName())
                                                              .arg(i + 1)
                                                              .arg(info.suffix()));
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly)) {
            fail(error, QStringLiteral("The file \"%1\" cannot be written: %2").arg(name, file.errorString()));
            return false;
        }
        if (!renderPage(model.pages[std::size_t(i)], dpi).save(&file, format, format[0] == 'J' ? 90 : -1) ||
            !file.commit()) {
            file.cancelWriting();
            fail(error, QStringLiteral("The file \"%1\" cannot be written: %2").arg(name, file.errorString()));
            return false;
        }
        if (written)
            *written << name;
    }
    return true;
}

}  // namespace lark::reports
