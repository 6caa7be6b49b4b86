#pragma once
// The employee window "Employee Database" (EmployeeWindow): the employee master
// row, the salary history, the direct-credit details and the personnel pages
// (additional information, notes, training, certification, skills), in
// insert, edit and view modes.
//
// The user's rights are applied as the window is built and again by the
// repository on every save: with the salary restriction the salary, the
// derived pay, the previous emoluments and previous tax are never read into
// the window (the boxes stay empty and entering them moves to "FSS Status"),
// the salary history page and the four report buttons are hidden; with the
// direct-credit restriction the bank boxes are read only and never written.
//
// Widgets by objectName. Header: edtEmpNo, edtName, edtSurname. Pages of
// pcEmps: tsPersonal, tsEmployment, tsSalHist, tsDirectCredits, tsAddInfo,
// tsNotes, tsTraining, tsCert, tsSkills. Boxes: edt + column for texts and
// amounts (edtIDno, edtNINo, edtBadgeNo, edtPrevEmol, ...), dte + column for
// dates (dteDOB, dteDOE, dteDOT, ...), cmb + column for lists (cmbSex,
// cmbStatus, cmbTypId, cmbSecId, cmbDepId, cmbFRQ, cmbTaxStat, cmbEmpTerms),
// chk + column for ticks, spnTaxRate, spnArrearsTaxRate, edtWeekHours; the
// salary panel pnlSalary with edtASal (insert), edtAnnSal (edit, view),
// edtMonthly, edtWeekly, edtHourly and the cover lblSalaryCover; the badge
// panel pnlBadge. Salary history: grdSalaries, dteEDate, edtSalAmount,
// btnChangeSal. Notes: tvNotes, cmbNoteType, dteNDate, edtLine1..4,
// edtDocPath, btnDocPath, btnNoteAdd, btnNoteEdit, btnNoteSave,
// btnNoteCancel, btnNoteDelete, btnNotePrint, btnViewDoc. Training:
// grdTraining, btnTrainAdd, btnTrainEdit, btnTrainDelete, btnCourseCodes.
// grdCert and grdSkills are RecordGrids. Buttons: nav (the navigator),
// btnFind, btnFringe, btnFixedData, btnPayAnal, btnPayslips, btnOK,
// btnCancel, btnSections, btnDepts. Menu mnuTS ("Time && Space").
//
// Each page is a class of its own over the one EmployeeModel (mode, rights,
// the row as stored, pending changes); the window holds the header, the
// buttons, moving between employees, saving, and the rules that reach
// across pages (the number and ID card checks, copying basic details).

#include "records/forms/EmployeeModel.h"
#include "records/forms/EmployeeSearch.h"
#include "reports/PageModel.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <vector>

class QLineEdit;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace lark::shell {
struct UserRights;
}

namespace lark::records {

class DbNavigator;
class EmployeeFields;
class EmployeePage;
class PersonalPage;
class EmploymentPage;
class SalaryHistoryPage;
class DirectCreditsPage;
class AdditionalInfoPage;
class NotesPage;
class TrainingPage;
class RecordGridPage;

class EmployeeWindow : public QDialog {
    Q_OBJECT
public:
    EmployeeWindow(db::Database& db, const shell::UserRights& rights, QWidget* parent = nullptr);
    EmployeeWindow(db::Database& db, bool salaryRestricted, bool directCreditRestricted, QWidget* parent = nullptr);
    ~EmployeeWindow() override;

    // The attendance system type of the settings: the badge panel shows
    // when one is set, the "Time && Space" menu when it is "spica".
    void setAttendanceType(const QString& type);
    void setEmployeeSearch(EmployeeSearchFn search);
    // The payroll windows behind "Fringe Benefits", "Fixed Payroll Data",
    // "Payroll Analysis" and "Payslips", each given the employee shown (the
    // analysis and payslips also his frequency code); a button without its
    // window stays disabled.
    struct PayrollWindows {
        std::function<void(int empNo)> fringeBenefits;
        std::function<void(int empNo)> fixedData;
        std::function<void(int empNo, const QString& frq)> payslips;
        std::function<void(int empNo, const QString& frq)> analysis;
    };
    void setPayrollWindows(PayrollWindows windows);
    // The commands of the "Time && Space" menu, "Update Employee" and "Push
    // Employee" given the employee shown; an item without its command stays
    // disabled.
    struct AttendanceActions {
        std::function<void(int empNo)> update;
        std::function<void(int empNo)> push;
        std::function<void()> pushAll;
    };
    void setAttendanceActions(AttendanceActions actions);
    // Shows a built report (the note print); by default in the preview.
    void setReportViewer(std::function<void(reports::PageModel)> viewer);
    // Opens a document of a note; by default the desktop's opener. Returns
    // false when nothing could open it.
    void setDocumentOpener(std::function<bool(const QString& path)> opener);

    // Prepares the window for the mode (employee number -1: in edit and view
    // modes the search picks one). False when there is nothing to show (the
    // search was cancelled).
    bool prepare(EmpMode mode, int empNo = -1);
    // prepare(), then shown modally unless already on screen.
    void showEmployee(EmpMode mode, int empNo = -1);

    EmpMode mode() const { return m_model.mode(); }
    int currentEmpNo() const { return m_model.empNo(); }
    // Unsaved changes of the master row or the salary history.
    bool employeeChanged() const;
    bool salariesChanged() const;
    // Stores the changed salary rows alone; false (the user told) when
    // they cannot be stored.
    bool postSalaries();

    // Moves to an employee (refused while changes are pending).
    bool moveTo(int empNo);

public Q_SLOTS:
    void btnOKClick();
    void btnCancelClick();
    void btnFindClick();
    void navFirst();
    void navPrior();
    void navNext();
    void navLast();

protected:
    void done(int r) override;

private:
    void build();
    QWidget* buildMenu();
    QWidget* buildHeader();
    void buildPages();
    void buildButtons(QVBoxLayout* outer);

    void applyMode();
    void loadEmployee(int empNo);
    void newEmployee();
    void showRecord(const EmployeeRecord& r);
    // The row as typed; false (with the message shown and the focus on the
    // box unless quiet) when a box does not hold a valid date or amount.
    bool formRecord(EmployeeRecord& r, bool quiet = false);
    bool postEmployee();
    void discardChanges();
    void closeWindow(int result);
    void updateControls();
    void colourTerminated(bool terminated);
    int typedEmpNo() const;
    bool pagesEditing() const;

    // Field rules that reach across pages.
    void empNoLeft();
    void idCardLeft();
    void copyBasicDetailsFrom(int empNo);

    void pageChanging(int index);
    void loadPage(EmployeePage* page);

    EmployeeModel m_model;
    EmployeeSearchFn m_search;
    PayrollWindows m_payroll;
    QString m_attendType;
    AttendanceActions m_attendance;
    bool m_closing = false;
    int m_page = 0;
    std::vector<EmployeePage*> m_pagesLoaded;

    QMenuBar* m_menu = nullptr;
    QTabWidget* m_pages = nullptr;
    std::unique_ptr<EmployeeFields> m_header;  // Name and Surname
    QLineEdit* m_empNoBox = nullptr;
    PersonalPage* m_personal = nullptr;
    EmploymentPage* m_employment = nullptr;
    SalaryHistoryPage* m_salaries = nullptr;
    DirectCreditsPage* m_direct = nullptr;
    AdditionalInfoPage* m_addInfo = nullptr;
    NotesPage* m_notes = nullptr;
    TrainingPage* m_training = nullptr;
    RecordGridPage* m_cert = nullptr;
    RecordGridPage* m_skills = nullptr;
    std::vector<EmployeePage*> m_allPages;  // in tab order
    DbNavigator* m_nav = nullptr;
    QPushButton *m_find = nullptr, *m_fringe = nullptr, *m_fixed = nullptr, *m_payAnal = nullptr, *m_payslips = nullptr;
    QPushButton *m_ok = nullptr, *m_cancel = nullptr;
};

}  // namespace lark::records
