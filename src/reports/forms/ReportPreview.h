#pragma once
// The print preview window: the pages of a report one at a time, zoom (in,
// out, whole page, page width), page navigation, printing to the payroll
// printer (through ReportPrinterScope) and export to PDF, CSV and plain text,
// the file chosen through lark::prompter(). Errors are shown through the
// prompter too.
//
// Widgets by objectName: btnFirst, btnPrior, spnPage, lblPages, btnNext,
// btnLast, btnZoomOut, btnZoomIn, btnFitPage, btnFitWidth, lblZoom, btnPrint,
// btnExportPdf, btnExportCsv, btnExportText, btnClose, scrPages (the scroll
// area) and pnlPage (the page itself). The window is frmPreview.

#include "reports/PageModel.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace lark::reports {

class PreviewPage;

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(PageModel model, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // The printer Print borrows (the program's shared printer); without one
    // each print makes its own.
    void setPrinter(QPrinter* printer) { m_printer = printer; }
    // The payroll printer setting Print uses; when never set, Print reads
    // Keys::DefaultPrinter from larkset.ini each time.
    void setPrinterSetting(const QString& setting) { m_printerSetting = setting; }

    const PageModel& model() const { return m_model; }
    int pageCount() const { return m_model.pageCount(); }
    int currentPage() const { return m_page; }  // 0-based
    qreal zoom() const { return m_zoom; }        // 1.0 = actual size on a 96-dpi screen

public Q_SLOTS:
    void showPage(int index);  // clamped to the pages there are
    void firstPage() { showPage(0); }
    void previousPage() { showPage(m_page - 1); }
    void nextPage() { showPage(m_page + 1); }
    void lastPage() { showPage(pageCount() - 1); }
    void setZoom(qreal zoom);  // clamped to 10%..800%; ends fitting
    void zoomIn();
    void zoomOut();
    void fitPage();
    void fitWidth();
    bool print();
    bool exportPdf();
    bool exportCsv();
    bool exportText();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Fit { None, Page, Width };
    void applyFit();
    void updateControls();
    std::optional<QString> chooseFile(const QString& caption, const QString& filter, const QString& suffix);

    PageModel m_model;
    int m_page = 0;
    qreal m_zoom = 1;
    Fit m_fit = Fit::Width;  // a page is read at the width of the window
    QPrinter* m_printer = nullptr;
    std::optional<QString> m_printerSetting;

    QToolButton* m_first;
    QToolButton* m_prior;
    QSpinBox* m_pageBox;
    QLabel* m_pages;
    QToolButton* m_next;
    QToolButton* m_last;
    QToolButton* m_zoomOut;
    QToolButton* m_zoomIn;
    QLabel* m_zoomLabel;
    QScrollArea* m_scroll;
    PreviewPage* m_view;
};

// Shows `model` in a preview window of its own (named "frmPreview", titled
// with the model's title, of `size`) that blocks the rest of the program,
// and returns when the user has closed it.
void previewModally(PageModel model, QWidget* parent, QSize size = QSize(1240, 700));

}  // namespace lark::reports
