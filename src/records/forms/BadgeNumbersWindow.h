#pragma once
// "Badge Nos. Fast Input": walks the employees in number order showing the
// number, name and surname read only and the badge (punch card) number for
// editing. Typing starts an edit; moving on posts it; there is no deleting.
// A terminated employee is announced and his number shown in red.
//
// Widgets by objectName: edtEmpNo, edtName, edtSurname, edtBadgeNo, nav
// (nbFirst, nbPrior, nbNext, nbLast, nbEdit, nbPost, nbCancel), btnSearch,
// btnClose.

#include "database/Database.h"
#include "records/Employee.h"
#include "records/forms/EmployeeSearch.h"

#include <QDialog>

class QLineEdit;

namespace lark::records {

class DbNavigator;

class BadgeNumbersWindow : public QDialog {
    Q_OBJECT
public:
    BadgeNumbersWindow(db::Database& db, EmployeeSearchFn search = {}, QWidget* parent = nullptr);

    int currentEmpNo() const { return m_empNo; }
    bool editing() const { return m_editing; }
    // Moves to the employee (posting a pending edit first); false when the
    // post is refused or the employee is not there.
    bool moveTo(int empNo);

public Q_SLOTS:
    void first();
    void prior();
    void next();
    void last();
    void edit();
    bool post();
    void cancel();
    void btnSearchClick();

protected:
    void done(int r) override;

private:
    void showEmployee();
    void updateControls();

    db::Database& m_db;
    EmployeeRepository m_repo;
    EmployeeSearchFn m_search;
    int m_empNo = -1;
    QString m_storedBadge;
    bool m_editing = false;
    bool m_filling = false;
    QLineEdit* m_num;
    QLineEdit* m_name;
    QLineEdit* m_surname;
    QLineEdit* m_badge;
    DbNavigator* m_nav;
};

}  // namespace lark::records
