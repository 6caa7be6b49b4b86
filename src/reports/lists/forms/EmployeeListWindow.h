#pragma once
// The employee list window, EmployeeListWindow ("Employees List"): the as-at date,
// the filters, grouping, sorting and report type of the list; "Print"
// previews the report (see reports/lists/EmpList.h). A user with the salary
// restriction who chooses "List && Annual Salary" is told "Access not
// Allowed !" and nothing more happens.
//
// Widgets by objectName: dtAsAt; cmbType, chkAllTypes; cmbDep, chkAllDeps;
// cmbSec, chkAllSecs; edtEngFrom, edtEngTo, chkAllEng; rbAllFrq, rbMonthly,
// rbFortnightly, rbWeekly, rb4Weekly; cmbGroupBy, cmbSortBy; chkMonthTerm;
// rbDetailed, rbList, rbListSal, rbContact; chkShowEmail (shown for the
// contact list only); btnPrint, btnClose. The window is frmEmpList.

#include "database/Database.h"
#include "reports/forms/ReportPreview.h"
#include "reports/lists/EmpList.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace lark {
class DateBox;
}

namespace lark::reports::lists {

// Who prints, and in what currency.
struct ListUser {
    bool salaryRestricted = false;
    QString currencySymbol = QStringLiteral("€");  // the company's primary symbol
};

class EmployeeListWindow : public QDialog {
    Q_OBJECT
public:
    EmployeeListWindow(db::Database& db, ListUser user, QWidget* parent = nullptr);

    // The options as the window holds them; nullopt (after telling the user
    // why) when a date typed is not a date.
    std::optional<EmpListOptions> options();
    // The preview "Print" opened last (null once it is closed).
    ReportPreview* preview() const { return m_preview; }
    // The date printed on the pages; today unless set (tests).
    void setPrintedOn(const QDate& d) { m_printedOn = d; }

public Q_SLOTS:
    // Checks the rights, reads the list and shows its preview. False when
    // nothing was shown.
    bool btnPrintClick();

private:
    // "As at", the type, department, section and engagement filters.
    QWidget* buildFilters();
    void fillLookups();
    void layoutChanged();

    db::Database& m_db;
    ListUser m_user;
    QDate m_printedOn;
    QPointer<ReportPreview> m_preview;

    DateBox* m_asAt;
    QComboBox* m_type;
    QCheckBox* m_allTypes;
    QComboBox* m_dep;
    QCheckBox* m_allDeps;
    QComboBox* m_sec;
    QCheckBox* m_allSecs;
    QLineEdit* m_engFrom;
    QLineEdit* m_engTo;
    QCheckBox* m_allEng;
    QRadioButton* m_frq[5];  // all, M, F, W, K
    QComboBox* m_groupBy;
    QComboBox* m_sortBy;
    QCheckBox* m_monthTerm;
    QRadioButton* m_layout[4];  // in EmpListLayout order
    QCheckBox* m_showEmail = nullptr;
};

// Shows a report's preview as a window of `parent` (modal to it), deleted
// when closed.
ReportPreview* showPreview(PageModel model, QWidget* parent);

}  // namespace lark::reports::lists
