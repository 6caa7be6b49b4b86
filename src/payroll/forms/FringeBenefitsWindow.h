#pragma once
// FringeBenefitsWindow, "Fringe Benefits Maintenance": an employee's fringe benefits
// (tblFBV). The user gives an employee number (or picks one with "?"); the
// list shows his benefits and the panel under it the one chosen. Edits are
// held until "Save", which writes them in one transaction. A recurring
// benefit is saved with year and run 0; a one-off benefit keeps the year and
// run it has, and a new one (or one that was recurring) takes the current
// run of the employee's frequency: the first run that is not final, in year
// and run order. With no such run the save is refused ("No Runs to
// Process !"). Closing with unsaved edits asks "Save Edits ?".
// Widgets: edtEmpNo, btnFind, lblHeading, grdFBV, cmbCategory,
// edtDescription, edtAmount, cmbType, chkTaxable, chkRecurring, lblYear,
// lblRunNo, btnAdd, btnDelete, btnSave, btnClose.
//
// FringeBenefitsRunWindow, "Fringe Benefits Breakdown": the benefits an employee's run
// carries (tblRunsFBV), read only. Widgets: lblHeading, lblRun, grdBreakdown.

#include "payroll/FringeBenefitRepository.h"
#include "core/Money.h"
#include "database/Database.h"
#include "payroll/PayrollCalendar.h"  // kNoRunsToProcess
#include "payroll/forms/EmployeeEdits.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace lark::payroll {

class FringeBenefitsWindow : public EmployeeEditsDialog {
    Q_OBJECT
public:
    explicit FringeBenefitsWindow(db::Database& db, int empNo = 0, QWidget* parent = nullptr);

    bool openEmployee(int empNo) override;
    const std::vector<FringeBenefitRow>& heldRows() const { return m_rows; }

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
    QString m_frq;
    std::vector<FringeBenefitRow> m_rows;
    std::vector<qint64> m_deleted;
    bool m_filling = false;

    QLabel* m_heading;
    QTableWidget* m_grid;
    QComboBox* m_category;
    QLineEdit* m_desc;
    QLineEdit* m_amount;
    QComboBox* m_type;
    QCheckBox* m_taxable;
    QCheckBox* m_recurring;
    QLabel* m_year;
    QLabel* m_runNo;
};

class FringeBenefitsRunWindow : public QDialog {
    Q_OBJECT
public:
    FringeBenefitsRunWindow(db::Database& db, int empNo, int year, int runNo, QWidget* parent = nullptr);
};

}  // namespace lark::payroll
