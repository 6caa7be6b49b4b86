#pragma once
// The direct credits window of lkaDRCR: choose a processed run, the bank's
// format and the payment date (for a SEPA file the requested execution
// date), give the employer's bank values, and make the bank's files. The
// results are listed; with no error line and at least one transfer the
// files are written whole (an existing file is replaced only after the
// question) and the report by bank is shown. A SEPA file takes the
// company's account from Company Details and its version from
// "SEPA Version"; the bank code, account, subscription ID and password are
// the fixed-width files' and are not used for it.
//
// Widgets by objectName: cbYear (the payroll years, this one included),
// cbFrequency, cbRunNo, edtPayDate, cbBankFormat, cbPain, edtBankCode,
// edtAcNo, edtSubID, edtDestination, edtPassword, edtTransText, btnOK,
// btnCancel.

#include "addins/drcr/BankFile.h"
#include "core/SecretStore.h"
#include "reports/PageModel.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lark {
class DateBox;
}

namespace lark::drcr {

class DirectCreditsWindow : public QDialog {
    Q_OBJECT
public:
    DirectCreditsWindow(db::Database& db, QString settingsPath, SecretStore& secrets, QWidget* parent = nullptr);

    // The results window ("LARK Direct Credits Results") and the report's
    // preview; replaceable for tests.
    std::function<void(const QStringList& lines)> showResults;
    std::function<void(reports::PageModel)> showReport;

    void done(int result) override;

protected:
    // Escape after the clerk typed something asks before closing.
    void keyPressEvent(QKeyEvent* e) override;

private:
    const BankFile* chosenFormat() const;
    void loadRuns();
    void updateOk();
    void saveSettings();
    void ok();

    db::Database& m_db;
    QString m_settingsPath;
    SecretStore& m_secrets;
    QString m_keptPassword;
    bool m_edited = false;
    QComboBox* m_year = nullptr;
    QComboBox* m_frequency = nullptr;
    QComboBox* m_run = nullptr;
    DateBox* m_payDate = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_pain = nullptr;
    QLineEdit* m_bankCode = nullptr;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_subId = nullptr;
    QLineEdit* m_folder = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace lark::drcr
