#include "payroll/forms/EmployeeEdits.h"

#include "core/Prompter.h"

#include <QLineEdit>

namespace lark::payroll {

void EmployeeEditsDialog::empNoEntered()
{
    const QString text = m_empNoEdit->text().trimmed();
    if (text.isEmpty() || text.toInt() == m_empNo)
        return;
    if (!openEmployee(text.toInt()))
        m_empNoEdit->setText(m_empNo > 0 ? QString::number(m_empNo) : QString());
}

bool EmployeeEditsDialog::settleEdits()
{
    if (!m_dirty)
        return true;
    if (prompter().ask(MessageKind::Confirmation, QString::fromLatin1(kSaveEdits), Buttons::YesNo, windowTitle()) ==
        Answer::Yes)
        return save();
    m_dirty = false;
    return true;
}

}  // namespace lark::payroll
