#pragma once
// RunChooser, captioned kChooseRunCaption (or the caller's caption): a
// frequency, a year and one of that year's processed runs; below them, the
// rate sets carried forward to the year ("N.I. rates of 2025 carried
// forward"), when any were.
// RunDepartmentChooser adds a department and a section, each with "All".
//
// OK with a list left empty says which (runChoiceProblem) and keeps the
// dialog open.

#include "database/Database.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;

namespace lark::payroll {

// A run chosen in a dialog; runNo 0 means cancelled.
struct rPaySel {
    QString frq;
    int year = 0;
    int runNo = 0;
    bool cancelled() const { return runNo == 0; }
};

class RunChooser : public QDialog {
    Q_OBJECT
public:
    explicit RunChooser(db::Database& db, QWidget* parent = nullptr, const QString& caption = {});

    // The choice once accepted; runNo 0 otherwise.
    rPaySel selection() const;
    static rPaySel choose(db::Database& db, QWidget* parent = nullptr, const QString& caption = {});

public Q_SLOTS:
    void accept() override;

protected:
    QFormLayout* form() const { return m_form; }
    db::Database& database() const { return m_db; }

private Q_SLOTS:
    void fillRuns();

private:
    db::Database& m_db;
    QFormLayout* m_form;
    QComboBox* m_frq;
    QComboBox* m_year;
    QComboBox* m_run;
    QLabel* m_rateNotes;  // sets carried forward to the year (RateSets.h)
};

// The department and section of a selection; id 0 with all = true when "All"
// is ticked.
struct rPaySelDepSec {
    rPaySel run;
    bool allDepartments = true;
    int depId = 0;
    bool allSections = true;
    int secId = 0;
};

class RunDepartmentChooser : public RunChooser {
    Q_OBJECT
public:
    explicit RunDepartmentChooser(db::Database& db, QWidget* parent = nullptr, const QString& caption = {});

    rPaySelDepSec selectionDepSec() const;
    static rPaySelDepSec choose(db::Database& db, QWidget* parent = nullptr, const QString& caption = {});

private:
    QComboBox* m_dep;
    QCheckBox* m_allDep;
    QComboBox* m_sec;
    QCheckBox* m_allSec;
};

}  // namespace lark::payroll
