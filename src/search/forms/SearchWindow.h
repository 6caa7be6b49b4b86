#pragma once
// The employee search window, SearchWindow ("LARK  ~  Employee Search
// Utility"), and SearchEmployee, which every program that picks an employee
// calls (the employee window, the badge numbers, larkleave, the FS3 add-in).
//
// The caller's statement is shown in a grid; the first column is searched
// first (or, for a statement searched before, the column searched last),
// a click on a column title searches by that column instead (its
// title bold and highlighted). "Search Text" searches as it is typed while
// "Immediate Search" is ticked (the default), else with the button beside
// it; "Show Terminated" adds employees whose termination date has passed.
// Terminated employees' rows are grey; the selected row pale green.
//
// Widgets by objectName: edtSearchText, btnSearch, chkImmediate,
// chkShowTerminated, lblSearchField, grdSearch, btnOK, btnCancel; the window
// is frmSearch.

#include "database/Database.h"
#include "search/SearchQuery.h"

#include <QDate>
#include <QHash>
#include <QDialog>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace lark::search {

class SearchModel;

class SearchWindow : public QDialog {
    Q_OBJECT
public:
    explicit SearchWindow(QWidget* parent = nullptr);
    ~SearchWindow() override;

    // Sets the window up over a caller's statement: refuses a statement with
    // its own WHERE, ORDER BY, UNION or GROUP BY, runs the search by the first
    // column, and checks that the key field is among the columns. Each
    // refusal is told to the user; false then, and the window is not to be
    // shown.
    bool prepare(db::Database& db, const QString& select, const QString& keyField);

    // The key of the current row; -1 when there is none.
    QVariant currentKey() const;
    int searchColumn() const { return m_column; }
    // The rows read so far: a search reads its first rows at once and the
    // rest as the grid is scrolled to them.
    int rowCount() const;
    void fetchAll();
    // What the grid shows in a cell (tests and the benchmark read it).
    QString cellText(int row, int column) const;
    bool rowTerminated(int row) const;

    // The date "Show Terminated" compares with; today unless set (tests).
    void setToday(const QDate& today) { m_today = today; }

public Q_SLOTS:
    // Runs the search with the window's text, column and boxes and puts
    // the grid on its first row. A failing search is shown as "ERROR: " +
    // the reason, and the bare statement's rows are shown instead.
    void runSearch();
    void setSearchColumn(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textEdited();
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

    db::Database* m_db = nullptr;
    std::unique_ptr<SearchQuery> m_query;
    int m_column = 0;
    // The column each statement was last searched by (the window serves
    // several callers, each with its own statement).
    QString m_statementKey;
    QHash<QString, int> m_lastColumn;
    QDate m_today;

    QLineEdit* m_text;
    QPushButton* m_searchButton;
    QCheckBox* m_immediate;
    QCheckBox* m_showTerminated;
    QLabel* m_field;
    QTableView* m_grid;
    SearchModel* m_model;
};

// Shows the search window over `select` on `db` and returns the key field's
// value of the row the user chose (OK or a double click), or -1 when he
// cancels or the statement is refused. One window serves the whole program:
// it is made on the first call and keeps the boxes' settings between calls.
QVariant SearchEmployee(QWidget* owner, db::Database& db, const QString& select, const QString& keyField);

// The program's search window (made when there is none yet).
SearchWindow& searchWindow(QWidget* owner = nullptr);


// A window that picks an employee takes this: (owner, select, key) -> the
// chosen employee number, or -1. `database` gives the open company's
// connection at each call (it changes with the company).
using EmployeeSearchFn = std::function<int(QWidget* owner, const QString& select, const QString& key)>;
EmployeeSearchFn employeeSearchOver(std::function<db::Database&()> database);

}  // namespace lark::search
