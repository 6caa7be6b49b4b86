#pragma once
// The employee search's logic, shared by every program that picks an
// employee (larkmain, larkleave, the FS3 add-in): the statement guard, the
// search statement built from a caller's select, and its rows ready to show.
//
// A caller hands in a bare select of its own ("Select Name, Surname, EmpNo,
// DOE, DOT, ... from tblEmp") and the name of its key field. The search adds
// its own conditions after it: the search text on the search column, bound
// with LIKE ... ESCAPE so that what was typed is searched for literally
// ("O'Brien", "50%"), and, unless terminated employees are shown, "DOT on or
// after today, or none". Text is compared without regard to case, the same
// way on both backends (letters beyond ASCII too: "żammit" finds "Żammit").
// Numbers, dates (as dd/mm/yyyy) and amounts are searched in the form the
// grid shows them.
//
// Nothing here opens a window; failures throw db::DbError.

#include "database/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace lark::search {

inline constexpr const char* kGuardMessage = "SQL cannot contain a WHERE, ORDER BY, UNION, GROUP BY command";

// False when the statement holds "where", "order by", "union" or "group by"
// in any case (runs of spaces count as one): the search adds its own.
bool statementAllowed(const QString& select);

// "Key Field <name> not found !"
QString keyNotFoundMessage(const QString& keyField);

enum class ColumnKind { Text, Number, Date, Money, Bool };

struct SearchColumn {
    QString field;  // the name the statement gives the column (for SQL)
    QString title;  // as the caller spelled it in the select list
    ColumnKind kind = ColumnKind::Text;
};

// The SQL pattern that finds `text` anywhere: "%" + text with its "\", "%"
// and "_" escaped + "%", in lower case. Empty text gives "%%".
QString containsPattern(const QString& text);

// The expression a column is searched through on `backend`: text lowered,
// numbers as text, dates as dd/mm/yyyy, amounts with two decimals.
QString searchExpression(const SearchColumn& column, db::Backend backend);

struct SearchRows {
    std::vector<QStringList> cells;  // what the grid shows, per row
    std::vector<QVariant> keys;      // the key field's value per row (invalid when there is no key column)
    std::vector<bool> terminated;    // a DOT is filled in
    int rowCount() const { return int(cells.size()); }
    void clear() { *this = {}; }
};

class SearchQuery;

// The rows of a search, read as they are needed so that a keystroke costs
// the rows shown rather than every row found: each fetch runs the search
// for its next rows ("limit ? offset ?"), so no statement stays open on the
// connection between fetches. The caller's bare statement has no order to
// page by and is read whole at the first fetch.
class SearchCursor {
public:
    struct Statement {
        QString sql;
        QVariantList values;
    };
    SearchCursor(const SearchQuery& query, Statement statement, bool paged);
    // Appends up to `count` more rows to `into` (every row when not paged,
    // or when `count` is 0); true while more are left. Throws db::DbError.
    bool fetch(int count, SearchRows& into);
    bool atEnd() const { return m_done; }

private:
    const SearchQuery& m_query;
    Statement m_statement;
    bool m_paged;
    int m_offset = 0;
    bool m_done = false;
};

// One caller's statement and what it searches by.
class SearchQuery {
public:
    // Learns the statement's columns (running it without rows). Throws
    // db::DbError when the statement does not run; the guard is not checked
    // here (see statementAllowed).
    SearchQuery(db::Database& db, QString select, QString keyField);

    const std::vector<SearchColumn>& columns() const { return m_columns; }
    // The index of the key field among the columns, -1 when it is not there.
    int keyColumn() const { return m_keyColumn; }
    const QString& select() const { return m_select; }
    const QString& keyField() const { return m_keyField; }

    // The statement and its values for a search by column `column`.
    using Statement = SearchCursor::Statement;
    Statement statement(int column, const QString& text, bool showTerminated, const QDate& today) const;

    // The search, its rows read a page at a time through the cursor.
    std::unique_ptr<SearchCursor> open(int column, const QString& text, bool showTerminated, const QDate& today) const;
    // The caller's bare statement (what is shown when a search fails).
    std::unique_ptr<SearchCursor> openBare() const;
    // The same, every row read at once.
    SearchRows run(int column, const QString& text, bool showTerminated, const QDate& today) const;
    SearchRows runBare() const;

private:
    friend class SearchCursor;

    db::Database& m_db;
    QString m_select;
    QString m_keyField;
    std::vector<SearchColumn> m_columns;
    int m_keyColumn = -1;
    int m_dotColumn = -1;
};

// On SQLite, gives the connection the Unicode lower-casing the search
// compares with (PostgreSQL has its own). Safe to call more than once.
void prepareConnection(db::Database& db);

// The statement the employee windows search with, the one the leave
// program's copy dialog searches with, and their key.
inline constexpr const char* kEmployeeSelect =
    "Select Name, Surname, EmpNo, DOE, DOT, Tel, Mobile, email, Locality from tblEmp";
inline constexpr const char* kCopyLeaveEmployeeSelect =
    "Select Name, Surname, Tel, Mobile, email, Locality, Empno, DOT from tblEmp";
inline constexpr const char* kEmployeeKey = "empno";

}  // namespace lark::search
