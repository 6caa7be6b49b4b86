// larkmanual: builds the user manual, lark_doc.pdf, from the Markdown chapters
// in docs/manual at build time.
//
//   larkmanual OUT.pdf CHAPTER.md...
//
// The chapters are read in the order given and laid out as one document:
// each chapter starts on a new page, pictures are taken from the paths the
// chapters name (relative to the chapter's folder) and scaled down to the
// width of the page. A picture that cannot be read, or a chapter that cannot
// be read, fails the build rather than leaving a hole in the manual.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <cstdio>
#include <vector>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "larkmanual: %s\n", qPrintable(message));
    return 1;
}

// Every picture of `doc` loaded from `folder` (the chapters' folder) and
// made at most `width` wide; the first one that cannot be read is named in
// `missing`.
bool placePictures(QTextDocument& doc, const QDir& folder, qreal width, QString* missing)
{
    struct Picture {
        int position = 0;
        int length = 0;
        QTextImageFormat format;
    };
    std::vector<Picture> pictures;  // gathered first: changing a format changes the fragments
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                pictures.push_back({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    for (Picture& p : pictures) {
        const QString path = folder.filePath(p.format.name());
        const QImage picture(path);
        if (picture.isNull()) {
            *missing = path;
            return false;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(p.format.name()), picture);
        const qreal scale = qMin<qreal>(1.0, width / picture.width());
        p.format.setWidth(picture.width() * scale);
        p.format.setHeight(picture.height() * scale);
        QTextCursor c(&doc);
        c.setPosition(p.position);
        c.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        c.setCharFormat(p.format);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Built headless, on a build machine without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return fail(QStringLiteral("usage: larkmanual OUT.pdf CHAPTER.md..."));

    QString markdown;
    for (const QString& chapter : args.mid(1)) {
        // opens-file: a chapter of the manual's source, never a database
        QFile f(chapter);
        if (!f.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(chapter));
        markdown += QString::fromUtf8(f.readAll()) + QStringLiteral("\n\n");
    }
    const QDir folder = QFileInfo(args.at(1)).absoluteDir();
    const QString out = args.at(0);
    const QString partial = out + QStringLiteral(".new");

    QTextDocument doc;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10.5);
    doc.setDefaultFont(font);
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    // Each chapter (a first-level heading) on a page of its own.
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1)
            continue;
        if (!first) {
            QTextBlockFormat f = block.blockFormat();
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(f);
        }
        first = false;
    }
    {
        QPdfWriter writer(partial);
        writer.setResolution(96);  // the document's pixels are the screen's
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(8, 8, 8, 8),
                                         QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("LARK Payroll - User Manual"));
        writer.setCreator(QStringLiteral("LARK Payroll"));
        // The printed page keeps a margin of 2 cm inside the paper's margins
        // and numbers its pages: pictures as wide as what is left at most.
        const qreal width = writer.pageLayout().paintRectPixels(writer.resolution()).width() - 2 * (2 / 2.54) * 96 - 4;
        QString missing;
        if (!placePictures(doc, folder, width, &missing))
            return fail(QStringLiteral("cannot read the picture %1").arg(missing));
        doc.print(&writer);
    }
    QFile::remove(out);
    if (!QFile::rename(partial, out))
        return fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}
