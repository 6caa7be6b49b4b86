#pragma once
// The sections and departments windows: a grid of "Code" and "Description"
// with a record navigator (no automatic editing). A delete is refused while
// a run's employee set-up names the code.
//
// Widgets by objectName: grdCodes (a RecordGrid: its table "grid", the
// navigator "nav" with nbFirst ... nbRefresh, the boxes edtCode and
// edtDescription), btnClose.

#include "database/Database.h"
#include "records/Company.h"

#include <QDialog>

namespace lark::records {

class RecordGrid;

class OrgCodesWindow : public QDialog {
    Q_OBJECT
public:
    OrgCodesWindow(db::Database& db, OrgCodeRepository::Kind kind, QWidget* parent = nullptr);
    RecordGrid* grid() const { return m_grid; }

protected:
    void done(int r) override;

private:
    OrgCodeRepository m_repo;
    RecordGrid* m_grid;
};

class SectionsWindow : public OrgCodesWindow {
    Q_OBJECT
public:
    explicit SectionsWindow(db::Database& db, QWidget* parent = nullptr);
};

class DepartmentsWindow : public OrgCodesWindow {
    Q_OBJECT
public:
    explicit DepartmentsWindow(db::Database& db, QWidget* parent = nullptr);
};

}  // namespace lark::records
