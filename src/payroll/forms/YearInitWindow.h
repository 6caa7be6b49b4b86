#pragma once
// YearInitWindow, "Initialise a Payroll Year": the year, the frequencies to
// initialise, the first Monday and week start of fortnightly and weekly pay
// and the first day of 4-weekly pay. OK runs the initialisation (questions
// and messages through the prompter) and closes the window unless it was
// refused before anything was written.

#include "database/Database.h"
#include "payroll/YearInit.h"

#include <QDialog>

class QCheckBox;
class QComboBox;

namespace lark {
class DateBox;
}

namespace lark::payroll {

class YearInitWindow : public QDialog {
    Q_OBJECT
public:
    explicit YearInitWindow(db::Database& db, QWidget* parent = nullptr);

    // Chooses the year (and moves the dates to its first Monday).
    void setYear(int year);
    int year() const;
    // What the controls hold.
    YearInitRequest request() const;
    // What the last OK did.
    const YearInitOutcome& outcome() const { return m_outcome; }

public Q_SLOTS:
    void btnOKClick();

private:
    void yearChanged();

    db::Database& m_db;
    YearInitOutcome m_outcome;
    QComboBox* m_year;
    QCheckBox* m_monthly;
    QCheckBox* m_fortnightly;
    QCheckBox* m_weekly;
    QCheckBox* m_fourWeekly;
    DateBox* m_fMonday;
    QComboBox* m_fStart;
    DateBox* m_wMonday;
    QComboBox* m_wStart;
    DateBox* m_kStart;
    QComboBox* m_kWeekStart;  // shown, not used: 4-weekly periods start on the day given
};

}  // namespace lark::payroll
