#pragma once
// The company window "Company Details" over the single tblCmp row.
//
// Widgets by objectName: edtCmpName, edtAddress, edtStreet, edtLocation,
// edtPostcode, edtTel, edtFax, edtEmail, edtTaxNo, edtPENo, edtVATNO,
// edtPrincipleNam, edtPrinciplePos, edtPrincipleID, edtBankName,
// edtBankBranch, edtBankAc, edtDebtorName, edtDebtorIBAN, edtDebtorBIC (the
// account credit transfers are paid from), rgEurState (the " Euro State " group) with
// rbEurState0..2, edtGlac (hidden), btnOK, btnCancel.

#include "database/Database.h"
#include "records/Company.h"

#include <QDialog>

#include <map>

class QLineEdit;
class QRadioButton;

namespace lark::records {

class CompanyWindow : public QDialog {
    Q_OBJECT
public:
    explicit CompanyWindow(db::Database& db, QWidget* parent = nullptr);

    bool hasChanges() const;
    // Writes the row; false (message shown) when it cannot be saved.
    bool post();
    CompanyRecord formRecord() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;

private:
    void load();
    void eurStateClicked(int state);

    CompanyRepository m_repo;
    CompanyRecord m_stored;
    std::map<QString, QLineEdit*> m_edits;
    QRadioButton* m_eur[3] = {};
    int m_shownState = 0;
    bool m_asked = false;
};

}  // namespace lark::records
