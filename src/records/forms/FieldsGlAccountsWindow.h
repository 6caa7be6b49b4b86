#pragma once
// The ledger account of each pay field, "Define Ledger A/Cs @ Field Level":
// the pay fields in their order with "Field Description" (read only) and
// "Ledger a/c No.", which alone can be edited (edit, post, cancel, refresh).
//
// Widgets by objectName: grdFields (a RecordGrid with the box edtGlac),
// btnClose.

#include "database/Database.h"
#include "records/Company.h"

#include <QDialog>

namespace lark::records {

class RecordGrid;

class FieldsGlAccountsWindow : public QDialog {
    Q_OBJECT
public:
    explicit FieldsGlAccountsWindow(db::Database& db, QWidget* parent = nullptr);
    RecordGrid* grid() const { return m_grid; }

protected:
    void done(int r) override;

private:
    FieldLedgerRepository m_repo;
    RecordGrid* m_grid;
};

}  // namespace lark::records
