/*
 * Edits, views or inserts one employee through a shared EmployeeModel that the header fields and
 * every tab page read and write. prepare sets the mode and loads or blanks the record, and
 * showEmployee then runs the dialog if it is not already open. Unsaved master changes, editing
 * pages or an insert in progress block navigation and Find. Switching tabs, pressing OK/Cancel or
 * closing the window first posts, settles or discards pending work. Rows belonging to personnel
 * pages are read lazily, per employee, when their tab is first shown. Payroll, attendance, search,
 * report and document actions are injected through setters and stay disabled while unset.
 */
#include "records/forms/EmployeeWindow.h"

#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"
#include "records/Validators.h"
#include "records/forms/EmploymentPage.h"
#include "records/forms/PersonalPage.h"
#include "records/forms/PersonnelPages.h"
#include "records/forms/SalaryHistoryPage.h"
#include "records/reports/repHRNote.h"
#include "reports/forms/ReportPreview.h"
#include "shell/Session.h"

#include <QDesktopServices>
#include <algorithm>
#include <array>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace lark::records {

namespace {

// Applied to the number and name boxes by colourTerminated when the employment page reports a
// termination.
constexpr const char* kTerminatedStyle = "background-color: #ffd6d6;";

}  // namespace

// ===================================================================== build

EmployeeWindow::EmployeeWindow(db::Database& db, const shell::UserRights& rights, QWidget* parent)
    : EmployeeWindow(db, rights.salaryRestricted, rights.directCreditRestricted, parent)
{
}

// build must run before the opener, viewer and rights calls, because those reach m_notes and
// m_employment, which buildPages creates. A failure loading lookups is shown, but construction
// still completes.
EmployeeWindow::EmployeeWindow(db::Database& db, bool salaryRestricted, bool directCreditRestricted, QWidget* parent)
    : QDialog(parent), m_model(db, AccessRights{salaryRestricted, directCreditRestricted})
{
    setObjectName(QStringLiteral("frmEmps"));
    setWindowTitle(QStringLiteral("Employee Database"));
    // Starts with the plain employee list; setEmployeeSearch can replace it.
    m_search = searchOrList(db, {});
    build();
    setDocumentOpener([](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    // Each report opens its own top-level preview, which is application-modal and deleted when
    // closed.
    setReportViewer([this](reports::PageModel model) {
        auto* preview = new reports::ReportPreview(std::move(model), this);
        preview->setWindowFlags(Qt::Window);
        preview->setAttribute(Qt::WA_DeleteOnClose);
        preview->setWindowModality(Qt::ApplicationModal);
        preview->setWindowTitle(QLatin1String(kNoteReportTitle));
        preview->resize(900, 690);
        preview->show();
    });
    m_employment->applyRights();
    try {
        m_employment->loadLookups();
    } catch (const Error& e) {
        showError(e);
    }
}

EmployeeWindow::~EmployeeWindow() = default;

// Passing an empty function falls back to the plain list again.
void EmployeeWindow::setEmployeeSearch(EmployeeSearchFn search) { m_search = searchOrList(m_model.db(), std::move(search)); }

void EmployeeWindow::setReportViewer(std::function<void(reports::PageModel)> viewer) { m_notes->setReportViewer(std::move(viewer)); }

void EmployeeWindow::setDocumentOpener(std::function<bool(const QString&)> opener)
{
    m_notes->setDocumentOpener(std::move(opener));
}

// Each menu item is enabled only when its matching command is non-empty. The item handlers check
// the command again before calling it.
void EmployeeWindow::setAttendanceActions(AttendanceActions actions)
{
    m_attendance = std::move(actions);
    const std::pair<const char*, bool> items[] = {{"mnuTSUpdate", bool(m_attendance.update)},
                                                  {"mnuTSPush", bool(m_attendance.push)},
                                                  {"mnuTSPushAll", bool(m_attendance.pushAll)}};
    for (const auto& [name, given] : items)
        if (QAction* a = m_menu->findChild<QAction*>(QLatin1String(name)))
            a->setEnabled(given);
}

// The type is stored trimmed so prepare can reapply it. Any non-empty type shows the badge, but
// the menu appears only for "spica" in any letter case; for example, " SPICA " still shows it.
void EmployeeWindow::setAttendanceType(const QString& type)
{
    m_attendType = type.trimmed();
    m_employment->setBadgeShown(!m_attendType.isEmpty());
    m_menu->setVisible(m_attendType.toLower() == u"spica");
}

// applyMode re-evaluates the payroll buttons against the new functions.
void EmployeeWindow::setPayrollWindows(PayrollWindows windows)
{
    m_payroll = std::move(windows);
    applyMode();
}

void EmployeeWindow::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setMenuBar(buildMenu());
    // The employee's number and names stay in view on every page.
    outer->addWidget(buildHeader());
    buildPages();
    outer->addWidget(m_pages, 1);
    buildButtons(outer);
    connect(&m_model, &EmployeeModel::changed, this, &EmployeeWindow::updateControls);
    resize(1000, 690);
}

QWidget* EmployeeWindow::buildMenu()
{
    m_menu = new QMenuBar(this);
    m_menu->setObjectName(QStringLiteral("mnuEmps"));
    QMenu* ts = m_menu->addMenu(QStringLiteral("Time && Space"));
    ts->setObjectName(QStringLiteral("mnuTS"));
    // The update and push commands run only when the model holds a positive employee number, so
    // they do nothing for an unsaved new employee.
    const auto item = [&](const char* name, const char* caption, std::function<void()> run) {
        QAction* a = ts->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        a->setEnabled(false);  // until setAttendanceActions gives its command
        connect(a, &QAction::triggered, this, std::move(run));
    };
    item("mnuTSUpdate", "Update Employee", [this] {
        if (m_attendance.update && m_model.empNo() > 0)
            m_attendance.update(m_model.empNo());
    });
    item("mnuTSPush", "Push Employee", [this] {
        if (m_attendance.push && m_model.empNo() > 0)
            m_attendance.push(m_model.empNo());
    });
    item("mnuTSPushAll", "Push ALL", [this] {
        if (m_attendance.pushAll)
            m_attendance.pushAll();
    });
    // The menu stays hidden until setAttendanceType selects the matching type.
    m_menu->setVisible(false);
    return m_menu;
}

QWidget* EmployeeWindow::buildHeader()
{
    auto* header = new QGroupBox(this);
    header->setObjectName(QStringLiteral("pnlHeader"));
    auto* hl = new QHBoxLayout(header);
    m_empNoBox = new QLineEdit(header);
    m_empNoBox->setObjectName(QStringLiteral("edtEmpNo"));
    m_empNoBox->setMaxLength(6);
    // Up to six digits, 0 to 999999. textEdited fires only on user typing, so setText during
    // loading never marks the model dirty.
    m_empNoBox->setValidator(new QIntValidator(0, 999999, m_empNoBox));
    m_empNoBox->setMaximumWidth(90);
    connect(m_empNoBox, &QLineEdit::textEdited, &m_model, &EmployeeModel::markDirty);
    // editingFinished runs empNoLeft, which checks range and uniqueness while inserting.
    connect(m_empNoBox, &QLineEdit::editingFinished, this, &EmployeeWindow::empNoLeft);
    QFont bold = m_empNoBox->font();
    bold.setBold(true);
    m_empNoBox->setFont(bold);
    hl->addWidget(new QLabel(QStringLiteral("Employee No."), header));
    hl->addWidget(m_empNoBox);
    hl->addSpacing(16);
    m_header = std::make_unique<EmployeeFields>(m_model);
    for (const char* column : {"Name", "Surname"}) {
        hl->addWidget(new QLabel(QLatin1String(column), header));
        QLineEdit* e = m_header->text(QLatin1String(column), 40, header);
        e->setFont(bold);
        hl->addWidget(e, 1);
    }
    return header;
}

void EmployeeWindow::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pcEmps"));
    m_personal = new PersonalPage(m_model);
    m_employment = new EmploymentPage(m_model);
    m_salaries = new SalaryHistoryPage(m_model);
    m_direct = new DirectCreditsPage(m_model);
    m_addInfo = new AdditionalInfoPage(m_model);
    m_notes = new NotesPage(m_model);
    m_training = new TrainingPage(m_model);
    m_cert = certificationPage(m_model);
    m_skills = skillsPage(m_model);
    // Tabs appear in this order. m_allPages keeps the same order, and formRecord reads the pages
    // in that order, so the first failing page decides which message is shown.
    const std::pair<EmployeePage*, const char*> pages[] = {
        {m_personal, "Personal Details"},       {m_employment, "Employment Details"},
        {m_salaries, "Annual Salary History"},  {m_direct, "Direct Credits Setup"},
        {m_addInfo, "Additional Info."},        {m_notes, "Notes"},
        {m_training, "Training"},               {m_cert, "Certification"},
        {m_skills, "Skills"}};
    for (const auto& [page, caption] : pages) {
        m_pages->addTab(page, QLatin1String(caption));
        m_allPages.push_back(page);
        connect(page, &EmployeePage::stateChanged, this, &EmployeeWindow::updateControls);
    }
    // Code that switches tabs itself blocks this signal so that pageChanging, which may post or
    // reload, does not run.
    connect(m_pages, &QTabWidget::currentChanged, this, &EmployeeWindow::pageChanging);
    connect(m_personal, &PersonalPage::idCardLeft, this, &EmployeeWindow::idCardLeft);
    // While inserting, leaving the NI number box moves on to the employment page.
    connect(m_personal, &PersonalPage::niNumberLeft, this, [this] {
        if (m_model.inserting())
            m_pages->setCurrentWidget(m_employment);
    });
    connect(m_employment, &EmploymentPage::terminationShown, this, &EmployeeWindow::colourTerminated);
}

void EmployeeWindow::buildButtons(QVBoxLayout* outer)
{
    auto* bottom = new QHBoxLayout;
    m_nav = new DbNavigator(QStringLiteral("nav"), this);
    m_nav->setVisibleButtons({DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last});
    // Only the four movement buttons are visible, so any other button is ignored.
    connect(m_nav, &DbNavigator::clicked, this, [this](DbNavigator::Button b) {
        switch (b) {
        case DbNavigator::First: navFirst(); break;
        case DbNavigator::Prior: navPrior(); break;
        case DbNavigator::Next: navNext(); break;
        case DbNavigator::Last: navLast(); break;
        default: break;
        }
    });
    bottom->addWidget(m_nav);
    auto button = [&](const char* name, const char* caption) {
        QPushButton* b = namedButton(this, name, QLatin1String(caption));
        bottom->addWidget(b);
        return b;
    };
    m_find = button("btnFind", "Find");
    bottom->addSpacing(12);
    m_fringe = button("btnFringe", "Fringe Benefits");
    m_fixed = button("btnFixedData", "Fixed Payroll Data");
    m_payAnal = button("btnPayAnal", "Payroll Analysis");
    m_payslips = button("btnPayslips", "Payslips");
    bottom->addStretch();
    m_ok = button("btnOK", "OK");
    m_cancel = button("btnCancel", "Cancel");
    m_ok->setMinimumWidth(90);
    m_cancel->setMinimumWidth(90);
    outer->addLayout(bottom);
    // The payroll windows behind these buttons are set by the program
    // (setPayrollWindows).
    for (QPushButton* b : {m_fringe, m_fixed, m_payAnal, m_payslips}) {
        b->setEnabled(false);
        // The buttons are hidden entirely for salary-restricted users. applyMode enables the rest
        // once their functions are set and the employee is not being inserted.
        b->setVisible(!m_model.rights().salaryRestricted);
    }
    // Each payroll handler does nothing unless its function is set and the employee has a positive
    // number.
    connect(m_fringe, &QPushButton::clicked, this, [this] {
        if (m_payroll.fringeBenefits && m_model.empNo() > 0)
            m_payroll.fringeBenefits(m_model.empNo());
    });
    connect(m_fixed, &QPushButton::clicked, this, [this] {
        if (m_payroll.fixedData && m_model.empNo() > 0)
            m_payroll.fixedData(m_model.empNo());
    });
    connect(m_payAnal, &QPushButton::clicked, this, [this] {
        if (m_payroll.analysis && m_model.empNo() > 0)
            m_payroll.analysis(m_model.empNo(), m_employment->frequency());
    });
    connect(m_payslips, &QPushButton::clicked, this, [this] {
        if (m_payroll.payslips && m_model.empNo() > 0)
            m_payroll.payslips(m_model.empNo(), m_employment->frequency());
    });
    connect(m_find, &QPushButton::clicked, this, &EmployeeWindow::btnFindClick);
    connect(m_ok, &QPushButton::clicked, this, &EmployeeWindow::btnOKClick);
    connect(m_cancel, &QPushButton::clicked, this, &EmployeeWindow::btnCancelClick);
    // When the employment page refuses a salary, focus moves to Cancel.
    connect(m_employment, &EmploymentPage::salaryRefused, this, [this] { m_cancel->setFocus(Qt::OtherFocusReason); });
}

// ===================================================================== modes

bool EmployeeWindow::prepare(EmpMode mode, int empNo)
{
    // For modes other than Insert, a negative number asks the user through m_search. For example,
    // prepare(Edit, -1) opens the search; picking 12 loads employee 12, and cancelling returns
    // false before the mode is touched.
    int chosen = empNo;
    if (mode != EmpMode::Insert && chosen < 0) {
        chosen = m_search(this, QString::fromLatin1(kEmployeeSearchSelect), QStringLiteral("empno"));
        if (chosen < 0)
            return false;
    }
    m_model.setMode(mode);
    try {
        m_employment->loadLookups();
        if (mode == EmpMode::Insert) {
            setWindowTitle(QStringLiteral("Inserting a New Employee"));
            newEmployee();
        } else {
            setWindowTitle(mode == EmpMode::Edit ? QStringLiteral("Editing an Employee") : QStringLiteral("Viewing an Employee"));
            // The ref check runs before the full load so that an unknown number gives a plain
            // message instead of an empty form.
            if (!m_model.repo().ref(chosen)) {
                prompter().error(QStringLiteral("Employee No. %1 not found !").arg(chosen));
                return false;
            }
            loadEmployee(chosen);
        }
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    // Once loaded, the window returns to the personal tab with signals blocked so pageChanging
    // does not run. m_page is set to 0 to match that first tab.
    applyMode();
    m_page = 0;
    {
        QSignalBlocker block(m_pages);
        m_pages->setCurrentWidget(m_personal);
    }
    setAttendanceType(m_attendType);
    updateControls();
    return true;
}

void EmployeeWindow::showEmployee(EmpMode mode, int empNo)
{
    if (!prepare(mode, empNo))
        return;
    // When the window is already open, as after "Input Another Employee", prepare alone refreshes
    // it.
    if (!isVisible())
        exec();
}

// Tab visibility follows the mode. Inserting shows only the personal and employment tabs. Editing
// or viewing shows every tab, except that salary history is hidden for salary-restricted users.
void EmployeeWindow::applyMode()
{
    const bool insert = m_model.inserting();
    m_header->applyMode();
    setEditable(m_empNoBox, insert);
    for (EmployeePage* page : m_allPages) {
        page->applyMode();
        // A new employee has only his master row until he is stored.
        const bool shown = page == m_personal || page == m_employment ||
                           (!insert && (page != m_salaries || !m_model.rights().salaryRestricted));
        m_pages->setTabVisible(m_pages->indexOf(page), shown);
    }
    m_find->setEnabled(!insert);
    // Viewing has no edits to cancel; OK closes the window.
    m_cancel->setEnabled(!m_model.viewing());
    m_fringe->setEnabled(!insert && bool(m_payroll.fringeBenefits));
    m_fixed->setEnabled(!insert && bool(m_payroll.fixedData));
    m_payslips->setEnabled(!insert && bool(m_payroll.payslips));
    m_payAnal->setEnabled(!insert && bool(m_payroll.analysis));
}

bool EmployeeWindow::pagesEditing() const
{
    return std::any_of(m_allPages.begin(), m_allPages.end(), [](const EmployeePage* p) { return p->editing(); });
}

bool EmployeeWindow::salariesChanged() const { return m_salaries->changed(); }

bool EmployeeWindow::employeeChanged() const { return m_model.dirty() || salariesChanged(); }

void EmployeeWindow::updateControls()
{
    // Navigation and Find are disabled while anything is unsaved or being edited, or while
    // inserting, so the user cannot move off a record with pending work. moveTo and btnFindClick
    // repeat the same check.
    const bool busy = employeeChanged() || pagesEditing() || m_model.inserting();
    m_nav->setEnabled(!busy);
    m_find->setEnabled(!m_model.inserting() && !busy);
    // Cancel is also disabled while a note is being edited.
    m_cancel->setEnabled(!m_model.viewing() && !m_notes->editing());
    for (EmployeePage* page : m_allPages)
        page->updateControls();
}

// ================================================================== loading

void EmployeeWindow::newEmployee()
{
    // A blank record with number -1 and an invalid date. Clearing m_pagesLoaded means no page rows
    // are kept from the previous employee.
    m_model.setEmployee(-1, EmployeeRecord(), QDate());
    m_pagesLoaded.clear();
    showRecord(m_model.stored());
    {
        EmployeeModel::Loading loading(m_model);
        m_empNoBox->clear();
        // Unrestricted users start with a salary of "0"; restricted users get an empty box.
        m_employment->setTypedSalary(m_model.rights().salaryRestricted ? QString() : QStringLiteral("0"));
    }
    m_salaries->setRows({});
    m_employment->showDerivedPay();
    // The model ends clean, so the defaults just filled in do not count as changes.
    m_model.setClean();
}

void EmployeeWindow::loadEmployee(int empNo)
{
    EmployeeRepository& repo = m_model.repo();
    // When load returns nothing, the window is left as it was. Exceptions pass to the caller
    // (prepare, moveTo or pageChanging), which shows them.
    const auto r = repo.load(empNo, m_model.rights());
    if (!r)
        return;
    const bool salaries = !m_model.rights().salaryRestricted;
    // Salary history and the salary in force today are read only for unrestricted users;
    // restricted users get an empty list and an empty string.
    const auto history = salaries ? repo.salaryHistory(empNo) : std::vector<SalaryRow>{};
    const QString inForce = salaries ? money2(repo.salaryInForce(empNo, QDate::currentDate())) : QString();
    // finalisedUpTo is looked up for the employee's own pay frequency.
    m_model.setEmployee(empNo, *r, repo.finalisedUpTo(r->frq));
    showRecord(m_model.stored());
    {
        EmployeeModel::Loading loading(m_model);
        m_empNoBox->setText(formatEmpNo(empNo));
        if (salaries)
            m_employment->setSalaryInForce(inForce);
    }
    m_salaries->setRows(history);
    m_employment->showDerivedPay();
    m_employment->enableDateBoxes();
    m_model.setClean();
    // The personnel pages follow the employee; the one on screen is read now.
    m_pagesLoaded.clear();
    for (EmployeePage* page : m_allPages)
        page->forgetRows();
    // Only the tab currently shown has its rows read now; loadPage reads the others when their
    // tabs are opened.
    if (auto* page = qobject_cast<EmployeePage*>(m_pages->currentWidget()))
        loadPage(page);
    updateControls();
}

void EmployeeWindow::showRecord(const EmployeeRecord& r)
{
    // The whole refresh of header and pages runs inside one Loading scope.
    EmployeeModel::Loading loading(m_model);
    m_header->show(r);
    for (EmployeePage* page : m_allPages)
        page->showRecord(r);
}

void EmployeeWindow::colourTerminated(bool terminated)
{
    // An empty string removes the highlight.
    const QString style = terminated ? QLatin1String(kTerminatedStyle) : QString();
    for (QLineEdit* e : {m_empNoBox, m_header->textBox(QStringLiteral("Name")), m_header->textBox(QStringLiteral("Surname"))})
        e->setStyleSheet(style);
}

// ============================================================ form <-> row

int EmployeeWindow::typedEmpNo() const
{
    bool ok = false;
    // The text is trimmed first, so " 42 " gives 42, while empty or non-numeric text gives -1.
    const int n = m_empNoBox->text().trimmed().toInt(&ok);
    return ok ? n : -1;
}

bool EmployeeWindow::formRecord(EmployeeRecord& r, bool quiet)
{
    // Starting from the stored record keeps any fields that no page edits. While inserting, the
    // number comes from the box, and an empty box gives nullopt.
    r = m_model.stored();
    if (m_model.inserting()) {
        const int n = typedEmpNo();
        r.empNo = n >= 0 ? std::optional<int>(n) : std::nullopt;
    }
    FieldProblem problem;
    // Reading stops at the first failure, and problem then names the message and the box to focus.
    // quiet skips both, which copyBasicDetailsFrom relies on.
    bool read = m_header->read(r, problem);
    for (auto it = m_allPages.begin(); read && it != m_allPages.end(); ++it)
        read = (*it)->readRecord(r, problem);
    if (!read && !quiet) {
        prompter().error(problem.message);
        problem.box->setFocus();
    }
    return read;
}

// ==================================================================== saving

bool EmployeeWindow::postEmployee()
{
    EmployeeRecord r;
    if (!formRecord(r))
        return false;
    try {
        if (m_model.inserting()) {
            m_model.repo().insert(r, m_model.rights());
        } else {
            QString problem;
            std::vector<SalaryRow> salaries;
            // Salary changes are sent with the master update only for unrestricted users. A
            // problem text is raised as a RecordError so it gets the same Retry prompt as a
            // database failure.
            if (!m_model.rights().salaryRestricted)
                salaries = m_salaries->changes(&problem);
            if (!problem.isEmpty())
                throw RecordError(problem);
            m_model.repo().update(r, m_model.rights(), salaries);
        }
    } catch (const std::exception& e) {
        // OK goes back to the window with everything typed (Retry); Cancel
        // runs the window's Cancel.
        if (prompter().ask(MessageKind::Error, errorText(e), Buttons::OkCancel, QStringLiteral("Retry")) == Answer::Cancel)
            btnCancelClick();
        return false;
    }
    m_model.setClean();
    // After an insert the model stays in insert mode with the new number, which lets btnOKClick
    // offer another entry. After an edit, the employee is reloaded from the database.
    if (m_model.inserting())
        m_model.setEmpNo(*r.empNo);
    else
        loadEmployee(*r.empNo);
    updateControls();
    return true;
}

// Stores only the salary rows. If rereading them fails, the grid is emptied and the error shown,
// but the result is still true because the store succeeded.
bool EmployeeWindow::postSalaries()
{
    QString problem;
    const std::vector<SalaryRow> rows = m_salaries->changes(&problem);
    try {
        if (!problem.isEmpty())
            throw RecordError(problem);
        m_model.repo().saveSalaries(m_model.empNo(), m_model.rights(), rows);
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    // The rows are stored: read them back as they now stand.
    try {
        m_salaries->setRows(m_model.repo().salaryHistory(m_model.empNo()));
    } catch (const Error& e) {
        m_salaries->setRows({});
        showError(e);
    }
    return true;
}

void EmployeeWindow::discardChanges()
{
    // While inserting, the form goes back to blank; otherwise the current employee is reread. With
    // no employee loaded, only the clean flag changes.
    m_model.setClean();
    if (m_model.inserting())
        newEmployee();
    else if (m_model.hasEmployee())
        loadEmployee(m_model.empNo());
    updateControls();
}

void EmployeeWindow::closeWindow(int result)
{
    // The flag lets the done override pass straight through to QDialog::done, so the settling
    // questions never run for closes made by OK or Cancel.
    m_closing = true;
    QDialog::done(result);
    m_closing = false;
}

void EmployeeWindow::btnOKClick()
{
    if (m_model.viewing()) {
        closeWindow(QDialog::Accepted);
        return;
    }
    // OK posts only when inserting or when something changed. A failed post leaves the window open
    // with what was typed.
    if ((m_model.inserting() || employeeChanged()) && !postEmployee())
        return;
    // Answering yes starts another blank insert in the same open window.
    if (m_model.inserting() && prompter().confirm(QStringLiteral("Input Another Employee ?"))) {
        prepare(EmpMode::Insert);
        return;
    }
    closeWindow(QDialog::Accepted);
}

void EmployeeWindow::btnCancelClick()
{
    // Declining keeps the window open with the edits; accepting discards them and closes with
    // Rejected.
    if (employeeChanged()) {
        if (!prompter().confirm(QStringLiteral("Are you sure to Cancel Edits ?"), MessageKind::Warning))
            return;
        discardChanges();
    }
    closeWindow(QDialog::Rejected);
}

void EmployeeWindow::done(int r)
{
    // The close box and Escape reach done through QDialog's reject, without m_closing set.
    if (m_closing) {
        QDialog::done(r);
        return;
    }
    // The close box: settle every pending edit first. A salary row being
    // edited is stored on its own; the employee's other changes wait for
    // their question below.
    if (salariesChanged() && m_model.editing() && !postSalaries())
        return;
    // These four pages settle in this order, and any page that refuses keeps the window open.
    const std::array<EmployeePage*, 4> settling{m_addInfo, m_cert, m_skills, m_notes};
    for (EmployeePage* page : settling)
        if (!page->settle())
            return;
    // Master changes get one save-or-discard question; a failed save keeps the window open.
    if (m_model.dirty()) {
        if (prompter().confirm(QStringLiteral("Save Employee Master File Amendments ?"), MessageKind::Warning)) {
            if (!postEmployee())
                return;
        } else {
            discardChanges();
        }
    }
    closeWindow(r);
}

// =============================================================== navigation

bool EmployeeWindow::moveTo(int empNo)
{
    // The same conditions that disable navigation. A number with no employee returns false and
    // leaves the current record shown.
    if (employeeChanged() || pagesEditing() || m_model.inserting())
        return false;
    try {
        if (!m_model.repo().ref(empNo))
            return false;
        loadEmployee(empNo);
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    return true;
}

void EmployeeWindow::navFirst()
{
    if (const auto n = m_model.repo().first())
        moveTo(*n);
}

void EmployeeWindow::navPrior()
{
    // With no employee loaded yet, Prior and Next both go to the first employee.
    if (!m_model.hasEmployee())
        return navFirst();
    if (const auto n = m_model.repo().prior(m_model.empNo()))
        moveTo(*n);
}

void EmployeeWindow::navNext()
{
    if (!m_model.hasEmployee())
        return navFirst();
    if (const auto n = m_model.repo().next(m_model.empNo()))
        moveTo(*n);
}

void EmployeeWindow::navLast()
{
    if (const auto n = m_model.repo().last())
        moveTo(*n);
}

void EmployeeWindow::btnFindClick()
{
    if (m_model.inserting() || employeeChanged() || pagesEditing())
        return;
    // The search returns -1 on cancel, and that leaves the current record.
    const int chosen = m_search(this, QString::fromLatin1(kEmployeeSearchSelect), QStringLiteral("empno"));
    if (chosen >= 0)
        moveTo(chosen);
}

// ============================================================ field rules

void EmployeeWindow::empNoLeft()
{
    // The check runs only while inserting and only when something has been typed, so an empty box
    // can be left freely.
    if (!m_model.inserting() || m_empNoBox->text().trimmed().isEmpty())
        return;
    const int n = typedEmpNo();
    // Range and format problems are reported before the uniqueness lookup. Either failure returns
    // focus to the box.
    const QString problem = empNoProblem(n >= 0 ? std::optional<int>(n) : std::nullopt);
    if (!problem.isEmpty()) {
        prompter().error(problem);
        m_empNoBox->setFocus();
        return;
    }
    if (const auto owner = m_model.repo().empNoOwner(n)) {
        prompter().error(empNoTakenMessage(*owner));
        m_empNoBox->setFocus();
    }
}

void EmployeeWindow::idCardLeft()
{
    if (m_model.viewing())
        return;
    QLineEdit* box = m_personal->idCardBox();
    // The cleaned form is written back, and the model is marked dirty only when cleaning changed
    // the text.
    const QString id = cleanIdCard(box->text());
    if (id != box->text()) {
        box->setText(id);
        m_model.markDirty();
    }
    if (!id.isEmpty()) {
        // The duplicate lookup excludes the employee being worked on; while inserting that is the
        // typed number, or -1 when the box is empty.
        const int self = m_model.inserting() ? typedEmpNo() : m_model.empNo();
        if (const auto other = m_model.repo().idCardOwner(id, self)) {
            const QString who = QString::number(other->empNo) + QStringLiteral(" ~ ") + other->name + QStringLiteral(" ") +
                                other->surname + QStringLiteral(" !");
            // Any answer but Yes returns focus to the box and skips the birth-date check below.
            if (prompter().ask(MessageKind::Error,
                               QStringLiteral("ID Card No. ") + id + QStringLiteral(" is already used for Employee: ") + who +
                                   QStringLiteral("\r\rDo you still wish to use this ID Card No.?"),
                               Buttons::YesNo, {}) != Answer::Yes) {
                box->setFocus();
                return;
            }
            // Only a new employee can copy basic details from the other employee holding this ID
            // card.
            if (m_model.inserting() &&
                prompter().confirm(QStringLiteral("ID Card No. ") + id + QStringLiteral(" / Employee: ") + who +
                                   QStringLiteral("\r\rCopy Basic Details?")))
                copyBasicDetailsFrom(other->empNo);
        }
    }
    m_personal->checkBirthDate();
}

void EmployeeWindow::copyBasicDetailsFrom(int empNo)
{
    const auto source = m_model.repo().load(empNo, m_model.rights());
    if (!source)
        return;
    EmployeeRecord r;
    // The current form is read quietly, so fields that fail to read are left as stored rather than
    // blocking the copy.
    formRecord(r, true);
    copyBasicDetails(r, *source, m_model.rights());
    // The typed number and salary are captured before showRecord and restored inside a Loading
    // scope afterwards. The model is then marked dirty because the copied details are not stored
    // yet.
    const QString typedNo = m_empNoBox->text();
    const QString typedSalary = m_employment->typedSalary();
    showRecord(r);
    {
        EmployeeModel::Loading loading(m_model);
        m_empNoBox->setText(typedNo);
        m_employment->setTypedSalary(typedSalary);
    }
    m_model.markDirty();
}

// ===================================================================== pages

void EmployeeWindow::pageChanging(int index)
{
    // The tab widget has already switched to index, while m_page still holds the tab being left.
    // back() restores that tab with signals blocked.
    auto* to = qobject_cast<EmployeePage*>(m_pages->widget(index));
    QWidget* from = m_pages->widget(m_page);
    auto back = [&] {
        QSignalBlocker block(m_pages);
        m_pages->setCurrentIndex(m_page);
    };
    // Leaving the salary history stores its changes and shows the salary
    // now in force.
    if (from == m_salaries && to != m_salaries && !m_model.inserting() && m_model.hasEmployee()) {
        if (m_model.editing() && employeeChanged()) {
            if (!postEmployee()) {
                back();
                return;
            }
        } else if (!employeeChanged() && !pagesEditing()) {
            try {
                loadEmployee(m_model.empNo());  // posting reloads; without changes read it afresh
            } catch (const Error& e) {
                showError(e);
            }
        }
    }
    // Opening a page with its own rows while master changes are unsaved forces a choice. Saving
    // may fail and return to the previous tab; discarding goes to the personal tab and records its
    // index in m_page.
    if (to && to->hasOwnRows() && !m_model.inserting() && employeeChanged()) {
        if (prompter().confirm(QStringLiteral("Save Employee Master File Amendments ?"), MessageKind::Warning)) {
            if (!postEmployee()) {
                back();
                return;
            }
        } else {
            discardChanges();
            QSignalBlocker block(m_pages);
            m_pages->setCurrentWidget(m_personal);
            m_page = m_pages->currentIndex();
            return;
        }
    }
    m_page = index;
    if (to)
        loadPage(to);
}

// Skipped when there is no employee, when the page has no rows of its own, or when its rows were
// already read for this employee. A failed read is not recorded, so the next visit tries again.
void EmployeeWindow::loadPage(EmployeePage* page)
{
    if (!m_model.hasEmployee() || !page->hasOwnRows() ||
        std::find(m_pagesLoaded.begin(), m_pagesLoaded.end(), page) != m_pagesLoaded.end())
        return;
    try {
        page->loadRows();
    } catch (const Error& e) {
        showError(e);
        return;
    }
    m_pagesLoaded.push_back(page);
    updateControls();
}

}  // namespace lark::records
