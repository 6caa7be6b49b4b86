#pragma once
// The FS5 window of lkafs5: choose a year and a month to compile (or keep)
// the month's return, type the receipt and payment details, and print the
// return and its breakdown. The run ranges are shown, and edited when
// [FS5] SelRunsEnabled allows it, in the run-range dialog.
//
// Widgets by objectName: cbYear, cbMonth, the computed boxes edtNoeft,
// edtNoept, edtEmolft, edtEmolpt, edtTaxFbv, edtTotalemol, edtTaxft, edtTaxpt,
// edtAtax, edtTotalTax, edtNI, edtTotNiTax; the typed edtRecno, edtRecdate,
// edtcno, edtPayDate with btnPost and btnCancelEdit; chkDraft, btnPrint,
// btnCancel and lblStatus. The run-range dialog is dlgRuns (edtFromM, edtToM,
// ..., edtToK).

#include "addins/fs5/Fs5Return.h"
#include "core/Settings.h"
#include "reports/PageModel.h"

#include <QDialog>

#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace lark::fs5 {

class Fs5Window : public QDialog {
    Q_OBJECT
public:
    Fs5Window(db::Database& db, const Settings& settings, QWidget* parent = nullptr);

    // The run-range dialog: shown with `ranges`, returns the eight boxes' texts
    // on OK or nothing when cancelled. Replaceable for tests.
    std::function<std::optional<QStringList>(const Fs5Ranges& ranges, bool editable)> askRanges;
    // Shows a report; by default a modal print preview. Replaceable for tests.
    std::function<void(reports::PageModel)> showReport;

    bool warned() const { return m_warned; }

    // Compiles, or keeps, the chosen month (both boxes set).
    void monthChosen();
    void print();
    void postPayment();
    void cancelPayment();

private:
    void showFigures();
    void setStatus(bool warnings);

    db::Database& m_db;
    const Settings& m_settings;
    Fs5Compiler m_compiler;
    QComboBox* m_year;
    QComboBox* m_month;
    std::map<QString, QLineEdit*> m_boxes;
    QLineEdit* m_recno;
    QLineEdit* m_recdate;
    QLineEdit* m_cno;
    QLineEdit* m_payDate;
    QCheckBox* m_draft;
    QPushButton* m_print;
    QLabel* m_status;
    std::optional<Fs5Ranges> m_ranges;
    bool m_warned = false;
};

// The run-range dialog "LARK - FS5" (modal); the eight boxes on OK.
std::optional<QStringList> showRunRanges(const Fs5Ranges& ranges, bool editable, QWidget* parent);

}  // namespace lark::fs5
