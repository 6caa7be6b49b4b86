// Spreadsheet files read as worksheets: the cells of .csv, .xlsx and .xls
// files, the choice of reader, and the message for a file that cannot be read.
#include "sheets/SheetReader.h"
#include "sheets/XlsxParts.h"
#include "support/Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

#include <map>

using namespace lark::sheets;
using lark::test::sourceFile;
using lark::test::writeFile;

namespace {

// Resolves a fixture name against the hours fixture folder of the source tree, so tests do not
// depend on the working directory.
QString fixture(const QString& name) { return sourceFile(QStringLiteral("tests/fixtures/hours/") + name); }

// Reads a whole file. A file that cannot be opened ends the whole run through qFatal instead of
// giving empty bytes, so a missing fixture can never pass as an empty file.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

using Parts = std::map<QString, QByteArray>;

// The bytes of a zip holding these parts, compressed as workbook programs do.
QByteArray zipBytes(const Parts& parts)
{
    // libzip writes archives to a path, so the zip is built on disk. The temporary directory and
    // the zip in it are removed when zipBytes returns, which is why the bytes are read back just
    // before returning.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("parts.zip")));
    int error = 0;
    // ZIP_CREATE with ZIP_TRUNCATE starts from an empty archive even if the name already exists;
    // on failure, `error` holds libzip's code for the message.
    zip_t* z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        qFatal("cannot create a zip (libzip error %d)", error);
    for (const auto& [name, data] : parts) {
        // A final argument of 0 leaves the buffer owned by the caller. libzip reads it only at
        // zip_close, so every QByteArray in `parts` must stay alive until then; the caller's map
        // keeps them alive.
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        // std::map keys are unique and iterate in name order, so each part is added once and in a
        // fixed order; ZIP_FL_OVERWRITE only matters if a name repeats.
        if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE) < 0)
            qFatal("cannot add %s to a zip", qPrintable(name));
    }
    // The archive is compressed and written only here; an error at this point ends the run.
    if (zip_close(z) != 0)
        qFatal("cannot write a zip");
    return readBytes(QString::fromLocal8Bit(path));
}

// Namespace attributes pasted into the root element of each part; kRelType is the prefix to which
// each relationship type name is appended.
const char* kMain = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
const char* kRels = R"(xmlns="http://schemas.openxmlformats.org/package/2006/relationships")";
const char* kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A workbook of one worksheet holding `sheetData`: shared texts "plain" and
// a rich text "Maria" (with a phonetic run), and the cell styles 0 General,
// 1 a built-in date, 2 "[h]:mm" (elapsed time), 3 "0.00 \"h\"" (a number).
Parts workbookParts(const QByteArray& sheetData)
{
    // Builds one Relationship element. For example, rel("rId3", "styles", "styles.xml") gives Id
    // rId3, a Type ending in "styles" and Target styles.xml.
    auto rel = [](const char* id, const char* type, const char* target) {
        return QByteArray("<Relationship Id=\"") + id + "\" Type=\"" + kRelType + type + "\" Target=\"" + target +
               "\"/>";
    };
    Parts p;
    // The package relationship is the only pointer to the workbook part, so a reader has to follow
    // it to reach xl/workbook.xml.
    p["_rels/.rels"] = QByteArray("<?xml version=\"1.0\"?><Relationships ") + kRels + ">" +
                       rel("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>";
    // The sheet's r:id refers to rId1 of the workbook's own relationships. That is a separate rId1
    // from the one in the package relationships.
    p["xl/workbook.xml"] = QByteArray("<?xml version=\"1.0\"?><workbook ") + kMain +
                           R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                           R"(<sheets><sheet name="Hours" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    // These targets are relative to xl/, so "worksheets/sheet1.xml" names the part
    // xl/worksheets/sheet1.xml that is added below.
    p["xl/_rels/workbook.xml.rels"] = QByteArray("<?xml version=\"1.0\"?><Relationships ") + kRels + ">" +
                                      rel("rId1", "worksheet", "worksheets/sheet1.xml") +
                                      rel("rId2", "sharedStrings", "sharedStrings.xml") +
                                      rel("rId3", "styles", "styles.xml") + "</Relationships>";
    // Shared text 1 is split into a plain run "Mar" and a bold run "ia", plus a phonetic run "x".
    // The rich shared text row expects the runs joined and the phonetic text left out.
    p["xl/sharedStrings.xml"] =
        QByteArray("<?xml version=\"1.0\"?><sst ") + kMain +
        "><si><t>plain</t></si><si><r><t>Mar</t></r><r><rPr><b/></rPr><t>ia</t></r><rPh><t>x</t></rPh></si></sst>";
    // A cell's s attribute picks a cellXfs entry by position. For example, s="2" picks the third
    // xf, numFmtId 164, the custom "[h]:mm". The cellStyleXfs entry has a date format, yet the
    // unstyled "number" row expects a number, so only cellXfs decides a cell's kind.
    p["xl/styles.xml"] = QByteArray("<?xml version=\"1.0\"?><styleSheet ") + kMain +
                         R"(><numFmts count="2"><numFmt numFmtId="164" formatCode="[h]:mm"/>)"
                         R"(<numFmt numFmtId="165" formatCode="0.00&quot; h&quot;"/></numFmts>)"
                         R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)"
                         R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/>)"
                         R"(<xf numFmtId="165"/></cellXfs></styleSheet>)";
    // sheetData is pasted in unchecked, so tests can pass empty or malformed sheet content, such
    // as a cell outside any row.
    p["xl/worksheets/sheet1.xml"] =
        QByteArray("<?xml version=\"1.0\"?><worksheet ") + kMain + "><sheetData>" + sheetData + "</sheetData></worksheet>";
    return p;
}

// A workbook whose first row holds one cell.
QByteArray oneCellWorkbook(const QByteArray& cell) { return zipBytes(workbookParts("<row r=\"1\">" + cell + "</row>")); }

}  // namespace

// Each x_data slot fills a table, and Qt Test runs the slot x once per row, reading the columns
// with QFETCH. m_tmp lives as long as the test object, so files from fileOf stay for every slot,
// and a name reused by later rows, such as cells.csv, is overwritten each time.
class TestSheets : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

    // Writes the bytes under the given name in the shared temporary directory. The name matters
    // because the reader choice can fall back to the extension, and error messages quote the file
    // name.
    QString fileOf(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_tmp.filePath(name);
        writeFile(path, bytes);
        return path;
    }

private Q_SLOTS:
    // The expected indexes count letters in base 26 without a zero digit and ignore case. AA is
    // the 1*26+1 = 27th column, index 26; XFD is 24*676+6*26+4 = 16384th, index 16383, the last
    // accepted; XFE, digits, empty text and four letters give -1.
    void columnLetters_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("index");
        QTest::newRow("A") << "A" << 0;
        QTest::newRow("h") << "h" << 7;
        QTest::newRow("Z") << "Z" << 25;
        QTest::newRow("AA") << "AA" << 26;
        QTest::newRow("AZ") << "AZ" << 51;
        QTest::newRow("BA") << "BA" << 52;
        QTest::newRow("XFD") << "XFD" << 16383;
        QTest::newRow("XFE") << "XFE" << -1;
        QTest::newRow("digit") << "A1" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("four letters") << "ABCD" << -1;
        QTest::newRow("column name") << "Ot15" << -1;
    }
    void columnLetters()
    {
        QFETCH(QString, letters);
        QFETCH(int, index);
        const auto got = Sheet::columnIndex(letters);
        // value_or(-1) turns a rejected text into -1, so one column covers both accepted and
        // rejected rows.
        QCOMPARE(got.value_or(-1), index);
        // Only accepted rows are turned back into letters, and they come back in upper case: "h"
        // gives index 7, which is named "H".
        if (index >= 0)
            QCOMPARE(Sheet::columnLetters(index), letters.toUpper());
    }

    // Empty reads as 0 and Number as its number. Text is trimmed and parsed with a decimal point
    // and an optional exponent, while grouping commas, decimal commas and times are refused. The
    // other kinds are refused even when `number` is set, as the boolean row with 1 shows.
    void cellsAsNumbers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("value");
        using K = SheetCell::Kind;
        QTest::newRow("empty") << int(K::Empty) << "" << 0.0 << true << 0.0;
        QTest::newRow("number") << int(K::Number) << "" << 7.25 << true << 7.25;
        QTest::newRow("text number") << int(K::Text) << " 12.5 " << 0.0 << true << 12.5;
        QTest::newRow("blank text") << int(K::Text) << "   " << 0.0 << true << 0.0;
        QTest::newRow("negative") << int(K::Text) << "-1" << 0.0 << true << -1.0;
        QTest::newRow("exponent") << int(K::Text) << "1e2" << 0.0 << true << 100.0;
        QTest::newRow("word") << int(K::Text) << "abc" << 0.0 << false << 0.0;
        QTest::newRow("grouped") << int(K::Text) << "1,234" << 0.0 << false << 0.0;
        QTest::newRow("comma point") << int(K::Text) << "7,5" << 0.0 << false << 0.0;
        QTest::newRow("time text") << int(K::Text) << "7:30" << 0.0 << false << 0.0;
        QTest::newRow("date") << int(K::DateTime) << "07:30:00" << 0.0 << false << 0.0;
        QTest::newRow("error") << int(K::Error) << "#N/A" << 0.0 << false << 0.0;
        QTest::newRow("boolean") << int(K::Boolean) << "" << 1.0 << false << 0.0;
        QTest::newRow("formula") << int(K::Formula) << "" << 0.0 << false << 0.0;
    }
    void cellsAsNumbers()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(bool, readable);
        QFETCH(double, value);
        SheetCell c;
        c.kind = SheetCell::Kind(kind);
        c.text = text;
        c.number = number;
        const auto got = c.asNumber();
        QCOMPARE(got.has_value(), readable);
        // A cell that asNumber refuses must still describe itself in non-empty text, which callers
        // can quote when reporting the cell.
        if (readable)
            QCOMPARE(*got, value);
        else
            QVERIFY(!c.describe().isEmpty());
    }

    // Whole numbers print without a point, others in their shortest exact form (0.1), and 1e15
    // switches to exponent form. Booleans print as TRUE or FALSE, text is kept with its spaces,
    // and an unsaved formula shows nothing.
    void displayText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        using K = SheetCell::Kind;
        QTest::newRow("whole") << int(K::Number) << 12.0 << "" << "12";
        QTest::newRow("negative whole") << int(K::Number) << -3.0 << "" << "-3";
        QTest::newRow("decimals") << int(K::Number) << 7.25 << "" << "7.25";
        QTest::newRow("shortest exact") << int(K::Number) << 0.1 << "" << "0.1";
        QTest::newRow("too large for whole") << int(K::Number) << 1e15 << "" << "1e+15";
        QTest::newRow("true") << int(K::Boolean) << 1.0 << "" << "TRUE";
        QTest::newRow("false") << int(K::Boolean) << 0.0 << "" << "FALSE";
        QTest::newRow("text") << int(K::Text) << 0.0 << " 2 " << " 2 ";
        QTest::newRow("unsaved formula") << int(K::Formula) << 0.0 << "" << "";
        QTest::newRow("error") << int(K::Error) << 0.0 << "#DIV/0!" << "#DIV/0!";
    }
    void displayText()
    {
        QFETCH(int, kind);
        QFETCH(double, number);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        SheetCell c;
        c.kind = SheetCell::Kind(kind);
        c.number = number;
        c.text = text;
        QCOMPARE(c.displayText(), shown);
    }

    // The reader is chosen by what the file holds, then by its name.
    void readerForFile_data()
    {
        // Workbook bytes named .csv and old-format bytes named .xlsx show that content wins over
        // the extension. Plain text is recognised by name only, and the .TXT row shows the
        // extension is matched without regard to case.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("format");
        const QByteArray xlsx = readBytes(fixture("hours.xlsx"));
        const QByteArray xls = readBytes(fixture("hours.xls"));
        QTest::newRow("xlsx") << "a.xlsx" << xlsx << "Excel workbook";
        QTest::newRow("xlsx named csv") << "b.csv" << xlsx << "Excel workbook";
        QTest::newRow("xls named xlsx") << "c.xlsx" << xls << "Excel 97-2003 workbook";
        QTest::newRow("csv") << "d.csv" << QByteArray("1,2\n") << "comma-separated text";
        QTest::newRow("txt") << "e.TXT" << QByteArray("1,2\n") << "comma-separated text";
    }
    void readerForFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, format);
        // forFile only chooses a reader and reads no cells, so the short text rows need not be
        // full tables.
        QCOMPARE(SheetReader::forFile(fileOf(name, bytes))->formatName(), format);
    }

    // Every format gives the same cells.
    void eachFormatReadsTheSameCells_data()
    {
        // All four fixtures hold the same table in different formats; the inline one stores its
        // texts inside the cells rather than as shared texts.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("format");
        QTest::newRow("csv") << "hours.csv" << "comma-separated text";
        QTest::newRow("xls") << "hours.xls" << "Excel 97-2003 workbook";
        QTest::newRow("xlsx") << "hours.xlsx" << "Excel workbook";
        QTest::newRow("xlsx inline") << "hours-inline.xlsx" << "Excel workbook";
    }
    void eachFormatReadsTheSameCells()
    {
        QFETCH(QString, file);
        QFETCH(QString, format);
        const auto reader = SheetReader::forFile(fixture(file));
        QCOMPARE(reader->formatName(), format);
        // cell takes a 0-based column and a 1-based row, so cell(0, 1) is A1 and cell(2, 2) is C2.
        const Sheet s = reader->read(fixture(file));
        QCOMPARE(s.cell(0, 1).displayText(), QStringLiteral("Emp No"));
        // The result is trimmed because a format may keep the spaces around a quoted or text
        // number, while another may hold a plain 1.
        QCOMPARE(s.cell(0, 2).displayText().trimmed(), QStringLiteral("1"));
        QCOMPARE(s.cell(1, 2).displayText(), QStringLiteral("Maria Camilleri"));
        QCOMPARE(s.cell(2, 2).asNumber().value_or(-1), 2.5);
        QCOMPARE(s.cell(3, 2).asNumber().value_or(-1), 1.0);
        QCOMPARE(s.cell(7, 2).asNumber().value_or(-1), 1.5);
        QCOMPARE(s.cell(0, 3).displayText().trimmed(), QStringLiteral("2"));
        QCOMPARE(s.cell(1, 3).displayText(), QStringLiteral("Joseph Borg"));
        // D3 is blank in every fixture, so this checks that a gap inside a row stays empty instead
        // of taking the next cell's value.
        QVERIFY(s.cell(3, 3).isEmpty());
        QCOMPARE(s.cell(4, 3).asNumber().value_or(-1), 0.25);
        QCOMPARE(s.cell(6, 3).asNumber().value_or(-1), 4.125);
        QVERIFY(s.cell(8, 2).isEmpty());    // past the last column
        QVERIFY(s.cell(0, 100).isEmpty());  // past the last row
        // The inline fixture differs: its A2 is a text with spaces, and it has an extra row 5 with
        // a cell in B5. So its checks and its last row are split from the others.
        if (file != u"hours-inline.xlsx") {
            // Quoted in the text sheet, the number keeps its spaces as a text.
            QCOMPARE(s.cell(0, 3).kind, SheetCell::Kind::Text);
            QCOMPARE(s.cell(0, 3).text, QStringLiteral(" 2 "));
            QCOMPARE(s.lastRow(), 4);
        } else {
            QCOMPARE(s.cell(0, 2).text, QStringLiteral(" 1 "));
            QCOMPARE(s.cell(1, 5).displayText(), QStringLiteral("Not in the run"));
            QCOMPARE(s.lastRow(), 5);
        }
    }

    // A time of day is no number: workbooks say it is a date or time.
    void timesAreNotNumbers_data()
    {
        // In the text file a time stays as typed; workbooks mark it with a date or time format, so
        // their readers give DateTime. In neither case does asNumber give a value.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::newRow("csv") << "hours-time.csv" << int(SheetCell::Kind::Text);
        QTest::newRow("xls") << "hours-time.xls" << int(SheetCell::Kind::DateTime);
        QTest::newRow("xlsx") << "hours-time.xlsx" << int(SheetCell::Kind::DateTime);
    }
    void timesAreNotNumbers()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        const Sheet s = SheetReader::readFile(fixture(file));
        QCOMPARE(int(s.cell(2, 2).kind), kind);
        QVERIFY(!s.cell(2, 2).asNumber());
        // describe quotes the cell: csv keeps the text as written, and workbooks show the time as
        // hh:mm:ss.
        QVERIFY(s.cell(2, 2).describe().contains(kind == int(SheetCell::Kind::Text) ? "7:30" : "07:30:00"));
    }

    // One cell of a comma-separated text; an empty `text` means an empty cell.
    void csvCells_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lastRow");
        // Empty fields keep their column, quotes keep separators and line breaks, a doubled quote
        // inside quotes is one quote, a quote inside an unquoted cell is kept, and text after a
        // closing quote is appended to the cell.
        QTest::newRow("plain") << QByteArray("a,b,c\n") << "B1" << "b" << 1;
        QTest::newRow("empty between") << QByteArray("a,,c\n") << "B1" << "" << 1;
        QTest::newRow("after empties") << QByteArray(",,c\n") << "C1" << "c" << 1;
        QTest::newRow("spaces kept") << QByteArray(" 2 ,x") << "A1" << " 2 " << 1;
        QTest::newRow("quoted separator") << QByteArray("\"x,y\",z") << "A1" << "x,y" << 1;
        QTest::newRow("cell after quoted") << QByteArray("\"x,y\",z") << "B1" << "z" << 1;
        QTest::newRow("doubled quote") << QByteArray("\"say \"\"hi\"\"\",2") << "A1" << "say \"hi\"" << 1;
        QTest::newRow("line break quoted") << QByteArray("\"two\nlines\",x\ny") << "A1" << "two\nlines" << 2;
        QTest::newRow("row after quoted break") << QByteArray("\"two\nlines\",x\ny") << "A2" << "y" << 2;
        QTest::newRow("quote inside a cell") << QByteArray("a\"b,c") << "A1" << "a\"b" << 1;
        QTest::newRow("text after closing quote") << QByteArray("\"ab\"c,d") << "A1" << "abc" << 1;
        // The separator can be a semicolon or a tab. The "commas before semicolons" row expects a
        // comma to win when both appear, and a quoted semicolon stays in its cell.
        QTest::newRow("semicolons") << QByteArray("a;b;c\n1;2;3\n") << "B2" << "2" << 2;
        QTest::newRow("tabs") << QByteArray("a\tb\n") << "B1" << "b" << 1;
        QTest::newRow("commas before semicolons") << QByteArray("a;b,c") << "A1" << "a;b" << 1;
        QTest::newRow("quoted semicolon") << QByteArray("a;\"b;c\"") << "B1" << "b;c" << 1;
        // CRLF and a lone CR each end a row. Empty lines still count as rows, so "a\n\n\nb" puts b
        // in row 4.
        QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << "A2" << "b" << 2;
        QTest::newRow("CR alone") << QByteArray("a\rb") << "A2" << "b" << 2;
        QTest::newRow("blank lines count") << QByteArray("a\n\n\nb") << "A4" << "b" << 4;
        // A UTF-8 byte order mark is dropped, so the first cell is "id". Bytes that are not valid
        // UTF-8 are read as Windows-1252, where 0xE9 is é and 0x80 the euro sign.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFid,x") << "A1" << "id" << 1;
        QTest::newRow("UTF-8") << QByteArray("Caf\xC3\xA9") << "A1" << "Café" << 1;
        QTest::newRow("Windows-1252") << QByteArray("Caf\xE9,\x80" "5\n") << "A1" << "Café" << 1;
        QTest::newRow("Windows-1252 euro") << QByteArray("Caf\xE9,\x80" "5\n") << "B1" << "€5" << 1;
        // An empty file has no rows: lastRow is 0 and A1 reads as empty.
        QTest::newRow("empty file") << QByteArray() << "A1" << "" << 0;
    }
    void csvCells()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QFETCH(int, lastRow);
        const Sheet s = SheetReader::readFile(fileOf(QStringLiteral("cells.csv"), bytes));
        // Only the first letter is taken as the column and the rest as the row, so every row of
        // this table names a single-letter column: "B2" gives column 1, row 2.
        const int column = *Sheet::columnIndex(cell.left(1));
        const SheetCell& c = s.cell(column, cell.mid(1).toInt());
        if (text.isEmpty()) {
            // Cells read from text are only ever Text or Empty; even "2" stays Text here.
            QCOMPARE(c.kind, SheetCell::Kind::Empty);
        } else {
            QCOMPARE(c.kind, SheetCell::Kind::Text);
            QCOMPARE(c.text, text);
        }
        QCOMPARE(s.lastRow(), lastRow);
    }

    // One cell of a workbook: its kind by its type and style, and what it shows.
    void xlsxCells_data()
    {
        // The t attribute picks the kind: s indexes the shared texts, inlineStr holds its own
        // text, str is formula text, n or no t is a number, b is a boolean, e an error and d an
        // ISO text. A formula with no saved value becomes Formula and shows nothing.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        using K = SheetCell::Kind;
        QTest::newRow("shared text") << QByteArray("<c r=\"A1\" t=\"s\"><v>0</v></c>") << int(K::Text) << "plain";
        QTest::newRow("rich shared text") << QByteArray("<c r=\"A1\" t=\"s\"><v>1</v></c>") << int(K::Text) << "Maria";
        QTest::newRow("inline text") << QByteArray("<c r=\"A1\" t=\"inlineStr\"><is><t> in line </t></is></c>")
                                     << int(K::Text) << " in line ";
        QTest::newRow("saved text formula") << QByteArray("<c r=\"A1\" t=\"str\"><f>B1</f><v>abc</v></c>")
                                            << int(K::Text) << "abc";
        QTest::newRow("unsaved text formula") << QByteArray("<c r=\"A1\" t=\"str\"><f>B1</f></c>") << int(K::Formula)
                                              << "";
        QTest::newRow("number") << QByteArray("<c r=\"A1\"><v>7.25</v></c>") << int(K::Number) << "7.25";
        QTest::newRow("number typed") << QByteArray("<c r=\"A1\" t=\"n\"><v>12</v></c>") << int(K::Number) << "12";
        QTest::newRow("saved formula") << QByteArray("<c r=\"A1\"><f>1+1</f><v>2</v></c>") << int(K::Number) << "2";
        QTest::newRow("unsaved formula") << QByteArray("<c r=\"A1\"><f>1+1</f></c>") << int(K::Formula) << "";
        QTest::newRow("no value") << QByteArray("<c r=\"A1\" s=\"1\"/>") << int(K::Empty) << "";
        QTest::newRow("true") << QByteArray("<c r=\"A1\" t=\"b\"><v>1</v></c>") << int(K::Boolean) << "TRUE";
        QTest::newRow("false") << QByteArray("<c r=\"A1\" t=\"b\"><v>0</v></c>") << int(K::Boolean) << "FALSE";
        QTest::newRow("error") << QByteArray("<c r=\"A1\" t=\"e\"><v>#N/A</v></c>") << int(K::Error) << "#N/A";
        QTest::newRow("ISO date") << QByteArray("<c r=\"A1\" t=\"d\"><v>2026-03-31T00:00:00</v></c>")
                                  << int(K::DateTime) << "2026-03-31T00:00:00";
        QTest::newRow("date style") << QByteArray("<c r=\"A1\" s=\"1\"><v>46112</v></c>") << int(K::DateTime)
                                    << "2026-03-31";
        // The fraction .5 of a day adds 12:00:00 after the date.
        QTest::newRow("date and time") << QByteArray("<c r=\"A1\" s=\"1\"><v>46112.5</v></c>") << int(K::DateTime)
                                       << "2026-03-31 12:00:00";
        // 0.3125 of a day is 0.3125 * 24 = 7.5 hours, shown as 07:30:00 under the elapsed-time
        // style 2.
        QTest::newRow("elapsed time style") << QByteArray("<c r=\"A1\" s=\"2\"><v>0.3125</v></c>")
                                            << int(K::DateTime) << "07:30:00";
        // Style 3's format has an "h" only inside quotes, so it is no time format and the cell
        // stays a number.
        QTest::newRow("number style with h text") << QByteArray("<c r=\"A1\" s=\"3\"><v>7.5</v></c>")
                                                  << int(K::Number) << "7.5";
        // s="9" is past the four cellXfs entries; the row expects a plain number rather than an
        // error.
        QTest::newRow("style not in the list") << QByteArray("<c r=\"A1\" s=\"9\"><v>3</v></c>") << int(K::Number)
                                               << "3";
    }
    void xlsxCells()
    {
        QFETCH(QByteArray, xml);
        QFETCH(int, kind);
        QFETCH(QString, shown);
        // oneCellWorkbook wraps the cell in row 1, so whatever the xml says, the check reads A1.
        const Sheet s = SheetReader::readFile(fileOf(QStringLiteral("cell.xlsx"), oneCellWorkbook(xml)));
        QCOMPARE(int(s.cell(0, 1).kind), kind);
        QCOMPARE(s.cell(0, 1).displayText(), shown);
        // A row whose only cell has no value does not count, so the Empty row expects lastRow 0.
        QCOMPARE(s.lastRow(), kind == int(SheetCell::Kind::Empty) ? 0 : 1);
    }

    // Cells and rows without references follow the one before them.
    void xlsxPlacesCellsWithoutReferences()
    {
        // Row 3's first cell has no reference, so it goes to A3. C3 is explicit, and the next
        // unreferenced cell follows it to D3. The unnumbered row follows row 3 to row 4, giving
        // A4, and row 7 jumps ahead, leaving rows 5 and 6 empty.
        const QByteArray data = "<row r=\"3\"><c><v>1</v></c><c r=\"C3\"><v>2</v></c><c><v>3</v></c></row>"
                                "<row><c><v>4</v></c></row><row r=\"7\"><c r=\"B7\"><v>5</v></c></row>";
        const Sheet s = SheetReader::readFile(fileOf(QStringLiteral("places.xlsx"), zipBytes(workbookParts(data))));
        const std::map<QString, QString> expected = {{"A3", "1"}, {"C3", "2"}, {"D3", "3"}, {"A4", "4"}, {"B7", "5"}};
        // Every other cell in rows 1 to 8 and columns A to E must be empty, so no cell is placed
        // twice or in the wrong place.
        for (int row = 1; row <= 8; ++row) {
            for (int column = 0; column < 5; ++column) {
                const QString name = Sheet::cellName(column, row);
                const auto it = expected.find(name);
                QCOMPARE(s.cell(column, row).displayText(), it == expected.end() ? QString() : it->second);
            }
        }
        QCOMPARE(s.lastRow(), 7);
    }

    void dateFormatCodes_data()
    {
        // A code counts as a date or time when it has date or time letters outside quotes,
        // backslash escapes and bracketed colour sections. The bracketed locale section is
        // skipped, while [h] counts as elapsed hours; General, decimal and padding codes do not
        // count.
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("isDate");
        QTest::newRow("day month year") << "dd/mm/yyyy" << true;
        QTest::newRow("locale section") << "[$-409]d-mmm" << true;
        QTest::newRow("elapsed hours") << "[h]:mm" << true;
        QTest::newRow("minutes seconds") << "mm:ss" << true;
        QTest::newRow("General") << "General" << false;
        QTest::newRow("decimals") << "0.00" << false;
        QTest::newRow("colour section") << "[Red]0.00" << false;
        QTest::newRow("quoted hours") << "0.00\" hrs\"" << false;
        QTest::newRow("escaped d") << "0\\d" << false;
        QTest::newRow("padding") << "_-* #,##0_-" << false;
    }
    void dateFormatCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, isDate);
        QCOMPARE(isDateFormatCode(code), isDate);
    }

    // A file that cannot be read as a whole gives "Cannot read <name>: <why>".
    void unreadableFilesThrow_data()
    {
        // The reasons go from whole files whose bytes match no format, to broken zips and parts,
        // to a single bad cell or an unreadable text.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        const QByteArray xlsx = readBytes(fixture("hours.xlsx"));
        const QByteArray xls = readBytes(fixture("hours.xls"));
        // Empty bytes named as workbooks and comma text named .xls get the not-a-workbook reason;
        // bytes matching no format at all get the not-a-spreadsheet reason.
        QTest::newRow("empty xlsx") << "empty.xlsx" << QByteArray() << "it is not an Excel workbook";
        QTest::newRow("empty xls") << "empty.xls" << QByteArray() << "it is not an Excel workbook";
        QTest::newRow("text named xls") << "text.xls" << QByteArray("1,2,3\n") << "it is not an Excel workbook";
        QTest::newRow("other file") << "hours.pdf" << QByteArray("%PDF-1.4") << "it is not a spreadsheet";
        // Half of a valid workbook leaves a zip that cannot be opened.
        QTest::newRow("truncated xlsx") << "cut.xlsx" << xlsx.left(xlsx.size() / 2) << "it is not a readable workbook";
        QByteArray damaged = xlsx;
        // Flip bytes inside the first part's compressed data: its checksum fails.
        for (int i = 60; i < 90; ++i)
            damaged[i] = char(damaged[i] ^ 0x5A);
        QTest::newRow("damaged xlsx") << "damaged.xlsx" << damaged << "is damaged";
        QTest::newRow("cut-off sheet xlsx") << "broken.xlsx" << readBytes(fixture("hours-broken.xlsx"))
                                            << "\"xl/worksheets/hours.xml\" is not well-formed XML";
        // The first 1200 bytes of the old-format fixture are too few to read it as a whole.
        QTest::newRow("truncated xls") << "cut.xls" << xls.left(1200) << "not a readable Excel 97-2003 workbook";
        // A valid zip holding no workbook part is named in the message by the part it lacks.
        QTest::newRow("zip of no workbook") << "other.xlsx" << zipBytes({{"notes.txt", "hello"}})
                                            << "the workbook has no part \"xl/workbook.xml\"";
        // The relationships still name sheet1.xml, but the part itself is removed.
        Parts noSheet = workbookParts("");
        noSheet.erase("xl/worksheets/sheet1.xml");
        QTest::newRow("no worksheet") << "nosheet.xlsx" << zipBytes(noSheet) << "the workbook has no worksheet";
        Parts withDtd = workbookParts("");
        // A document type with an entity declaration is refused even though the XML is
        // well-formed.
        withDtd["xl/worksheets/sheet1.xml"] = "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY e \"x\">]><worksheet/>";
        QTest::newRow("document type") << "dtd.xlsx" << zipBytes(withDtd) << "declares a document type";
        // These rows break a single cell: an unknown type, shared text 5 when only 0 and 1 exist,
        // a number that does not parse, a name with digits before letters, row 0 when rows start
        // at 1, and a cell placed directly in sheetData.
        QTest::newRow("unknown cell type") << "type.xlsx" << oneCellWorkbook("<c r=\"A1\" t=\"q\"><v>1</v></c>")
                                           << "cell A1 has a type \"q\" of no workbook";
        QTest::newRow("missing shared text") << "sst.xlsx" << oneCellWorkbook("<c r=\"B1\" t=\"s\"><v>5</v></c>")
                                             << "cell B1 refers to a shared text that is not there";
        QTest::newRow("number that is not") << "nan.xlsx" << oneCellWorkbook("<c r=\"A1\"><v>abc</v></c>")
                                            << "cell A1 holds \"abc\" as a number";
        QTest::newRow("bad cell name") << "ref.xlsx" << oneCellWorkbook("<c r=\"1A\"><v>1</v></c>")
                                       << "the worksheet names a cell \"1A\"";
        QTest::newRow("row zero") << "row.xlsx" << zipBytes(workbookParts("<row r=\"0\"/>"))
                                  << "the worksheet has a row numbered \"0\"";
        QTest::newRow("cell outside a row") << "norow.xlsx" << zipBytes(workbookParts("<c><v>1</v></c>"))
                                            << "the worksheet has a cell outside any row";
        QTest::newRow("unclosed quote") << "quote.csv" << QByteArray("1,2\n\"3,4\n5,6\n")
                                        << "line 2 opens a quoted cell that is never closed";
        // The explicit size 7 keeps the NUL bytes; from the literal alone the array would end at
        // the first NUL.
        QTest::newRow("binary csv") << "binary.csv" << QByteArray("1,2\0\0\x01", 7) << "it holds binary data, not text";
    }
    void unreadableFilesThrow()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        // The file sits in the temporary directory, yet the expected prefix uses only `name`, so
        // the message must name the file without its folder.
        const QString path = fileOf(name, bytes);
        try {
            SheetReader::readFile(path);
            // QFAIL returns from the slot rather than throwing, so the handler below does not
            // catch it.
            QFAIL("the file was read");
        } catch (const SheetError& e) {
            // QVERIFY2 prints the actual message when a check fails.
            QVERIFY2(e.message().startsWith("Cannot read " + name + ": "), qPrintable(e.message()));
            QVERIFY2(e.message().contains(why), qPrintable(e.message()));
        }
    }

    void missingFileCannotBeOpened()
    {
        // The path is never written, so opening fails; this gives a "Cannot open" message, unlike
        // the "Cannot read" prefix for files that open but cannot be read.
        const QString path = m_tmp.filePath(QStringLiteral("no such file.xls"));
        try {
            SheetReader::readFile(path);
            QFAIL("a missing file was read");
        } catch (const SheetError& e) {
            QVERIFY2(e.message().startsWith("Cannot open ") && e.message().contains("no such file.xls"),
                     qPrintable(e.message()));
        }
    }
};

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSheets)
#include "tst_sheets.moc"
