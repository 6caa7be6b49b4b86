#pragma once
// NiReconciliationWindow, "N.I. Break-Down Check Routine" (main menu "N.I. B/Down
// System Check"): checks the NI break-down of the final runs of a year and
// frequency (NiBreakdownCheck) and, with "Repair on Errors Found", writes
// the missing rows. Only users of the highest level open it (see
// installTaxNiCommands).

#include "core/Settings.h"
#include "database/Database.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace lark::payroll {

class NiReconciliationWindow : public QDialog {
    Q_OBJECT
public:
    // larkset.ini of the program folder gives the run settings the engine
    // reads (the bonus in the NI basis).
    explicit NiReconciliationWindow(db::Database& db, QWidget* parent = nullptr);

    QStringList errors() const;  // the lines of the list
    QString status() const;

public Q_SLOTS:
    void check();

private:
    db::Database& m_db;
    Settings m_settings;
    QSpinBox* m_year;
    QComboBox* m_frq;
    QPushButton* m_check;
    QCheckBox* m_repair;
    QListWidget* m_errors;
    QLabel* m_status;
    QPushButton* m_close;
};

}  // namespace lark::payroll
