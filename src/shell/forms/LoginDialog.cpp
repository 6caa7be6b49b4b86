#include "shell/forms/LoginDialog.h"

#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace lark::shell {
namespace {
int g_flashInterval = 200;
}

void LoginDialog::setFlashInterval(int ms) { g_flashInterval = ms; }

LoginDialog::LoginDialog(UserAccounts& accounts, QWidget* parent) : QDialog(parent), m_accounts(accounts)
{
    setObjectName(QStringLiteral("frmPass"));
    setWindowTitle(QStringLiteral("LARK - Login"));
    setModal(true);
    m_userLabel = new QLabel(QStringLiteral("User Name"), this);
    m_userLabel->setObjectName(QStringLiteral("lblUser"));
    m_passLabel = new QLabel(QStringLiteral("Password"), this);
    m_passLabel->setObjectName(QStringLiteral("lblPass"));
    m_verifyLabel = new QLabel(QStringLiteral("Verify Password"), this);
    m_verifyLabel->setObjectName(QStringLiteral("lblVerify"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("edtUser"));
    m_user->setMaxLength(25);
    m_pass = new QLineEdit(this);
    m_pass->setObjectName(QStringLiteral("edtPass"));
    m_pass->setEchoMode(QLineEdit::Password);
    m_verify = new QLineEdit(this);
    m_verify->setObjectName(QStringLiteral("edtVerify"));
    m_verify->setEchoMode(QLineEdit::Password);
    for (QLabel* l : {m_userLabel, m_passLabel, m_verifyLabel})
        l->setMinimumWidth(150);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_change = new QPushButton(QStringLiteral("Change Password"), this);
    m_change->setObjectName(QStringLiteral("btnChangePass"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(m_userLabel, 0, 0);
    grid->addWidget(m_user, 0, 1);
    grid->addWidget(m_passLabel, 1, 0);
    grid->addWidget(m_pass, 1, 1);
    grid->addWidget(m_verifyLabel, 2, 0);
    grid->addWidget(m_verify, 2, 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(buttonRow({m_change}, {m_ok, m_cancel}));
    setMinimumWidth(420);
    setVerifyShown(false);

    m_flashTimer = new QTimer(this);
    connect(m_flashTimer, &QTimer::timeout, this, [this] {
        const bool shown = m_flashTicks % 2 == 1;
        m_flashLabel->setVisible(shown);
        m_flashBox->setVisible(shown);
        if (--m_flashTicks > 0)
            return;
        m_flashTimer->stop();
        m_flashLabel->setText(m_flashRestore);
        m_flashLabel->show();
        m_flashBox->show();
        for (QWidget* w : {static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_pass),
                           static_cast<QWidget*>(m_verify), static_cast<QWidget*>(m_ok),
                           static_cast<QWidget*>(m_change), static_cast<QWidget*>(m_cancel)})
            w->setEnabled(true);
        if (!m_changingUser.isEmpty()) {  // still changing: the name and OK stay held
            m_user->setEnabled(false);
            m_ok->setEnabled(m_change->text() != u"Accept");
        }
        m_flashBox->setFocus();
        m_flashBox->selectAll();
    });

    connect(m_ok, &QPushButton::clicked, this, &LoginDialog::btnOKClick);
    connect(m_pass, &QLineEdit::returnPressed, this, [this] {
        if (m_ok->isEnabled())
            btnOKClick();
    });
    connect(m_change, &QPushButton::clicked, this, &LoginDialog::btnChangePassClick);
    connect(m_cancel, &QPushButton::clicked, this, &LoginDialog::btnCancelClick);
}

bool LoginDialog::flashing() const { return m_flashTimer->isActive(); }

void LoginDialog::clearPassword() { m_pass->clear(); }

void LoginDialog::setVerifyShown(bool shown)
{
    m_verifyLabel->setVisible(shown);
    m_verify->setVisible(shown);
}

void LoginDialog::flash(QLabel* label, QLineEdit* box, const QString& text, int times)
{
    m_flashLabel = label;
    m_flashBox = box;
    m_flashRestore = label->text();
    label->setText(text);
    m_flashTicks = times * 2;
    for (QWidget* w : {static_cast<QWidget*>(m_user), static_cast<QWidget*>(m_pass), static_cast<QWidget*>(m_verify),
                       static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_change), static_cast<QWidget*>(m_cancel)})
        w->setEnabled(false);
    m_flashTimer->start(g_flashInterval);
}

bool LoginDialog::passwordAccepted(const QString& user, const QString& password)
{
    LoginResult r;
    try {
        r = m_accounts.checkPassword(user, password);
    } catch (const std::exception& e) {
        showError(e);
        return false;
    }
    if (r.outcome == LoginOutcome::NoFingerprintReader)
        prompter().error(r.message);
    if (r.outcome != LoginOutcome::Ok)
        return false;
    m_rights = r.user.rights();
    return true;
}

void LoginDialog::btnOKClick()
{
    m_rights = UserRights();
    if (!m_accounts.find(m_user->text())) {
        flash(m_userLabel, m_user, QStringLiteral("Unrecognized ID"), 7);
        return;
    }
    if (!passwordAccepted(m_user->text(), m_pass->text())) {
        flash(m_passLabel, m_pass, QStringLiteral("Incorrect Password/ID"), 6);
        return;
    }
    accept();
}

void LoginDialog::btnChangePassClick()
{
    if (m_user->text().trimmed().isEmpty()) {
        prompter().error(QStringLiteral("Not a Valid User Name !"));
        return;
    }
    if (m_change->text() == u"Change Password") {
        const QString user = m_user->text();
        if (!passwordAccepted(user, m_pass->text())) {
            flash(m_passLabel, m_pass, QStringLiteral("Incorrect Password/ID"), 6);
            return;
        }
        m_rights = UserRights();  // proving the password is not logging in
        m_changingUser = m_accounts.find(user)->userId;
        setVerifyShown(true);
        m_ok->setEnabled(false);
        m_user->setEnabled(false);
        m_change->setText(QStringLiteral("Accept"));
        m_pass->clear();
        m_verify->clear();
        m_pass->setFocus();
        return;
    }
    if (m_pass->text() != m_verify->text()) {
        flash(m_verifyLabel, m_verify, QStringLiteral("Password Not Verified"), 6);
        return;
    }
    try {
        m_accounts.setPassword(m_changingUser, m_pass->text());
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    setVerifyShown(false);
    m_ok->setEnabled(true);
    m_change->setText(QStringLiteral("Change Password"));
    m_changingUser.clear();
    m_user->setEnabled(true);
    m_pass->setFocus();
}

void LoginDialog::btnCancelClick()
{
    if (m_change->text() == u"Accept") {
        setVerifyShown(false);
        m_ok->setEnabled(true);
        m_change->setEnabled(true);
        m_change->setText(QStringLiteral("Change Password"));
        m_changingUser.clear();
        m_pass->clear();
        m_pass->setFocus();
        return;
    }
    m_rights = UserRights();
    reject();
}

PassAuthenticator::PassAuthenticator(const Settings& settings, FingerprintReader* reader, QWidget* parent)
    : m_settings(settings), m_reader(reader), m_parent(parent)
{
}

std::optional<UserRights> PassAuthenticator::logIn(db::Database& pay)
{
    UserAccounts accounts(pay, m_settings, m_reader);
    if (!accounts.hasUsers())
        return UserRights::administrator();
    LoginDialog dialog(accounts, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.rights();
}

}  // namespace lark::shell
