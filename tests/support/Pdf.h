#pragma once
// Reading back the PDF files the tests write, with poppler's tools: the page
// count and sizes (pdfinfo), the text (pdftotext) and pictures of the pages
// for a person to look at (pdftoppm).

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace lark::test {

// What `program` printed, once it ended well within a minute; else a line
// "PROGRAM failed: ..." with what it said, which no test takes for the
// output it looks for.
inline QString toolOutput(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages of the PDF file; -1 when pdfinfo cannot tell.
inline int pdfPages(const QString& path)
{
    const auto m = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(toolOutput(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// "595 x 842" for each of the first `pages` pages, in points (Qt writes
// whole points).
inline QStringList pdfPageSizes(const QString& path, int pages)
{
    const QString info = toolOutput(QStringLiteral("pdfinfo"), {"-f", "1", "-l", QString::number(pages), path});
    QStringList out;
    const QRegularExpression re(QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+ x [\d.]+) pts)"));
    for (auto it = re.globalMatch(info); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// How pdftotext gives the text: laid out as on the page (-layout), or in
// its reading order.
enum class PdfText { Layout, ReadingOrder };

// The text of one page of the PDF file (the first is 1), or of every page
// when `page` is 0.
inline QString pdfText(const QString& path, int page, PdfText how = PdfText::Layout)
{
    QStringList args;
    if (how == PdfText::Layout)
        args << QStringLiteral("-layout");
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << path << QStringLiteral("-");
    return toolOutput(QStringLiteral("pdftotext"), args);
}

inline QString pdfText(const QString& path, PdfText how = PdfText::Layout) { return pdfText(path, 0, how); }

// Pictures of the pages, BASE-1.png and on, at `dpi` dots an inch: of the
// first `pages` pages, or of every page when it is 0. Gives pdftoppm's exit
// code, or nothing when it did not end within a minute.
inline std::optional<int> pdfPictures(const QString& path, const QString& base, int dpi, int pages = 0)
{
    QStringList args{"-png", "-r", QString::number(dpi)};
    if (pages > 0)
        args << "-f" << "1" << "-l" << QString::number(pages);
    args << path << base;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), args);
    if (!p.waitForFinished(60000))
        return std::nullopt;
    return p.exitCode();
}

}  // namespace lark::test
