#pragma once
// TaxBandsWindow, "Tax Bands": the dated sets of one band type ("Single" or
// "Married"). A navigator moves between the effective dates; the grid shows
// the bands of the selected date ("From", "To", "Rate", "Rebate").
//
// - Editing a band that was already stored asks first (warning, Yes/Cancel);
//   every change is stored at once with the selected date and the window's
//   band type, and the list is read again. A change the rate checks refuse
//   (RateChecks.h: a rate outside 0-100 %, a negative amount, To below From,
//   bands that overlap) is told through the Prompter and stored not at all;
//   the row keeps what was typed until it is put right.
// - "Add Band" adds an empty band on the first income above the set's
//   highest To, so that it overlaps no other.
// - "Renew Tax Bands" starts a new set: type its date, then "Save New Tax
//   Bands" stores a first band of 0 and shows the new set for editing;
//   "Cancel Renewal" drops it. A window without any set starts a renewal.
// - "Load Defaults" reads <T>tax.lrk (program folder, else the installed
//   set of the year in "Defaults of", or the installed default set when no
//   year is chosen), checks the whole file, asks before overwriting a set of
//   the same date, and replaces the set in one transaction.
// - "Computation" (cmbBandType) switches the window to another band type:
//   the known computations and every one the table holds.
// - Closing during a renewal asks "Save Changes ?".
//
// Opened with loadDefaultsAtOnce (the year wizard does), the window runs
// "Load Defaults" as soon as it is shown.

#include "database/Database.h"
#include "payroll/RateTables.h"

#include <QDate>
#include <QDialog>
#include <QList>

#include <set>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QPushButton;
class QTableWidget;

namespace lark::payroll {

class TaxBandsWindow : public QDialog {
    Q_OBJECT
public:
    TaxBandsWindow(db::Database& db, const QString& bandType, QWidget* parent = nullptr, bool loadDefaultsAtOnce = false);

    const QString& bandType() const { return m_type; }
    // The year whose installed set "Load Defaults" offers; 0: the installed
    // default set.
    void setDefaultsYear(int year);
    int defaultsYear() const;
    // Shows the sets of another computation (not during a renewal).
    void setBandType(const QString& bandType);
    const QList<QDate>& dates() const { return m_dates; }
    QDate selectedDate() const;  // null when there is none (or during a renewal)
    bool renewing() const { return m_renewing; }
    const std::vector<TaxBand>& shownBands() const { return m_bands; }

    static QString editWarning();

public Q_SLOTS:
    void loadDefaults();
    void renewOrSave();  // "Renew Tax Bands" / "Save New Tax Bands"
    void cancelRenewal();
    // "Carry Forward": the latest bands of every computation to the
    // defaults year (or this year).
    void carryForward();
    void addBand();
    void deleteBand();
    void moveFirst();
    void movePrior();
    void moveNext();
    void moveLast();
    void reject() override;  // Close, Escape and the window's close box

protected:
    void showEvent(QShowEvent* e) override;

private:
    void startRenewal();
    bool saveRenewal();
    void readDates(const QDate& select);
    void moveTo(int index);
    void showBands();
    void updateControls();
    bool mayEdit(int row);
    void cellChanged(int row, int column);

    db::Database& m_db;
    TaxBandRepository m_repo;
    QString m_type;
    bool m_loadAtOnce;
    bool m_shownOnce = false;
    bool m_renewing = false;
    bool m_filling = false;
    QList<QDate> m_dates;
    int m_index = -1;
    QDate m_dateBeforeRenewal;
    std::vector<TaxBand> m_bands;
    std::set<int> m_fresh;   // bands added in this window: no question to edit them
    int m_confirmedId = 0;   // the stored band the user agreed to edit

    QLabel* m_title;
    QComboBox* m_types;
    QSpinBox* m_year;
    QLineEdit* m_date;
    QLabel* m_position;
    QLabel* m_setStatus;  // where the shown set came from
    QPushButton* m_carry;
    QTableWidget* m_grid;
    QPushButton* m_first;
    QPushButton* m_prior;
    QPushButton* m_next;
    QPushButton* m_last;
    QPushButton* m_add;
    QPushButton* m_delete;
    QPushButton* m_renew;
    QPushButton* m_cancelRenewal;
    QPushButton* m_loadDefaults;
    QPushButton* m_close;
};

}  // namespace lark::payroll
