#pragma once
// The employee window's "Employment Details" page (tsEmployment): the job,
// the dates, tax, N.I. and processing options, the salary panel and the
// punch-card number; and the rules of its boxes (the type's emphasis, the
// pay derived from the salary, the warnings on dates already processed).

#include "records/forms/EmployeePage.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace lark::records {

class EmploymentPage : public EmployeePage {
    Q_OBJECT
public:
    explicit EmploymentPage(EmployeeModel& model);

    void showRecord(const EmployeeRecord& r) override;
    bool readRecord(EmployeeRecord& r, FieldProblem& problem) const override;
    void applyMode() override;

    // The employment types, sections and departments (throws on a failed
    // read, the lists left as they were).
    void loadLookups();

    // The salary panel: the salary typed for a new employee, or the one in
    // force shown read only; the monthly, weekly and hourly pay derived.
    void setTypedSalary(const QString& text);
    QString typedSalary() const;
    void setSalaryInForce(const QString& text);
    void showDerivedPay();
    // Under the salary restriction the panel is covered and its boxes empty.
    void applyRights();

    void setBadgeShown(bool on);
    // The frequency code of the list ("M", "F", "W", "K").
    QString frequency() const;
    // In edit mode the engagement and termination dates are read only once
    // a finalised run has covered them.
    void enableDateBoxes();

    // Field rules, as the boxes run them.
    void engagementEntered();
    void engagementLeft();
    void terminationEntered();
    void terminationLeft();
    void badgeLeft();
    void enforcePttClicked();

Q_SIGNALS:
    // The termination date shown is set or empty (the header is coloured).
    void terminationShown(bool terminated);
    // A salary box was entered where the salary may not be typed in edit
    // mode; the user was told to use the salary history.
    void salaryRefused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildJob();
    QWidget* buildDates();
    QWidget* buildTax();
    QWidget* buildOptions();
    QWidget* buildSalary();
    void salaryEntered();
    // Stresses the tax boxes the employment type uses; with `userChange`
    // clears the ticks the type does not allow.
    void applyEmphasis(bool userChange);
    // Reads the lists again after a maintenance window, keeping the selections.
    void reloadLookupsKeeping();

    QComboBox *m_typ = nullptr, *m_sec = nullptr, *m_dep = nullptr, *m_frq = nullptr, *m_terms = nullptr;
    QComboBox* m_taxStat = nullptr;
    QSpinBox *m_taxRate = nullptr, *m_arrearsRate = nullptr;
    QDoubleSpinBox* m_weekHours = nullptr;
    QPushButton *m_btnSections = nullptr, *m_btnDepts = nullptr;
    QLabel *m_lblTaxStat = nullptr, *m_lblPrevEmol = nullptr, *m_lblPrevTax = nullptr, *m_lblTaxRate = nullptr;
    QWidget* m_badgePanel = nullptr;
    QWidget* m_salaryPanel = nullptr;
    QWidget* m_salaryBoxes = nullptr;
    QLabel* m_salaryCover = nullptr;
    QLineEdit *m_aSal = nullptr, *m_annSal = nullptr, *m_monthly = nullptr, *m_weekly = nullptr, *m_hourly = nullptr;
};

}  // namespace lark::records
