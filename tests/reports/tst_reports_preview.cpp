// The print preview window, driven headless: widgets found by name, clicked
// with QTest, file choices answered by the scripted prompter. A screenshot
// is kept in report-output/preview.png for looking at.
#include "core/OutputFile.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "reports/DemoReport.h"
#include "reports/Export.h"
#include "reports/forms/ReportPreview.h"
#include "support/Files.h"
#include "support/Pdf.h"
#include "support/Windows.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace lark;
using namespace lark::reports;
using lark::test::child;
using lark::test::pdfPages;
using lark::test::readFile;

namespace {

void click(QWidget& w, const char* name)
{
    QToolButton* b = child<QToolButton>(w, name);
    QVERIFY2(b->isEnabled(), name);
    QTest::mouseClick(b, Qt::LeftButton);
}

}  // namespace

class TestReportPreview : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The demonstration report over 200 rows: several pages.
    static PageModel demo() { return buildDemoReport(200); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ProgramFolder::init(m_dir.path());  // larkset.ini and suggested file names live here
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("config")));  // the remembered folder
    }

    void navigation()
    {
        ReportPreview w(demo());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int n = w.pageCount();
        QVERIFY(n >= 4);
        auto* page = child<QSpinBox>(w, "spnPage");
        QCOMPARE(child<QLabel>(w, "lblPages")->text(), QStringLiteral("of %1").arg(n));
        QCOMPARE(page->value(), 1);
        QVERIFY(!child<QToolButton>(w, "btnFirst")->isEnabled());
        QVERIFY(!child<QToolButton>(w, "btnPrior")->isEnabled());

        click(w, "btnNext");
        QCOMPARE(w.currentPage(), 1);
        QCOMPARE(page->value(), 2);
        click(w, "btnLast");
        QCOMPARE(w.currentPage(), n - 1);
        QVERIFY(!child<QToolButton>(w, "btnNext")->isEnabled());
        QVERIFY(!child<QToolButton>(w, "btnLast")->isEnabled());
        click(w, "btnPrior");
        QCOMPARE(w.currentPage(), n - 2);
        page->setValue(3);
        QCOMPARE(w.currentPage(), 2);
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.currentPage(), 3);
        click(w, "btnFirst");
        QCOMPARE(w.currentPage(), 0);
        QCOMPARE(page->value(), 1);
        w.showPage(n + 5);  // out of range: the last page
        QCOMPARE(w.currentPage(), n - 1);
    }

    void zoom()
    {
        ReportPreview w(demo());
        w.resize(900, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* scroll = child<QScrollArea>(w, "scrPages");
        auto* view = child<QWidget>(w, "pnlPage");
        auto* label = child<QLabel>(w, "lblZoom");
        const QSizeF a4 = w.model().pages[0].sizeUnits();

        // Opens at the page's width, to be read at once.
        QVERIFY(view->width() <= scroll->viewport()->width());
        QVERIFY(view->width() > scroll->viewport()->width() - 40);
        const qreal byWidth = w.zoom();
        // The whole page.
        click(w, "btnFitPage");
        QVERIFY(view->width() <= scroll->viewport()->width());
        QVERIFY(view->height() <= scroll->viewport()->height());
        const qreal fitted = w.zoom();
        QVERIFY(fitted < byWidth);
        QCOMPARE(label->text(), QStringLiteral("%1%").arg(qRound(fitted * 100)));

        click(w, "btnZoomIn");
        QCOMPARE(w.zoom(), fitted * 1.25);
        QCOMPARE(label->text(), QStringLiteral("%1%").arg(qRound(fitted * 125)));
        QVERIFY(std::abs(view->width() - (a4.width() * w.zoom() + 24)) <= 1);

        click(w, "btnFitWidth");
        QVERIFY(w.zoom() > fitted);  // a portrait page is narrower than the window
        QVERIFY(view->width() <= scroll->viewport()->width());
        QVERIFY(view->width() > scroll->viewport()->width() - 40);

        click(w, "btnFitPage");
        QCOMPARE(w.zoom(), fitted);
        w.resize(700, 500);  // fitting follows the window
        QTRY_VERIFY(w.zoom() < fitted);
        QVERIFY(view->height() <= scroll->viewport()->height());

        for (int i = 0; i < 30 && child<QToolButton>(w, "btnZoomOut")->isEnabled(); ++i)
            click(w, "btnZoomOut");
        QCOMPARE(w.zoom(), 0.1);
        QCOMPARE(label->text(), QStringLiteral("10%"));
    }

    void exportPdf_data()
    {
        QTest::addColumn<QString>("answer");  // "cancel" for a cancelled choice
        QTest::addColumn<QString>("file");    // the file expected, empty for none
        QTest::addColumn<QString>("error");   // a part of the error shown, empty for none
        QTest::newRow("chosen") << "report.pdf" << "report.pdf" << "";
        QTest::newRow("suffix added") << "bare" << "bare.pdf" << "";
        QTest::newRow("cancelled") << "cancel" << "" << "";
        QTest::newRow("folder missing") << "missing/report.pdf" << "" << "cannot be written";
    }
    void exportPdf()
    {
        QFETCH(QString, answer);
        QFETCH(QString, file);
        QFETCH(QString, error);
        ScriptedPrompter p;
        ScopedPrompter scoped(p);
        if (answer == u"cancel")
            p.cancelText();
        else
            p.answerText(path(answer));
        ReportPreview w(demo());
        w.show();
        click(w, "btnExportPdf");
        QVERIFY(p.scriptUsedUp());
        QCOMPARE(p.shown().front().text, QStringLiteral("Save the report as PDF"));
        if (!file.isEmpty()) {
            QCOMPARE(pdfPages(path(file)), w.pageCount());
            QCOMPARE(p.lastText(), "The file was saved as " + path(file));  // where it went
            QCOMPARE(OutputFile::saveFolder(), m_dir.path());                 // and the next save starts there
        }
        const auto errors = std::count_if(p.shown().begin(), p.shown().end(),
                                          [](const auto& s) { return s.kind == MessageKind::Error; });
        QCOMPARE(int(errors), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty())
            QVERIFY2(p.lastText().contains(error) && p.lastText().contains(path(answer)), qPrintable(p.lastText()));
        if (answer == u"cancel")
            QCOMPARE(int(p.shown().size()), 1);
    }

    // A save starts in the documents folder until the user saves somewhere;
    // then in that folder while it exists.
    void saveFolderIsRemembered()
    {
        QFile::remove(m_dir.filePath("config/lark/folders.ini"));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString fallback = QFileInfo(documents).isDir() ? documents : QDir::homePath();
        QCOMPARE(OutputFile::saveFolder(), fallback);

        ScriptedPrompter p;
        ScopedPrompter scoped(p);
        QVERIFY(QDir().mkpath(path("exports")));
        p.answerText(path("exports/summary"));
        ReportPreview w(demo());
        w.show();
        click(w, "btnExportCsv");
        QCOMPARE(p.lastText(), "The file was saved as " + path("exports/summary.csv"));
        QCOMPARE(OutputFile::saveFolder(), path("exports"));

        QVERIFY(QDir(path("exports")).removeRecursively());
        QCOMPARE(OutputFile::saveFolder(), fallback);  // a folder gone since is not offered
    }

    void exportRows()
    {
        ScriptedPrompter p;
        ScopedPrompter scoped(p);
        ReportPreview w(demo());
        w.show();
        const TextTable table = detailTable(w.model());

        p.answerText(path(QStringLiteral("rows")));
        click(w, "btnExportCsv");
        QCOMPARE(QString::fromUtf8(readFile(path(QStringLiteral("rows.csv")))), toCsv(table));
        QVERIFY(readFile(path(QStringLiteral("rows.csv"))).startsWith("Emp. No.,Name,Department,Amount\r\n"));

        p.answerText(path(QStringLiteral("rows.txt")));
        click(w, "btnExportText");
        const QString text = QString::fromUtf8(readFile(path(QStringLiteral("rows.txt"))));
        QCOMPARE(text, toPlainText(table));
        QCOMPARE(int(text.count(u'\n')), 2 + 200);

        // "rows" again: the dialog never saw "rows.csv", so replacing it is asked.
        p.answerText(path(QStringLiteral("rows"))).answer(Answer::No);
        QFile::remove(path(QStringLiteral("rows.csv")));
        QFile f(path(QStringLiteral("rows.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("older");
        f.close();
        click(w, "btnExportCsv");
        QVERIFY(p.scriptUsedUp());
        QVERIFY(p.lastText().contains(QStringLiteral("already exists")));
        QCOMPARE(readFile(path(QStringLiteral("rows.csv"))), QByteArray("older"));
    }

    void printGoesToTheGivenPrinter()
    {
        ScriptedPrompter p;
        ScopedPrompter scoped(p);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path(QStringLiteral("printed.pdf")));
        printer.setDocName(QStringLiteral("shared printer"));
        ReportPreview w(demo());
        w.setPrinter(&printer);
        w.show();
        click(w, "btnPrint");
        QVERIFY2(p.shown().empty(), qPrintable(p.lastText()));
        QCOMPARE(pdfPages(path(QStringLiteral("printed.pdf"))), w.pageCount());
        QCOMPARE(printer.docName(), QStringLiteral("shared printer"));  // put back by the scope
    }

    void printRefusesAMissingPayrollPrinter()
    {
        // The setting comes from larkset.ini in the program folder.
        const QString name = QStringLiteral("LARK test printer that is not there");
        QVERIFY(!QPrinterInfo::availablePrinterNames().contains(name));
        QVERIFY(Settings().set(Keys::DefaultPrinter, name));
        ScriptedPrompter p;
        ScopedPrompter scoped(p);
        ReportPreview w(demo());
        w.show();
        click(w, "btnPrint");
        QCOMPARE(int(p.shown().size()), 1);
        QCOMPARE(p.shown().front().kind, MessageKind::Error);
        QVERIFY2(p.lastText().contains(QStringLiteral("\"%1\" is not installed").arg(name)), qPrintable(p.lastText()));
        QVERIFY(Settings().set(Keys::DefaultPrinter, QStringLiteral("Windows Default")));
    }

    void pageIsDrawn()
    {
        ReportPreview w(demo());
        w.resize(1000, 820);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QImage page = child<QWidget>(w, "pnlPage")->grab().toImage();
        // Paper (white) with text on it (near black), on a grey ground.
        int white = 0, ink = 0;
        for (int y = 0; y < page.height(); y += 2)
            for (int x = 0; x < page.width(); x += 2) {
                const int g = qGray(page.pixel(x, y));
                white += g == 255;
                ink += g < 80;
            }
        QVERIFY2(white > page.width() * page.height() / 8, qPrintable(QString::number(white)));
        QVERIFY2(ink > 200, qPrintable(QString::number(ink)));
        QDir().mkpath(QStringLiteral("report-output"));
        QVERIFY(w.grab().save(QStringLiteral("report-output/preview.png")));
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reports_preview.moc"
