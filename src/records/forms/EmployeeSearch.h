#pragma once
// How the record windows ask the user to pick an employee. The program
// hands in its employee search window (the statement and key field, as
// the search takes them); without one a plain list of employees with a
// filter box is shown.

#include "database/Database.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QTableWidget;

namespace lark::records {

// Returns the key of the chosen employee, or -1 when the user cancels.
using EmployeeSearchFn = std::function<int(QWidget* owner, const QString& statement, const QString& key)>;

// The plain list: number, name, surname; typing in the filter narrows it.
// Widgets: edtFilter, grdEmployees, btnOK, btnCancel.
class EmployeePickDialog : public QDialog {
    Q_OBJECT
public:
    explicit EmployeePickDialog(db::Database& db, QWidget* parent = nullptr);
    int chosen() const;  // -1 when no row is current
    void refresh();

private:
    db::Database& m_db;
    QLineEdit* m_filter;
    QTableWidget* m_list;
};

// The search a window uses: `search` when given, else the plain list.
EmployeeSearchFn searchOrList(db::Database& db, EmployeeSearchFn search);

}  // namespace lark::records
