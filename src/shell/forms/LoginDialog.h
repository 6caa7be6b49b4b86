#pragma once
// The log-in dialog: user name and password, the fingerprint check when a
// user requires one, and changing one's password in two steps.

#include "shell/Login.h"
#include "shell/Users.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace lark::shell {

class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(UserAccounts& accounts, QWidget* parent = nullptr);

    // The user who logged in (after a result of Accepted).
    const UserRights& rights() const { return m_rights; }
    void clearPassword();
    bool flashing() const;
    // Time a flash shows or hides its label (200 ms; tests shorten it).
    static void setFlashInterval(int ms);

public Q_SLOTS:
    void btnOKClick();
    void btnChangePassClick();
    void btnCancelClick();

private:
    // Shows `text` in place of `label`'s caption and blinks it with `box`
    // `times` times, holding input meanwhile; then focuses `box`.
    void flash(QLabel* label, QLineEdit* box, const QString& text, int times);
    void setVerifyShown(bool shown);
    bool passwordAccepted(const QString& user, const QString& password);

    UserAccounts& m_accounts;
    UserRights m_rights;
    QString m_changingUser;

    QLabel* m_userLabel;
    QLabel* m_passLabel;
    QLabel* m_verifyLabel;
    QLineEdit* m_user;
    QLineEdit* m_pass;
    QLineEdit* m_verify;
    QPushButton* m_ok;
    QPushButton* m_change;
    QPushButton* m_cancel;
    QTimer* m_flashTimer;
    int m_flashTicks = 0;
    QLabel* m_flashLabel = nullptr;
    QLineEdit* m_flashBox = nullptr;
    QString m_flashRestore;
};

// The log-in of the payroll program: nobody is asked when the company has no
// users; otherwise the dialog is shown.
class PassAuthenticator : public Authenticator {
public:
    PassAuthenticator(const Settings& settings, FingerprintReader* reader, QWidget* parent = nullptr);
    std::optional<UserRights> logIn(db::Database& pay) override;

private:
    const Settings& m_settings;
    FingerprintReader* m_reader;
    QWidget* m_parent;
};

}  // namespace lark::shell
