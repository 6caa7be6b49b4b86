#include "sheets/XlsxReader.h"

#include "sheets/XlsxParts.h"
#include "sheets/XmlPart.h"
#include "sheets/ZipArchive.h"

#include <QDate>
#include <QLocale>

#include <cmath>
#include <vector>

namespace lark::sheets {
namespace {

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

// A date serial number as text: "2026-03-31", "07:30:00" or both.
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

// What one <c> element holds, before its type is applied.
struct CellXml {
    int column = 0;
    int row = 0;
    QString type;  // the t attribute
    int style = 0;
    QString value;  // the <v> text
    QString inlineText;
    bool hasValue = false;
    bool hasFormula = false;
    bool hasInline = false;
};

// The cells of one worksheet part: the <c> of the <row>s of <sheetData>;
// what follows it (merged cells, formatting, extensions) is no concern here.
class WorksheetParser {
public:
    WorksheetParser(const QByteArray& data, const QString& path, const QString& part, std::vector<QString> strings,
                    std::vector<bool> dateStyles)
        : m_x(data, path, part), m_strings(std::move(strings)), m_dateStyles(std::move(dateStyles))
    {
    }

    Sheet parse()
    {
        Sheet sheet;
        if (!seekSheetData()) {
            m_x.check();
            return sheet;
        }
        while (!m_x.atEnd()) {
            const auto token = m_x.nextToken();
            if (token == QXmlStreamReader::EndElement && m_x.name() == u"sheetData")
                break;
            if (token != QXmlStreamReader::StartElement)
                continue;
            if (m_x.name() == u"row") {
                startRow();
            } else if (m_x.name() == u"c") {
                const CellXml c = readCell();
                sheet.set(c.column, c.row, toCell(c));
            }
        }
        m_x.check();
        return sheet;
    }

private:
    bool seekSheetData()
    {
        while (m_x.nextStart())
            if (m_x.name() == u"sheetData")
                return true;
        return false;
    }

    // A <row>: its number, or the one after the last when it has none.
    void startRow()
    {
        const QString r = m_x.attr(u"r");
        bool ok = true;
        m_row = r.isEmpty() ? m_row + 1 : r.toInt(&ok);
        if (!ok || m_row < 1 || m_row > Sheet::kMaxRows)
            m_x.fail(QStringLiteral("the worksheet has a row numbered \"%1\"").arg(r));
        m_nextColumn = 0;
    }

    // A <c>: its place (from its reference, else the next column of the row)
    // and its <v>, <is> and <f> children.
    CellXml readCell()
    {
        if (m_row == 0)
            m_x.fail(QStringLiteral("the worksheet has a cell outside any row"));
        CellXml c;
        c.column = m_nextColumn;
        c.row = m_row;
        if (const QString ref = m_x.attr(u"r"); !ref.isEmpty() && !parseReference(ref, c.column, c.row))
            m_x.fail(QStringLiteral("the worksheet names a cell \"%1\"").arg(ref));
        m_nextColumn = c.column + 1;
        c.type = m_x.attr(u"t");
        c.style = m_x.attr(u"s").toInt();
        readCellChildren(c);
        return c;
    }

    void readCellChildren(CellXml& c)
    {
        int depth = 1;
        while (depth > 0 && !m_x.atEnd()) {
            const auto t = m_x.readNext();
            if (t == QXmlStreamReader::EndElement) {
                --depth;
            } else if (t != QXmlStreamReader::StartElement) {
                continue;
            } else if (m_x.name() == u"v") {
                c.value = m_x.readElementText(QXmlStreamReader::IncludeChildElements);
                c.hasValue = true;
            } else if (m_x.name() == u"is") {
                c.inlineText = m_x.collectText();
                c.hasInline = true;
            } else if (m_x.name() == u"f") {
                c.hasFormula = true;
                m_x.skipCurrentElement();
            } else {
                ++depth;
            }
        }
        m_x.check();
    }

    SheetCell toCell(const CellXml& c) const
    {
        const QString ref = Sheet::cellName(c.column, c.row);
        SheetCell cell;
        if (c.type == u"s") {
            cell.kind = SheetCell::Kind::Text;
            cell.text = sharedString(c, ref);
        } else if (c.type == u"inlineStr") {
            cell.kind = SheetCell::Kind::Text;
            cell.text = c.hasInline ? c.inlineText : c.value;
        } else if (c.type == u"str") {
            cell.kind = c.hasValue || !c.hasFormula ? SheetCell::Kind::Text : SheetCell::Kind::Formula;
            cell.text = c.value;
        } else if (c.type == u"b") {
            cell.kind = SheetCell::Kind::Boolean;
            cell.number = c.value.trimmed() == u"1" ? 1 : 0;
        } else if (c.type == u"e") {
            cell.kind = SheetCell::Kind::Error;
            cell.text = c.value;
        } else if (c.type == u"d") {
            cell.kind = SheetCell::Kind::DateTime;
            cell.text = c.value;
        } else if (c.type.isEmpty() || c.type == u"n") {
            cell = numberCell(c, ref);
        } else {
            m_x.fail(QStringLiteral("cell %1 has a type \"%2\" of no workbook").arg(ref, c.type));
        }
        return cell;
    }

    QString sharedString(const CellXml& c, const QString& ref) const
    {
        bool ok = false;
        const qsizetype i = c.value.trimmed().toLongLong(&ok);
        if (!c.hasValue || !ok || i < 0 || i >= qsizetype(m_strings.size()))
            m_x.fail(QStringLiteral("cell %1 refers to a shared text that is not there").arg(ref));
        return m_strings[size_t(i)];
    }

    // A number, a date or time by its style, or a formula whose result was
    // not saved; nothing at all for a cell with no value.
    SheetCell numberCell(const CellXml& c, const QString& ref) const
    {
        SheetCell cell;
        if (!c.hasValue || c.value.trimmed().isEmpty()) {
            if (c.hasFormula)
                cell.kind = SheetCell::Kind::Formula;
            return cell;
        }
        bool ok = false;
        const double v = QLocale::c().toDouble(c.value.trimmed(), &ok);
        if (!ok || !std::isfinite(v))
            m_x.fail(QStringLiteral("cell %1 holds \"%2\" as a number").arg(ref, c.value.left(40)));
        if (c.style >= 0 && size_t(c.style) < m_dateStyles.size() && m_dateStyles[size_t(c.style)]) {
            cell.kind = SheetCell::Kind::DateTime;
            cell.text = serialAsText(v);
        } else {
            cell.kind = SheetCell::Kind::Number;
            cell.number = v;
        }
        return cell;
    }

    XmlPartReader m_x;
    std::vector<QString> m_strings;
    std::vector<bool> m_dateStyles;
    int m_row = 0;
    int m_nextColumn = 0;
};

}  // namespace

Sheet XlsxReader::read(const QString& path) const
{
    const ZipArchive zip(path);
    const XlsxParts parts = locateParts(zip, path);
    std::vector<QString> strings = readSharedStrings(zip, path, parts.sharedStrings);
    std::vector<bool> dateStyles = readDateStyles(zip, path, parts.styles);
    WorksheetParser parser(zip.read(parts.worksheet), path, parts.worksheet, std::move(strings), std::move(dateStyles));
    return parser.parse();
}

}  // namespace lark::sheets
