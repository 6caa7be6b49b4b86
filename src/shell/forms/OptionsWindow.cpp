#include "shell/forms/OptionsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPrinterInfo>
#include <QVBoxLayout>

namespace lark::shell {

OptionsWindow::OptionsWindow(Settings& settings, QWidget* parent, std::optional<QStringList> printers)
    : QDialog(parent), m_settings(settings), m_printers(std::move(printers))
{
    setObjectName(QStringLiteral("frmSysOpt"));
    setWindowTitle(QStringLiteral("LARK System Options"));
    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("cmbDefPrn"));
    m_printer->setMinimumWidth(280);
    m_disablePreview = new QCheckBox(QStringLiteral("Disable Reports Preview"), this);
    m_disablePreview->setObjectName(QStringLiteral("chkDisablePreview"));
    m_disablePreview->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("btnsClose"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Default Printer"), m_printer);
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(m_disablePreview);
    box->addWidget(buttons);
    loadPrinterList();
}

void OptionsWindow::loadPrinterList()
{
    const QStringList installed = m_printers ? *m_printers : QPrinterInfo::availablePrinterNames();
    m_printer->clear();
    m_printer->addItem(QStringLiteral("Windows Default"));
    m_printer->addItems(installed);
    const QString saved = m_settings.get(Keys::DefaultPrinter);
    // A printer that is no longer installed leaves no selection.
    m_printer->setCurrentIndex(m_printer->findText(saved));
    m_disablePreview->setChecked(m_settings.get(Keys::DisablePrintPreview));
}

void OptionsWindow::saveOptions()
{
    m_settings.set(Keys::DefaultPrinter, m_printer->currentText());
    m_settings.set(Keys::DisablePrintPreview, m_disablePreview->isChecked());
}

void OptionsWindow::showEvent(QShowEvent* e)
{
    loadPrinterList();
    QDialog::showEvent(e);
}

void OptionsWindow::done(int r)
{
    saveOptions();
    QDialog::done(r);
}

}  // namespace lark::shell
