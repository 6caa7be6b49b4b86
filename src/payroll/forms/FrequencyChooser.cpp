#include "payroll/forms/FrequencyChooser.h"

#include "payroll/Frequency.h"
#include "payroll/RunSelection.h"
#include "payroll/forms/FormSupport.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

namespace lark::payroll {

FrequencyChooser::FrequencyChooser(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelFrq"));
    setWindowTitle(kChooseFrequencyCaption);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstFrq"));
    for (Frequency f : kFrequencies) {
        auto* item = new QListWidgetItem(frequencyName(f), m_list);
        item->setData(Qt::UserRole, payroll::frequencyCode(f));
    }
    m_list->setCurrentRow(0);
    m_list->setFixedHeight(m_list->sizeHintForRow(0) * 4 + 2 * m_list->frameWidth() + 4);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(okCancelRow(this));
}

QString FrequencyChooser::frequencyCode() const
{
    if (result() != QDialog::Accepted || !m_list->currentItem())
        return {};
    return m_list->currentItem()->data(Qt::UserRole).toString();
}

QString FrequencyChooser::choose(QWidget* parent)
{
    FrequencyChooser dlg(parent);
    dlg.exec();
    return dlg.frequencyCode();
}

}  // namespace lark::payroll
