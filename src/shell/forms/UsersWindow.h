#pragma once
// The user set-up window and the menu security window.

#include "shell/Users.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace lark::shell {

// Users of the company: the list (never their passwords), and the editor
// below it. A password typed here replaces the user's; left empty it keeps
// the one he has.
class UsersWindow : public QDialog {
    Q_OBJECT
public:
    UsersWindow(UserAccounts& accounts, FingerprintReader* reader, QWidget* parent = nullptr);

    void refresh();

public Q_SLOTS:
    void btnInsertClick();
    void btnPostClick();
    void btnDeleteClick();
    void btnCancelClick();
    void btnCaptureFPClick();

private:
    void showRow(int row);

    UserAccounts& m_accounts;
    FingerprintReader* m_reader;
    QList<UserRecord> m_users;
    QString m_editing;  // UserId of the row being edited; empty for a new one
    QTableWidget* m_grid;
    QLineEdit* m_id;
    QLineEdit* m_password;
    QComboBox* m_level;
    QCheckBox* m_reqFP;
    QCheckBox* m_salary;
    QCheckBox* m_directCredit;
    QPushButton* m_capture;
};

// The security level of every registered menu item.
class MenuSecurityWindow : public QDialog {
    Q_OBJECT
public:
    explicit MenuSecurityWindow(db::Database& db, QWidget* parent = nullptr);

public Q_SLOTS:
    void btnPostClick();

private:
    db::Database& m_db;
    QList<MenuSecurityRow> m_rows;
    QTableWidget* m_grid;
};

}  // namespace lark::shell
