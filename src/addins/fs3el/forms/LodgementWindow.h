#pragma once
// The FS3 electronic lodgement window of lkafs3EL: choose a year and a
// destination folder, "Create" writes the statements and contributions files
// of the year's stored statements, then the verifier reads them back and its
// check screen shows the totals in memory and on disk with its report.
//
// Widgets by objectName: cbYear, edtDestination, btnBrowse, lblStatus,
// btnCreate, btnCancel, btnAdvanced (">>" / "<<"), grpAdvanced with
// chkIgnoreSurname, chkIgnoreIDCard, chkIgnoreNINo. The check screen is
// dlgCheck with grdTotals and lstReport.

#include "addins/fs3el/Lodgement.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lark::fs3el {

// What the check screen shows.
struct Verification {
    Totals memory, disk;
    QStringList report;
};

// The check screen "ELECTRIONIC LODGEMENT DATA VERIFIER" (modal).
void showCheckScreen(const Verification& v, QWidget* parent);

class LodgementWindow : public QDialog {
    Q_OBJECT
public:
    LodgementWindow(db::Database& db, QWidget* parent = nullptr);

    // Shows the verification; by default the check screen. Replaceable for tests.
    std::function<void(const Verification&)> showVerification;

    void create();
    QString status() const;

private:
    void setStatus(const QString& text);

    db::Database& m_db;
    QComboBox* m_year;
    QLineEdit* m_destination;
    QLabel* m_status;
    QPushButton* m_create;
    QPushButton* m_advanced;
    QGroupBox* m_advancedBox;
    QCheckBox* m_ignoreSurname;
    QCheckBox* m_ignoreId;
    QCheckBox* m_ignoreNi;
};

}  // namespace lark::fs3el
