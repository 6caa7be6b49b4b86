#include "sheets/CsvReader.h"

#include "core/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace lark::sheets {
namespace {

QByteArray readBytes(const QString& path)
{
    SheetError::checkInput(path);
    // opens-file: the user's text file, refused above when held here
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    if (f.size() > SheetReader::kMaxBytes)
        SheetError::cannotRead(path, QStringLiteral("it is larger than 64 MB"));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        SheetError::cannotRead(path, f.errorString());
    if (bytes.contains('\0'))
        SheetError::cannotRead(path, QStringLiteral("it holds binary data, not text"));
    return bytes;
}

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

// The separator of the first line: commas, else semicolons, else tabs.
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

// Splits the text into cells: a quote opening a cell runs to the next lone
// quote ("" inside is one quote), line breaks included; "\r\n", "\r" and
// "\n" end a line.
class CsvParser {
public:
    CsvParser(const QString& path, const QString& text) : m_path(path), m_text(text), m_sep(sniffSeparator(text)) {}

    Sheet parse()
    {
        const qsizetype n = m_text.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (m_quoted)
                i = quotedChar(i);
            else
                i = plainChar(i);
        }
        if (m_quoted)
            SheetError::cannotRead(
                m_path, QStringLiteral("line %1 opens a quoted cell that is never closed").arg(m_quoteStartRow));
        if (m_rowHasContent || !m_field.isEmpty())
            endField();
        return std::move(m_sheet);
    }

private:
    // Each takes the index of the character to read and gives the index of
    // the last character it used.
    qsizetype quotedChar(qsizetype i)
    {
        if (m_text[i] != u'"') {
            m_field += m_text[i];
        } else if (next(i) == u'"') {
            m_field += u'"';
            ++i;
        } else {
            m_quoted = false;
        }
        return i;
    }

    qsizetype plainChar(qsizetype i)
    {
        const QChar c = m_text[i];
        if (c == u'"' && m_field.isEmpty() && !m_wasQuoted) {
            m_quoted = true;
            m_wasQuoted = true;
            m_quoteStartRow = m_row;
            m_rowHasContent = true;
        } else if (c == m_sep) {
            endField();
            m_rowHasContent = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && next(i) == u'\n')
                ++i;
            endRow();
        } else {
            m_field += c;
            m_rowHasContent = true;
        }
        return i;
    }

    QChar next(qsizetype i) const { return i + 1 < m_text.size() ? m_text[i + 1] : QChar(); }

    void endField()
    {
        if (m_column >= Sheet::kMaxColumns)
            SheetError::cannotRead(m_path,
                                   QStringLiteral("line %1 has more cells than a worksheet can hold").arg(m_row));
        if (!m_field.isEmpty()) {
            SheetCell cell;
            cell.kind = SheetCell::Kind::Text;
            cell.text = m_field;
            m_sheet.set(m_column, m_row, std::move(cell));
        }
        m_field.clear();
        m_wasQuoted = false;
        ++m_column;
    }

    void endRow()
    {
        endField();
        ++m_row;
        m_column = 0;
        m_rowHasContent = false;
        if (m_row > Sheet::kMaxRows)
            SheetError::cannotRead(m_path, QStringLiteral("it has more lines than a worksheet can hold"));
    }

    const QString& m_path;
    const QString& m_text;
    const QChar m_sep;
    Sheet m_sheet;
    int m_row = 1;
    int m_column = 0;
    QString m_field;
    bool m_quoted = false;     // inside quotes
    bool m_wasQuoted = false;  // the field began with a quote
    int m_quoteStartRow = 0;
    bool m_rowHasContent = false;
};

}  // namespace

Sheet CsvReader::read(const QString& path) const
{
    const QString text = decodeText(readBytes(path));
    return CsvParser(path, text).parse();
}

}  // namespace lark::sheets
