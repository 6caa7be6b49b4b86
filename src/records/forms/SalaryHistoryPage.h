#pragma once
// The employee window's "Annual Salary History" page (tsSalHist): the
// salary rows in a grid and the row being edited beside it. Changed rows
// wait here (shown in italics) until the window stores them.

#include "records/forms/EmployeePage.h"

class QPushButton;
class QTableWidget;

namespace lark::records {

class SalaryHistoryPage : public EmployeePage {
    Q_OBJECT
public:
    explicit SalaryHistoryPage(EmployeeModel& model);

    void applyMode() override;
    void updateControls() override;

    // The employee's rows as stored (none under the salary restriction).
    void setRows(const std::vector<SalaryRow>& rows);
    bool changed() const;
    // The changed rows; empty with `problem` set when one lacks its date
    // or salary.
    std::vector<SalaryRow> changes(QString* problem) const;
    // "Change Annual Salary": a new row waits at the top of the grid (one
    // at most) and gets the focus.
    void addRow();

private:
    struct Line {
        SalaryRow row;
        QString dateText, amountText;
        bool changed = false;
    };
    void showLines();
    void rowChosen();
    void typed();

    std::vector<Line> m_lines;
    QPushButton* m_changeSal = nullptr;
    QTableWidget* m_grid = nullptr;
    DateBox* m_date = nullptr;
    QLineEdit* m_amount = nullptr;
};

}  // namespace lark::records
