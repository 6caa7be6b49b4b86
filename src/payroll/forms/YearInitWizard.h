#pragma once
// YearInitWizard, "LARK - Begining of Year Wizard": the four steps of
// starting a payroll year, each marked "Done" (green) or "X" (red) from the
// company's record of that year (initYr.ini, see YearWizardRecord):
//   1. the year initialisation window (YearInitWindow, set to the year);
//   2. the NI rate window, loading its defaults at once;
//   3. and 4. the tax band window for "Single" and "Married", likewise;
//   5. the other tax computations the installation ships for the year
//      ("Parent", and from 2026 the computations by number of children),
//      loaded one after the other, asking before overwriting a set.
// The rate windows offer the installed set of the wizard's year; when the
// year has none installed, steps 2 to 4 first ask whether to carry the
// latest set forward to the year (recorded as carried, RateSets.h).
// Clicking a step that is done asks first; after the step's window closes
// the user confirms whether it succeeded, which sets the step's mark.
// When shown for a year whose periods exist but are not marked done, it
// offers to mark them without running the step.
//
// The year is the current calendar year; the shell keeps one wizard for the
// process and points it at the open company with setCompany().

#include "database/Database.h"
#include "payroll/YearWizardRecord.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

namespace lark::payroll {

class YearInitWizard : public QDialog {
    Q_OBJECT
public:
    // `companyCode` keys the record of the steps (a bureau's companies each
    // keep their own progress).
    YearInitWizard(db::Database& db, const QString& companyCode, QWidget* parent = nullptr);

    void setCompany(db::Database& db, const QString& companyCode);
    // The year the wizard starts (today's year unless set).
    void setYear(int year);
    int year() const { return m_year; }
    bool stepDone(WizardStep s) const;

public Q_SLOTS:
    void runStep(int step);  // 1 to 5, as the step buttons do

protected:
    void showEvent(QShowEvent* e) override;

private:
    void offerPeriodsDone();
    void record(WizardStep s, bool done);
    void redraw();

    db::Database* m_db;
    YearWizardRecord m_record;
    int m_year;
    QLabel* m_yearLabel;
    void loadOtherComputations();
    // Whether the installation (or the program folder) has the file of the
    // wizard's year; without it, the rate steps offer to carry the latest
    // set forward instead of opening the window.
    bool hasInstalledSet(const QString& fileName) const;

    std::array<QPushButton*, 5> m_steps{};
    std::array<QLabel*, 5> m_marks{};
};

}  // namespace lark::payroll
