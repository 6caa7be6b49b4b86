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

#include "database/Database.h"
#include "records/Employee.h"
#include "records/Personnel.h"
#include "records/forms/EmployeeSearch.h"
#include "reports/PageModel.h"

#include <QDialog>

#include <functional>
#include <map>
#include <set>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace lark::shell {
struct UserRights;
}

namespace lark {
class DateBox;
}

namespace lark::records {

using lark::DateBox;
class DbNavigator;
class RecordGrid;

enum class EmpMode { Insert, Edit, View };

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
    void setReportViewer(std::function<void(reports::PageModel)> viewer) { m_viewer = std::move(viewer); }
    // Opens a document of a note; by default the desktop's opener. Returns
    // false when nothing could open it.
    void setDocumentOpener(std::function<bool(const QString& path)> opener) { m_opener = std::move(opener); }

    // Prepares the window for the mode (employee number -1: in edit and view
    // modes the search picks one). False when there is nothing to show (the
    // search was cancelled).
    bool prepare(EmpMode mode, int empNo = -1);
    // prepare(), then shown modally unless already on screen.
    void showEmployee(EmpMode mode, int empNo = -1);

    EmpMode mode() const { return m_mode; }
    int currentEmpNo() const { return m_empNo; }
    // Unsaved changes of the master row or the salary history.
    bool employeeChanged() const { return m_dirty || salariesChanged(); }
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
    void btnChangeSalClick();
    void navFirst();
    void navPrior();
    void navNext();
    void navLast();
    // Field exits and entries, as the window runs them.
    void empNoExit();
    void IDnoExit();
    void DOBExit();
    void DOEEnter();
    void DOEExit();
    void DOTEnter();
    void DOTExit();
    void badgeNoExit();
    void NINoExit();
    void salaryEnter();
    void enforcePTTClick();
    // Notes.
    void btnNoteAddClick();
    void btnNoteEditClick();
    bool btnNoteSaveClick();
    void btnNoteCancelClick();
    void btnNoteDeleteClick();
    void btnNotePrintClick();
    void btnViewDocClick();
    void btnDocPathClick();
    // Training.
    void btnTrainAddClick();
    void btnTrainEditClick();
    void btnTrainDeleteClick();
    void btnCourseCodesClick();
    // Additional information.
    bool btnAddInfoSaveClick();
    void btnAddInfoCancelClick();

protected:
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SalaryLine {
        SalaryRow row;
        QString dateText, amountText;
        bool changed = false;
    };

    void build();
    QWidget* buildPersonal();
    QWidget* buildEmployment();
    QWidget* buildSalaryHistory();
    QWidget* buildDirectCredits();
    QWidget* buildAddInfo();
    QWidget* buildNotes();
    QWidget* buildTraining();
    QWidget* buildCert();
    QWidget* buildSkills();
    QLineEdit* line(const QString& name, int maxLength, QWidget* parent);
    QLineEdit* amountBox(const QString& name, QWidget* parent);
    QComboBox* list(const QString& name, const QStringList& items, QWidget* parent);
    QCheckBox* tick(const QString& name, const QString& caption, QWidget* parent);
    DateBox* dateBox(const QString& name, QWidget* parent);

    void applyRights();
    void applyMode();
    void loadLookups();
    // Reads the lists again after a maintenance window, keeping the selections.
    void reloadLookupsKeeping();
    void loadEmployee(int empNo);
    void newEmployee();
    void showRecord(const EmployeeRecord& r);
    // The row as typed; false with the message shown when a box does not
    // hold a valid date or amount.
    bool formRecord(EmployeeRecord& r, bool quiet = false);
    bool postEmployee();
    void discardChanges();
    void closeWindow(int result);
    void markDirty();
    void updateControls();
    void applyEmphasis(bool userChange);
    void showDerivedPay();
    void colourTerminated(bool terminated);
    void enableDateBoxes();
    int typedEmpNo() const;
    void copyBasicDetails(int fromEmpNo);

    void showSalaries();
    void salaryRowChosen();
    void salaryTyped();
    std::vector<SalaryRow> salaryChanges(QString* problem) const;

    void pageChanging(int index);
    void loadPage(QWidget* page);
    bool hrEditing() const;

    void rebuildNotes(int selectId = 0);
    void showNote(int id);
    void setNoteEditing(int how);  // 0 browse, 1 adding, 2 editing
    void loadTraining(int keepId = 0);
    void loadAddInfo();
    void setAddInfoDirty(bool on);

    db::Database& m_db;
    EmployeeRepository m_repo;
    PersonnelRepository m_hr;
    AccessRights m_rights;
    EmployeeSearchFn m_search;
    std::function<void(reports::PageModel)> m_viewer;
    std::function<bool(const QString&)> m_opener;
    PayrollWindows m_payroll;
    QString m_attendType;
    AttendanceActions m_attendance;

    EmpMode m_mode = EmpMode::View;
    int m_empNo = -1;
    EmployeeRecord m_record;  // as stored (or the blank new row)
    QDate m_finalisedUpTo;
    bool m_dirty = false;
    bool m_loading = false;
    bool m_closing = false;
    int m_page = 0;
    std::set<QWidget*> m_pagesLoaded;
    std::vector<SalaryLine> m_salaries;
    std::vector<LookupRow> m_types;

    // Notes page.
    std::vector<Note> m_notes;
    int m_noteId = 0;
    int m_noteEditing = 0;
    // Training page.
    std::vector<TrainingEntry> m_training;
    bool m_addInfoDirty = false;

    // Widgets.
    QMenuBar* m_menu = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_tsPersonal = nullptr;
    QWidget* m_tsEmployment = nullptr;
    QWidget* m_tsSalHist = nullptr;
    QWidget* m_tsDirect = nullptr;
    QWidget* m_tsAddInfo = nullptr;
    QWidget* m_tsNotes = nullptr;
    QWidget* m_tsTraining = nullptr;
    QWidget* m_tsCert = nullptr;
    QWidget* m_tsSkills = nullptr;
    std::map<QString, QLineEdit*> m_text;  // text boxes of the master row, by column
    std::map<QString, QLineEdit*> m_money;
    std::map<QString, DateBox*> m_dates;
    std::map<QString, QCheckBox*> m_ticks;
    QLineEdit* m_empNoBox = nullptr;
    QComboBox *m_sex = nullptr, *m_status = nullptr, *m_typ = nullptr, *m_sec = nullptr, *m_dep = nullptr;
    QComboBox *m_frq = nullptr, *m_taxStat = nullptr, *m_terms = nullptr;
    QSpinBox *m_taxRate = nullptr, *m_arrearsRate = nullptr;
    QDoubleSpinBox* m_weekHours = nullptr;
    QLabel *m_lblTaxStat = nullptr, *m_lblPrevEmol = nullptr, *m_lblPrevTax = nullptr, *m_lblTaxRate = nullptr;
    QWidget* m_salaryPanel = nullptr;
    QWidget* m_salaryBoxes = nullptr;
    QLabel* m_salaryCover = nullptr;
    QLineEdit *m_aSal = nullptr, *m_annSal = nullptr, *m_monthly = nullptr, *m_weekly = nullptr, *m_hourly = nullptr;
    QWidget* m_badgePanel = nullptr;
    QTableWidget* m_salGrid = nullptr;
    DateBox* m_salDate = nullptr;
    QLineEdit* m_salAmount = nullptr;
    QPushButton* m_changeSal = nullptr;
    std::map<QString, QLineEdit*> m_addInfo;
    QPushButton *m_addInfoSave = nullptr, *m_addInfoCancel = nullptr;
    QTreeWidget* m_noteTree = nullptr;
    QComboBox* m_noteType = nullptr;
    DateBox* m_noteDate = nullptr;
    QLineEdit* m_noteLines[4] = {};
    QLineEdit* m_docPath = nullptr;
    QPushButton *m_docPick = nullptr, *m_noteAdd = nullptr, *m_noteEdit = nullptr, *m_noteSave = nullptr;
    QPushButton *m_noteCancel = nullptr, *m_noteDelete = nullptr, *m_notePrint = nullptr, *m_viewDoc = nullptr;
    QTableWidget* m_trainGrid = nullptr;
    QPushButton *m_trainAdd = nullptr, *m_trainEdit = nullptr, *m_trainDelete = nullptr, *m_courses = nullptr;
    RecordGrid* m_cert = nullptr;
    RecordGrid* m_skills = nullptr;
    DbNavigator* m_nav = nullptr;
    QPushButton *m_find = nullptr, *m_fringe = nullptr, *m_fixed = nullptr, *m_payAnal = nullptr, *m_payslips = nullptr;
    QPushButton *m_ok = nullptr, *m_cancel = nullptr, *m_btnSections = nullptr, *m_btnDepts = nullptr;
};

// Opens a note's document: only an existing regular file that is not
// executable, through `opener`. Returns the message to show, empty when it
// was opened ("Error Loading File. Error #2\r\rFile not Found !", ...).
QString openNoteDocument(const QString& path, const std::function<bool(const QString&)>& opener);

}  // namespace lark::records
