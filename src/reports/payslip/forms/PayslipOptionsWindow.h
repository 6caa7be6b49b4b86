#pragma once
// PayslipOptionsWindow, "Payslip Options": who prints (all employees or a range),
// how (one or two payslips a sheet, watermark, address, bold), which
// payslips are left out (zero net pay, employees with an e-mail address),
// e-mail after the preview, the leave lines, signatures, a comment and the
// minimum number of lines.
//
// Widgets by objectName: edtEmpFrom, edtEmpTo, chkAllEmp, edtPayDate,
// chkoneperpage, chkwater, chkemail, chkPrintZeroPay, chkSickLeave,
// chkSpecLeave, chkLveAllYr, chkBold, chkAddress, chkExcludeIfEmail,
// chkSign1..chkSign4, memNote, chkFR, edtMinLines, btnOK, btnCancel; the
// company's e-mail settings cboAttach (PDF or picture), cboPassword (what
// protects the PDF) and btnEmpPassword; the check of what the run's
// payslips lack, memCheck; the window is frmPayslipOp.
//
// While "Send E-Mail After Preview" is ticked, "Print One Payslip per Page"
// and "Print Water Mark" are ticked and stay so, and "Exclude Employees
// with Valid e-Mail Address" is cleared; un-ticking the e-mail box clears
// the first two again. Ticking a signature ticks one payslip per page.

#include "core/Settings.h"
#include "reports/payslip/PayslipOptions.h"
#include "reports/payslip/PayslipSettings.h"
#include "reports/payslip/PayslipVariants.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QLineEdit;
class QPlainTextEdit;

namespace lark::reports::payslip {

inline constexpr int kMaxCommentLength = 150;

class PayslipOptionsWindow : public QDialog {
    Q_OBJECT
public:
    // "Min. Lines" starts from larkset.ini [PaySlip] minlines.
    explicit PayslipOptionsWindow(const Settings& settings, QWidget* parent = nullptr);

    // One employee: his number in both boxes, "All" cleared.
    void setEmployee(int empNo);
    // "Pay Date" (today until set; the run's end date when the run is known).
    void setPayDate(const QDate& date);
    // A customer's layout: the boxes it forces are set and disabled (Lombard:
    // one per page on; e-mail, signatures, sick and special leave and the
    // watermark off; "Pay Date" editable for the cheque. Brennan: address,
    // e-mail exclusion, whole-year leave and "Min. Lines" not used).
    void setVariant(PayslipVariant variant);
    // The choices as they stand (a box that is not a number counts as 0;
    // "Min. Lines" that is not a whole number as 17).
    PayslipOptions options() const;

    // The company's e-mail settings, shown and as chosen (the secrets key
    // is carried through unchanged).
    void setMailSettings(const PayslipMailSettings& settings);
    PayslipMailSettings mailSettings() const;
    // The items the run's payslips lack data for ("Nothing is missing."
    // when the list is empty).
    void setCheck(const QStringList& lines);
    // What "Employee Password..." does; the button is disabled without one.
    void setPasswordCommand(std::function<void()> command);

public Q_SLOTS:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void chkAllEmpClick();
    void chkemailClick();
    void optionClick();
    void signatureClick(bool checked);
    void chkoneperpageToggled(bool checked);
    void memNoteChange();

private:
    bool checkEmployeeBox(QLineEdit* box);
    void fixMinLines();

    QLineEdit* m_empFrom;
    QLineEdit* m_empTo;
    QCheckBox* m_allEmp;
    QLineEdit* m_payDate;
    QCheckBox* m_onePerPage;
    QCheckBox* m_water;
    QCheckBox* m_email;
    QCheckBox* m_zeroPay;
    QCheckBox* m_sick;
    QCheckBox* m_special;
    QCheckBox* m_wholeYear;
    QCheckBox* m_bold;
    QCheckBox* m_address;
    QCheckBox* m_excludeIfEmail;
    QCheckBox* m_sign[4];
    QPlainTextEdit* m_note;
    QCheckBox* m_fontRatio;
    QLineEdit* m_minLines;
    QComboBox* m_attach;
    QComboBox* m_password;
    QPushButton* m_empPassword;
    QPlainTextEdit* m_check;
    QString m_secretsKey;
    std::function<void()> m_passwordCommand;
    bool m_checking = false;
};

}  // namespace lark::reports::payslip
