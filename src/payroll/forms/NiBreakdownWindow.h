#pragma once
// NiBreakdownWindow, "N.I Breakdown": an employee's NI break-down of a run, read only
// (double-click on the "NI" line of the run grid): one row per Monday or
// extra NI date with its category and the employee's and employer's
// contributions.

#include "database/Database.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace lark::payroll {

class NiBreakdownWindow : public QDialog {
    Q_OBJECT
public:
    NiBreakdownWindow(db::Database& db, int empNo, int year, int runNo, QWidget* parent = nullptr);

    int rowCount() const;

private:
    QLabel* m_employee;
    QLabel* m_run;
    QTableWidget* m_grid;
};

}  // namespace lark::payroll
