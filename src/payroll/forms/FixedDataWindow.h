#pragma once
// FixedDataWindow, "Fixed Payroll Data": the amounts and rates an employee
// has on a pay field in every run (tblFixedData). The user types an
// employee number (or picks one with "?"); the grid lists his rows. Only
// fields the engine does not compute (AutoCalc false) can be chosen. Edits
// are held until "Save", which writes them in one transaction; closing
// with unsaved edits asks "Save Edits ?".
// Widgets: edtEmpNo, btnFind, lblEmpName, grdFixedData, cmbField, cmbType,
// edtValue, btnAdd, btnDelete, btnSave, btnClose.

#include "core/Money.h"
#include "database/Database.h"
#include "payroll/FixedDataRepository.h"
#include "payroll/forms/EmployeeEdits.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace lark::payroll {

class FixedDataWindow : public EmployeeEditsDialog {
    Q_OBJECT
public:
    explicit FixedDataWindow(db::Database& db, int empNo = 0, QWidget* parent = nullptr);

    bool openEmployee(int empNo) override;
    const std::vector<FixedDataRow>& heldRows() const { return m_rows; }

public Q_SLOTS:
    bool save() override;
    void addRow();
    void deleteRow();
    void reject() override;  // Close: asks "Save Edits ?" when there are edits

private:
    void showRows();
    void rowChosen();
    void editorChanged();

    db::Database& m_db;
    std::vector<FixedDataRow> m_rows;
    std::vector<qint64> m_deleted;
    bool m_filling = false;

    QLabel* m_name;
    QTableWidget* m_grid;
    QComboBox* m_field;
    QComboBox* m_type;
    QLineEdit* m_value;
};

}  // namespace lark::payroll
