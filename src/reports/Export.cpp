/*
 * Rebuilds the report's detail rows from a laid-out PageModel and writes them as CSV or aligned
 * plain text. detailTable keys each detail text by its row and by its left edge within the band,
 * so one column is one edge. It takes the header from the first page that has column-header text.
 * toCsv and toPlainText render the table, and writeText saves the result.
 */
#include "reports/Export.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>

namespace lark::reports {

namespace {

// A column's key: the text's left edge within its band, to a tenth of a unit.
qint64 anchorOf(const Item& item, const TextItem& t)
{
    // Rounding to tenths makes 390.04 and 389.98 the same key, 3900, while 390.06 gives 3901 and a
    // separate column.
    return qint64(std::llround((t.rect.left() - item.origin.x()) * 10));
}

bool writeText(const QString& text, const QString& path, QString* error)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves any existing file as
    // it was. The error text is set only when error is non-null.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace

TextTable detailTable(const PageModel& model)
{
    struct Cell {
        int row;
        qint64 anchor;
        qreal top;
        QString text;
        bool right;
    };
    std::vector<Cell> cells;
    // The map orders edges, so columns run left to right. emplace keeps the alignment of the first
    // text seen at each edge.
    std::map<qint64, bool> anchors;  // left edge -> right-aligned
    for (const Page& page : model.pages)
        for (const Item& item : page.items)
            if (const TextItem* t = item.text(); t && item.band == BandKind::Detail && item.row >= 0) {
                const qint64 a = anchorOf(item, *t);
                const bool right = t->style.align & Qt::AlignRight;
                anchors.emplace(a, right);
                cells.push_back({item.row, a, t->rect.top() - item.origin.y(), t->text, right});
            }

    TextTable table;
    std::map<qint64, int> column;
    for (const auto& [a, right] : anchors) {
        column[a] = int(table.rightAligned.size());
        table.rightAligned.push_back(right);
    }
    const int width = table.columnCount();

    // Rows in report order; texts sharing a cell are joined top to bottom.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& x, const Cell& y) {
        return x.row != y.row ? x.row < y.row : x.top < y.top;
    });
    int current = -1;
    for (const Cell& c : cells) {
        if (c.row != current) {
            // A row starts with every field empty, so columns that have no text in it stay blank.
            table.rows.emplace_back(QStringList(width, QString()));
            current = c.row;
        }
        QString& slot = table.rows.back()[column[c.anchor]];
        slot = slot.isEmpty() ? c.text : slot + u' ' + c.text;
    }

    // The header: column-header texts on the first page that has them, each
    // under the column whose left edge is nearest.
    if (width > 0)
        for (const Page& page : model.pages) {
            bool found = false;
            QStringList header(width, QString());
            for (const Item& item : page.items)
                if (const TextItem* t = item.text(); t && item.band == BandKind::ColumnHeader && !t->text.isEmpty()) {
                    found = true;
                    const qint64 a = anchorOf(item, *t);
                    // width > 0 guarantees anchors is not empty here. Only a strictly nearer edge
                    // replaces best, so a tie goes left: with edges 0 and 80, a header at 40 lands
                    // under 0.
                    auto best = anchors.begin();
                    for (auto it = anchors.begin(); it != anchors.end(); ++it)
                        if (std::llabs(it->first - a) < std::llabs(best->first - a))
                            best = it;
                    QString& slot = header[column[best->first]];
                    slot = slot.isEmpty() ? t->text : slot + u' ' + t->text;
                }
            if (found) {
                table.header = header;
                break;
            }
        }
    return table;
}

QString csvField(const QString& text)
{
    // Only fields holding a comma, a quote, CR or LF are quoted, with inner quotes doubled: Joseph
    // "Joe" becomes "Joseph ""Joe""".
    const bool quote = text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r');
    if (!quote)
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString toCsv(const TextTable& table)
{
    QString out;
    auto line = [&out](const QStringList& fields) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += u',';
            out += csvField(fields[i]);
        }
        // Every record ends with CRLF, the last one too.
        out += QStringLiteral("\r\n");
    };
    if (!table.header.isEmpty())
        line(table.header);
    for (const QStringList& row : table.rows)
        line(row);
    return out;
}

QString toPlainText(const TextTable& table)
{
    const int n = table.columnCount();
    std::vector<qsizetype> widths(std::size_t(n), 0);
    auto measure = [&](const QStringList& fields) {
        for (int i = 0; i < n && i < fields.size(); ++i)
            widths[std::size_t(i)] = std::max(widths[std::size_t(i)], fields[i].size());
    };
    measure(table.header);
    for (const QStringList& row : table.rows)
        measure(row);

    QString out;
    auto line = [&](const QStringList& fields) {
        QString text;
        for (int i = 0; i < n; ++i) {
            const QString field = i < fields.size() ? fields[i] : QString();
            if (i > 0)
                text += QStringLiteral("  ");
            const int w = int(widths[std::size_t(i)]);
            text += table.rightAligned[std::size_t(i)] ? field.rightJustified(w) : field.leftJustified(w);
        }
        // Trailing padding is dropped so a left-aligned last column leaves no spaces at line ends.
        while (text.endsWith(u' '))
            text.chop(1);
        out += text + u'\n';
    };
    if (!table.header.isEmpty()) {
        line(table.header);
        QStringList rule;
        for (int i = 0; i < n; ++i)
            rule << QString(widths[std::size_t(i)], u'-');
        line(rule);
    }
    for (const QStringList& row : table.rows)
        line(row);
    return out;
}

bool writeCsv(const TextTable& table, const QString& path, QString* error)
{
    return writeText(toCsv(table), path, error);
}

bool writePlainText(const TextTable& table, const QString& path, QString* error)
{
    return writeText(toPlainText(table), path, error);
}

}  // namespace lark::reports
