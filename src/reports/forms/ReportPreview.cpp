#include "reports/forms/ReportPreview.h"

#include <QDir>
#include <QPointer>

#include <QEventLoop>

#include "core/OutputFile.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "reports/Export.h"
#include "reports/Render.h"
#include "reports/print/ReportPrinter.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lark::reports {

namespace {

// `wanted`, made no larger than the screen the window opens on leaves room
// for (its title bar and frame, and a task bar); 690 pixels high fits a
// 1366x768 laptop.
QSize fittingSize(const QWidget* w, QSize wanted)
{
    const QScreen* screen = w->screen();
    if (!screen)
        return wanted;
    return wanted.boundedTo(screen->availableGeometry().size() - QSize(16, 60));
}

constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 8.0;
constexpr qreal kZoomStep = 1.25;
constexpr int kGap = 12;  // pixels of grey around the page
}  // namespace

// The page with its shadow, drawn straight from the model at the zoom.
class PreviewPage : public QWidget {
public:
    explicit PreviewPage(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("pnlPage")); }

    void show(const Page* page, qreal zoom)
    {
        m_page = page;
        m_zoom = zoom;
        const QSizeF s = page ? page->sizeUnits() * zoom : QSizeF();
        setFixedSize(int(std::ceil(s.width())) + 2 * kGap, int(std::ceil(s.height())) + 2 * kGap);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);  // the scroll area's dark ground shows around the paper
        if (!m_page)
            return;
        const QRectF paper(kGap, kGap, m_page->sizeUnits().width() * m_zoom, m_page->sizeUnits().height() * m_zoom);
        p.fillRect(paper.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(paper, Qt::white);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        p.translate(paper.topLeft());
        p.setClipRect(QRectF(QPointF(0, 0), paper.size()));
        drawPage(p, *m_page, m_zoom);
    }

private:
    const Page* m_page = nullptr;
    qreal m_zoom = 1;
};

namespace {
QToolButton* button(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}
}  // namespace

ReportPreview::ReportPreview(PageModel model, QWidget* parent) : QWidget(parent), m_model(std::move(model))
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(m_model.title.isEmpty() ? QStringLiteral("Print preview")
                                           : QStringLiteral("Print preview - %1").arg(m_model.title));

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    m_first = button(this, "btnFirst", QStringLiteral("|<"), QStringLiteral("First page"));
    m_prior = button(this, "btnPrior", QStringLiteral("<"), QStringLiteral("Previous page"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("spnPage"));
    m_pageBox->setKeyboardTracking(false);
    m_pages = new QLabel(this);
    m_pages->setObjectName(QStringLiteral("lblPages"));
    m_next = button(this, "btnNext", QStringLiteral(">"), QStringLiteral("Next page"));
    m_last = button(this, "btnLast", QStringLiteral(">|"), QStringLiteral("Last page"));
    m_zoomOut = button(this, "btnZoomOut", QStringLiteral("-"), QStringLiteral("Zoom out"));
    m_zoomIn = button(this, "btnZoomIn", QStringLiteral("+"), QStringLiteral("Zoom in"));
    auto* fitPageButton = button(this, "btnFitPage", QStringLiteral("Whole page"), QStringLiteral("Fit the page"));
    auto* fitWidthButton = button(this, "btnFitWidth", QStringLiteral("Page width"), QStringLiteral("Fit the width"));
    m_zoomLabel = new QLabel(this);
    m_zoomLabel->setObjectName(QStringLiteral("lblZoom"));
    m_zoomLabel->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("8000%")));
    m_zoomLabel->setAlignment(Qt::AlignCenter);
    auto* printButton = button(this, "btnPrint", QStringLiteral("Print"), QStringLiteral("Print on the payroll printer"));
    auto* pdfButton = button(this, "btnExportPdf", QStringLiteral("PDF..."), QStringLiteral("Save as a PDF file"));
    auto* csvButton = button(this, "btnExportCsv", QStringLiteral("CSV..."), QStringLiteral("Save the rows as CSV"));
    auto* textButton = button(this, "btnExportText", QStringLiteral("Text..."), QStringLiteral("Save the rows as text"));
    auto* closeButton = button(this, "btnClose", QStringLiteral("Close"), QStringLiteral("Close the preview"));

    bar->addWidget(m_first);
    bar->addWidget(m_prior);
    bar->addWidget(m_pageBox);
    bar->addWidget(m_pages);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(16);
    bar->addWidget(m_zoomOut);
    bar->addWidget(m_zoomLabel);
    bar->addWidget(m_zoomIn);
    bar->addWidget(fitPageButton);
    bar->addWidget(fitWidthButton);
    bar->addStretch(1);
    bar->addWidget(printButton);
    bar->addWidget(pdfButton);
    bar->addWidget(csvButton);
    bar->addWidget(textButton);
    bar->addSpacing(16);
    bar->addWidget(closeButton);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrPages"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    {
        QPalette ground = m_scroll->viewport()->palette();
        ground.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        ground.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
        m_scroll->viewport()->setPalette(ground);
        m_scroll->viewport()->setAutoFillBackground(true);
    }
    m_view = new PreviewPage(m_scroll);
    m_scroll->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QToolButton::clicked, this, &ReportPreview::firstPage);
    connect(m_prior, &QToolButton::clicked, this, &ReportPreview::previousPage);
    connect(m_next, &QToolButton::clicked, this, &ReportPreview::nextPage);
    connect(m_last, &QToolButton::clicked, this, &ReportPreview::lastPage);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    connect(m_zoomIn, &QToolButton::clicked, this, &ReportPreview::zoomIn);
    connect(m_zoomOut, &QToolButton::clicked, this, &ReportPreview::zoomOut);
    connect(fitPageButton, &QToolButton::clicked, this, &ReportPreview::fitPage);
    connect(fitWidthButton, &QToolButton::clicked, this, &ReportPreview::fitWidth);
    connect(printButton, &QToolButton::clicked, this, &ReportPreview::print);
    connect(pdfButton, &QToolButton::clicked, this, &ReportPreview::exportPdf);
    connect(csvButton, &QToolButton::clicked, this, &ReportPreview::exportCsv);
    connect(textButton, &QToolButton::clicked, this, &ReportPreview::exportText);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);

    const bool any = pageCount() > 0;
    printButton->setEnabled(any);
    pdfButton->setEnabled(any);
    // As large as a laptop screen allows, the page at its width.
    resize(fittingSize(this, QSize(1240, 700)));
    applyFit();
    updateControls();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::showPage(int index)
{
    m_page = std::clamp(index, 0, std::max(0, pageCount() - 1));
    applyFit();
    updateControls();
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportPreview::setZoom(qreal zoom)
{
    m_fit = Fit::None;
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    updateControls();
}

void ReportPreview::zoomIn() { setZoom(m_zoom * kZoomStep); }
void ReportPreview::zoomOut() { setZoom(m_zoom / kZoomStep); }

void ReportPreview::fitPage()
{
    m_fit = Fit::Page;
    applyFit();
    updateControls();
}

void ReportPreview::fitWidth()
{
    m_fit = Fit::Width;
    applyFit();
    updateControls();
}

void ReportPreview::applyFit()
{
    if (m_fit == Fit::None || pageCount() == 0)
        return;
    const QSizeF page = m_model.pages[std::size_t(m_page)].sizeUnits();
    // The room the page has: the scroll area less the grey around the page
    // and, fitting the width, a vertical scroll bar.
    const QSize frame = m_scroll->size() - QSize(2 * m_scroll->frameWidth(), 2 * m_scroll->frameWidth());
    const qreal w = frame.width() - 2 * kGap - 4 -
                    (m_fit == Fit::Width ? m_scroll->verticalScrollBar()->sizeHint().width() : 0);
    const qreal h = frame.height() - 2 * kGap - 4;
    const qreal byWidth = w / page.width();
    m_zoom = std::clamp(m_fit == Fit::Width ? byWidth : std::min(byWidth, h / page.height()), kMinZoom, kMaxZoom);
}

void ReportPreview::updateControls()
{
    const int n = pageCount();
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setRange(n > 0 ? 1 : 0, n);
    m_pageBox->setValue(n > 0 ? m_page + 1 : 0);
    m_pageBox->setEnabled(n > 1);
    m_pages->setText(QStringLiteral("of %1").arg(n));
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < n);
    m_last->setEnabled(m_page + 1 < n);
    m_zoomIn->setEnabled(m_zoom < kMaxZoom - 1e-9);
    m_zoomOut->setEnabled(m_zoom > kMinZoom + 1e-9);
    m_zoomLabel->setText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
    m_view->show(n > 0 ? &m_model.pages[std::size_t(m_page)] : nullptr, m_zoom);
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_fit != Fit::None) {
        applyFit();
        updateControls();
    }
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown: nextPage(); break;
    case Qt::Key_PageUp: previousPage(); break;
    case Qt::Key_Home: if (event->modifiers() & Qt::ControlModifier) firstPage(); else QWidget::keyPressEvent(event); break;
    case Qt::Key_End: if (event->modifiers() & Qt::ControlModifier) lastPage(); else QWidget::keyPressEvent(event); break;
    case Qt::Key_Plus: zoomIn(); break;
    case Qt::Key_Minus: zoomOut(); break;
    case Qt::Key_Escape: close(); break;
    default: QWidget::keyPressEvent(event);
    }
}

std::optional<QString> ReportPreview::chooseFile(const QString& caption, const QString& filter, const QString& suffix)
{
    QString name = m_model.title;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("-"));
    name = name.trimmed();
    if (name.isEmpty() || name == u"-")
        name = QStringLiteral("report");
    return OutputFile::chooseForSaving(caption, QDir(OutputFile::saveFolder()).filePath(name + u'.' + suffix), filter,
                                       suffix);
}

bool ReportPreview::print()
{
    const QString setting = m_printerSetting ? *m_printerSetting : Settings().get(Keys::DefaultPrinter);
    QString error;
    bool ok = false;
    if (m_printer) {
        ReportPrinterScope scope(*m_printer, setting);
        ok = printPages(m_model, scope, &error);
    } else {
        ReportPrinterScope scope(setting);
        ok = printPages(m_model, scope, &error);
    }
    if (!ok)
        prompter().error(error, QStringLiteral("Print"));
    return ok;
}

bool ReportPreview::exportPdf()
{
    const auto path = chooseFile(QStringLiteral("Save the report as PDF"), QStringLiteral("PDF files (*.pdf)"),
                                 QStringLiteral("pdf"));
    if (!path)
        return false;
    QString error;
    if (!writePdf(m_model, *path, &error)) {
        prompter().error(error, QStringLiteral("Save as PDF"));
        return false;
    }
    OutputFile::rememberSaveFolder(*path);
    prompter().information(OutputFile::savedMessage(*path), QStringLiteral("Save as PDF"));
    return true;
}

bool ReportPreview::exportCsv()
{
    const auto path = chooseFile(QStringLiteral("Save the report's rows as CSV"),
                                 QStringLiteral("CSV files (*.csv)"), QStringLiteral("csv"));
    if (!path)
        return false;
    QString error;
    if (!writeCsv(detailTable(m_model), *path, &error)) {
        prompter().error(error, QStringLiteral("Save as CSV"));
        return false;
    }
    OutputFile::rememberSaveFolder(*path);
    prompter().information(OutputFile::savedMessage(*path), QStringLiteral("Save as CSV"));
    return true;
}

bool ReportPreview::exportText()
{
    const auto path = chooseFile(QStringLiteral("Save the report's rows as text"),
                                 QStringLiteral("Text files (*.txt)"), QStringLiteral("txt"));
    if (!path)
        return false;
    QString error;
    if (!writePlainText(detailTable(m_model), *path, &error)) {
        prompter().error(error, QStringLiteral("Save as text"));
        return false;
    }
    OutputFile::rememberSaveFolder(*path);
    prompter().information(OutputFile::savedMessage(*path), QStringLiteral("Save as text"));
    return true;
}

void previewModally(PageModel model, QWidget* parent, QSize size)
{
    const QString title = model.title;
    QPointer<ReportPreview> p = new ReportPreview(std::move(model), parent);
    p->setObjectName(QStringLiteral("frmPreview"));
    p->setWindowFlag(Qt::Window, true);
    p->setAttribute(Qt::WA_DeleteOnClose, true);
    p->setWindowModality(Qt::ApplicationModal);
    p->setWindowTitle(title);
    p->resize(fittingSize(p, size));
    QEventLoop loop;
    QObject::connect(p.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    p->show();
    if (p)
        loop.exec();
}

}  // namespace lark::reports
