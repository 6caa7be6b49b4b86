#include "euro/forms/EuroWindow.h"

#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace lark::euro {

EuroCompanyChooser::EuroCompanyChooser(EuroConversion& conversion, QWidget* parent) : QDialog(parent), m_conversion(conversion)
{
    setObjectName(QStringLiteral("EuroCompanyChooser"));
    setWindowTitle(QStringLiteral("LARK Euro DATA Conversion  Module"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("LARK - Euro DATA Conversion Module"), this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    layout->addWidget(heading);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstCompanies"));
    layout->addWidget(m_list);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbConvert"));
    m_progress->setRange(0, 10);
    m_progress->setVisible(false);
    layout->addWidget(m_progress);
    m_update = new QPushButton(QStringLiteral("Update"), this);
    m_update->setObjectName(QStringLiteral("btnUpdate"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addLayout(buttonRow({}, {m_update, m_cancel}));
    resize(460, 360);

    connect(m_list, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(m_update, &QPushButton::clicked, this, [this] { updateSelected(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    reload();
}

void EuroCompanyChooser::reload()
{
    const QString current = m_list->currentItem() ? m_list->currentItem()->text() : QString();
    m_list->clear();
    try {
        for (const db::CompanyEntry& c : m_conversion.companies())
            m_list->addItem(c.name);
    } catch (const Error& e) {
        showError(e, windowTitle());
    }
    const auto found = m_list->findItems(current, Qt::MatchExactly);
    if (!found.isEmpty())
        m_list->setCurrentItem(found.first());
    updateButtons();
}

void EuroCompanyChooser::updateButtons() { m_update->setEnabled(m_list->count() > 0 && m_list->currentItem()); }

Outcome EuroCompanyChooser::updateSelected()
{
    if (!m_list->currentItem())
        return {};
    const QString name = m_list->currentItem()->text();
    m_update->setEnabled(false);
    m_cancel->setEnabled(false);
    m_progress->setValue(0);
    // The bar runs in steps of 10, one step per table.
    const Outcome outcome = m_conversion.convert(name, [this](int done, int total) {
        m_progress->setVisible(true);
        m_progress->setRange(0, 10 * std::max(total, 1));
        m_progress->setValue(10 * done);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    m_progress->setVisible(false);
    m_cancel->setEnabled(true);
    reload();
    return outcome;
}

}  // namespace lark::euro
