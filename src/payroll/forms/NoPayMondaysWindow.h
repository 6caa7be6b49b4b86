#pragma once
// The two windows of Mondays without NI (tblNoPayMon) for the current
// employee and run, opened from the run screen:
//
// - NoPayMondaysWindow, "Mondays without PAY" (button "No Pay Mondays"): unpaid
//   weeks; refuses a reduced-hours full-timer (type 5);
// - PartTimeNoNiWindow, "Part-Timers Mondays with No N.I." (button "Less than 8
//   Hours ?"): weeks of under 8 hours; only for reduced-hours full-timers.
//
// Both are headed "Current Process: " with the run's period and list its
// Mondays in a check list; the add button stores each ticked Monday (one
// already on file is refused with a warning). The grid shows the
// employee's rows of the period, or all of them from 1990 on with "Show All
// Records"; what is typed in it is held until "Save" (a date must be a
// Monday of the period or later), and closing with unsaved edits asks
// "Save Edits ?". The run screen processes the employee again afterwards.

#include "database/Database.h"
#include "payroll/Frequency.h"
#include "payroll/NiMondays.h"
#include "payroll/PayrollCalendar.h"

#include <QDialog>

#include <optional>
#include <set>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace lark::payroll {

class MondaysWithoutNiWindow : public QDialog {
    Q_OBJECT
public:
    enum class Kind { NoPay, Under8Hours };

    MondaysWithoutNiWindow(db::Database& db, Kind kind, Frequency f, int year, int runNo, int empNo, QWidget* parent);

    // An employee of the wrong kind, or a run that is final or missing, is
    // told why (warning) and the window does not open.
    int exec() override;
    // Why the window does not open; empty when it does.
    const QString& refusal() const { return m_refusal; }

    QList<QDate> mondays() const;          // of the check list
    void tick(const QDate& mon, bool on);  // in the check list
    std::vector<NoNiMonday> shownRows() const;
    bool hasUnsavedEdits() const { return !m_dirty.empty(); }

public Q_SLOTS:
    void addTicked();
    bool save();  // false when a row was refused
    void deleteRow();
    void reject() override;

private:
    void reload();
    void updateControls();

    db::Database& m_db;
    NoNiMondayRepository m_repo;
    Kind m_kind;
    int m_empNo;
    std::optional<PayrunRow> m_run;
    QString m_refusal;
    std::set<int> m_dirty;  // grid rows changed since the last save
    bool m_filling = false;

    QLabel* m_heading;
    QListWidget* m_mondays;
    QPushButton* m_add;
    QTableWidget* m_grid;
    QCheckBox* m_showAll;
    QPushButton* m_delete;
    QPushButton* m_save;
    QPushButton* m_close;
};

class NoPayMondaysWindow : public MondaysWithoutNiWindow {
    Q_OBJECT
public:
    NoPayMondaysWindow(db::Database& db, Frequency f, int year, int runNo, int empNo, QWidget* parent = nullptr)
        : MondaysWithoutNiWindow(db, Kind::NoPay, f, year, runNo, empNo, parent)
    {
    }
};

}  // namespace lark::payroll
