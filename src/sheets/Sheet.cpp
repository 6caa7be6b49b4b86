#include "sheets/Sheet.h"

#include "core/LiveFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace lark::sheets {
namespace {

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

}  // namespace

void SheetError::checkInput(const QString& path)
{
    if (const QString problem = LiveFiles::inputProblem(path); !problem.isEmpty())
        throw SheetError(problem);
}

void SheetError::cannotRead(const QString& path, const QString& why)
{
    throw SheetError(
        QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(QFileInfo(path).fileName()), why));
}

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

}  // namespace lark::sheets
