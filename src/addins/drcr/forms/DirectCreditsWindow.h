#pragma once
// The direct credits window of lkaDRCR: choose a processed run, the bank's
// format and the payment date, give the employer's bank values, and write
// the bank's files; the results are listed, then (with no error lines) the
// files are packed and the report by bank is shown.
//
// Widgets by objectName: cbYear, cbFrequency, cbRunNo, edtPayDate,
// cbBankFormat, edtBankCode, edtAcNo, edtSubID, edtDestination, edtPassword,
// edtTransText, btnOK, btnCancel.

#include "addins/drcr/DirectCredits.h"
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

private:
    void loadRuns();
    void updateOk();
    void saveSettings();
    void ok();

    db::Database& m_db;
    QString m_settingsPath;
    SecretStore& m_secrets;
    QString m_keptPassword;
    QComboBox* m_year = nullptr;
    QComboBox* m_frequency = nullptr;
    QComboBox* m_run = nullptr;
    DateBox* m_payDate = nullptr;
    QComboBox* m_format = nullptr;
    QLineEdit* m_bankCode = nullptr;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_subId = nullptr;
    QLineEdit* m_folder = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace lark::drcr
