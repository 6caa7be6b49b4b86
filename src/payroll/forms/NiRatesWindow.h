#pragma once
// NiRatesWindow, "NI Rates": the NI rate rows one per page (effective date,
// minimum wage, ceiling, and the employee and employer amounts of categories
// A to F), with a navigator over all rows.
//
// - Changing a stored row asks first (warning, Yes/Cancel); the change is
//   stored when the user moves to another row, or on closing after "Save
//   Changes ?".
// - A row the rate checks refuse (RateChecks.h: a rate outside 0-100 %, a
//   negative amount, a ceiling below the minimum wage, a date outside 1900
//   to 2100) is told through the Prompter and not stored; the window stays
//   on it with what was typed, the field at fault focused.
// - "Renew NI Rates" starts a new row (the date first); "Save New NI Rates"
//   stores it; "Cancel Renewal" drops it.
// - "Load Defaults" reads NIDef.lrk (euro company) or NIDefLM.lrk (lira
//   company) from the program folder, else the installed rates folder,
//   checks the whole file, asks before overwriting rows of the same date and
//   replaces them in one transaction.
//
// Opened with loadDefaultsAtOnce (the year wizard does), the window runs
// "Load Defaults" as soon as it is shown.

#include "database/Database.h"
#include "payroll/RateChecks.h"
#include "payroll/RateTables.h"

#include <QDialog>

#include <array>
#include <set>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace lark::payroll {

class NiRatesWindow : public QDialog {
    Q_OBJECT
public:
    explicit NiRatesWindow(db::Database& db, QWidget* parent = nullptr, bool loadDefaultsAtOnce = false);

    // The year whose installed set "Load Defaults" offers; 0: the installed
    // default set.
    void setDefaultsYear(int year);
    int defaultsYear() const;

    const std::vector<NiRate>& rows() const { return m_rows; }
    int currentIndex() const { return m_index; }  // -1 when there is no row
    bool renewing() const { return m_renewing; }

    static QString editWarning();

public Q_SLOTS:
    void loadDefaults();
    void renewOrSave();  // "Renew NI Rates" / "Save New NI Rates"
    void cancelRenewal();
    // "Carry Forward": the latest rates to the defaults year (or this year).
    void carryForward();
    void moveFirst();
    void movePrior();
    void moveNext();
    void moveLast();
    void reject() override;  // Close, Escape and the window's close box

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The effective date and the rates laid out by category.
    QGridLayout* buildRateGrid();
    void readRows(const QDate& select);
    bool moveTo(int index);
    void showRow();
    void updateControls();
    void fieldEdited(int field);
    std::optional<NiRate> rowFromFields(const NiRate& base, bool allFields);
    bool postEdits();
    bool saveRenewal();
    void refused(const InvalidRate& e);

    db::Database& m_db;
    NiRateRepository m_repo;
    bool m_loadAtOnce;
    bool m_shownOnce = false;
    bool m_renewing = false;
    bool m_filling = false;
    bool m_editConfirmed = false;
    std::vector<NiRate> m_rows;
    int m_index = -1;
    int m_indexBeforeRenewal = -1;
    std::set<int> m_dirty;  // 0: the date; 1 + k: kNiColumns[k]

    QLineEdit* m_date;
    std::array<QLineEdit*, kNiColumns.size()> m_amounts{};
    QLabel* m_position;
    QLabel* m_setStatus;  // where the shown set came from
    QPushButton* m_carry;
    QPushButton* m_first;
    QPushButton* m_prior;
    QPushButton* m_next;
    QPushButton* m_last;
    QPushButton* m_renew;
    QPushButton* m_cancelRenewal;
    QPushButton* m_loadDefaults;
    QSpinBox* m_year;
    QPushButton* m_close;
};

}  // namespace lark::payroll
