#pragma once
// Renderers of the page model: one QPainter routine shared by every output
// (the preview window, the printer, PDF files, page images), and the file
// writers built on it. Files are written whole or not at all (QSaveFile).
// Rendering needs a QGuiApplication (fonts).

#include "reports/PageModel.h"

#include <QFont>
#include <QStringList>

class QIODevice;
class QPaintDevice;
class QPainter;

namespace lark::reports {

// The font a style asks for, sized so that a painter scaled from units to
// `device` pixels draws it at its true point size on paper or screen.
QFont fontFor(const TextStyle& style, const QPaintDevice* device);

// Measuring in units, for band painters that size a band to its text.
qreal textWidth(const QString& text, const TextStyle& style);
qreal lineHeight(const TextStyle& style);
qreal wrappedHeight(const QString& text, const TextStyle& style, qreal width);

// Draws `page` with `painter`, each unit becoming `scale` device pixels from
// the painter's current origin. The painter's state is restored afterwards.
void drawPage(QPainter& painter, const Page& page, qreal scale);

// The page as an image at `dpi`, on white.
QImage renderPage(const Page& page, qreal dpi = 150);

// The model as a PDF, each page with its own size and orientation. False,
// with the reason in *error, when the model has no pages or the device or
// file cannot be written; a file is then left as it was.
bool writePdf(const PageModel& model, QIODevice& device, QString* error = nullptr);
bool writePdf(const PageModel& model, const QString& path, QString* error = nullptr);

// Page images, PNG or JPEG by the suffix of `path`: the path itself for a
// one-page model, else "<name>-1.png", "<name>-2.png", ... beside it.
// *written lists the files written.
bool writePageImages(const PageModel& model, const QString& path, qreal dpi, QStringList* written = nullptr,
                     QString* error = nullptr);

}  // namespace lark::reports
