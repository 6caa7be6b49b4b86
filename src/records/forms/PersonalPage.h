#pragma once
// The employee window's "Personal Details" page (tsPersonal): identity,
// spouse, address and contact.

#include "records/forms/EmployeePage.h"

namespace lark::records {

class PersonalPage : public EmployeePage {
    Q_OBJECT
public:
    explicit PersonalPage(EmployeeModel& model);

    void showRecord(const EmployeeRecord& r) override;
    bool readRecord(EmployeeRecord& r, FieldProblem& problem) const override;
    void applyMode() override;

    QLineEdit* idCardBox() const { return m_fields.textBox(QStringLiteral("IDno")); }
    // Leaving the date of birth: a warning when its year is not the one
    // the ID card number carries.
    void checkBirthDate();

Q_SIGNALS:
    // The ID card box was left (the window checks the number is not another
    // employee's); the N.I. number box was left.
    void idCardLeft();
    void niNumberLeft();

private:
    QComboBox* m_sex = nullptr;
    QComboBox* m_status = nullptr;
};

// "Direct Credits Setup" (tsDirectCredits): the bank code, account name,
// account number (an IBAN, shown in groups of four, or the bank's own
// number of digits) and the bank's BIC, read only under the direct-credit
// restriction. A wrong IBAN or BIC is named before the row is saved.
class DirectCreditsPage : public EmployeePage {
    Q_OBJECT
public:
    explicit DirectCreditsPage(EmployeeModel& model);

    void showRecord(const EmployeeRecord& r) override;
    bool readRecord(EmployeeRecord& r, FieldProblem& problem) const override;
};

}  // namespace lark::records
