/*
 * Supplies the employee-number row and the checks a derived window runs before opening another
 * employee: he must be on file, and any held edits must be settled first.
 */
#include "payroll/forms/EmployeeEdits.h"

#include "core/Prompter.h"
#include "payroll/forms/RunEmployeePicker.h"
#include "payroll/forms/FormSupport.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

namespace lark::payroll {

QHBoxLayout* EmployeeEditsDialog::employeeRow(db::Database& db, const QString& findCaption, QWidget* shown)
{
    m_empNoEdit = new QLineEdit(this);
    m_empNoEdit->setObjectName(QStringLiteral("edtEmpNo"));
    m_empNoEdit->setValidator(new QIntValidator(0, 999999999, m_empNoEdit));
    m_empNoEdit->setMaximumWidth(100);
    auto* find = namedButton(this, "btnFind", findCaption);
    connect(m_empNoEdit, &QLineEdit::editingFinished, this, [this] {
        const QString text = m_empNoEdit->text().trimmed();
        // A blank box, or the employee already shown, does nothing. A refused number puts back the
        // one shown, or blanks the box when none is shown.
        if (text.isEmpty() || text.toInt() == m_empNo)
            return;
        if (!openEmployee(text.toInt()))
            m_empNoEdit->setText(m_empNo > 0 ? QString::number(m_empNo) : QString());
    });
    connect(find, &QPushButton::clicked, this, [this, &db] {
        const int emp = RunEmployeePicker::pick(db, this);
        // A pick of 0 or less means nothing was picked.
        if (emp > 0)
            openEmployee(emp);
    });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Employee No."), this));
    row->addWidget(m_empNoEdit);
    row->addWidget(find);
    row->addWidget(shown, 1);
    return row;
}

std::optional<QString> EmployeeEditsDialog::employeeToOpen(db::Database& db, int empNo)
{
    std::optional<QString> name;
    try {
        name = employeeOnFile(db, empNo);
    } catch (const Error& e) {
        showError(e);
        return std::nullopt;
    }
    if (!name) {
        prompter().warning(QString::fromLatin1(kEmployeeNotOnFile));
        return std::nullopt;
    }
    // Re-opening the employee already shown keeps the held edits without asking.
    if (empNo != m_empNo && !settleEdits())
        return std::nullopt;
    return name;
}

bool EmployeeEditsDialog::settleEdits()
{
    if (!m_dirty)
        return true;
    if (prompter().ask(MessageKind::Confirmation, QString::fromLatin1(kSaveEdits), Buttons::YesNo, windowTitle()) ==
        Answer::Yes)
        return save();
    // No clears the dirty flag and lets the caller go on.
    m_dirty = false;
    return true;
}

}  // namespace lark::payroll
