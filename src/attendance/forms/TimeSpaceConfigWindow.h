#pragma once
// "Time & Space Configuration": the application user name and password the
// attendance product's control logs on with, and the user name and password
// of its database. Showing it loads the stored values; OK stores them (the
// passwords in the secret store) and shows what was stored; Cancel puts the
// stored values back. The client the installation reaches the product
// through is named on the window (the simulator says it is one).
//
// Widgets by objectName: edtAppUser, edtAppPass, edtDBUser, edtDBPass,
// lblBackend, btnOK, btnCancel.

#include "attendance/AttendanceSettings.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace lark::attendance {

class TimeSpaceConfigWindow : public QDialog {
    Q_OBJECT
public:
    // `backend` names the client of this installation (or says why none can be made).
    TimeSpaceConfigWindow(Settings& settings, SecretStore& secrets, const QString& backend, QWidget* parent = nullptr);

public Q_SLOTS:
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // False (the user told) when the stored values cannot be read.
    bool loadValues();

    Settings& m_settings;
    SecretStore& m_secrets;
    QLineEdit* m_appUser;
    QLineEdit* m_appPass;
    QLineEdit* m_dbUser;
    QLineEdit* m_dbPass;
    QLabel* m_backend;
};

}  // namespace lark::attendance
