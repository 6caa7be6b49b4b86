#pragma once
// BonusSetupWindow, "Government Bonuses Setup": the four statutory bonus codes of
// tblBonuses in a grid. Rate and issue day are edited in the grid, the pay
// day in the "Pay Every" list under it; every change is held back until OK,
// which writes them all in one transaction (Cancel drops them). OK with a
// row the rate checks refuse (a negative rate, RateChecks.h) tells why and
// writes nothing; the window stays open with the held changes. Rows cannot
// be added or removed: the codes are fixed. "Load Defaults" fills the held
// rows from BonDef.lrk (program folder, else the installed rates folder).

#include "database/Database.h"
#include "payroll/RateTables.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QSpinBox;
class QTableWidget;

namespace lark::payroll {

class BonusSetupWindow : public QDialog {
    Q_OBJECT
public:
    explicit BonusSetupWindow(db::Database& db, QWidget* parent = nullptr);

    // The rows as they stand in the window, with changes not yet applied.
    const std::vector<BonusDef>& heldRows() const { return m_rows; }

    // The year whose installed amounts "Load Defaults" reads (0: the
    // installation's own file, not a year's).
    void setDefaultsYear(int year);
    int defaultsYear() const;

public Q_SLOTS:
    void accept() override;  // OK: applies the held changes
    void loadDefaults();

private Q_SLOTS:
    void cellChanged(int row, int column);
    void currentRowChanged();
    void payEveryChosen(int index);

private:
    void showRows();

    db::Database& m_db;
    std::vector<BonusDef> m_rows;
    QTableWidget* m_grid;
    QComboBox* m_payEvery;
    QSpinBox* m_year;
    bool m_filling = false;
};

}  // namespace lark::payroll
