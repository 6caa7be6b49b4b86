#pragma once
// The cheque printing window of lkachq: choose a final run, the payment date
// and the bank's cheque form, all employees or one, and print one cheque per
// employee (with manual feed the clerk is asked to insert each cheque
// first), preview them, or write them to a PDF file. The form and the X/Y
// offsets are kept in larkchq.ini: written when an offset box is left or the
// form is changed. Employees whose net pay cannot be a cheque are listed
// after the cheques are made.
//
// Widgets by objectName: cbYear, cbFrequency, cbRunNo, edtPayDate, cbChqType,
// chkAllEmployees, edtEmpNo, lblEmpName, edtChequesNeeded, chkManualFeed,
// spnX, spnY, btnOK, btnPreview, btnPdf, btnCancel.

#include "addins/chq/Cheques.h"
#include "reports/PageModel.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QSpinBox;
class QPushButton;

namespace lark {
class DateBox;
}

namespace lark::chq {

class ChequeWindow : public QDialog {
    Q_OBJECT
public:
    ChequeWindow(db::Database& db, QString settingsPath, QWidget* parent = nullptr);

    // The printer cheques go to (the program's shared one); without one each
    // cheque makes its own job on the payroll printer.
    void setPrinter(QPrinter* printer) { m_printer = printer; }

    // Prints one cheque page, false with the reason in *error; the preview
    // window. Both replaceable for tests.
    std::function<bool(const reports::Page&, QString* error)> printPage;
    std::function<void(reports::PageModel)> showPreview;

    // The cheques of the current choice (refusals not yet told).
    ChequeRun chequeRun();

private:
    payroll::Frequency frequency() const;
    void loadRuns();
    void lookUpEmployee();
    void recount();
    void updateOk();
    void saveSettings();
    void tellRefused(const ChequeRun& run);
    bool printOne(const reports::Page& page, QString* error);
    void print();
    void preview();
    void writePdf();

    db::Database& m_db;
    QString m_settingsPath;
    QPrinter* m_printer = nullptr;
    std::optional<int> m_empNo;  // the one employee chosen, when not all
    QComboBox* m_year = nullptr;
    QComboBox* m_frequency = nullptr;
    QComboBox* m_run = nullptr;
    DateBox* m_payDate = nullptr;
    QComboBox* m_layout = nullptr;
    QCheckBox* m_all = nullptr;
    QLineEdit* m_empBox = nullptr;
    QLabel* m_empName = nullptr;
    QLineEdit* m_needed = nullptr;
    QCheckBox* m_manualFeed = nullptr;
    QSpinBox* m_x = nullptr;
    QSpinBox* m_y = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_pdf = nullptr;
};

}  // namespace lark::chq
