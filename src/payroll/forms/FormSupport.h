#pragma once
// Small pieces the payroll windows share: amounts as text, the year and
// frequency lists, named buttons, and a grid delegate that can refuse an
// edit before it starts and checks what is typed.

#include "core/Money.h"

#include <QComboBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QValidator>

#include <functional>

namespace lark::payroll {

// At least `minPlaces` decimals, more (up to four) when the amount has them:
// "8151.00", "0.15", "0.125".
QString amountText(Money m, int minPlaces = 2);

// "2001" .. the year after this one; `select` chosen when in the list.
void fillYears(QComboBox* box, int select = 0);
// "Monthly", "Fortnightly", "Weekly", "4-Weekly" with their codes as item data.
void fillFrequencies(QComboBox* box);

QPushButton* namedButton(QWidget* parent, const char* objectName, const QString& caption);

// Accepts amounts as Money::parse does (sign, grouping, four decimals).
class AmountValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// A delegate whose editors may be refused (`mayEdit` returns false: no
// editor) and which gives each column's editor a validator.
class GuardedDelegate : public QStyledItemDelegate {
public:
    using Gate = std::function<bool(const QModelIndex&)>;
    using ValidatorFor = std::function<QValidator*(const QModelIndex&, QObject* parent)>;
    GuardedDelegate(Gate mayEdit, ValidatorFor validatorFor, QObject* parent);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Gate m_mayEdit;
    ValidatorFor m_validatorFor;
};

}  // namespace lark::payroll
