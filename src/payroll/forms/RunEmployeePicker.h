#pragma once
// The small employee look-up of the payroll windows ("?" / "Find"): a list
// of number, name and surname narrowed by what is typed in the filter box.
// Widgets: edtFilter, grdEmployees, btnOK, btnCancel.

#include "database/Database.h"
#include "payroll/EmployeeLookup.h"

#include <QDialog>

class QLineEdit;
class QTableWidget;

namespace lark::payroll {

class RunEmployeePicker : public QDialog {
    Q_OBJECT
public:
    explicit RunEmployeePicker(db::Database& db, QWidget* parent = nullptr);
    int chosen() const;  // -1 when no row is current
    void refresh();

    // Shows the list modally; the chosen employee number, or -1.
    static int pick(db::Database& db, QWidget* parent);

private:
    db::Database& m_db;
    QLineEdit* m_filter;
    QTableWidget* m_list;
};

}  // namespace lark::payroll
