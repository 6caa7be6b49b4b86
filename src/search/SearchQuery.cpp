#include "search/SearchQuery.h"

#include "core/Format.h"
#include "database/Schema.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

#include <sqlite3.h>

namespace lark::search {
namespace {

// The caller's statement without trailing spaces and semicolons, so that
// conditions can follow it.
QString trimmedStatement(const QString& select)
{
    QString s = select.trimmed();
    while (s.endsWith(u';'))
        s = s.chopped(1).trimmed();
    return s;
}

// The items of the select list at bracket depth 0, and the first table after
// FROM, as the caller wrote them.
struct SelectShape {
    QStringList items;
    QString table;
};

SelectShape shapeOf(const QString& select)
{
    SelectShape shape;
    static const QRegularExpression head(QStringLiteral(R"(^\s*select\s+(distinct\s+)?)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(select);
    if (!m.hasMatch())
        return shape;
    int depth = 0;
    qsizetype start = m.capturedEnd();
    qsizetype end = -1;
    bool quoted = false;
    for (qsizetype i = start; i < select.size(); ++i) {
        const QChar c = select.at(i);
        if (c == u'\'')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && c == u',') {
            shape.items << select.mid(start, i - start).trimmed();
            start = i + 1;
        } else if (depth == 0 && (c == u'f' || c == u'F') && i > 0 && select.at(i - 1).isSpace() &&
                   select.mid(i, 4).compare(QStringLiteral("from"), Qt::CaseInsensitive) == 0 &&
                   (i + 4 >= select.size() || select.at(i + 4).isSpace())) {
            end = i;
            break;
        }
    }
    if (end < 0)
        return {};
    shape.items << select.mid(start, end - start).trimmed();
    static const QRegularExpression table(QStringLiteral(R"(^from\s+([A-Za-z_][A-Za-z0-9_]*))"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch t = table.match(select.mid(end));
    if (t.hasMatch())
        shape.table = t.captured(1);
    return shape;
}

// The name an item of a select list gives its column: its alias, or the
// column name of a plain (possibly qualified) column; empty for an expression.
QString itemName(const QString& item)
{
    static const QRegularExpression alias(QStringLiteral(R"re(\s+as\s+"?([A-Za-z_][A-Za-z0-9_]*)"?$)re"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch a = alias.match(item);
    if (a.hasMatch())
        return a.captured(1);
    static const QRegularExpression plain(QStringLiteral(R"(^(?:[A-Za-z_][A-Za-z0-9_]*\.)?([A-Za-z_][A-Za-z0-9_]*)$)"));
    const QRegularExpressionMatch p = plain.match(item);
    return p.hasMatch() ? p.captured(1) : QString();
}

ColumnKind kindOfSchemaType(db::ColType t)
{
    switch (t) {
    case db::ColType::AutoInc:
    case db::ColType::Integer:
    case db::ColType::SmallInt:
    case db::ColType::Float:
        return ColumnKind::Number;
    case db::ColType::Money:
        return ColumnKind::Money;
    case db::ColType::Bool:
        return ColumnKind::Bool;
    case db::ColType::Date:
    case db::ColType::DateTime:
        return ColumnKind::Date;
    case db::ColType::Text:
    case db::ColType::Blob:
        break;
    }
    return ColumnKind::Text;
}

ColumnKind kindOfField(const QSqlField& f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
        return ColumnKind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return ColumnKind::Date;
    case QMetaType::Bool:
        return ColumnKind::Bool;
    default:
        return ColumnKind::Text;
    }
}

// "dd/mm/yyyy" without the date parser: the search shows thousands of dates.
QString dayMonthYear(int d, int m, int y)
{
    QString out(10, u'/');
    out[0] = QChar(u'0' + d / 10);
    out[1] = QChar(u'0' + d % 10);
    out[3] = QChar(u'0' + m / 10);
    out[4] = QChar(u'0' + m % 10);
    for (int i = 9; i >= 6; --i, y /= 10)
        out[i] = QChar(u'0' + y % 10);
    return out;
}

QString dateText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        return d.isValid() ? dayMonthYear(d.day(), d.month(), d.year()) : QString();
    }
    if (v.typeId() == QMetaType::QDateTime) {
        const QDate d = v.toDateTime().date();
        return d.isValid() ? dayMonthYear(d.day(), d.month(), d.year()) : QString();
    }
    // SQLite: "yyyy-MM-dd" (perhaps with a time after it).
    const QString t = v.toString();
    if (t.size() >= 10 && t.at(4) == u'-' && t.at(7) == u'-') {
        QString out(10, u'/');
        out[0] = t.at(8);
        out[1] = t.at(9);
        out[3] = t.at(5);
        out[4] = t.at(6);
        for (int i = 0; i < 4; ++i)
            out[6 + i] = t.at(i);
        return out;
    }
    return t;
}

QDate dateOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

bool boolOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString() == u"t" || v.toString() == u"true" || v.toString() == u"1";
    return v.toBool();
}

QString cellText(const QVariant& v, ColumnKind kind)
{
    if (v.isNull())
        return {};
    switch (kind) {
    case ColumnKind::Date:
        return dateText(v);
    case ColumnKind::Money:
        return Format::amount(Money::fromRaw(v.toLongLong()), 2);
    case ColumnKind::Bool:
        return boolOf(v) ? QStringLiteral("Yes") : QStringLiteral("No");
    case ColumnKind::Number:
    case ColumnKind::Text:
        break;
    }
    return v.toString();
}

QVariant keyValue(const QVariant& v, ColumnKind kind)
{
    if (v.isNull())
        return v;
    if (kind == ColumnKind::Number && v.canConvert<qlonglong>()) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max() &&
            v.typeId() != QMetaType::Double)
            return QVariant(int(n));
    }
    if (kind == ColumnKind::Date)
        return QVariant(dateOf(v));
    return v;
}

// lark_fold(text): the text in lower case, Unicode letters too (SQLite's
// own lower() and LIKE fold ASCII only).
void foldFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    bool ascii = true;
    for (int i = 0; i < n && ascii; ++i)
        ascii = (static_cast<unsigned char>(text[i]) & 0x80) == 0;
    QByteArray out;
    if (ascii) {
        out = QByteArray(text, n).toLower();
    } else {
        out = QString::fromUtf8(text, n).toLower().toUtf8();
    }
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

}  // namespace

bool statementAllowed(const QString& select)
{
    const QString s = select.simplified().toLower();
    for (const char* word : {"where", "order by", "union", "group by"})
        if (s.contains(QLatin1String(word)))
            return false;
    return true;
}

QString keyNotFoundMessage(const QString& keyField)
{
    return QStringLiteral("Key Field ") + keyField + QStringLiteral(" not found !");
}

QString containsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text.toLower()) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

QString searchExpression(const SearchColumn& column, db::Backend backend)
{
    const QString& f = column.field;
    const bool lite = backend == db::Backend::SQLite;
    switch (column.kind) {
    case ColumnKind::Text:
        return lite ? QStringLiteral("lark_fold(%1)").arg(f) : QStringLiteral("lower(cast(%1 as text))").arg(f);
    case ColumnKind::Number:
        return QStringLiteral("cast(%1 as text)").arg(f);
    case ColumnKind::Date:
        return lite ? QStringLiteral("strftime('%d/%m/%Y', %1)").arg(f) : QStringLiteral("to_char(%1, 'DD/MM/YYYY')").arg(f);
    case ColumnKind::Money:
        return lite ? QStringLiteral("printf('%.2f', %1 / 10000.0)").arg(f)
                    : QStringLiteral("to_char(%1 / 10000.0, 'FM999999999999990.00')").arg(f);
    case ColumnKind::Bool:
        return QStringLiteral("case when %1 then 'yes' else 'no' end").arg(f);
    }
    return f;
}

void prepareConnection(db::Database& db)
{
    if (db.backend() != db::Backend::SQLite)
        return;
    {
        // Once per connection: SQLite refuses to change a function while
        // a statement of the connection is running.
        QSqlQuery probe(db.handle());
        if (probe.exec(QStringLiteral("select lark_fold('A')")) && probe.next() && probe.value(0).toString() == u"a")
            return;
    }
    const QVariant v = db.handle().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw db::DbError(QStringLiteral("The SQLite connection cannot be prepared for searching."));
    sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
    if (!handle)
        throw db::DbError(QStringLiteral("The SQLite connection is not open."));
    const int rc = sqlite3_create_function_v2(handle, "lark_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              &foldFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw db::DbError(QStringLiteral("Cannot prepare the search: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

SearchQuery::SearchQuery(db::Database& db, QString select, QString keyField)
    : m_db(db), m_select(trimmedStatement(select)), m_keyField(std::move(keyField))
{
    prepareConnection(db);
    db::Query q = m_db.query(m_select + QStringLiteral(" limit 0"));
    q.exec();
    const QSqlRecord rec = q.raw().record();
    const SelectShape shape = shapeOf(m_select);
    const db::TableDef* table = shape.table.isEmpty() ? nullptr : db::payrollSchema().table(shape.table);
    const bool listed = shape.items.size() == rec.count();
    for (int i = 0; i < rec.count(); ++i) {
        SearchColumn c;
        const QString given = listed ? itemName(shape.items.at(i)) : QString();
        const db::ColumnDef* def = table ? table->column(given.isEmpty() ? rec.fieldName(i) : given) : nullptr;
        c.field = !given.isEmpty() ? given : def ? def->name : rec.fieldName(i);
        c.title = c.field;
        c.kind = def ? kindOfSchemaType(def->type) : kindOfField(rec.field(i));
        m_columns.push_back(c);
        if (m_keyColumn < 0 && (c.field.compare(m_keyField, Qt::CaseInsensitive) == 0 ||
                                rec.fieldName(i).compare(m_keyField, Qt::CaseInsensitive) == 0))
            m_keyColumn = i;
        if (m_dotColumn < 0 && (c.field.compare(QLatin1String("DOT"), Qt::CaseInsensitive) == 0 ||
                                rec.fieldName(i).compare(QLatin1String("DOT"), Qt::CaseInsensitive) == 0))
            m_dotColumn = i;
    }
}

SearchQuery::Statement SearchQuery::statement(int column, const QString& text, bool showTerminated,
                                              const QDate& today) const
{
    Statement st;
    QStringList conditions;
    const bool byColumn = column >= 0 && column < int(m_columns.size());
    const QString wanted = text.trimmed();
    if (byColumn && !wanted.isEmpty()) {
        conditions << searchExpression(m_columns[std::size_t(column)], m_db.backend()) +
                          QStringLiteral(" like ? escape '\\'");
        st.values << containsPattern(wanted);
    }
    if (!showTerminated) {
        conditions << QStringLiteral("(DOT >= ? or DOT is null)");
        st.values << QVariant(today);
    }
    st.sql = m_select;
    if (!conditions.isEmpty())
        st.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (byColumn) {
        st.sql += QStringLiteral(" order by ") + m_columns[std::size_t(column)].field + QStringLiteral(" nulls first");
        if (m_keyColumn >= 0 && m_keyColumn != column)
            st.sql += QStringLiteral(", ") + m_columns[std::size_t(m_keyColumn)].field;
    }
    return st;
}

std::unique_ptr<SearchCursor> SearchQuery::open(int column, const QString& text, bool showTerminated,
                                               const QDate& today) const
{
    return std::make_unique<SearchCursor>(*this, statement(column, text, showTerminated, today), true);
}

std::unique_ptr<SearchCursor> SearchQuery::openBare() const
{
    return std::make_unique<SearchCursor>(*this, Statement{m_select, {}}, false);
}

SearchRows SearchQuery::run(int column, const QString& text, bool showTerminated, const QDate& today) const
{
    SearchRows rows;
    SearchCursor(*this, statement(column, text, showTerminated, today), false).fetch(0, rows);
    return rows;
}

SearchRows SearchQuery::runBare() const
{
    SearchRows rows;
    openBare()->fetch(0, rows);
    return rows;
}

SearchCursor::SearchCursor(const SearchQuery& query, Statement statement, bool paged)
    : m_query(query), m_statement(std::move(statement)), m_paged(paged)
{
}

bool SearchCursor::fetch(int count, SearchRows& into)
{
    if (m_done)
        return false;
    const auto& columns = m_query.m_columns;
    const int n = int(columns.size());
    const int keyColumn = m_query.m_keyColumn;
    const int dotColumn = m_query.m_dotColumn;
    // One row more than asked tells whether more are left.
    const bool paged = m_paged && count > 0;
    db::Query q = m_query.m_db.query(paged ? m_statement.sql + QStringLiteral(" limit ? offset ?") : m_statement.sql);
    for (const QVariant& v : m_statement.values)
        q.bind(v);
    if (paged)
        q.bind(count + 1).bind(m_offset);
    q.exec();
    int read = 0;
    bool more = false;
    while (q.next()) {  // read to the end, so the statement is finished with
        if (paged && read == count) {
            more = true;
            continue;
        }
        ++read;
        QStringList cells;
        cells.reserve(n);
        for (int i = 0; i < n; ++i)
            cells << cellText(q.value(i), columns[std::size_t(i)].kind);
        into.keys.push_back(keyColumn >= 0 ? keyValue(q.value(keyColumn), columns[std::size_t(keyColumn)].kind)
                                           : QVariant());
        bool gone = false;
        if (dotColumn >= 0) {
            const QVariant dot = q.value(dotColumn);
            gone = !dot.isNull() && !dot.toString().isEmpty();
        }
        into.terminated.push_back(gone);
        into.cells.push_back(std::move(cells));
    }
    m_offset += read;
    m_done = !more;
    return more;
}

}  // namespace lark::search
