#include "attendance/forms/TimeSpaceConfigWindow.h"

#include "core/Prompter.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lark::attendance {

TimeSpaceConfigWindow::TimeSpaceConfigWindow(Settings& settings, SecretStore& secrets, const QString& backend,
                                             QWidget* parent)
    : QDialog(parent), m_settings(settings), m_secrets(secrets)
{
    setObjectName(QStringLiteral("frmSpicaConfig"));
    setWindowTitle(QStringLiteral("Time & Space Configuration"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto box = [this](const char* name, int length, bool secret) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(length);
        e->setMinimumWidth(220);
        if (secret)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    m_appUser = box("edtAppUser", 40, false);
    m_appPass = box("edtAppPass", 100, true);
    m_dbUser = box("edtDBUser", 40, false);
    m_dbPass = box("edtDBPass", 100, true);
    form->addRow(QStringLiteral("Application User Name"), m_appUser);
    form->addRow(QStringLiteral("Application Password"), m_appPass);
    form->addRow(QStringLiteral("DB User Name"), m_dbUser);
    form->addRow(QStringLiteral("DB Password"), m_dbPass);
    layout->addLayout(form);

    m_backend = new QLabel(QStringLiteral("Connected through: ") + backend, this);
    m_backend->setObjectName(QStringLiteral("lblBackend"));
    m_backend->setWordWrap(true);
    QFont bold = m_backend->font();
    bold.setBold(true);
    m_backend->setFont(bold);
    layout->addWidget(m_backend);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &TimeSpaceConfigWindow::btnOKClick);
    connect(cancel, &QPushButton::clicked, this, &TimeSpaceConfigWindow::btnCancelClick);
    layout->addWidget(buttons);
}

bool TimeSpaceConfigWindow::loadValues()
{
    try {
        const TimeSpaceSettings s = loadTimeSpaceSettings(m_settings, m_secrets);
        m_appUser->setText(s.appUser);
        m_appPass->setText(s.appPassword);
        m_dbUser->setText(s.dbUser);
        m_dbPass->setText(s.dbPassword);
        return true;
    } catch (const Error& e) {
        showError(e);
        return false;
    }
}

void TimeSpaceConfigWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    loadValues();
}

void TimeSpaceConfigWindow::btnOKClick()
{
    try {
        saveTimeSpaceSettings(m_settings, m_secrets,
                              {m_appUser->text(), m_appPass->text(), m_dbUser->text(), m_dbPass->text()});
    } catch (const Error& e) {
        showError(e);  // the typed values stay for another try
        return;
    }
    if (loadValues())
        accept();
}

void TimeSpaceConfigWindow::btnCancelClick()
{
    loadValues();
    reject();
}

}  // namespace lark::attendance
