#include "payroll/SheetReader.h"

#include "core/Cp1252.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <freexl.h>
#include <zip.h>

#include <cmath>
#include <set>
#include <vector>

namespace lark::payroll {
namespace {

// Larger parts than this are no hours sheet; refusing them keeps a damaged
// or hostile file from filling the memory.
constexpr qint64 kMaxPartBytes = 64 * 1024 * 1024;

QString fileLabel(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).fileName()); }

[[noreturn]] void fail(const QString& path, const QString& why)
{
    throw SheetError(QStringLiteral("Cannot read %1: %2").arg(fileLabel(path), why));
}

const SheetCell& emptyCell()
{
    static const SheetCell empty;
    return empty;
}

std::optional<double> plainNumber(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d{1,3})?$)"));
    const QString t = text.trimmed();
    if (!re.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// ---- .xlsx ---------------------------------------------------------------

class ZipArchive {
public:
    explicit ZipArchive(const QString& path) : m_path(path)
    {
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!m_zip) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString why = QString::fromLocal8Bit(zip_error_strerror(&error));
            zip_error_fini(&error);
            fail(path, QStringLiteral("it is not a readable workbook (%1)").arg(why));
        }
    }
    ~ZipArchive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool has(const QString& name) const { return locate(name) >= 0; }

    QByteArray read(const QString& name) const
    {
        const zip_int64_t index = locate(name);
        if (index < 0)
            fail(m_path, QStringLiteral("the workbook has no part \"%1\"").arg(name));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            fail(m_path, QStringLiteral("the part \"%1\" cannot be read").arg(name));
        if (st.size > zip_uint64_t(kMaxPartBytes))
            fail(m_path, QStringLiteral("the part \"%1\" is too large for an hours sheet").arg(name));
        zip_file_t* f = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!f)
            fail(m_path, QStringLiteral("the part \"%1\" cannot be opened (%2)")
                             .arg(name, QString::fromLocal8Bit(zip_strerror(m_zip))));
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        qsizetype got = 0;
        bool failed = false;
        while (got < data.size()) {
            const zip_int64_t n = zip_fread(f, data.data() + got, zip_uint64_t(data.size() - got));
            if (n < 0) {
                failed = true;
                break;
            }
            if (n == 0)
                break;
            got += qsizetype(n);
        }
        // One more read reaches the end of the entry, where the checksum is checked.
        char probe;
        if (!failed && zip_fread(f, &probe, 1) != 0)
            failed = true;
        const QString why = failed ? QString::fromLocal8Bit(zip_file_strerror(f)) : QString();
        zip_fclose(f);
        if (failed || got != data.size())
            fail(m_path, QStringLiteral("the part \"%1\" is damaged%2").arg(name, why.isEmpty() ? QString() : " (" + why + ")"));
        return data;
    }

private:
    zip_int64_t locate(const QString& name) const
    {
        // Part names of a workbook do not depend on case.
        return zip_name_locate(m_zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    }

    QString m_path;
    zip_t* m_zip = nullptr;
};

// Reads an XML part, refusing document type declarations (no workbook part
// has one).
class PartReader : public QXmlStreamReader {
public:
    PartReader(const QByteArray& data, QString path, QString part)
        : QXmlStreamReader(data), m_path(std::move(path)), m_part(std::move(part))
    {
    }
    // Next start element; false at the end of the part.
    bool nextStart()
    {
        while (!atEnd()) {
            const TokenType t = readNext();
            if (t == DTD)
                fail(m_path, QStringLiteral("the part \"%1\" declares a document type").arg(m_part));
            if (t == StartElement)
                return true;
        }
        check();
        return false;
    }
    void check()
    {
        if (hasError())
            fail(m_path, QStringLiteral("the part \"%1\" is not well-formed XML (line %2: %3)")
                             .arg(m_part)
                             .arg(lineNumber())
                             .arg(errorString()));
    }
    QString attr(QStringView localName) const
    {
        for (const QXmlStreamAttribute& a : attributes())
            if (a.name() == localName)
                return a.value().toString();
        return {};
    }
    // The text of the element just started, with the texts of its <t>
    // children when it has any (rich text), phonetic runs left out.
    QString collectText()
    {
        QString out;
        int depth = 1;
        bool inPhonetic = false;
        while (depth > 0 && !atEnd()) {
            const TokenType t = readNext();
            if (t == StartElement) {
                ++depth;
                if (name() == u"rPh")
                    inPhonetic = true;
                else if (name() == u"t" && !inPhonetic)
                    out += readElementText(IncludeChildElements), --depth;
            } else if (t == EndElement) {
                --depth;
                if (name() == u"rPh")
                    inPhonetic = false;
            }
        }
        check();
        return out;
    }

private:
    QString m_path;
    QString m_part;
};

struct Relationship {
    QString type;
    QString target;
};

// The relationships of a part, by id: targets resolved against `baseDir`.
std::map<QString, Relationship> readRelationships(const ZipArchive& zip, const QString& path, const QString& relsPart,
                                                  const QString& baseDir)
{
    std::map<QString, Relationship> out;
    if (!zip.has(relsPart))
        return out;
    PartReader x(zip.read(relsPart), path, relsPart);
    while (x.nextStart()) {
        if (x.name() != u"Relationship" || x.attr(u"TargetMode") == u"External")
            continue;
        QString target = x.attr(u"Target");
        target = target.startsWith(u'/') ? target.mid(1) : baseDir + target;
        out[x.attr(u"Id")] = {x.attr(u"Type"), QDir::cleanPath(target)};
    }
    return out;
}

QString byType(const std::map<QString, Relationship>& rels, QStringView typeEnd)
{
    for (const auto& [id, r] : rels)
        if (r.type.endsWith(typeEnd))
            return r.target;
    return {};
}

bool isDateFormatCode(QString code)
{
    // Quoted texts, escaped characters and [colour]/[locale] sections say
    // nothing about dates; [h], [mm], [ss] (elapsed time) do.
    static const QRegularExpression quoted(QStringLiteral(R"("[^"]*"|\\.|_.|\*.)"));
    static const QRegularExpression section(QStringLiteral(R"(\[(?![hHmMsS]+\])[^\]]*\])"));
    code.remove(quoted);
    code.remove(section);
    for (QChar c : code) {
        const QChar l = c.toLower();
        if (l == u'd' || l == u'm' || l == u'y' || l == u'h' || l == u's')
            return true;
    }
    return false;
}

bool isBuiltInDateFormat(int id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

// For each cell style index, whether numbers in it are dates or times.
std::vector<bool> readDateStyles(const ZipArchive& zip, const QString& path, const QString& part)
{
    std::vector<bool> out;
    if (part.isEmpty() || !zip.has(part))
        return out;
    std::map<int, bool> custom;
    PartReader x(zip.read(part), path, part);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        const auto t = x.readNext();
        if (t == QXmlStreamReader::DTD)
            fail(path, QStringLiteral("the part \"%1\" declares a document type").arg(part));
        if (t == QXmlStreamReader::StartElement) {
            if (x.name() == u"numFmt")
                custom[x.attr(u"numFmtId").toInt()] = isDateFormatCode(x.attr(u"formatCode"));
            else if (x.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && x.name() == u"xf") {
                const int id = x.attr(u"numFmtId").toInt();
                const auto it = custom.find(id);
                out.push_back(it != custom.end() ? it->second : isBuiltInDateFormat(id));
            }
        } else if (t == QXmlStreamReader::EndElement && x.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    x.check();
    return out;
}

std::vector<QString> readSharedStrings(const ZipArchive& zip, const QString& path, const QString& part)
{
    std::vector<QString> out;
    if (part.isEmpty() || !zip.has(part))
        return out;
    PartReader x(zip.read(part), path, part);
    while (x.nextStart())
        if (x.name() == u"si")
            out.push_back(x.collectText());
    return out;
}

// "B12" -> column 1, row 12.
bool parseReference(QStringView ref, int& column, int& row)
{
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    const auto col = Sheet::columnIndex(ref.left(i).toString());
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!col || !ok || r < 1 || r > Sheet::kMaxRows)
        return false;
    column = *col;
    row = r;
    return true;
}

QString serialAsText(double serial)
{
    // Day 0 of the 1900 date system, as spreadsheets count it after 28/02/1900.
    const double days = std::floor(serial);
    const qint64 seconds = qRound64((serial - days) * 86400.0);
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (days < 1)
        return time;
    const QString date = QDate(1899, 12, 30).addDays(qint64(days)).toString(Qt::ISODate);
    return seconds == 0 ? date : date + u' ' + time;
}

// ---- .csv ----------------------------------------------------------------

QString decodeText(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = Cp1252::decode(bytes);
    return text;
}

QChar sniffSeparator(const QString& text)
{
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u',')
            ++commas;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u'\t')
            ++tabs;
    }
    if (commas == 0 && semicolons > 0)
        return u';';
    if (commas == 0 && tabs > 0)
        return u'\t';
    return u',';
}

}  // namespace

// ---- cells and sheets ------------------------------------------------------

QString SheetCell::displayText() const
{
    switch (kind) {
    case Kind::Empty:
        return {};
    case Kind::Number:
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QLocale::c().toString(number, 'g', QLocale::FloatingPointShortest);
    case Kind::Boolean:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Formula:
        return {};
    default:
        return text;
    }
}

std::optional<double> SheetCell::asNumber() const
{
    switch (kind) {
    case Kind::Empty:
        return 0.0;
    case Kind::Number:
        return number;
    case Kind::Text:
        if (text.trimmed().isEmpty())
            return 0.0;
        return plainNumber(text);
    default:
        return std::nullopt;
    }
}

QString SheetCell::describe() const
{
    switch (kind) {
    case Kind::Empty:
        return QStringLiteral("is empty");
    case Kind::Number:
        return QStringLiteral("holds the number %1").arg(displayText());
    case Kind::Text:
        return QStringLiteral("holds the text \"%1\", not a number").arg(text.left(40));
    case Kind::DateTime:
        return QStringLiteral("holds a date or time (%1), not a number of hours").arg(text);
    case Kind::Boolean:
        return QStringLiteral("holds %1, not a number").arg(displayText());
    case Kind::Error:
        return QStringLiteral("holds the error %1").arg(text);
    case Kind::Formula:
        return QStringLiteral("holds a formula whose result was not saved");
    }
    return {};
}

const SheetCell& Sheet::cell(int column, int row) const
{
    const auto it = m_cells.find({row, column});
    return it == m_cells.end() ? emptyCell() : it->second;
}

void Sheet::set(int column, int row, SheetCell cell)
{
    if (column < 0 || column >= kMaxColumns || row < 1 || row > kMaxRows)
        throw SheetError(QStringLiteral("Cell outside a worksheet: column %1, row %2").arg(column).arg(row));
    if (cell.kind == SheetCell::Kind::Empty) {
        m_cells.erase({row, column});
        return;
    }
    m_cells[{row, column}] = std::move(cell);
    m_lastRow = std::max(m_lastRow, row);
}

std::optional<int> Sheet::columnIndex(const QString& letters)
{
    const QString t = letters.trimmed().toUpper();
    if (t.isEmpty() || t.size() > 3)
        return std::nullopt;
    int index = 0;
    for (QChar c : t) {
        if (c < u'A' || c > u'Z')
            return std::nullopt;
        index = index * 26 + (c.unicode() - u'A' + 1);
    }
    if (index > kMaxColumns)
        return std::nullopt;
    return index - 1;
}

QString Sheet::columnLetters(int column)
{
    QString out;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        out.prepend(QChar(u'A' + (n - 1) % 26));
    return out;
}

// ---- choosing a reader ------------------------------------------------------

std::unique_ptr<SheetReader> SheetReader::forFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const QByteArray head = f.read(8);
    f.close();
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return std::make_unique<XlsSheetReader>();
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return std::make_unique<XlsxSheetReader>();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"csv" || suffix == u"txt")
        return std::make_unique<CsvSheetReader>();
    if (suffix == u"xls" || suffix == u"xlsx")
        fail(path, QStringLiteral("it is not an Excel workbook"));
    fail(path, QStringLiteral("it is not a spreadsheet (.xls, .xlsx or .csv)"));
}

Sheet SheetReader::readFile(const QString& path) { return forFile(path)->read(path); }

// ---- .xls ------------------------------------------------------------------

Sheet XlsSheetReader::read(const QString& path) const
{
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    struct Closer {
        const void* h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer{handle};
    if (opened != FREEXL_OK || !handle)
        fail(path, QStringLiteral("it is not a readable Excel 97-2003 workbook (error %1)").arg(opened));
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        fail(path, QStringLiteral("the workbook is protected with a password"));
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        fail(path, QStringLiteral("the workbook has no worksheet"));
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK)
        fail(path, QStringLiteral("the first worksheet cannot be opened"));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        fail(path, QStringLiteral("the size of the first worksheet cannot be read"));
    if (rows > unsigned(Sheet::kMaxRows) || columns > Sheet::kMaxColumns)
        fail(path, QStringLiteral("the first worksheet is larger than a worksheet can be"));

    Sheet sheet;
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v;
            const int got = freexl_get_cell_value(handle, r, c, &v);
            if (got != FREEXL_OK)
                fail(path, QStringLiteral("cell %1 cannot be read (error %2)").arg(Sheet::cellName(c, int(r) + 1)).arg(got));
            SheetCell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell.kind = SheetCell::Kind::Number;
                cell.number = v.value.int_value;
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = SheetCell::Kind::Number;
                cell.number = v.value.double_value;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.kind = SheetCell::Kind::Text;
                cell.text = QString::fromUtf8(v.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                cell.kind = SheetCell::Kind::DateTime;
                cell.text = QString::fromUtf8(v.value.text_value);
                break;
            default:
                continue;
            }
            sheet.set(c, int(r) + 1, std::move(cell));
        }
    }
    return sheet;
}

// ---- .xlsx -----------------------------------------------------------------

Sheet XlsxSheetReader::read(const QString& path) const
{
    ZipArchive zip(path);

    // The package's relationships name the workbook part; the workbook's
    // name its sheets, shared strings and styles.
    const auto packageRels = readRelationships(zip, path, QStringLiteral("_rels/.rels"), QString());
    QString workbook = byType(packageRels, u"/officeDocument");
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    const QString workbookDir = workbook.contains(u'/') ? workbook.left(workbook.lastIndexOf(u'/') + 1) : QString();
    const QString workbookFile = workbook.mid(workbookDir.size());
    const auto rels = readRelationships(zip, path, workbookDir + "_rels/" + workbookFile + ".rels", workbookDir);

    QString firstSheetId;
    {
        PartReader x(zip.read(workbook), path, workbook);
        while (x.nextStart()) {
            if (x.name() == u"sheet") {
                firstSheetId = x.attr(u"id");
                break;
            }
        }
    }
    QString sheetPart;
    if (const auto it = rels.find(firstSheetId); it != rels.end())
        sheetPart = it->second.target;
    if (sheetPart.isEmpty())
        sheetPart = workbookDir + "worksheets/sheet1.xml";
    if (!zip.has(sheetPart))
        fail(path, QStringLiteral("the workbook has no worksheet"));

    QString stringsPart = byType(rels, u"/sharedStrings");
    if (stringsPart.isEmpty())
        stringsPart = workbookDir + "sharedStrings.xml";
    const std::vector<QString> strings = readSharedStrings(zip, path, stringsPart);
    const std::vector<bool> dateStyles = readDateStyles(zip, path, byType(rels, u"/styles"));

    Sheet sheet;
    PartReader x(zip.read(sheetPart), path, sheetPart);
    int row = 0;
    int nextColumn = 0;
    // The cells are the <c> of the <row>s of <sheetData>; what follows it
    // (merged cells, formatting, extensions) is no concern here.
    bool inData = false;
    while (x.nextStart()) {
        if (x.name() == u"sheetData") {
            inData = true;
            break;
        }
    }
    while (inData && !x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement && x.name() == u"sheetData")
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"row") {
            const QString r = x.attr(u"r");
            bool ok = true;
            row = r.isEmpty() ? row + 1 : r.toInt(&ok);
            if (!ok || row < 1 || row > Sheet::kMaxRows)
                fail(path, QStringLiteral("the worksheet has a row numbered \"%1\"").arg(r));
            nextColumn = 0;
            continue;
        }
        if (x.name() != u"c")
            continue;
        if (row == 0)
            fail(path, QStringLiteral("the worksheet has a cell outside any row"));
        int column = nextColumn;
        int cellRow = row;
        if (const QString ref = x.attr(u"r"); !ref.isEmpty() && !parseReference(ref, column, cellRow))
            fail(path, QStringLiteral("the worksheet names a cell \"%1\"").arg(ref));
        nextColumn = column + 1;
        const QString type = x.attr(u"t");
        const QString styleText = x.attr(u"s");
        const int style = styleText.toInt();

        QString value;
        QString inlineText;
        bool hasValue = false;
        bool hasFormula = false;
        bool hasInline = false;
        int depth = 1;
        while (depth > 0 && !x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::StartElement) {
                if (x.name() == u"v") {
                    value = x.readElementText(QXmlStreamReader::IncludeChildElements);
                    hasValue = true;
                } else if (x.name() == u"is") {
                    inlineText = x.collectText();
                    hasInline = true;
                } else if (x.name() == u"f") {
                    hasFormula = true;
                    x.skipCurrentElement();
                } else {
                    ++depth;
                }
            } else if (t == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        x.check();

        const QString ref = Sheet::cellName(column, cellRow);
        SheetCell cell;
        if (type == u"s") {
            bool ok = false;
            const qsizetype i = value.trimmed().toLongLong(&ok);
            if (!hasValue || !ok || i < 0 || i >= qsizetype(strings.size()))
                fail(path, QStringLiteral("cell %1 refers to a shared text that is not there").arg(ref));
            cell.kind = SheetCell::Kind::Text;
            cell.text = strings[size_t(i)];
        } else if (type == u"inlineStr") {
            cell.kind = SheetCell::Kind::Text;
            cell.text = hasInline ? inlineText : value;
        } else if (type == u"str") {
            cell.kind = hasValue || !hasFormula ? SheetCell::Kind::Text : SheetCell::Kind::Formula;
            cell.text = value;
        } else if (type == u"b") {
            cell.kind = SheetCell::Kind::Boolean;
            cell.number = value.trimmed() == u"1" ? 1 : 0;
        } else if (type == u"e") {
            cell.kind = SheetCell::Kind::Error;
            cell.text = value;
        } else if (type == u"d") {
            cell.kind = SheetCell::Kind::DateTime;
            cell.text = value;
        } else if (type.isEmpty() || type == u"n") {
            if (!hasValue || value.trimmed().isEmpty()) {
                if (hasFormula)
                    cell.kind = SheetCell::Kind::Formula;
            } else {
                bool ok = false;
                const double v = QLocale::c().toDouble(value.trimmed(), &ok);
                if (!ok || !std::isfinite(v))
                    fail(path, QStringLiteral("cell %1 holds \"%2\" as a number").arg(ref, value.left(40)));
                const bool isDate = style >= 0 && size_t(style) < dateStyles.size() && dateStyles[size_t(style)];
                if (isDate) {
                    cell.kind = SheetCell::Kind::DateTime;
                    cell.text = serialAsText(v);
                } else {
                    cell.kind = SheetCell::Kind::Number;
                    cell.number = v;
                }
            }
        } else {
            fail(path, QStringLiteral("cell %1 has a type \"%2\" of no workbook").arg(ref, type));
        }
        sheet.set(column, cellRow, std::move(cell));
    }
    x.check();
    return sheet;
}

// ---- .csv ------------------------------------------------------------------

Sheet CsvSheetReader::read(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    if (f.size() > kMaxPartBytes)
        fail(path, QStringLiteral("it is too large for an hours sheet"));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        fail(path, f.errorString());
    if (bytes.contains('\0'))
        fail(path, QStringLiteral("it holds binary data, not text"));
    const QString text = decodeText(bytes);
    const QChar sep = sniffSeparator(text);

    Sheet sheet;
    int row = 1;
    int column = 0;
    QString field;
    bool quoted = false;       // inside quotes
    bool wasQuoted = false;    // the field began with a quote
    int quoteStartRow = 0;
    bool rowHasContent = false;
    auto endField = [&] {
        if (column >= Sheet::kMaxColumns)
            fail(path, QStringLiteral("line %1 has more cells than a worksheet can hold").arg(row));
        if (!field.isEmpty()) {
            SheetCell cell;
            cell.kind = SheetCell::Kind::Text;
            cell.text = field;
            sheet.set(column, row, std::move(cell));
        }
        field.clear();
        wasQuoted = false;
        ++column;
    };
    auto endRow = [&] {
        endField();
        ++row;
        column = 0;
        rowHasContent = false;
        if (row > Sheet::kMaxRows)
            fail(path, QStringLiteral("it has more lines than a worksheet can hold"));
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.isEmpty() && !wasQuoted) {
            quoted = true;
            wasQuoted = true;
            quoteStartRow = row;
            rowHasContent = true;
        } else if (c == sep) {
            endField();
            rowHasContent = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else {
            field += c;
            rowHasContent = true;
        }
    }
    if (quoted)
        fail(path, QStringLiteral("line %1 opens a quoted cell that is never closed").arg(quoteStartRow));
    if (rowHasContent || !field.isEmpty())
        endField();
    return sheet;
}

}  // namespace lark::payroll
