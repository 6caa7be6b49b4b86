#pragma once
// WageIncreaseWindow, "Bulk Wage Increase": a weekly amount added to the annual
// salary of the employees chosen, from one date. The list of employees
// follows the date, the amount and the filters; employees with a salary
// change dated after the date are marked in it, and at OK the user decides
// whether they get the increase too. One summary at the end; the rows of one
// increase are written together or not at all.

#include "database/Database.h"
#include "payroll/WageIncrease.h"

#include <QDialog>

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTableWidget;

namespace lark::payroll {

class WageIncreaseWindow : public QDialog {
    Q_OBJECT
public:
    explicit WageIncreaseWindow(db::Database& db, QWidget* parent = nullptr);

    // What the controls hold; the date is invalid when none is typed.
    WageIncreaseFilter filter() const;
    // The list as shown.
    const std::vector<WageIncreaseRow>& rows() const { return m_rows; }
    // What the last OK did, when it wrote.
    const std::optional<WageIncreaseOutcome>& outcome() const { return m_outcome; }

public Q_SLOTS:
    void btnOKClick();
    // Rebuilds the list from the controls (nothing when no date is typed).
    // An empty "Weekly Increase" takes the year's COLA when the date is left.
    void offerCola();
    void refreshList();

private:
    void loadFilters();
    void showRows();
    std::optional<Money> weekly() const;

    db::Database& m_db;
    std::vector<WageIncreaseRow> m_rows;
    std::optional<WageIncreaseOutcome> m_outcome;

    QLineEdit* m_date;
    QLineEdit* m_amount;
    QComboBox* m_type;
    QCheckBox* m_allTypes;
    QComboBox* m_dept;
    QCheckBox* m_allDepts;
    QComboBox* m_section;
    QCheckBox* m_allSections;
    QRadioButton* m_allFrq;
    QRadioButton* m_monthly;
    QRadioButton* m_fortnightly;
    QRadioButton* m_weekly;
    QRadioButton* m_fourWeekly;
    QTableWidget* m_grid;
};

}  // namespace lark::payroll
