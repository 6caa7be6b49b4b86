// What leaves the engine: CSV and text exports, PDF files (checked with
// poppler's pdfinfo and pdftotext), page images, printing, and the printer
// scope. The demonstration report's PDF is kept in report-output/ under the
// test's folder, for looking at.
#include "core/Format.h"
#include "core/Settings.h"
#include "reports/DemoReport.h"
#include "reports/Export.h"
#include "reports/Render.h"
#include "reports/print/ReportPrinter.h"
#include "support/Files.h"
#include "support/Pdf.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace lark;
using namespace lark::reports;
using lark::test::pdfPages;
using lark::test::pdfPageSizes;
using lark::test::pdfText;
using lark::test::toolOutput;
using lark::test::readFile;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A reader for the CSV we write, to read it back field by field.
std::vector<QStringList> parseCsv(const QString& text)
{
    std::vector<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            fields << field;
            field.clear();
            lines.push_back(fields);
            fields.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return lines;
}

Page pageWith(std::vector<Shape> shapes, QPageLayout::Orientation o = QPageLayout::Portrait,
              QPageSize::PageSizeId size = QPageSize::A4)
{
    Page p;
    p.size = QPageSize(size);
    p.orientation = o;
    for (Shape& s : shapes) {
        Item item;
        item.shape = std::move(s);
        p.items.push_back(std::move(item));
    }
    return p;
}

QString outputFolder()
{
    QDir().mkpath(QStringLiteral("report-output"));
    return QDir(QStringLiteral("report-output")).absolutePath();
}

}  // namespace

class TestReportOutput : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void csvField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Borg" << "Borg";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("comma") << "Finance, Payroll" << "\"Finance, Payroll\"";
        QTest::newRow("grouped amount") << "1,234.56" << "\"1,234.56\"";
        QTest::newRow("quotes doubled") << "Joseph \"Joe\" Borg" << "\"Joseph \"\"Joe\"\" Borg\"";
        QTest::newRow("only a quote") << "\"" << "\"\"\"\"";
        QTest::newRow("line feed") << "two\nlines" << "\"two\nlines\"";
        QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
        QTest::newRow("spaces kept bare") << " padded " << " padded ";
        QTest::newRow("semicolon bare") << "a;b" << "a;b";
        QTest::newRow("Maltese letters bare") << "Żammit Ħili" << "Żammit Ħili";
    }
    void csvField()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(reports::csvField(text), field);
    }

    void demoRowsExportAsCsv()
    {
        const auto rows = demoRows(100);
        const TextTable table = detailTable(buildDemoReport(100));
        QCOMPARE(table.header, (QStringList{"Emp. No.", "Name", "Department", "Amount"}));
        QCOMPARE(table.rightAligned, (std::vector<bool>{false, false, false, true}));
        QCOMPARE(int(table.rows.size()), 100);

        const QString file = path(QStringLiteral("demo.csv"));
        QString error;
        QVERIFY2(writeCsv(table, file, &error), qPrintable(error));
        const QString csv = QString::fromUtf8(readFile(file));
        QVERIFY(csv.contains(QStringLiteral(",\"Finance, Payroll\",")));
        QVERIFY(csv.contains(QStringLiteral("\"Joseph \"\"Joe\"\" ")));
        // Read back: every field as printed, in column order.
        const auto lines = parseCsv(csv);
        QCOMPARE(int(lines.size()), 101);
        QCOMPARE(lines[0], table.header);
        for (int i = 0; i < 100; ++i) {
            const DemoRow& r = rows[std::size_t(i)];
            QCOMPARE(lines[std::size_t(i) + 1],
                     (QStringList{r.employeeNumber, r.name, r.department, Format::amount(r.amount, 2, true)}));
        }
    }

    void emptyCellsKeepTheirColumn()
    {
        // Odd rows draw nothing in the middle column: the table keeps three
        // columns and leaves those cells empty.
        BandedReport r;
        r.setRows(4);
        r.columnHeader = {20, [](BandContext& c) {
                              c.text({0, 0, 50, 20}, QStringLiteral("A"));
                              c.text({60, 0, 50, 20}, QStringLiteral("B"));
                              c.text({120, 0, 50, 20}, QStringLiteral("C"), TextStyle().right());
                          }};
        r.detail = {20, [](BandContext& c) {
                        c.text({0, 0, 50, 20}, QStringLiteral("a%1").arg(c.row()));
                        if (c.row() % 2 == 0)
                            c.text({60, 0, 50, 20}, QStringLiteral("b%1").arg(c.row()));
                        c.text({120, 0, 50, 20}, QStringLiteral("c%1").arg(c.row()), TextStyle().right());
                    }};
        const TextTable t = detailTable(r.build());
        QCOMPARE(t.header, (QStringList{"A", "B", "C"}));
        QCOMPARE(t.rows, (std::vector<QStringList>{
                             {"a0", "b0", "c0"}, {"a1", "", "c1"}, {"a2", "b2", "c2"}, {"a3", "", "c3"}}));
    }

    void twoUpSheetsExportOneSetOfColumns()
    {
        // Side by side halves put the same column at two places on the
        // sheet; the export still has one column for it.
        auto rows = std::make_shared<std::vector<DemoRow>>(demoRows(80));
        PageSetup setup;
        setup.orientation = QPageLayout::Landscape;
        setup.twoUp = true;
        const PageModel m = demoReport(rows, QDate(2025, 1, 31), setup).build();
        QVERIFY(m.pageCount() > 1);
        const TextTable t = detailTable(m);
        QCOMPARE(t.columnCount(), 4);
        QCOMPARE(int(t.rows.size()), 80);
        QCOMPARE(t.rows[79][0], (*rows)[79].employeeNumber);
        // Nothing of one half strays into the other.
        const qreal half = setup.reportPageSizeUnits().width();
        for (const Page& p : m.pages)
            for (const Item& item : p.items)
                if (item.band != BandKind::TearLine) {
                    const QRectF b = item.bounds();
                    QVERIFY2(b.right() <= half + 1e-6 || b.left() >= half - 1e-6,
                             qPrintable(QStringLiteral("%1 item at %2..%3").arg(bandName(item.band)).arg(b.left()).arg(b.right())));
                }
        const QString file = QDir(outputFolder()).filePath(QStringLiteral("demo-two-up.pdf"));
        QVERIFY(writePdf(m, file));
        QCOMPARE(pdfPages(file), m.pageCount());
        QCOMPARE(pdfPageSizes(file, 1), QStringList{QStringLiteral("842 x 595")});
    }

    void plainTextColumns()
    {
        TextTable t;
        t.header = {"No", "Name", "Amount"};
        t.rightAligned = {false, false, true};
        t.rows = {{"1", "Ann", "5.00"}, {"22", "Bob Borg", "1,234.56"}, {"3", "", "-0.50"}};
        QCOMPARE(toPlainText(t), QStringLiteral("No  Name        Amount\n"
                                                "--  --------  --------\n"
                                                "1   Ann           5.00\n"
                                                "22  Bob Borg  1,234.56\n"
                                                "3                -0.50\n"));
        const QString file = path(QStringLiteral("rows.txt"));
        QVERIFY(writePlainText(t, file));
        QCOMPARE(QString::fromUtf8(readFile(file)), toPlainText(t));
    }

    void writeFailuresSayWhyAndKeepTheOldFile()
    {
        QString error;
        const QString missing = path(QStringLiteral("no-such-folder/rows.csv"));
        QVERIFY(!writeCsv(TextTable{}, missing, &error));
        QVERIFY2(error.contains(missing), qPrintable(error));
        QVERIFY(!QFile::exists(missing));

        const QString existing = path(QStringLiteral("kept.pdf"));
        writeFile(existing, "keep me");
        error.clear();
        QVERIFY(!writePdf(PageModel{}, existing, &error));
        QCOMPARE(error, QStringLiteral("The report has no pages to write."));
        QCOMPARE(readFile(existing), QByteArray("keep me"));
    }

    void demoPdf()
    {
        const int n = 120;
        const auto rows = demoRows(n);
        const PageModel m = buildDemoReport(n);
        QVERIFY(m.pageCount() >= 3);
        const QString file = QDir(outputFolder()).filePath(QStringLiteral("demo.pdf"));
        QString error;
        QVERIFY2(writePdf(m, file, &error), qPrintable(error));
        QCOMPARE(pdfPages(file), m.pageCount());
        QCOMPARE(pdfPageSizes(file, m.pageCount()), QStringList(m.pageCount(), QStringLiteral("595 x 842")));

        const QString first = pdfText(file, 1);
        QVERIFY2(first.contains(QStringLiteral("Employees by department")), qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("Page 1 of %1").arg(m.pageCount())));
        QVERIFY(first.contains(rows[0].name));
        Money total;
        for (const DemoRow& r : rows)
            total += r.amount;
        const QString last = pdfText(file, m.pageCount());
        QVERIFY2(last.contains(QStringLiteral("Grand total: %1 employees").arg(n)), qPrintable(last));
        QVERIFY(last.contains(Format::amount(total, 2, true)));
        QVERIFY(last.contains(QStringLiteral("Page %1 of %1").arg(m.pageCount())));
    }

    void pdfPlacesTextWhereTheModelSays_data()
    {
        QTest::addColumn<bool>("fixedPitch");
        QTest::newRow("proportional") << false;
        QTest::newRow("fixed pitch") << true;
    }
    void pdfPlacesTextWhereTheModelSays()
    {
        QFETCH(bool, fixedPitch);
        // 96 units = one inch = 72 points; a 20-point text at (96, 192).
        PageModel m;
        m.pages.push_back(pageWith({TextItem{QRectF(96, 192, 400, 60), QStringLiteral("Marker"),
                                             TextStyle{.pointSize = 20, .fixedPitch = fixedPitch,
                                                       .align = Qt::AlignLeft | Qt::AlignTop}}}));
        const QString file = path(QStringLiteral("marker.pdf"));
        QVERIFY(writePdf(m, file));
        const QString html = toolOutput(QStringLiteral("pdftotext"), {"-bbox", file, "-"});
        const auto box = QRegularExpression(QStringLiteral(
                             R"re(xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">Marker<)re"))
                             .match(html);
        QVERIFY2(box.hasMatch(), qPrintable(html));
        const double xMin = box.captured(1).toDouble(), yMin = box.captured(2).toDouble();
        const double xMax = box.captured(3).toDouble(), yMax = box.captured(4).toDouble();
        QVERIFY2(std::abs(xMin - 72) < 2, qPrintable(box.captured(0)));
        QVERIFY2(yMin >= 143 && yMin < 150, qPrintable(box.captured(0)));
        QVERIFY2(yMax - yMin > 18 && yMax - yMin < 28, qPrintable(box.captured(0)));  // a 20-point line
        if (fixedPitch)  // six characters of 0.6 em
            QVERIFY2(std::abs((xMax - xMin) - 6 * 0.6 * 20) < 2, qPrintable(box.captured(0)));
    }

    void pdfPagesKeepTheirOwnSize()
    {
        PageModel m;
        m.pages.push_back(pageWith({}));
        m.pages.push_back(pageWith({}, QPageLayout::Landscape));
        m.pages.push_back(pageWith({}, QPageLayout::Portrait, QPageSize::A5));
        const QString file = path(QStringLiteral("sizes.pdf"));
        QVERIFY(writePdf(m, file));
        QCOMPARE(pdfPageSizes(file, 3), (QStringList{"595 x 842", "842 x 595", "420 x 595"}));
    }

    void pageImages()
    {
        // A black inch square one inch in from the corner of page 1.
        PageModel m;
        m.pages.push_back(pageWith({BoxItem{QRectF(96, 96, 96, 96), Stroke::none(), QColor(Qt::black)}}));
        m.pages.push_back(pageWith({}, QPageLayout::Landscape));
        QStringList written;
        QString error;
        QVERIFY2(writePageImages(m, path(QStringLiteral("page.png")), 48, &written, &error), qPrintable(error));
        QCOMPARE(written, (QStringList{path(QStringLiteral("page-1.png")), path(QStringLiteral("page-2.png"))}));
        const QImage first(written[0]);
        const QImage second(written[1]);
        QCOMPARE(first.size(), QSize(397, 561));  // A4 at 48 dpi
        QCOMPARE(second.size(), QSize(561, 397));
        QCOMPARE(first.pixelColor(72, 72), QColor(Qt::black));  // the square's centre
        QCOMPARE(first.pixelColor(44, 72), QColor(Qt::white));  // just left of it
        QCOMPARE(first.pixelColor(72, 100), QColor(Qt::white)); // just below it

        m.pages.pop_back();
        QVERIFY(writePageImages(m, path(QStringLiteral("one.jpg")), 30, &written));
        QCOMPARE(written, QStringList{path(QStringLiteral("one.jpg"))});
        QCOMPARE(QImage(written[0]).size(), QSize(248, 351));

        QVERIFY(!writePageImages(m, path(QStringLiteral("page.gif")), 96, &written, &error));
        QVERIFY2(error.contains(QStringLiteral("PNG or JPEG")), qPrintable(error));
        QVERIFY(written.isEmpty());
    }

    void printsThroughAPrinter()
    {
        const PageModel m = buildDemoReport(120);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path(QStringLiteral("printed.pdf")));
        QString error;
        QVERIFY2(printPages(m, printer, &error), qPrintable(error));
        QCOMPARE(pdfPages(printer.outputFileName()), m.pageCount());
        QVERIFY(pdfText(printer.outputFileName(), 1).contains(QStringLiteral("Employees by department")));
    }

    void choosePrinter_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("systemDefault");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        const QStringList two{"Office", "Payroll Laser"};
        QTest::newRow("Windows Default") << "Windows Default" << two << "Office" << "Office" << "";
        QTest::newRow("any case and spaces") << "  windows DEFAULT " << two << "Office" << "Office" << "";
        QTest::newRow("empty means default") << "" << two << "Office" << "Office" << "";
        QTest::newRow("named printer, not the default") << "Payroll Laser" << two << "Office" << "Payroll Laser" << "";
        QTest::newRow("installed spelling") << "payroll laser" << two << "Office" << "Payroll Laser" << "";
        QTest::newRow("named printer missing: no fallback")
            << "Old Dot Matrix" << two << "Office" << ""
            << "The payroll printer \"Old Dot Matrix\" is not installed on this computer. Choose another in the options.";
        QTest::newRow("no printers at all") << "Windows Default" << QStringList{} << "" << ""
                                            << "No printer is installed on this computer.";
        QTest::newRow("printers but no default")
            << "" << two << "" << ""
            << "No default printer is set on this computer. Choose the payroll printer in the options.";
    }
    void choosePrinter()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, installed);
        QFETCH(QString, systemDefault);
        QFETCH(QString, name);
        QFETCH(QString, error);
        const PrinterChoice c = reports::choosePrinter(setting, installed, systemDefault);
        QCOMPARE(c.name, name);
        QCOMPARE(c.error, error);
        QCOMPARE(c.ok(), error.isEmpty());
    }

    void scopeRestoresThePrinterWhenTheReportThrows()
    {
        // The program's shared printer, set up by the user to print to a file on A5 landscape.
        QPrinter shared(QPrinter::HighResolution);
        shared.setOutputFormat(QPrinter::PdfFormat);
        shared.setOutputFileName(path(QStringLiteral("shared.pdf")));
        const QPageLayout a5(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(7, 8, 9, 10),
                             QPageLayout::Millimeter);
        shared.setPageLayout(a5);
        shared.setFullPage(false);
        shared.setCopyCount(3);
        shared.setDocName(QStringLiteral("before"));

        const PageModel m = buildDemoReport(30);  // A4 portrait
        bool thrown = false;
        try {
            ReportPrinterScope scope(shared, QStringLiteral("Windows Default"));
            QVERIFY2(scope.ready(), qPrintable(scope.error()));
            QString error;
            QVERIFY2(printPages(m, scope, &error), qPrintable(error));
            QVERIFY(shared.fullPage());  // the job changed the printer...
            QCOMPARE(shared.docName(), m.title);
            scope.printer().setCopyCount(1);
            throw std::runtime_error("the report failed half way");
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
        // ...and the scope put it all back.
        QCOMPARE(shared.outputFormat(), QPrinter::PdfFormat);
        QCOMPARE(shared.outputFileName(), path(QStringLiteral("shared.pdf")));
        QVERIFY(shared.pageLayout().isEquivalentTo(a5));
        QCOMPARE(shared.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(shared.fullPage(), false);
        QCOMPARE(shared.copyCount(), 3);
        QCOMPARE(shared.docName(), QStringLiteral("before"));
        QCOMPARE(pdfPages(path(QStringLiteral("shared.pdf"))), m.pageCount());
    }

    void scopeRefusesAPayrollPrinterThatIsNotInstalled()
    {
        const QString name = QStringLiteral("LARK test printer that is not there");
        QVERIFY(!QPrinterInfo::availablePrinterNames().contains(name));
        const QString ini = path(QStringLiteral("larkset.ini"));
        Settings settings(ini);
        QVERIFY(settings.set(Keys::DefaultPrinter, name));
        ReportPrinterScope scope(settings);
        QVERIFY(!scope.ready());
        QVERIFY2(scope.error().contains(QStringLiteral("\"%1\"").arg(name)), qPrintable(scope.error()));
        QString error;
        QVERIFY(!printPages(buildDemoReport(3), scope, &error));
        QCOMPARE(error, scope.error());
    }
};

QTEST_MAIN(TestReportOutput)
#include "tst_reports_output.moc"
