#include "database/Seeds.h"

#include "core/Format.h"
#include "database/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lark::db {

QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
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
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            row << field;
            field.clear();
            any = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (any || !field.isEmpty()) {
                row << field;
                rows << row;
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

namespace {

QVariant seedValue(const ColumnDef& c, const QString& text, const QString& where)
{
    auto bad = [&](const char* what) {
        return DbError(QStringLiteral("%1: \"%2\" is not %3 for %4").arg(where, text, QString::fromLatin1(what), c.name));
    };
    if (text.isEmpty())
        return c.type == ColType::Bool ? QVariant(false) : QVariant();
    switch (c.type) {
    case ColType::Text:
        if (text.size() > c.length)
            throw bad("a text short enough");
        return text;
    case ColType::Money: {
        const auto m = Money::parse(text);
        if (!m)
            throw bad("an amount");
        return moneyValue(*m);
    }
    case ColType::Bool:
        if (text != u"0" && text != u"1")
            throw bad("1 or 0");
        return QVariant(text == u"1");
    case ColType::Date:
    case ColType::DateTime: {
        const auto d = Format::parseDate(text);
        if (!d)
            throw bad("a date dd/mm/yyyy");
        return QVariant(*d);
    }
    case ColType::Float: {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok)
            throw bad("a number");
        return v;
    }
    case ColType::AutoInc:
    case ColType::Integer:
    case ColType::SmallInt: {
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok)
            throw bad("a whole number");
        return v;
    }
    case ColType::Blob:
        throw bad("allowed");
    }
    return {};
}

}  // namespace

int loadCsvRows(Database& db, const QString& table, const QString& csvText, const QString& origin)
{
    const TableDef* t = payrollSchema().table(table);
    if (!t)
        throw DbError(QStringLiteral("%1: no table %2").arg(origin, table));
    const QList<QStringList> rows = parseCsv(csvText);
    if (rows.isEmpty())
        return 0;
    std::vector<const ColumnDef*> cols;
    for (const QString& name : rows.first()) {
        const ColumnDef* c = t->column(name.trimmed());
        if (!c)
            throw DbError(QStringLiteral("%1: no column %2 in %3").arg(origin, name, table));
        cols.push_back(c);
    }
    QStringList names;
    QStringList marks;
    for (const ColumnDef* c : cols) {
        names << c->name;
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("insert into %1 (%2) values (%3)").arg(t->name, names.join(u','), marks.join(u','));
    int count = 0;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QString where = QStringLiteral("%1 line %2").arg(origin).arg(r + 1);
        if (rows[r].size() != qsizetype(cols.size()))
            throw DbError(QStringLiteral("%1: %2 values for %3 columns").arg(where).arg(rows[r].size()).arg(cols.size()));
        Query q = db.query(sql);
        for (std::size_t k = 0; k < cols.size(); ++k)
            q.bind(seedValue(*cols[k], rows[r][qsizetype(k)], where));
        q.exec();
        ++count;
    }
    return count;
}

void loadSeeds(Database& db)
{
    Transaction tx(db);
    const QDir dir(QStringLiteral(":/lark/seeds"));
    const QStringList files = dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        // opens-file: a seed table of the template, never a database
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("Cannot read the seed file %1").arg(name));
        loadCsvRows(db, QFileInfo(name).completeBaseName(), QString::fromUtf8(f.readAll()), name);
    }
    tx.commit();
}

}  // namespace lark::db
