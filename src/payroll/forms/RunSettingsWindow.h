#pragma once
// RunSettingsWindow, "Employee Runs Setting Breakdown": the parameters each run
// of a year holds for one employee (tblRunsEmpSet), one row per run: run
// number, tax band type, employment type, civil status and the three check
// boxes "Tax", "N.I." and "Bonus". The check boxes can be changed; "Save"
// writes the changes in one transaction, "Cancel" drops them. This is how a
// processed run's parameters are corrected without copying the whole
// master record again.
// Widgets: edtEmpNo, btnFind, lblEmpName, cmbYear, grdRuns, btnSave,
// btnCancel, btnClose.

#include "database/Database.h"
#include "payroll/RunSettings.h"
#include "payroll/forms/EmployeeEdits.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace lark::payroll {

class RunSettingsWindow : public EmployeeEditsDialog {
    Q_OBJECT
public:
    explicit RunSettingsWindow(db::Database& db, QWidget* parent = nullptr);

    bool openEmployee(int empNo) override;
    void setYear(int year);
    const std::vector<RunSettingRow>& heldRows() const { return m_rows; }

public Q_SLOTS:
    bool save() override;
    void cancelEdits();

private:
    void load();
    void showRows();
    void cellChanged(int row, int column);

    db::Database& m_db;
    std::vector<RunSettingRow> m_rows;
    bool m_filling = false;

    QLabel* m_name;
    QComboBox* m_year;
    QTableWidget* m_grid;
};


}  // namespace lark::payroll
