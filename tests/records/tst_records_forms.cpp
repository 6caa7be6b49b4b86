// The record windows driven headless: widgets found by name, questions
// answered by the scripted prompter.
#include "core/Format.h"
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "records/Company.h"
#include "records/Employee.h"
#include "records/Personnel.h"
#include "records/Validators.h"
#include "records/forms/CompanyWindow.h"
#include "records/forms/EmployeeWindow.h"
#include "records/forms/FieldsGlAccountsWindow.h"
#include "records/forms/PersonnelPages.h"
#include "records/reports/repHRNote.h"
#include "records/forms/FormKit.h"
#include "records/forms/OrgCodesWindows.h"
#include "records/forms/TrainingWindow.h"
#include "records/forms/BadgeNumbersWindow.h"
#include "reports/Render.h"
#include "support/MoneyLiteral.h"
#include "support/TestDatabases.h"
#include "support/Screenshots.h"
#include "support/Windows.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace lark;
using namespace lark::records;
using lark::test::child;
using lark::test::click;
using lark::test::enterBox;
using lark::test::leaveBox;
using lark::test::screenshotFolder;
using lark::test::m;

namespace {

EmployeeRecord employee(int empNo, const QString& name, const QString& surname)
{
    EmployeeRecord r;
    r.empNo = empNo;
    r.idNo = QStringLiteral("%1456M").arg(empNo, 4, 10, QLatin1Char('0'));
    r.name = name;
    r.surname = surname;
    r.status = QStringLiteral("Married");
    r.niNo = QStringLiteral("NI%1").arg(empNo);
    r.frq = QStringLiteral("M");
    r.typId = 1;
    r.doe = QDate(2020, 1, 6);
    r.weekHours = 40;
    return r;
}

// Every text a user could read in the window and its children.
QStringList everyText(QWidget* root)
{
    QStringList out{root->windowTitle()};
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            out << e->text() << e->placeholderText();
        if (auto* l = qobject_cast<QLabel*>(w))
            out << l->text();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
            out << s->text();
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            out << b->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                out << c->itemText(i);
        if (auto* t = qobject_cast<QTableWidget*>(w))
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    if (t->item(r, c))
                        out << t->item(r, c)->text();
        if (auto* t = qobject_cast<QTreeWidget*>(w))
            for (QTreeWidgetItem* i : t->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive))
                out << i->text(0);
    }
    return out;
}

bool anyContains(const QStringList& texts, const QString& needle)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(needle); });
}

}  // namespace

class TestRecordForms : public QObject {
    Q_OBJECT
    test::TestDatabases m_dbs;
    ScriptedPrompter m_script;
    std::unique_ptr<db::Database> m_db;

    QLineEdit* edit(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
    void type(QWidget* w, const char* name, const QString& text)
    {
        QLineEdit* e = edit(w, name);
        e->setText(text);
        Q_EMIT e->textEdited(text);
    }
    void choose(QWidget* w, const char* name, const QString& text)
    {
        auto* c = child<QComboBox>(w, name);
        const int i = c->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        c->setCurrentIndex(i);
        Q_EMIT c->activated(i);
    }
    QStringList shownTexts() const { return m_script.texts(); }
    void showPage(QWidget* w, const char* page)
    {
        child<QTabWidget>(w, "pcEmps")->setCurrentWidget(child<QWidget>(w, page));
    }

    void seedEmployee(int empNo, const QString& name, const QString& surname, const char* salary)
    {
        EmployeeRecord r = employee(empNo, name, surname);
        r.aSal = m(salary);
        EmployeeRepository(*m_db).insert(r, {});
    }

private Q_SLOTS:
    void init()
    {
        m_script.clear();
        setPrompter(&m_script);
        m_db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
    }
    void cleanup()
    {
        setPrompter(nullptr);
        m_db.reset();
    }

    void insertAnEmployeeThroughTheWindow_data() { test::TestDatabases::addBackendRows(); }
    void insertAnEmployeeThroughTheWindow()
    {
        QFETCH(db::Backend, backend);
        m_db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Insert));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Inserting a New Employee"));
        QVERIFY(!child<QPushButton>(&w, "btnFind")->isEnabled());
        QVERIFY(!edit(&w, "edtEmpNo")->isReadOnly());
        QVERIFY(child<QComboBox>(&w, "cmbFRQ")->isEnabled());
        auto* pages = child<QTabWidget>(&w, "pcEmps");
        for (const char* hidden : {"tsSalHist", "tsDirectCredits", "tsAddInfo", "tsNotes", "tsTraining", "tsCert", "tsSkills"})
            QVERIFY2(!pages->isTabVisible(pages->indexOf(child<QWidget>(&w, hidden))), hidden);
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsPersonal"));
        QCOMPARE(edit(&w, "edtASal")->text(), QStringLiteral("0"));
        QVERIFY(!child<QPushButton>(&w, "btnFringe")->isEnabled());

        type(&w, "edtEmpNo", "42");
        leaveBox(&w, "edtEmpNo");
        type(&w, "edtName", "Maria");
        type(&w, "edtSurname", "Borg");
        type(&w, "edtIDno", "123-456 (m)");
        leaveBox(&w, "edtIDno");
        QCOMPARE(edit(&w, "edtIDno")->text(), QStringLiteral("123456M"));
        choose(&w, "cmbStatus", "Single");
        choose(&w, "cmbSex", "Female");
        type(&w, "edtNINo", "A123456");
        leaveBox(&w, "edtNINo");
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsEmployment"));
        choose(&w, "cmbTypId", "Full-Time");
        choose(&w, "cmbFRQ", "Monthly");
        type(&w, "dteDOE", "06/01/2020");
        child<QDoubleSpinBox>(&w, "edtWeekHours")->setValue(40);
        type(&w, "edtASal", "15600");
        QCOMPARE(edit(&w, "edtMonthly")->text(), QStringLiteral("1300.00"));
        QCOMPARE(edit(&w, "edtWeekly")->text(), QStringLiteral("300.00"));
        QCOMPARE(edit(&w, "edtHourly")->text(), QStringLiteral("7.50"));
        type(&w, "edtPrevTax", "99.50");
        w.grab().save(screenshotFolder() + "/employee-insert.png");

        m_script.answer(Answer::No);  // Input Another Employee ?
        w.btnOKClick();
        QCOMPARE(m_script.lastText(), QStringLiteral("Input Another Employee ?"));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        EmployeeRepository repo(*m_db);
        const auto saved = repo.load(42, {});
        QVERIFY(saved);
        QCOMPARE(saved->idNo, QStringLiteral("123456M"));
        QCOMPARE(saved->frq, QStringLiteral("M"));
        QCOMPARE(saved->sex, QStringLiteral("Female"));
        QCOMPARE(saved->prevTax, m("100"));
        QCOMPARE(saved->doe, QDate(2020, 1, 6));
        QCOMPARE(repo.salaryHistory(42).size(), size_t(1));
        QCOMPARE(repo.salaryInForce(42, QDate(2020, 1, 6)), m("15600"));
    }

    void insertAnotherRestartsAndAnInsertWithoutDoeKeepsWhatWasTyped()
    {
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Insert));
        w.show();
        type(&w, "edtEmpNo", "7");
        type(&w, "edtName", "Ann");
        type(&w, "edtSurname", "Vella");
        type(&w, "edtIDno", "77M");
        choose(&w, "cmbStatus", "Single");
        type(&w, "edtNINo", "X7");
        choose(&w, "cmbTypId", "Part-Time");
        choose(&w, "cmbFRQ", "Weekly");
        m_script.answer(Answer::Ok);  // the error box: back to the window (Retry)
        w.btnOKClick();
        QCOMPARE(m_script.lastText(), QStringLiteral("Field 'Engagement Date' must have a value."));
        QCOMPARE(m_script.shown().back().kind, MessageKind::Error);
        QVERIFY(w.isVisible());
        QCOMPARE(edit(&w, "edtName")->text(), QStringLiteral("Ann"));
        QCOMPARE(EmployeeRepository(*m_db).count(), 0);

        type(&w, "dteDOE", "01/02/2024");
        m_script.answer(Answer::Yes);  // Input Another Employee ?
        w.btnOKClick();
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Inserting a New Employee"));
        QVERIFY(edit(&w, "edtName")->text().isEmpty());
        QVERIFY(edit(&w, "edtEmpNo")->text().isEmpty());
        QCOMPARE(EmployeeRepository(*m_db).load(7, {})->frq, QStringLiteral("W"));

        // Cancel on the error box runs the window's Cancel.
        type(&w, "edtName", "Half typed");
        m_script.answer(Answer::Cancel).answer(Answer::Yes);
        w.btnOKClick();
        QCOMPARE(m_script.lastText(), QStringLiteral("Are you sure to Cancel Edits ?"));
        QVERIFY(!w.isVisible());
        QCOMPARE(EmployeeRepository(*m_db).count(), 1);
    }

    void employeeNumberChecksOnLeavingTheField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken") << "5" << "Employee No. 5 is used by Joe Borg !";
        QTest::newRow("over the limit") << "31001" << "Employee No. must be between 1 and 31000 !";
        QTest::newRow("zero") << "0" << "Employee No. must be between 1 and 31000 !";
        QTest::newRow("free") << "31000" << "";
    }
    void employeeNumberChecksOnLeavingTheField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        seedEmployee(5, "Joe", "Borg", "10000");
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Insert));
        type(&w, "edtEmpNo", typed);
        leaveBox(&w, "edtEmpNo");
        if (message.isEmpty()) {
            QVERIFY(m_script.shown().empty());
        } else {
            QCOMPARE(m_script.texts(), QStringList{message});
            QCOMPARE(m_script.shown().back().kind, MessageKind::Error);
        }
    }

    void sharedIdCardCopiesBasicDetailsAndBirthYearIsChecked()
    {
        EmployeeRecord first = employee(3, "Ġorġ", "Pace");
        first.idNo = QStringLiteral("0123456M");
        first.locality = QStringLiteral("Żebbuġ");
        first.bank = QStringLiteral("BOV");
        first.dob = QDate(1956, 5, 5);
        EmployeeRepository(*m_db).insert(first, {});

        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Insert));
        type(&w, "edtEmpNo", "4");
        type(&w, "edtIDno", "0123456 m");
        m_script.answer(Answer::Yes).answer(Answer::Yes);
        leaveBox(&w, "edtIDno");
        QCOMPARE(m_script.texts(),
                 (QStringList{"ID Card No. 0123456M is already used for Employee: 3 ~ Ġorġ Pace !\r\rDo you still wish "
                              "to use this ID Card No.?",
                              "ID Card No. 0123456M / Employee: 3 ~ Ġorġ Pace !\r\rCopy Basic Details?"}));
        QCOMPARE(m_script.shown()[0].kind, MessageKind::Error);
        QCOMPARE(edit(&w, "edtName")->text(), QStringLiteral("Ġorġ"));
        QCOMPARE(edit(&w, "edtLocality")->text(), QStringLiteral("Żebbuġ"));
        QCOMPARE(edit(&w, "edtBank")->text(), QStringLiteral("BOV"));
        QCOMPARE(child<DateBox>(&w, "dteDOB")->date(), QDate(1956, 5, 5));
        QCOMPARE(edit(&w, "edtEmpNo")->text(), QStringLiteral("4"));

        // The birth year: 1956 matches the card, 2001 does not.
        m_script.clear();
        leaveBox(&w, "dteDOB");
        QVERIFY(m_script.shown().empty());
        type(&w, "dteDOB", "03/04/2001");
        leaveBox(&w, "dteDOB");
        QCOMPARE(m_script.texts(), QStringList{"Warning! Date of Birth does not match ID Card !"});

        // No keeps the focus on the card and copies nothing.
        m_script.clear();
        type(&w, "edtName", "Other");
        m_script.answer(Answer::No);
        leaveBox(&w, "edtIDno");
        QCOMPARE(m_script.texts().size(), 1);
        QCOMPARE(edit(&w, "edtName")->text(), QStringLiteral("Other"));
    }

    void editAnEmployeeAndChangeTheSalary_data() { test::TestDatabases::addBackendRows(); }
    void editAnEmployeeAndChangeTheSalary()
    {
        QFETCH(db::Backend, backend);
        m_db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        seedEmployee(20, "Paul", "Zammit", "12000");
        seedEmployee(21, "Rita", "Farrugia", "9000");
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 20));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Editing an Employee"));
        QCOMPARE(edit(&w, "edtEmpNo")->text(), QStringLiteral("000020"));
        QVERIFY(edit(&w, "edtEmpNo")->isReadOnly());
        QVERIFY(!child<QComboBox>(&w, "cmbFRQ")->isEnabled());
        QVERIFY(child<QPushButton>(&w, "btnFind")->isEnabled());
        QCOMPARE(edit(&w, "edtAnnSal")->text(), QStringLiteral("12000.00"));
        QCOMPARE(edit(&w, "edtMonthly")->text(), QStringLiteral("1000.00"));
        QVERIFY(!edit(&w, "edtASal")->isVisible());
        auto* pages = child<QTabWidget>(&w, "pcEmps");
        QVERIFY(pages->isTabVisible(pages->indexOf(child<QWidget>(&w, "tsSalHist"))));
        w.grab().save(screenshotFolder() + "/employee-personal.png");

        // Moving on is possible until something is typed.
        w.navNext();
        QCOMPARE(w.currentEmpNo(), 21);
        w.navPrior();
        QCOMPARE(w.currentEmpNo(), 20);
        type(&w, "edtSurname", "Zammit-Borg");
        QVERIFY(!child<QWidget>(&w, "nav")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "btnFind")->isEnabled());
        QVERIFY(!w.moveTo(21));

        showPage(&w, "tsSalHist");
        click(&w, "btnChangeSal");
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsSalHist"));
        auto* grid = child<QTableWidget>(&w, "grdSalaries");
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->currentRow(), 0);
        QVERIFY(grid->item(0, 0)->text().isEmpty());
        type(&w, "dteEDate", "01/07/2024");
        type(&w, "edtSalAmount", "13000");
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("13000"));
        w.grab().save(screenshotFolder() + "/employee-salary-history.png");
        w.btnOKClick();
        QVERIFY(!w.isVisible());
        EmployeeRepository repo(*m_db);
        QCOMPARE(repo.load(20, {})->surname, QStringLiteral("Zammit-Borg"));
        QCOMPARE(repo.salaryInForce(20, QDate(2024, 7, 1)), m("13000"));
        QCOMPARE(repo.salaryInForce(20, QDate(2024, 6, 30)), m("12000"));
        QCOMPARE(m_db->scalar("select count(*) from tblSalaries where EDate is null").toInt(), 0);
    }

    void aSalaryRowIsStoredOnlyWithDateAndAmount()
    {
        seedEmployee(20, "Paul", "Zammit", "12000");
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 20));
        w.show();
        showPage(&w, "tsSalHist");
        click(&w, "btnChangeSal");
        type(&w, "edtSalAmount", "14000");
        m_script.answer(Answer::Ok);  // Retry
        w.btnOKClick();
        QCOMPARE(m_script.lastText(),
                 QStringLiteral("Each salary row needs an effective date (dd/mm/yyyy) and an annual salary !"));
        QVERIFY(w.isVisible());
        QVERIFY(w.salariesChanged());
        // Leaving the page is refused the same way.
        m_script.answer(Answer::Ok);
        child<QTabWidget>(&w, "pcEmps")->setCurrentWidget(child<QWidget>(&w, "tsPersonal"));
        QCOMPARE(child<QTabWidget>(&w, "pcEmps")->currentWidget()->objectName(), QStringLiteral("tsSalHist"));
        // Cancel drops the row: nothing undated is ever stored.
        m_script.answer(Answer::Yes);
        w.btnCancelClick();
        QVERIFY(!w.isVisible());
        QCOMPARE(m_db->scalar("select count(*) from tblSalaries").toInt(), 1);
        QCOMPARE(m_db->scalar("select count(*) from tblSalaries where EDate is null").toInt(), 0);
    }

    void leavingTheSalaryPageShowsTheNewSalary()
    {
        seedEmployee(20, "Paul", "Zammit", "12000");
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 20));
        w.show();
        showPage(&w, "tsSalHist");
        click(&w, "btnChangeSal");
        type(&w, "dteEDate", Format::date(QDate::currentDate()));
        type(&w, "edtSalAmount", "18200");
        child<QTabWidget>(&w, "pcEmps")->setCurrentWidget(child<QWidget>(&w, "tsEmployment"));
        QCOMPARE(edit(&w, "edtAnnSal")->text(), QStringLiteral("18200.00"));
        QCOMPARE(edit(&w, "edtWeekly")->text(), QStringLiteral("350.00"));
        QVERIFY(!w.employeeChanged());
        // Entering the salary box in edit mode points to the history.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        edit(&w, "edtAnnSal")->setFocus(Qt::MouseFocusReason);
        QCOMPARE(m_script.lastText(),
                 QStringLiteral("Please use \"Change Annual Salary\" Option from the Annual Salary History Section"));
        QVERIFY(child<QPushButton>(&w, "btnCancel")->hasFocus());
    }

    void findAndTheSearchOnOpening()
    {
        seedEmployee(20, "Paul", "Zammit", "12000");
        seedEmployee(21, "Rita", "Farrugia", "9000");
        EmployeeWindow w(*m_db, false, false);
        QStringList asked;
        int answer = -1;
        w.setEmployeeSearch([&](QWidget*, const QString& select, const QString& key) {
            asked << select + " / " + key;
            return answer;
        });
        QVERIFY(!w.prepare(EmpMode::Edit));  // the search was cancelled: nothing to show
        QCOMPARE(asked, QStringList{"Select Name, Surname, EmpNo, DOE, DOT, Tel, Mobile, email, Locality from tblEmp / empno"});
        answer = 21;
        QVERIFY(w.prepare(EmpMode::View));
        QCOMPARE(w.currentEmpNo(), 21);
        QCOMPARE(edit(&w, "edtName")->text(), QStringLiteral("Rita"));
        answer = 20;
        w.btnFindClick();
        QCOMPARE(w.currentEmpNo(), 20);
        QCOMPARE(edit(&w, "edtName")->text(), QStringLiteral("Paul"));
        QCOMPARE(asked.size(), 3);
    }

    void viewModeChangesNothing()
    {
        seedEmployee(20, "Paul", "Zammit", "12000");
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::View, 20));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Viewing an Employee"));
        QVERIFY(!child<QPushButton>(&w, "btnCancel")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "btnChangeSal")->isEnabled());
        QVERIFY(edit(&w, "edtName")->isReadOnly());
        QVERIFY(!child<QCheckBox>(&w, "chkPayNI")->isEnabled());
        QVERIFY(!child<QComboBox>(&w, "cmbStatus")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "btnNoteAdd")->isEnabled());
        type(&w, "edtName", "Changed");  // programmatic: a real user cannot type here
        QVERIFY(!w.employeeChanged());
        w.btnOKClick();
        QCOMPARE(EmployeeRepository(*m_db).load(20, {})->name, QStringLiteral("Paul"));
    }

    void salaryRestrictedUserNeverHasTheFiguresInTheWindow_data()
    {
        QTest::addColumn<bool>("restricted");
        QTest::addColumn<int>("mode");
        QTest::newRow("restricted, edit") << true << int(EmpMode::Edit);
        QTest::newRow("restricted, view") << true << int(EmpMode::View);
        QTest::newRow("unrestricted, edit (control)") << false << int(EmpMode::Edit);
    }
    void salaryRestrictedUserNeverHasTheFiguresInTheWindow()
    {
        QFETCH(bool, restricted);
        QFETCH(int, mode);
        EmployeeRecord r = employee(30, "Carmen", "Galea");
        r.aSal = m("98765.43");
        r.prevEmol = m("4321.09");
        r.prevTax = m("876");
        EmployeeRepository(*m_db).insert(r, {});
        EmployeeWindow w(*m_db, restricted, false);
        QVERIFY(w.prepare(EmpMode(mode), 30));
        w.show();
        auto* pages = child<QTabWidget>(&w, "pcEmps");
        for (QWidget* page : {child<QWidget>(&w, "tsEmployment"), child<QWidget>(&w, "tsSalHist")})
            if (pages->isTabVisible(pages->indexOf(page)))
                pages->setCurrentWidget(page);
        // 98765.43 a year, 8230.45 a month, 1899.34 a week, in any box, list, grid or label.
        const QStringList texts = everyText(&w);
        for (const char* figure : {"98765", "8230.45", "1899.3", "4321.09", "876.00"})
            QCOMPARE(anyContains(texts, QLatin1String(figure)), !restricted);
        QCOMPARE(pages->isTabVisible(pages->indexOf(child<QWidget>(&w, "tsSalHist"))), !restricted);
        for (const char* b : {"btnFringe", "btnFixedData", "btnPayAnal", "btnPayslips"})
            QCOMPARE(!child<QPushButton>(&w, b)->isHidden(), !restricted);
        QCOMPARE(child<QLabel>(&w, "lblSalaryCover")->isVisible(), restricted);
        if (!restricted)
            return;
        pages->setCurrentWidget(child<QWidget>(&w, "tsEmployment"));
        w.grab().save(screenshotFolder() + "/employee-restricted.png");
        if (mode == int(EmpMode::Edit)) {
            // Entering a salary box moves to "FSS Status".
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            edit(&w, "edtPrevEmol")->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(child<QComboBox>(&w, "cmbTaxStat")->hasFocus());
            // Saving other changes leaves the stored figures as they were.
            type(&w, "edtName", "Karmen");
            w.btnOKClick();
            const auto stored = EmployeeRepository(*m_db).load(30, {});
            QCOMPARE(stored->name, QStringLiteral("Karmen"));
            QCOMPARE(stored->prevEmol, m("4321.09"));
            QCOMPARE(stored->prevTax, m("876"));
        }
    }

    void directCreditRestrictionHoldsOnSave()
    {
        EmployeeRecord r = employee(31, "Tony", "Said");
        r.bank = QStringLiteral("HSBC");
        r.bankAcNo = QStringLiteral("12345");
        EmployeeRepository(*m_db).insert(r, {});
        EmployeeWindow w(*m_db, false, true);
        QVERIFY(w.prepare(EmpMode::Edit, 31));
        QVERIFY(edit(&w, "edtBank")->isReadOnly());
        QVERIFY(edit(&w, "edtBankAcNo")->isReadOnly());
        QCOMPARE(edit(&w, "edtBank")->text(), QStringLiteral("HSBC"));
        // Even a box changed behind the window's back is not written.
        type(&w, "edtBankAcNo", "99999");
        type(&w, "edtTel", "21000000");
        w.btnOKClick();
        const auto stored = EmployeeRepository(*m_db).load(31, {});
        QCOMPARE(stored->tel, QStringLiteral("21000000"));
        QCOMPARE(stored->bankAcNo, QStringLiteral("12345"));
    }

    // The account is shown in groups of four; a wrong IBAN or BIC is named
    // and nothing is stored; one typed with spaces in lower case is stored
    // compact.
    void bankDetailsAreShownGroupedAndChecked()
    {
        EmployeeRecord r = employee(32, "Rita", "Galea");
        r.bankAcNo = QStringLiteral("MT84MALT011000012345MTLCAST001S");
        EmployeeRepository(*m_db).insert(r, {});
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 32));
        showPage(&w, "tsDirectCredits");
        QCOMPARE(edit(&w, "edtBankAcNo")->text(), QStringLiteral("MT84 MALT 0110 0001 2345 MTLC AST0 01S"));
        w.resize(1000, 700);
        w.show();
        w.grab().save(screenshotFolder() + "/employee_direct_credits.png");

        type(&w, "edtBankAcNo", "MT84 MALT 0110 0001 2345 MTLC AST0 01T");
        w.btnOKClick();
        QVERIFY2(m_script.lastText().startsWith("Bank Account No.: MT84 MALT 0110 0001 2345 MTLC AST0 01T is not a "
                                                "valid IBAN: its check digits are wrong."),
                 qPrintable(m_script.lastText()));
        QCOMPARE(EmployeeRepository(*m_db).load(32, {})->bankAcNo, QStringLiteral("MT84MALT011000012345MTLCAST001S"));

        type(&w, "edtBankAcNo", "de44 5001 0517 5407 3249 31");
        type(&w, "edtBIC", "INGADEF");
        w.btnOKClick();
        QVERIFY2(m_script.lastText().startsWith("BIC: INGADEF is not a valid BIC"), qPrintable(m_script.lastText()));
        QVERIFY(EmployeeRepository(*m_db).load(32, {})->bic.isEmpty());

        type(&w, "edtBIC", "inga deff");
        w.btnOKClick();
        const auto stored = EmployeeRepository(*m_db).load(32, {});
        QCOMPARE(stored->bankAcNo, QStringLiteral("DE44500105175407324931"));
        QCOMPARE(stored->bic, QStringLiteral("INGADEFF"));
    }

    void datesAgainstTheFinalisedRuns()
    {
        EmployeeRecord r = employee(40, "Lina", "Abela");
        r.doe = QDate(2024, 1, 8);
        EmployeeRepository(*m_db).insert(r, {});
        m_db->exec("insert into tblPayrun (RYear, RunNo, FRQ, Final, Datefrom, Dateto) values (2024, 3, 'M', ?, ?, ?)",
                   {true, QDate(2024, 3, 1), QDate(2024, 3, 31)});
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 40));
        QVERIFY(!child<DateBox>(&w, "dteDOE")->isEnabled());  // processed: locked
        QVERIFY(child<DateBox>(&w, "dteDOT")->isEnabled());   // empty: open

        type(&w, "dteDOT", "07/01/2024");
        leaveBox(&w, "dteDOT");
        QCOMPARE(m_script.texts(), QStringList{QLatin1String(kInvalidDotsMessage)});
        m_script.clear();
        type(&w, "dteDOT", "15/03/2024");
        m_script.answer(Answer::Yes).answer(Answer::No);
        leaveBox(&w, "dteDOT");
        QCOMPARE(m_script.texts().size(), 2);
        QVERIFY(m_script.texts()[0].startsWith("Termination Date already Processed and Finalised!\r\rThis may cause"));
        QVERIFY(m_script.texts()[1].contains("Filing a past date will be permanent"));
        QVERIFY(child<DateBox>(&w, "dteDOT")->text().isEmpty());
        m_script.clear();
        type(&w, "dteDOT", "15/03/2024");
        m_script.answer(Answer::Yes).answer(Answer::Yes);
        leaveBox(&w, "dteDOT");
        QCOMPARE(child<DateBox>(&w, "dteDOT")->date(), QDate(2024, 3, 15));
        QCOMPARE(edit(&w, "edtName")->styleSheet().contains("background-color"), true);
        w.btnOKClick();
        QCOMPARE(EmployeeRepository(*m_db).load(40, {})->dot, QDate(2024, 3, 15));

        // Now stored and finalised: both dates locked; a stored date warns on entry.
        EmployeeWindow again(*m_db, false, false);
        QVERIFY(again.prepare(EmpMode::Edit, 40));
        QVERIFY(!child<DateBox>(&again, "dteDOT")->isEnabled());
        m_script.clear();
        enterBox(&again, "dteDOT");
        QCOMPARE(m_script.texts(), QStringList{"Changing of Termination Date is not recommended unless really needed !"});
    }

    void engagementDateBeforeTheFinalisedDateAsks()
    {
        EmployeeRecord r = employee(41, "Joe", "Mifsud");
        r.doe = QDate(2024, 6, 3);
        EmployeeRepository(*m_db).insert(r, {});
        m_db->exec("insert into tblPayrun (RYear, RunNo, FRQ, Final, Datefrom, Dateto) values (2024, 3, 'M', ?, ?, ?)",
                   {true, QDate(2024, 3, 1), QDate(2024, 3, 31)});
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 41));
        QVERIFY(child<DateBox>(&w, "dteDOE")->isEnabled());
        enterBox(&w, "dteDOE");
        QCOMPARE(m_script.lastText(), QStringLiteral("Changing of Engagement Date is not recommended unless really needed !"));
        type(&w, "dteDOE", "01/02/2024");
        m_script.answer(Answer::No);
        leaveBox(&w, "dteDOE");
        QCOMPARE(m_script.lastText(), QStringLiteral("Engagement Date Already Processed !\r\rAre You Sure?"));
        QVERIFY(child<DateBox>(&w, "dteDOE")->text().isEmpty());
        type(&w, "dteDOE", "01/04/2024");
        m_script.clear();
        leaveBox(&w, "dteDOE");
        QVERIFY(m_script.shown().empty());
    }

    void employmentTypeSetsTheEmphasis()
    {
        seedEmployee(20, "Paul", "Zammit", "12000");
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 20));
        w.show();
        auto stressed = [&](const char* label) { return child<QLabel>(&w, label)->font().underline(); };
        QVERIFY(stressed("lblTaxStat") && stressed("lblPrevTax") && !stressed("lblTaxRate"));
        choose(&w, "cmbTypId", "Part-Time");
        QVERIFY(!stressed("lblTaxStat") && !stressed("lblPrevEmol") && stressed("lblTaxRate"));
        QVERIFY(!child<QCheckBox>(&w, "chkEnforcePTT")->isEnabled());
        QVERIFY(!child<QCheckBox>(&w, "chkEnforceNIC")->isEnabled());
        choose(&w, "cmbTypId", "Full-Time (Reduced)");
        QVERIFY(child<QCheckBox>(&w, "chkEnforceNIC")->isEnabled());
        child<QCheckBox>(&w, "chkEnforceNIC")->setChecked(true);
        choose(&w, "cmbTypId", "Full-Time");
        QVERIFY(!child<QCheckBox>(&w, "chkEnforceNIC")->isChecked());
        auto* enforce = child<QCheckBox>(&w, "chkEnforcePTT");
        QVERIFY(enforce->isEnabled());
        enforce->click();
        QVERIFY(enforce->isChecked());
        QVERIFY(m_script.lastText().startsWith("This option should ONLY be used under the Guidelines  of"));
        QVERIFY(stressed("lblTaxRate") && !stressed("lblTaxStat"));
        child<QTabWidget>(&w, "pcEmps")->setCurrentWidget(child<QWidget>(&w, "tsEmployment"));
        w.grab().save(screenshotFolder() + "/employee-employment.png");
    }

    void personnelPagesAskToSaveTheMasterFirst()
    {
        seedEmployee(20, "Paul", "Zammit", "12000");
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 20));
        w.show();
        auto* pages = child<QTabWidget>(&w, "pcEmps");
        type(&w, "edtTel", "21234567");
        m_script.answer(Answer::Yes);
        pages->setCurrentWidget(child<QWidget>(&w, "tsNotes"));
        QCOMPARE(m_script.lastText(), QStringLiteral("Save Employee Master File Amendments ?"));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsNotes"));
        QCOMPARE(EmployeeRepository(*m_db).load(20, {})->tel, QStringLiteral("21234567"));

        pages->setCurrentWidget(child<QWidget>(&w, "tsPersonal"));
        type(&w, "edtTel", "99999999");
        m_script.answer(Answer::No);
        pages->setCurrentWidget(child<QWidget>(&w, "tsSkills"));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsPersonal"));
        QCOMPARE(edit(&w, "edtTel")->text(), QStringLiteral("21234567"));
        QVERIFY(!w.employeeChanged());
    }

    // Closing the window stores a salary row being edited on its own; the
    // master's other changes are asked about, and a No keeps them out.
    void closingStoresTheSalaryRowAndAsksForTheRest_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("storedTel");
        QTest::newRow("yes") << true << "21234567";
        QTest::newRow("no") << false << "";
    }
    void closingStoresTheSalaryRowAndAsksForTheRest()
    {
        QFETCH(bool, save);
        QFETCH(QString, storedTel);
        seedEmployee(20, "Paul", "Zammit", "12000");
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 20));
        w.show();
        type(&w, "edtTel", "21234567");
        showPage(&w, "tsSalHist");
        click(&w, "btnChangeSal");
        type(&w, "dteEDate", "01/07/2024");
        type(&w, "edtSalAmount", "13000");
        m_script.answer(save ? Answer::Yes : Answer::No);
        w.close();
        QVERIFY(!w.isVisible());
        QCOMPARE(m_script.texts(), QStringList{"Save Employee Master File Amendments ?"});
        EmployeeRepository repo(*m_db);
        QCOMPARE(repo.salaryInForce(20, QDate(2024, 7, 1)), m("13000"));
        QCOMPARE(repo.load(20, {})->tel, storedTel);
    }

    void notesTreePrintAndDocuments()
    {
        seedEmployee(20, "Paul", "Zammit", "12000");
        PersonnelRepository hr(*m_db);
        Note old;
        old.empNo = 20;
        old.type = QStringLiteral("Appraisals");
        old.nDate = QDate(2023, 12, 1);
        old.lines[0] = QStringLiteral("Good year");
        const int oldId = hr.saveNote(old);
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 20));
        w.show();
        reports::PageModel printed;
        w.setReportViewer([&](reports::PageModel model) { printed = std::move(model); });
        QStringList opened;
        w.setDocumentOpener([&](const QString& path) {
            opened << path;
            return true;
        });
        child<QTabWidget>(&w, "pcEmps")->setCurrentWidget(child<QWidget>(&w, "tsNotes"));
        auto* tree = child<QTreeWidget>(&w, "tvNotes");
        QCOMPARE(tree->topLevelItemCount(), 1);

        click(&w, "btnNotePrint");
        QCOMPARE(m_script.lastText(), QStringLiteral("No Note selected !"));

        click(&w, "btnNoteAdd");
        QVERIFY(!child<QPushButton>(&w, "btnCancel")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "btnNoteAdd")->isEnabled());
        QVERIFY(child<QPushButton>(&w, "btnNoteSave")->isEnabled());
        child<QComboBox>(&w, "cmbNoteType")->setCurrentText("Warnings");
        type(&w, "dteNDate", "02/05/2024");
        type(&w, "edtLine1", "Late three times in April.");
        type(&w, "edtLine2", "Spoken to by the supervisor; a second warning leads to a hearing.");
        QTemporaryDir dir;
        const QString letter = dir.filePath("warning letter.pdf");
        QFile f(letter);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        f.close();
        m_script.answerText(letter);
        click(&w, "btnDocPath");
        click(&w, "btnNoteSave");
        QVERIFY(!child<QPushButton>(&w, "btnNoteSave")->isEnabled());
        QVERIFY(child<QPushButton>(&w, "btnCancel")->isEnabled());
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("Warnings"));
        QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("02/05/2024"));
        const int newId = tree->topLevelItem(1)->child(0)->child(0)->text(0).toInt();
        QVERIFY(newId > oldId);
        QCOMPARE(tree->currentItem()->text(0), QString::number(newId));
        w.grab().save(screenshotFolder() + "/employee-notes.png");

        click(&w, "btnViewDoc");
        QCOMPARE(opened, QStringList{QFileInfo(letter).canonicalFilePath()});

        click(&w, "btnNotePrint");
        QCOMPARE(printed.pageCount(), 1);
        QVERIFY(printed.findText("[ Warnings Note ]"));
        QVERIFY(printed.findText("Paul Zammit"));
        QVERIFY(printed.findText("for Paul Zammit"));
        QVERIFY(printed.findText("Late three times in April."));
        QVERIFY(printed.findText("LARK - Human Resources"));
        const QString pdf = screenshotFolder() + "/note-print.pdf";
        QString error;
        QVERIFY2(reports::writePdf(printed, pdf, &error), qPrintable(error));

        m_script.answer(Answer::Yes);
        click(&w, "btnNoteDelete");
        QCOMPARE(m_script.lastText(), QStringLiteral("Confirm Delete ?"));
        QVERIFY(!hr.note(newId));
        QCOMPARE(tree->topLevelItemCount(), 1);
    }

    void viewDocumentOpensOnlyDocuments_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing file") << "missing" << "Error Loading File. Error #2\r\rFile not Found !";
        QTest::newRow("missing folder") << "nofolder" << "Error Loading File. Error #3\r\rPath not Found !";
        QTest::newRow("a folder") << "folder" << "Error Loading File. Error #5";
        QTest::newRow("a program") << "program" << "Error Loading File. Error #5";
        QTest::newRow("no opener") << "unopened" << "Error Loading File. Error #31\r\rWindows has no associated program "
                                                    "available to read this file !";
        QTest::newRow("a document") << "document" << "";
    }
    void viewDocumentOpensOnlyDocuments()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = dir.filePath("doc.txt");
        if (kind != u"missing" && kind != u"nofolder") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        if (kind == u"nofolder")
            path = dir.filePath("no/such/doc.txt");
        if (kind == u"folder")
            path = dir.path();
        if (kind == u"program")
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        int calls = 0;
        const QString result = openNoteDocument(path, [&](const QString&) {
            ++calls;
            return kind != u"unopened";
        });
        QCOMPARE(result, message);
        QCOMPARE(calls, (kind == u"document" || kind == u"unopened") ? 1 : 0);
    }

    void trainingEntryKeepsWhatWasTypedOnAFailedSave()
    {
        seedEmployee(20, "Paul", "Zammit", "12000");
        PersonnelRepository hr(*m_db);
        hr.saveCourse({"FA1", "First Aid", "First aid basics", {}});
        TrainingWindow w(*m_db);
        QVERIFY(w.prepareAdd(20));
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("LARK HR - Inserting New Training Details"));
        type(&w, "dteDatefrom", "01/02/2024");
        type(&w, "dteDateto", "03/02/2024");
        type(&w, "edtResults", "Pass");
        QVERIFY(!w.btnSaveClick());  // no course chosen
        QCOMPARE(m_script.lastText(), QStringLiteral("Field 'Course' must have a value."));
        QVERIFY(w.isVisible());
        QCOMPARE(edit(&w, "edtResults")->text(), QStringLiteral("Pass"));
        child<QComboBox>(&w, "cmbCourse")->setCurrentText("First aid basics");
        QVERIFY(w.btnSaveClick());
        QVERIFY(!w.isVisible());
        const auto saved = hr.training(20);
        QCOMPARE(saved.size(), size_t(1));
        QCOMPARE(saved[0].trnCode, QStringLiteral("FA1"));
        QCOMPARE(saved[0].results, QStringLiteral("Pass"));

        // Editing: the close box with changes asks; a vanished entry is reported.
        TrainingWindow e(*m_db);
        QVERIFY(e.prepareEdit(saved[0].id));
        e.show();
        QCOMPARE(e.windowTitle(), QStringLiteral("LARK HR - Editing Training Details"));
        QCOMPARE(edit(&e, "edtId")->text(), QString::number(saved[0].id));
        type(&e, "edtRemarks", "Refresher due");
        m_script.answer(Answer::Yes);
        e.close();
        QCOMPARE(m_script.lastText(), QStringLiteral("Save Changes ?"));
        QCOMPARE(hr.trainingEntry(saved[0].id)->remarks, QStringLiteral("Refresher due"));
        hr.deleteTraining(saved[0].id);
        TrainingWindow gone(*m_db);
        QVERIFY(!gone.prepareEdit(saved[0].id));
        QCOMPARE(m_script.lastText(), QStringLiteral("Cannot Locate Record !"));
    }

    void trainingPageListsEntries()
    {
        seedEmployee(20, "Paul", "Zammit", "12000");
        PersonnelRepository hr(*m_db);
        hr.saveCourse({"FA1", "First Aid", "First aid basics", {}});
        hr.saveCourse({"FS2", "Fire Safety", "Fire drill", {}});
        hr.saveTraining({0, 20, "FS2", QDate(2024, 5, 1), QDate(2024, 5, 1), "Pass", "", {}, {}});
        hr.saveTraining({0, 20, "FA1", QDate(2023, 2, 1), QDate(2023, 2, 3), "Merit", "On site", {}, {}});
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 20));
        w.show();
        child<QTabWidget>(&w, "pcEmps")->setCurrentWidget(child<QWidget>(&w, "tsTraining"));
        auto* grid = child<QTableWidget>(&w, "grdTraining");
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("First Aid"));  // by start date
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("01/05/2024"));
        w.grab().save(screenshotFolder() + "/employee-training.png");
        grid->setCurrentCell(1, 0);
        m_script.answer(Answer::Yes);
        click(&w, "btnTrainDelete");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(hr.training(20).front().trnCode, QStringLiteral("FA1"));
    }

    void certificationAndSkillsAreEditedDirectly()
    {
        seedEmployee(20, "Paul", "Zammit", "12000");
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 20));
        w.show();
        auto* pages = child<QTabWidget>(&w, "pcEmps");
        pages->setCurrentWidget(child<QWidget>(&w, "tsSkills"));
        auto* skills = child<RecordGrid>(&w, "grdSkills");
        type(skills, "edtSkill", "Welding");
        type(skills, "edtSkillRemarks", "TIG and MIG");
        QVERIFY(skills->editing());
        QVERIFY(!child<QWidget>(&w, "nav")->isEnabled());
        // Closing with the edit pending asks.
        m_script.answer(Answer::Yes);
        w.close();
        QCOMPARE(m_script.lastText(), QStringLiteral("Save Employee Skills Details ?"));
        QCOMPARE(PersonnelRepository(*m_db).skills(20).size(), size_t(1));
        QCOMPARE(PersonnelRepository(*m_db).skills(20)[0].remarks, QStringLiteral("TIG and MIG"));
    }

    void additionalInfoIsSavedOnClosing()
    {
        seedEmployee(20, "Paul", "Zammit", "12000");
        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 20));
        w.show();
        child<QTabWidget>(&w, "pcEmps")->setCurrentWidget(child<QWidget>(&w, "tsAddInfo"));
        type(&w, "edtBloodGroup", "A+");
        QVERIFY(child<QPushButton>(&w, "btnAddInfoSave")->isEnabled());
        m_script.answer(Answer::Yes);
        w.close();
        QCOMPARE(m_script.lastText(), QStringLiteral("Save Employee HR Additional Info ?"));
        QCOMPARE(PersonnelRepository(*m_db).additionalInfo(20)->bloodGroup, QStringLiteral("A+"));
        QVERIFY(!w.isVisible());
    }

    // "Fringe Benefits", "Fixed Payroll Data" and "Payslips" open the payroll
    // windows for the employee shown (the payslips with his frequency), in
    // edit and view mode; never for a new one.
    void payrollButtonsOpenTheEmployeesWindows()
    {
        EmployeeRepository(*m_db).insert(employee(31, "Rita", "Borg"), {});
        QList<QPair<QString, int>> opened;
        EmployeeWindow::PayrollWindows windows;
        windows.fringeBenefits = [&](int e) { opened << qMakePair(QStringLiteral("fringe"), e); };
        windows.fixedData = [&](int e) { opened << qMakePair(QStringLiteral("fixed"), e); };
        windows.payslips = [&](int e, const QString& frq) { opened << qMakePair("payslips " + frq, e); };
        EmployeeWindow w(*m_db, false, false);
        w.setPayrollWindows(windows);
        for (EmpMode mode : {EmpMode::Edit, EmpMode::View}) {
            QVERIFY(w.prepare(mode, 31));
            w.show();
            child<QPushButton>(&w, "btnFringe")->click();
            child<QPushButton>(&w, "btnFixedData")->click();
            child<QPushButton>(&w, "btnPayslips")->click();
        }
        QCOMPARE(opened, (QList<QPair<QString, int>>{{"fringe", 31},
                                                     {"fixed", 31},
                                                     {"payslips M", 31},
                                                     {"fringe", 31},
                                                     {"fixed", 31},
                                                     {"payslips M", 31}}));
        QVERIFY(w.prepare(EmpMode::Insert, -1));
        QVERIFY(!child<QPushButton>(&w, "btnFringe")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "btnFixedData")->isEnabled());
        QVERIFY(!child<QPushButton>(&w, "btnPayslips")->isEnabled());
    }

    // The "..." buttons beside Section and Department open the maintenance
    // window and reload the lists; the employee keeps every selection, and
    // only a selection whose row went away is cleared (and marks a change).
    void orgCodeButtonsKeepTheSelections_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QByteArray>("window");
        QTest::addColumn<bool>("deleteSection");
        QTest::addColumn<bool>("deleteDept");
        QTest::newRow("sections, nothing deleted") << QByteArray("btnSections") << QByteArray("frmSections") << false << false;
        QTest::newRow("departments, nothing deleted") << QByteArray("btnDepts") << QByteArray("frmDepts") << false << false;
        QTest::newRow("sections, the employee's section deleted")
            << QByteArray("btnSections") << QByteArray("frmSections") << true << false;
        QTest::newRow("departments, the employee's department deleted")
            << QByteArray("btnDepts") << QByteArray("frmDepts") << false << true;
    }
    void orgCodeButtonsKeepTheSelections()
    {
        QFETCH(QByteArray, button);
        QFETCH(QByteArray, window);
        QFETCH(bool, deleteSection);
        QFETCH(bool, deleteDept);
        OrgCodeRepository sections(*m_db, OrgCodeRepository::Kind::Section);
        OrgCodeRepository depts(*m_db, OrgCodeRepository::Kind::Department);
        sections.save({0, QStringLiteral("ADM"), QStringLiteral("Administration")});
        const int secId = sections.save({0, QStringLiteral("WKS"), QStringLiteral("Workshop")});
        depts.save({0, QStringLiteral("ACC"), QStringLiteral("Accounts")});
        const int depId = depts.save({0, QStringLiteral("MNT"), QStringLiteral("Maintenance")});
        const auto types = EmployeeRepository(*m_db).employmentTypes();
        QVERIFY(types.size() >= 2);
        const int typId = types[1].id;
        EmployeeRecord r = employee(20, "Paul", "Zammit");
        r.aSal = m("12000");
        r.typId = typId;
        r.secId = secId;
        r.depId = depId;
        EmployeeRepository(*m_db).insert(r, {});

        EmployeeWindow w(*m_db, false, false);
        QVERIFY(w.prepare(EmpMode::Edit, 20));
        w.show();
        auto* typ = child<QComboBox>(&w, "cmbTypId");
        auto* sec = child<QComboBox>(&w, "cmbSecId");
        auto* dep = child<QComboBox>(&w, "cmbDepId");
        QCOMPARE(typ->currentData().toInt(), typId);
        QCOMPARE(sec->currentData().toInt(), secId);
        QCOMPARE(dep->currentData().toInt(), depId);
        QVERIFY(!w.employeeChanged());

        bool shown = false;
        lark::test::whenShown(QString::fromLatin1(window), [&](QWidget* maint) {
            shown = true;
            if (deleteSection)
                sections.remove(secId);
            if (deleteDept)
                depts.remove(depId);
            lark::test::click(maint, "btnClose");
        });
        child<QPushButton>(&w, button.constData())->click();  // modal: returns once closed
        QVERIFY(shown);

        // -1 stands for no selection.
        const auto shownId = [](const QComboBox* c) { return c->currentData().isValid() ? c->currentData().toInt() : -1; };
        const int wantSec = deleteSection ? -1 : secId;
        const int wantDep = deleteDept ? -1 : depId;
        QCOMPARE(shownId(typ), typId);
        QCOMPARE(shownId(sec), wantSec);
        QCOMPARE(shownId(dep), wantDep);
        QCOMPARE(w.employeeChanged(), deleteSection || deleteDept);

        // A save afterwards stores the selections as shown.
        type(&w, "edtSurname", "Zammit-Borg");
        w.btnOKClick();
        QVERIFY2(!w.isVisible(), qPrintable(shownTexts().join(" | ")));
        const auto stored = EmployeeRepository(*m_db).load(20, {});
        QVERIFY(stored);
        QCOMPARE(stored->surname, QStringLiteral("Zammit-Borg"));
        QCOMPARE(stored->typId.value_or(-1), typId);
        QCOMPARE(stored->secId.value_or(-1), wantSec);
        QCOMPARE(stored->depId.value_or(-1), wantDep);
    }

    void sectionsWindowGuardsDeletes()
    {
        SectionsWindow w(*m_db);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Sections"));
        RecordGrid* grid = w.grid();
        QVERIFY(edit(grid, "edtCode")->isReadOnly());  // no automatic editing
        child<QToolButton>(grid, "nbInsert")->click();
        type(grid, "edtCode", "adm");
        type(grid, "edtDescription", "Administration");
        child<QToolButton>(grid, "nbPost")->click();
        QCOMPARE(grid->table()->rowCount(), 1);
        QCOMPARE(grid->table()->item(0, 0)->text(), QStringLiteral("ADM"));
        const int id = grid->current()->key.toInt();
        m_db->exec("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, SecId) values (2024, 1, 1, ?)", {id});
        m_script.answer(Answer::Yes);
        child<QToolButton>(grid, "nbDelete")->click();
        QCOMPARE(m_script.lastText(), QStringLiteral("Section Already used. Cannot Delete !"));
        QCOMPARE(grid->table()->rowCount(), 1);
        // A code too long for the column is refused and the edit stays open.
        child<QToolButton>(grid, "nbEdit")->click();
        edit(grid, "edtCode")->setMaxLength(10);
        type(grid, "edtCode", "TOOLONG");
        child<QToolButton>(grid, "nbPost")->click();
        QCOMPARE(m_script.lastText(), QStringLiteral("The Code may have at most 4 characters."));
        QVERIFY(grid->editing());
        child<QToolButton>(grid, "nbCancel")->click();
        QCOMPARE(OrgCodeRepository(*m_db, OrgCodeRepository::Kind::Section).list().front().code, QStringLiteral("ADM"));
        w.grab().save(screenshotFolder() + "/sections.png");
    }

    void companyWindowWarnsOnTheEuroStateAndAsksOnClosing()
    {
        CompanyWindow w(*m_db);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Company Details"));
        QVERIFY(child<QRadioButton>(&w, "rbEurState2")->isChecked());
        type(&w, "edtCmpName", "Ħamrun Hardware Ltd");
        m_script.answer(Answer::No);
        child<QRadioButton>(&w, "rbEurState0")->click();
        QVERIFY(m_script.lastText().contains("NOT converted"));
        QVERIFY(m_script.lastText().contains("Euro Data Conversion Utility"));
        QVERIFY(child<QRadioButton>(&w, "rbEurState2")->isChecked());
        m_script.answer(Answer::Yes);
        child<QRadioButton>(&w, "rbEurState1")->click();
        QVERIFY(child<QRadioButton>(&w, "rbEurState1")->isChecked());
        w.grab().save(screenshotFolder() + "/company.png");
        m_script.answer(Answer::Yes);
        child<QPushButton>(&w, "btnOK")->click();
        QCOMPARE(m_script.lastText(), QStringLiteral("Save Changes ?"));
        QVERIFY(!w.isVisible());
        const CompanyRecord r = CompanyRepository(*m_db).load();
        QCOMPARE(r.cmpName, QStringLiteral("Ħamrun Hardware Ltd"));
        QCOMPARE(r.eurState, 1);

        // The company's IBAN for credit transfers: a wrong one is named and
        // the window stays with it; a good one is stored compact.
        CompanyWindow bank(*m_db);
        bank.show();
        type(&bank, "edtDebtorIBAN", "MT31 MALT 0110 0000 0000 0000 0000 12");
        m_script.answer(Answer::Yes);
        child<QPushButton>(&bank, "btnOK")->click();
        QVERIFY2(m_script.lastText().startsWith("Company IBAN: MT31 MALT 0110 0000 0000 0000 0000 12 is not a valid "
                                                "IBAN: an IBAN of MT has 31 characters, not 30."),
                 qPrintable(m_script.lastText()));
        QVERIFY(bank.isVisible());
        type(&bank, "edtDebtorIBAN", "mt31malt01100000000000000000123");
        type(&bank, "edtDebtorName", "Hamrun Hardware Ltd");
        m_script.answer(Answer::Yes);
        child<QPushButton>(&bank, "btnOK")->click();
        QVERIFY(!bank.isVisible());
        QCOMPARE(CompanyRepository(*m_db).load().debtorIban, QStringLiteral("MT31MALT01100000000000000000123"));

        // An empty name is refused on closing and the window stays with it.
        CompanyWindow again(*m_db);
        again.show();
        type(&again, "edtCmpName", "");
        m_script.answer(Answer::Yes);
        child<QPushButton>(&again, "btnCancel")->click();
        QCOMPARE(m_script.lastText(), QStringLiteral("Field 'Company Name' must have a value."));
        QVERIFY(again.isVisible());
        m_script.answer(Answer::No);
        again.close();
        QVERIFY(!again.isVisible());
        QCOMPARE(CompanyRepository(*m_db).load().cmpName, QStringLiteral("Ħamrun Hardware Ltd"));
    }

    void attendanceTypeShowsBadgeAndMenu_data()
    {
        QTest::addColumn<QString>("attendType");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<bool>("menu");
        QTest::newRow("none") << "" << false << false;
        QTest::newRow("spica, any case") << "SpiCA" << true << true;
        QTest::newRow("another system") << "clockcard" << true << false;
    }
    void attendanceTypeShowsBadgeAndMenu()
    {
        QFETCH(QString, attendType);
        QFETCH(bool, badge);
        QFETCH(bool, menu);
        seedEmployee(20, "Paul", "Zammit", "12000");
        EmployeeWindow w(*m_db, false, false);
        w.setAttendanceType(attendType);
        QVERIFY(w.prepare(EmpMode::Edit, 20));
        w.show();
        child<QTabWidget>(&w, "pcEmps")->setCurrentWidget(child<QWidget>(&w, "tsEmployment"));
        QCOMPARE(child<QWidget>(&w, "pnlBadge")->isVisible(), badge);
        QCOMPARE(child<QWidget>(&w, "mnuEmps")->isVisible(), menu);
        for (const char* item : {"mnuTSUpdate", "mnuTSPush", "mnuTSPushAll"})
            QVERIFY(!w.findChild<QAction*>(QLatin1String(item))->isEnabled());
        if (badge) {
            type(&w, "edtBadgeNo", "42");
            leaveBox(&w, "edtBadgeNo");
            QCOMPARE(edit(&w, "edtBadgeNo")->text(), QStringLiteral("000042"));
        }
    }

    void plainEmployeeListPicksAnEmployee()
    {
        seedEmployee(1, "Anna", "Bonello", "10000");
        seedEmployee(2, "Beppe", "Cutajar", "10000");
        seedEmployee(3, "Carla", "O'Brien", "10000");
        EmployeePickDialog pick(*m_db);
        auto* list = child<QTableWidget>(&pick, "grdEmployees");
        QCOMPARE(list->rowCount(), 3);
        edit(&pick, "edtFilter")->setText("o'b");
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(pick.chosen(), 3);
        edit(&pick, "edtFilter")->setText("%");
        QCOMPARE(list->rowCount(), 0);
    }

    void ledgerAccountsOnlyTheAccountIsEdited()
    {
        FieldsGlAccountsWindow w(*m_db);
        w.show();
        RecordGrid* grid = w.grid();
        const auto fields = FieldLedgerRepository(*m_db).list();
        QCOMPARE(grid->table()->rowCount(), int(fields.size()));
        QCOMPARE(grid->table()->item(0, 0)->text(), fields.front().fieldDesc);
        QVERIFY(child<QToolButton>(grid, "nbInsert")->isHidden());
        QVERIFY(child<QToolButton>(grid, "nbDelete")->isHidden());
        grid->setCurrentIndex(2);
        child<QToolButton>(grid, "nbEdit")->click();
        type(grid, "edtGlac", "4100-02");
        w.accept();  // a pending edit is posted on the way out
        QCOMPARE(FieldLedgerRepository(*m_db).list()[2].glac, QStringLiteral("4100-02"));
        QCOMPARE(FieldLedgerRepository(*m_db).list()[2].fieldDesc, fields[2].fieldDesc);
    }

    void notePrintHasOnePagePerNote()
    {
        NotePrintRow a{{1, 5, QDate(2024, 1, 2), QStringLiteral("Health"), {QStringLiteral("Fit for work")}, {}},
                       QStringLiteral("Ann"), QStringLiteral("Vella")};
        NotePrintRow b{{2, 6, QDate(2024, 3, 4), QStringLiteral("General Notes"), {QStringLiteral("Moved desk")}, {}},
                       QStringLiteral("Joe"), QStringLiteral("Borg")};
        const reports::PageModel model =
            buildNoteReport({a, b}, QStringLiteral("Acme Ltd"), QDateTime(QDate(2024, 5, 6), QTime(14, 30)));
        QCOMPARE(model.title, QStringLiteral("LARK - HR - Note Print"));
        QCOMPARE(model.pageCount(), 2);
        auto onPage = [&](const QString& text) {
            const auto hit = model.findText(text);
            return hit ? hit->page : -1;
        };
        QCOMPARE(onPage("[ Health Note ]"), 0);
        QCOMPARE(onPage("[ General Notes Note ]"), 1);
        QCOMPARE(onPage("for Ann Vella"), 0);
        QCOMPARE(onPage("for Joe Borg"), 1);
        QCOMPARE(onPage("06/05/2024  14:30"), 0);
        QCOMPARE(model.findTexts("for Acme Ltd").size(), size_t(2));
        QCOMPARE(model.findTexts("Acme Ltd").size(), size_t(2));  // the footer of each page
        QVERIFY(model.findText("Fit for work")->rect.top() > model.findText("[ Health Note ]")->rect.bottom());
    }

    void badgeNumbersFastInput()
    {
        seedEmployee(1, "Anna", "Bonello", "10000");
        EmployeeRecord t = employee(2, "Beppe", "Cutajar");
        t.dot = QDate(2023, 1, 31);
        t.doe = QDate(2020, 1, 1);
        EmployeeRepository(*m_db).insert(t, {});
        BadgeNumbersWindow w(*m_db);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Badge Nos. Fast Input"));
        QCOMPARE(edit(&w, "edtEmpNo")->text(), QStringLiteral("000001"));
        QVERIFY(edit(&w, "edtName")->isReadOnly());
        w.edit();
        type(&w, "edtBadgeNo", "42");
        QVERIFY(w.editing());
        w.next();  // posts first
        QCOMPARE(m_db->scalar("select BadgeNo from tblEmp where EmpNo = 1").toString(), QStringLiteral("000042"));
        QCOMPARE(w.currentEmpNo(), 2);
        QCOMPARE(m_script.lastText(), QStringLiteral("WARNING ! Employee is Terminated !"));
        QVERIFY(edit(&w, "edtEmpNo")->styleSheet().contains("red"));
        type(&w, "edtBadgeNo", "1234567");
        QVERIFY(w.post());
        QCOMPARE(m_db->scalar("select BadgeNo from tblEmp where EmpNo = 2").toString(), QStringLiteral("1234567"));
        w.first();
        QCOMPARE(edit(&w, "edtBadgeNo")->text(), QStringLiteral("000042"));
        QVERIFY(edit(&w, "edtEmpNo")->styleSheet().isEmpty());
    }
};

QTEST_MAIN(TestRecordForms)
#include "tst_records_forms.moc"
