// The windows of tax and NI, driven headless on both backends: the tax
// information, the NI break-down, extra NI Mondays, the two windows of
// Mondays without NI, the NI break-down check and its menu command; the
// rate windows refusing a typed rate that is out of range.
// Each window is photographed into the test pictures folder (LARK_SCREENSHOTS).
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "database/Companies.h"
#include "payroll/NiMondays.h"
#include "payroll/PayrollEngine.h"
#include "payroll/PayrollTestSupport.h"
#include "payroll/RateTables.h"
#include "payroll/TaxRules.h"
#include "payroll/forms/BonusSetupWindow.h"
#include "payroll/forms/ExtraNiWindow.h"
#include "payroll/forms/TaxInformationWindow.h"
#include "payroll/forms/NiBreakdownWindow.h"
#include "payroll/forms/NoPayMondaysWindow.h"
#include "payroll/forms/PartTimeNoNiWindow.h"
#include "payroll/forms/TaxBandsWindow.h"
#include "payroll/forms/TaxNiCommands.h"
#include "payroll/forms/NiRatesWindow.h"
#include "payroll/forms/NiReconciliationWindow.h"
#include "shell/Login.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"
#include "support/Windows.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lark;
using namespace lark::payroll;
using lark::test::d;
using lark::test::m;
using lark::test::TestDatabases;
using lark::test::child;
using lark::test::click;
using lark::test::typeInCell;
using lark::test::screenshotFolder;

namespace {

// Shows the widget and runs pending events so its layout and painting are done before the grab.
// The picture is saved as name plus ".png" in the screenshot folder. A save that fails makes
// QVERIFY mark the test failed.
void photograph(QWidget& w, const char* name)
{
    w.show();
    QCoreApplication::processEvents();
    QVERIFY(w.grab().save(QDir(screenshotFolder()).filePath(QString::fromLatin1(name) + ".png")));
}

// Flattens a grid into one string per row, with the cells joined by '|', so a whole grid can be
// compared against a literal list. A cell with no item gives an empty field. For example, the row
// Monday 2 March 2009, category C, 23.08 and 23.08 with the box unticked becomes
// "02/03/2009|C|23.08|23.08|[ ]".
QStringList gridRows(QTableWidget* g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->columnCount(); ++c) {
            const QTableWidgetItem* i = g->item(r, c);
            // The text is tested before the check state, so a checkable cell that has text shows
            // its text. Only an empty cell with a check state shown as [x] or [ ].
            if (!i)
                cells << QString();
            else if (i->text().isEmpty() && i->data(Qt::CheckStateRole).isValid())
                cells << (i->checkState() == Qt::Checked ? "[x]" : "[ ]");
            else
                cells << i->text();
        }
        out << cells.join(u'|');
    }
    return out;
}

// Builds the NI rates in force from 1 January 2009. Each chained assignment gives the paired
// fields the same value. The figures the tests expect match these values. B rows show 14.65, the
// nib value. C rows show 23.08, which equals 12,000.00 / 52 x nic 0.10 after rounding.
NiRate rates2009()
{
    NiRate r;
    r.eDate = QDate(2009, 1, 1);
    r.minWage = m("146.47");
    r.maxWage = m("323.32");
    r.nia = r.niae = m("6.62");
    r.nib = r.nibe = m("14.65");
    r.nic = r.nice = m("0.10");
    r.nid = r.nide = m("32.33");
    r.nie = r.niee = m("0.10");
    r.nieMax = r.nieeMax = m("4.38");
    r.nif = r.nife = m("0.10");
    r.nifMax = r.nifeMax = m("7.94");
    return r;
}

// Monthly runs of 2009 with the 2009 rates; employees 1 (12,000.00 a year),
// 2 (a reduced-hours full-timer on 6,000.00) and 3 (engaged 15 February);
// runs 1 and 2 processed and final, run 3 processed.
void setUpCompany(db::Database& db, const Settings& settings)
{
    // Adds twelve monthly payruns for 2009, each from the first to the last day of its month.
    // daysInMonth gives 28 for February, since 2009 is not a leap year.
    for (int month = 1; month <= 12; ++month)
        db.exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto) values (?,?,?,?,?)",
                {"M", 2009, month, QDate(2009, month, 1), QDate(2009, month, QDate(2009, month, 1).daysInMonth())});
    // The rates and bands are stored before the three runs are processed below, so those runs find
    // them dated 1 January 2009.
    NiRateRepository(db).add(rates2009());
    // Four Single bands that join with no gap: each From is one above the previous To, and the
    // last band reaches 99999999.
    TaxBandRepository bands(db);
    bands.add({0, "Single", QDate(2009, 1, 1), m("0"), m("8500"), m("0"), m("0")});
    bands.add({0, "Single", QDate(2009, 1, 1), m("8501"), m("14500"), m("0.15"), m("1275")});
    bands.add({0, "Single", QDate(2009, 1, 1), m("14501"), m("19500"), m("0.25"), m("2725")});
    bands.add({0, "Single", QDate(2009, 1, 1), m("19501"), m("99999999"), m("0.35"), m("4675")});
    // Inserts one employee and one salary row. typ goes into TypId. Every employee is monthly,
    // single, on 40 week hours, pays NI and tax, and has no bonus.
    auto addEmp = [&](int no, int typ, const char* annual, const QDate& doe) {
        db.exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOB, DOE, TypId, weekhours, "
                "TaxStat, PayBon, PayNI, PayTax) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {no, QString("%1M").arg(no), "Maria", QString("Camilleri%1").arg(no), "Single", "M", "N",
                 QDate(1980, 1, 1), doe, typ, 40.0, "Single", false, true, true});
        // The salary's EDate is the engagement date. So employee 3 has no salary before 15
        // February, and the extra-NI test relies on this for its "Basic Wage is ZERO" refusal.
        db.exec("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)", {no, db::moneyValue(m(annual)), doe});
    };
    addEmp(1, 1, "12000", QDate(2005, 1, 1));
    addEmp(2, 5, "6000", QDate(2005, 1, 1));
    addEmp(3, 1, "12000", QDate(2009, 2, 15));
    PayrollEngine engine(db, settings);
    PayrunRepository runs(db);
    // The runs are processed in order, and each must report no failures. Runs 1 and 2 are
    // finalised, which closes February for the windows. Run 3 is only marked processed, so it
    // stays the open run that the windows work on.
    for (int n = 1; n <= 3; ++n) {
        const PassResult pass = engine.processRun(engine.loadRun(Frequency::Monthly, 2009, n));
        QCOMPARE(pass.failures.size(), std::size_t(0));
        runs.markProcessed(Frequency::Monthly, 2009, n, QString());
        if (n < 3)
            runs.finalise(runs.find(Frequency::Monthly, 2009, n)->runId);
    }
}

// An authenticator that never asks anything. logIn ignores the database and returns the rights it
// was built with, so MainWindow::logIn succeeds with exactly those rights.
class FixedLogin : public shell::Authenticator {
public:
    explicit FixedLogin(shell::UserRights r) : m_rights(std::move(r)) {}
    std::optional<shell::UserRights> logIn(db::Database&) override { return m_rights; }

private:
    shell::UserRights m_rights;
};

}  // namespace

// One test object holds all the shared state. m_dbs provides the databases and m_home a temporary
// program folder. The windows' messages and the answers to their questions go through m_prompter,
// which the tests read and script. m_scope is created in initTestCase and kept until the object is
// destroyed.
class TestTaxNiForms : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_home;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<Settings> m_settings;

    // Replaces any previous company database with a new one on the given backend, then seeds it.
    // This needs m_settings, so it works only after initTestCase.
    void fresh(db::Backend backend)
    {
        m_db = lark::test::freshCompany(m_dbs, backend);
        setUpCompany(*m_db, *m_settings);
    }

private Q_SLOTS:
    // Sets the program folder first, then the settings file inside it, then the prompter scope.
    // Every later test depends on these three.
    void initTestCase()
    {
        ProgramFolder::init(m_home.path());
        m_settings = std::make_unique<Settings>(m_home.filePath("larkset.ini"));
        m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    }
    // Runs before each test function and each data row, so texts() and lastText() see only the
    // messages of that run.
    void init() { m_prompter.clear(); }

    // Adds one data row per database backend, so the test below runs once on each.
    void taxInformation_data() { TestDatabases::addBackendRows(); }
    // Run 3 of employee 1 at 1,000.00 a month. (B) is 2,000.00 from runs 1 and 2. (E) is ((0 +
    // 2000 + 1000 + 0) / 3) x 12 = 12,000.00. (N) is J 131.00 minus M 88.00, which gives 43.00, so
    // K and L add nothing here.
    void taxInformation()
    {
        QFETCH(db::Backend, backend);
        fresh(backend);
        TaxInformationWindow w(*m_db, Frequency::Monthly, 2009, 3, 1);
        QCOMPARE(w.windowTitle(), QStringLiteral("FSS Tax Calculation Information"));
        const QStringList lines = w.text().split(u'\n');
        QCOMPARE(lines.size(), 23);
        QCOMPARE(lines[0], QStringLiteral("(A) Previous Employment Gross Pay (This Year)....: 0.00"));
        QCOMPARE(lines[2], QStringLiteral("(B) Previous Runs Gross Pay .....................: 2000.00"));
        QCOMPARE(lines[6], QStringLiteral("(E) Estimated Annual Income .....................: 12000.00 { ((A+B+C+D) / 3) x 12 }"));
        QCOMPARE(lines[16], QStringLiteral("(J) Total FSS Tax DUE TO DATE ...................: 131.00 { (I / 12) x 3 }"));
        QCOMPARE(lines[19], QStringLiteral("(M) Total FSS PAID TO DATE ......................: 88.00"));
        QCOMPARE(lines[21], QStringLiteral("(N) Total FSS DUE THIS PERIOD ...................: 43.00 { J - K - L - M }"));
        // The same figure as the run's line.
        QCOMPARE(Money::fromRaw(m_db->scalar("select Amount from tblRuns where EmpNo = 1 and RunNo = 3 and "
                                             "FieldCode = 'FSS'")
                                    .toLongLong()),
                 m("43"));
        photograph(w, "taxni_fss_info");
        QVERIFY(m_prompter.texts().isEmpty());
        // No parameters for the run: said so, the window stays empty.
        TaxInformationWindow none(*m_db, Frequency::Monthly, 2009, 3, 99);
        QCOMPARE(none.text(), QString());
        QCOMPARE(m_prompter.lastText(), QStringLiteral("Error Opening Form !\r\rEmployee No. 99 has no parameters for Run No. 3 of 2009."));
    }

    void niBreakdown_data() { TestDatabases::addBackendRows(); }
    // March 2009 has five Mondays (2, 9, 16, 23 and 30), so the grid has five rows. Dates appear
    // as dd/MM/yyyy.
    void niBreakdown()
    {
        QFETCH(db::Backend, backend);
        fresh(backend);
        NiBreakdownWindow w(*m_db, 1, 2009, 3);
        QCOMPARE(w.windowTitle(), QStringLiteral("N.I Breakdown"));
        QCOMPARE(child<QLabel>(&w, "lblEmployee")->text(), QStringLiteral("Employee No. 1 - Maria Camilleri1"));
        QCOMPARE(child<QLabel>(&w, "lblRun")->text(), QStringLiteral("Year 2009   Run No. 3"));
        auto* grid = child<QTableWidget>(&w, "grdNIBD");
        QStringList heads;
        for (int c = 0; c < grid->columnCount(); ++c)
            heads << grid->horizontalHeaderItem(c)->text();
        QCOMPARE(heads, (QStringList{"Date", "Cat.", "Employee", "Employer", "Extra"}));
        QCOMPARE(gridRows(grid), (QStringList{"02/03/2009|C|23.08|23.08|[ ]", "09/03/2009|C|23.08|23.08|[ ]",
                                              "16/03/2009|C|23.08|23.08|[ ]", "23/03/2009|C|23.08|23.08|[ ]",
                                              "30/03/2009|C|23.08|23.08|[ ]"}));
        photograph(w, "taxni_ni_breakdown");
        // The reduced-hours employee on the minimum: B.
        NiBreakdownWindow b(*m_db, 2, 2009, 3);
        QCOMPARE(b.rowCount(), 5);
        QCOMPARE(gridRows(child<QTableWidget>(&b, "grdNIBD")).first(), QStringLiteral("02/03/2009|B|14.65|14.65|[ ]"));
    }

    void extraNiMondays_data() { TestDatabases::addBackendRows(); }
    // Run 3 is opened for employee 1 for editing, because the last argument is false. Deleting the
    // 2 February row first leaves one past Monday with no NI, so it can be accepted as extra.
    void extraNiMondays()
    {
        QFETCH(db::Backend, backend);
        fresh(backend);
        // Employee 1's February 2 goes from the break-down, as if unpaid.
        m_db->exec("delete from tblRunsNi where EmpNo = 1 and Mon = ?", {QDate(2009, 2, 2)});
        ExtraNiWindow w(*m_db, Frequency::Monthly, 2009, 3, 1, false);
        QCOMPARE(w.windowTitle(), QStringLiteral("Insert Extra N.I. Contributions"));
        QCOMPARE(child<QLabel>(&w, "lblEmpNo")->text(), QStringLiteral("Employee No.: 1"));
        QCOMPARE(child<QLabel>(&w, "lblEmpName")->text(), QStringLiteral("Maria Camilleri1"));
        QCOMPARE(child<QLabel>(&w, "lblRunYear")->text(), QStringLiteral("Run Year: 2009"));
        QCOMPARE(child<QLabel>(&w, "lblRunNo")->text(), QStringLiteral("Run No.: 3"));
        auto* grid = child<QTableWidget>(&w, "grdExtraNi");
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Monday"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Reason"));
        w.show();

        // Insert adds one empty row. Each refused date below is typed into that same row.
        click(&w, "btnInsert");
        QCOMPARE(grid->rowCount(), 1);
        // Each check in turn refuses the row; the row stays to be put right.
        const std::vector<std::pair<QString, QString>> refused{
            {"10/02/2009", "Date is not a Monday !"},
            {"09/03/2009", "Cannot Accept Current && Future Dates !"},
            {"09/02/2009", "N.I. Already Paid !"},
            {"29/12/2008", "Date Not in Current Year !"},
            {"not a date", "Date is not a Monday !"},
        };
        // The checks cover these cases. 10 February is a Tuesday. 9 March falls in the open run's
        // own month. 9 February still has its NI row. 29 December 2008 is a Monday of another
        // year. Text that is not a date fails the Monday check. After each refusal, one row
        // remains and nothing is stored.
        for (const auto& [typed, message] : refused) {
            QVERIFY(typeInCell(grid, 0, 0, typed));
            click(&w, "btnPost");
            QCOMPARE(m_prompter.lastText(), message);
            QCOMPARE(grid->rowCount(), 1);
            QCOMPARE(m_db->scalar("select count(*) from tblExtraNi").toInt(), 0);
        }
        // Typed as a date box takes it: "ddmmyyyy" is the same date.
        QVERIFY(typeInCell(grid, 0, 0, "02022009"));
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("02/02/2009"));
        QVERIFY(typeInCell(grid, 0, 1, "Unpaid week"));
        click(&w, "btnPost");
        QCOMPARE(gridRows(grid), QStringList{"02/02/2009|Unpaid week"});
        QCOMPARE(m_db->scalar("select Reason from tblExtraNi where empno = 1 and RunYear = 2009 and RunNo = 3 and mon = ?",
                              {QDate(2009, 2, 2)})
                     .toString(),
                 QStringLiteral("Unpaid week"));
        // The same Monday twice is refused.
        click(&w, "btnInsert");
        QVERIFY(typeInCell(grid, 1, 0, "02/02/2009"));
        click(&w, "btnPost");
        QCOMPARE(m_prompter.lastText(), QStringLiteral("Date: 02/02/2009 already defined !"));
        click(&w, "btnCancel");
        QCOMPARE(grid->rowCount(), 1);
        photograph(w, "taxni_extra_ni");
        w.close();

        // Processing the employee again pays the extra Monday first.
        PayrollEngine engine(*m_db, *m_settings);
        engine.processEmployee(engine.loadRun(Frequency::Monthly, 2009, 3), 1);
        QCOMPARE(m_db->scalar("select count(*) from tblRunsNi where EmpNo = 1 and RunNo = 3").toInt(), 6);
        QCOMPARE(m_db->scalar("select count(*) from tblRunsNi where EmpNo = 1 and RunNo = 3 and Extra = ?", {true}).toInt(), 1);

        // A Monday before his engagement had no salary.
        ExtraNiWindow three(*m_db, Frequency::Monthly, 2009, 3, 3, false);
        three.show();
        click(&three, "btnInsert");
        QVERIFY(typeInCell(child<QTableWidget>(&three, "grdExtraNi"), 0, 0, "09/02/2009"));
        click(&three, "btnPost");
        QCOMPARE(m_prompter.lastText(), QStringLiteral("Basic Wage is ZERO as on this Date. Cannot Accept!"));
        click(&three, "btnCancel");

        // Viewing: read only.
        ExtraNiWindow view(*m_db, Frequency::Monthly, 2009, 3, 1, true);
        view.show();
        QVERIFY(!child<QPushButton>(&view, "btnInsert")->isEnabled());
        QCOMPARE(child<QTableWidget>(&view, "grdExtraNi")->rowCount(), 1);
        QVERIFY(!typeInCell(child<QTableWidget>(&view, "grdExtraNi"), 0, 1, "changed"));
        // No employee.
        m_prompter.clear();
        // An unknown employee still opens, and only refuses when Insert is pressed. The clear()
        // above makes texts() hold just that message.
        ExtraNiWindow nobody(*m_db, Frequency::Monthly, 2009, 3, 999, false);
        nobody.show();
        click(&nobody, "btnInsert");
        QCOMPARE(m_prompter.texts(), QStringList{"No Valid Employee. Cannot Insert/Edit !"});
        // A run that does not exist.
        ExtraNiWindow missing(*m_db, Frequency::Monthly, 2009, 13, 1, false);
        QCOMPARE(missing.exec(), int(QDialog::Rejected));
        QCOMPARE(m_prompter.lastText(), QStringLiteral("Error Opening Form !\r\rRun not Found !"));
    }

    void mondaysWithoutPay_data() { TestDatabases::addBackendRows(); }
    void mondaysWithoutPay()
    {
        QFETCH(db::Backend, backend);
        fresh(backend);
        // The rows from 2008 and 2026 lie outside the run year. They are hidden at first and
        // appear only with "Show All Records".
        m_db->exec("insert into tblNoPayMon (EmpNo, Mon, Reason) values (1, ?, 'Old'), (1, ?, 'Later')",
                   {QDate(2008, 6, 2), QDate(2026, 1, 5)});
        NoPayMondaysWindow w(*m_db, Frequency::Monthly, 2009, 3, 1);
        QVERIFY(w.refusal().isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("Mondays without PAY"));
        QCOMPARE(child<QLabel>(&w, "lblCurrentProcess")->text(), QStringLiteral("Current Process: 01/03/2009  -  31/03/2009"));
        QCOMPARE(child<QPushButton>(&w, "btnAdd")->text(), QStringLiteral("<<< Add"));
        QCOMPARE(w.mondays(), (QList<QDate>{QDate(2009, 3, 2), QDate(2009, 3, 9), QDate(2009, 3, 16), QDate(2009, 3, 23),
                                            QDate(2009, 3, 30)}));
        auto* grid = child<QTableWidget>(&w, "grdNoPayMon");
        QCOMPARE(grid->rowCount(), 0);
        w.show();
        // Ticked Mondays are added with the reason "N/a". Ticking 9 March again and adding gives a
        // warning, and no second row is added.
        w.tick(QDate(2009, 3, 9), true);
        w.tick(QDate(2009, 3, 16), true);
        click(&w, "btnAdd");
        QCOMPARE(gridRows(grid), (QStringList{"09/03/2009|N/a", "16/03/2009|N/a"}));
        w.tick(QDate(2009, 3, 9), true);
        click(&w, "btnAdd");
        QCOMPARE(m_prompter.texts(), QStringList{"Date: 09/03/2009 already defined !"});
        QCOMPARE(m_prompter.shown().back().kind, MessageKind::Warning);
        QCOMPARE(grid->rowCount(), 2);

        // Typed dates: a Monday of the period or later.
        QVERIFY(typeInCell(grid, 1, 0, "17/03/2009"));
        click(&w, "btnSave");
        QCOMPARE(m_prompter.lastText(), QStringLiteral("Not a Valid Monday !"));
        QVERIFY(typeInCell(grid, 1, 0, "23/02/2009"));
        click(&w, "btnSave");
        QCOMPARE(m_prompter.lastText(), QStringLiteral("Payroll already processed !"));
        QVERIFY(typeInCell(grid, 1, 0, "09/03/2009"));
        click(&w, "btnSave");
        QCOMPARE(m_prompter.lastText(), QStringLiteral("Date: 09/03/2009 already defined !"));
        QVERIFY(typeInCell(grid, 1, 0, "23032009"));  // as a date box takes it
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("23/03/2009"));
        QVERIFY(typeInCell(grid, 1, 1, "Unpaid leave"));
        click(&w, "btnSave");
        QCOMPARE(gridRows(grid), (QStringList{"09/03/2009|N/a", "23/03/2009|Unpaid leave"}));
        photograph(w, "taxni_no_pay_mondays");

        // "Show All Records": every row of the employee, none cut off at a year.
        child<QCheckBox>(&w, "chkShowAll")->setChecked(true);
        QCOMPARE(gridRows(grid), (QStringList{"02/06/2008|Old", "09/03/2009|N/a", "23/03/2009|Unpaid leave",
                                              "05/01/2026|Later"}));
        // A row of a processed period cannot be changed or deleted.
        grid->setCurrentCell(0, 0);
        click(&w, "btnDelete");
        QCOMPARE(m_prompter.lastText(), QStringLiteral("Payroll already processed !"));
        QCOMPARE(grid->rowCount(), 4);
        // Closing with an unsaved edit asks; No drops it.
        QVERIFY(typeInCell(grid, 2, 1, "changed"));
        // The No answer is queued before reject() asks the question. The window then hides without
        // saving, so the stored reason stays "Unpaid leave".
        m_prompter.answer(Answer::No);
        w.reject();
        QCOMPARE(m_prompter.lastText(), QStringLiteral("Save Edits ?"));
        QVERIFY(!w.isVisible());
        QCOMPARE(m_db->scalar("select Reason from tblNoPayMon where EmpNo = 1 and Mon = ?", {QDate(2009, 3, 23)}).toString(),
                 QStringLiteral("Unpaid leave"));

        // The Monday without NI is rated with nothing paid.
        PayrollEngine engine(*m_db, *m_settings);
        engine.processEmployee(engine.loadRun(Frequency::Monthly, 2009, 3), 1);
        QCOMPARE(m_db->scalar("select EmpRate from tblRunsNi where EmpNo = 1 and Mon = ?", {QDate(2009, 3, 9)}).toLongLong(), 0);
        QCOMPARE(m_db->scalar("select Cat from tblRunsNi where EmpNo = 1 and Mon = ?", {QDate(2009, 3, 9)}).toString(),
                 QStringLiteral("C"));

        // The reduced-hours full-timer belongs to the other window.
        m_prompter.clear();
        // Employee 2 is a reduced-hours full-timer, so this window refuses at once with a warning
        // and exec returns Rejected.
        NoPayMondaysWindow reduced(*m_db, Frequency::Monthly, 2009, 3, 2);
        QCOMPARE(reduced.exec(), int(QDialog::Rejected));
        QCOMPARE(m_prompter.texts(), QStringList{"Use the \"< 8 Hours\" Button for Full-Timers with reduced Hours !"});
        QCOMPARE(m_prompter.shown().back().kind, MessageKind::Warning);
        // A final run has no open period.
        NoPayMondaysWindow finalRun(*m_db, Frequency::Monthly, 2009, 2, 1);
        QCOMPARE(finalRun.exec(), int(QDialog::Rejected));
        QCOMPARE(m_prompter.lastText(), QStringLiteral("Run not Found !"));
    }

    void underEightHours_data() { TestDatabases::addBackendRows(); }
    // This window mirrors the one for Mondays without pay, but the rule is reversed: only a
    // reduced-hours full-timer is accepted. Employee 1 is refused with a warning.
    void underEightHours()
    {
        QFETCH(db::Backend, backend);
        fresh(backend);
        PartTimeNoNiWindow fullTimer(*m_db, Frequency::Monthly, 2009, 3, 1);
        QCOMPARE(fullTimer.exec(), int(QDialog::Rejected));
        QCOMPARE(m_prompter.texts(), QStringList{"This Option is only for Full-Timers with reduced Hours !"});
        QCOMPARE(m_prompter.shown().back().kind, MessageKind::Warning);

        PartTimeNoNiWindow w(*m_db, Frequency::Monthly, 2009, 3, 2);
        QVERIFY(w.refusal().isEmpty());
        QCOMPARE(w.windowTitle(), QStringLiteral("Part-Timers Mondays with No N.I."));
        QCOMPARE(child<QPushButton>(&w, "btnAdd")->text(), QStringLiteral("Add >>"));
        w.show();
        // A ticked Monday is added with the reason "P/T < 8 Hours". The Add button's arrow points
        // the other way.
        w.tick(QDate(2009, 3, 30), true);
        click(&w, "btnAdd");
        QCOMPARE(gridRows(child<QTableWidget>(&w, "grdNoPayMon")), QStringList{"30/03/2009|P/T < 8 Hours"});
        photograph(w, "taxni_under_8_hours");
        w.close();
        PayrollEngine engine(*m_db, *m_settings);
        engine.processEmployee(engine.loadRun(Frequency::Monthly, 2009, 3), 2);
        // March has five Mondays. One is without NI, which leaves 4 x 14.65 = 58.60.
        QCOMPARE(Money::fromRaw(m_db->scalar("select Amount from tblRuns where EmpNo = 2 and RunNo = 3 and FieldCode = 'NI'")
                                    .toLongLong()),
                 m("58.60"));  // four Mondays of B at 14.65, the fifth without NI
    }

    void breakdownCheck_data() { TestDatabases::addBackendRows(); }
    // The scan covers the year and frequency chosen. The frequency box has four entries, and "M"
    // is picked by its text. On the seeded data, the scan finds no errors.
    void breakdownCheck()
    {
        QFETCH(db::Backend, backend);
        fresh(backend);
        NiReconciliationWindow w(*m_db);
        QCOMPARE(w.windowTitle(), QStringLiteral("N.I. Break-Down Check Routine"));
        child<QSpinBox>(&w, "edtYear")->setValue(2009);
        auto* frq = child<QComboBox>(&w, "cmbFrq");
        QCOMPARE(frq->count(), 4);
        frq->setCurrentText("M");
        click(&w, "btnCheck");
        QCOMPARE(w.errors(), QStringList());
        QCOMPARE(w.status(), QStringLiteral(" Scan Complete. No Errors Found !"));

        // Deleting employee 1's run-2 NI rows produces one error per February Monday (2, 9, 16 and
        // 23). Each error gives the category and amount expected for that Monday. Both status
        // texts start with a space.
        m_db->exec("delete from tblRunsNi where EmpNo = 1 and RunNo = 2");
        click(&w, "btnCheck");
        QCOMPARE(w.errors(), (QStringList{"Checking Year 2009 Run No 2   -  1 - 02/02/2009 - C - 23.08",
                                          "Checking Year 2009 Run No 2   -  1 - 09/02/2009 - C - 23.08",
                                          "Checking Year 2009 Run No 2   -  1 - 16/02/2009 - C - 23.08",
                                          "Checking Year 2009 Run No 2   -  1 - 23/02/2009 - C - 23.08"}));
        QCOMPARE(w.status(), QStringLiteral(" Scan Complete. << Errors Found ! >>"));
        w.show();
        photograph(w, "taxni_ni_check");

        m_prompter.clear();
        // Ticking the repair box gives the backup warning straight away. Pressing Check then asks
        // "Continue ?". With No, the scan stops before anything is changed, and the rows stay
        // missing.
        child<QCheckBox>(&w, "chkRepair")->setChecked(true);
        QCOMPARE(m_prompter.texts(),
                 QStringList{"Make sure that you have a Backup Copy of your Data Before selecting this Option !"});
        m_prompter.answer(Answer::No);
        click(&w, "btnCheck");
        QCOMPARE(m_prompter.lastText(),
                 QStringLiteral("Make sure that you have a Backup Copy of your Data Before selecting this Option !\r\rContinue ?"));
        QCOMPARE(m_prompter.shown().back().kind, MessageKind::Warning);
        QCOMPARE(m_db->scalar("select count(*) from tblRunsNi where EmpNo = 1 and RunNo = 2").toInt(), 0);
        // With Yes, the scan still lists the four errors it found and writes the four rows back. A
        // second repair scan then finds nothing.
        m_prompter.answer(Answer::Yes);
        click(&w, "btnCheck");
        QCOMPARE(w.errors().size(), 4);
        QCOMPARE(m_db->scalar("select count(*) from tblRunsNi where EmpNo = 1 and RunNo = 2").toInt(), 4);
        m_prompter.answer(Answer::Yes);
        click(&w, "btnCheck");
        QCOMPARE(w.errors(), QStringList());
        QCOMPARE(w.status(), QStringLiteral(" Scan Complete. No Errors Found !"));
    }

    // The functions the run screen calls open each window for the employee.
    void runScreenWindows()
    {
        fresh(db::Backend::SQLite);
        // taxNiWindows returns one callable per window, and each callable opens a modal dialog for
        // the given employee. Because opening blocks, closeNext schedules a zero timer before each
        // call. The timer runs inside the dialog's event loop, records objectName:title, and
        // accepts the dialog.
        const TaxNiWindows windows = taxNiWindows(*m_db, Frequency::Monthly, 2009, 3, false, nullptr);
        QStringList opened;
        auto closeNext = [&] {
            QTimer::singleShot(0, this, [&] {
                if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    opened << dlg->objectName() + ":" + dlg->windowTitle();
                    dlg->accept();
                }
            });
        };
        for (const auto& open : {windows.niBreakdown, windows.taxInformation, windows.extraNi, windows.noPayMondays}) {
            closeNext();
            open(1);
        }
        closeNext();
        // Employee 2 is used here because the under-8-hours window refuses employee 1.
        windows.lessThan8Hours(2);
        QCOMPARE(opened, (QStringList{"frmNIBD:N.I Breakdown", "frmFSSInfo:FSS Tax Calculation Information",
                                      "frmExtraNI:Insert Extra N.I. Contributions", "frmNoPayMon:Mondays without PAY",
                                      "frmPTNONI:Part-Timers Mondays with No N.I."}));
    }

    // A rate typed out of range: the message, the typing kept, nothing
    // stored; a good value typed over it is stored.
    void taxBandTypedOutOfRange_data()
    {
        // There is one row per backend and case. PostgreSQL is added only when it is available.
        // row and column name the cell to type into.
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");  // 0 From, 1 To, 2 Rate
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("good");
        QList<db::Backend> backends{db::Backend::SQLite};
        if (TestDatabases::havePostgres())
            backends << db::Backend::PostgreSQL;
        for (db::Backend b : backends) {
            const char* n = b == db::Backend::SQLite ? "sqlite" : "postgres";
            // "%%" prints a literal percent in the row name. A rate is typed as a fraction, so 1.2
            // is reported as 120 %.
            QTest::addRow("%s: rate 120 %%", n)
                << b << 2 << 2 << "1.2" << "Tax band 3 of Single 01/01/2009: the rate 120 % is not between 0 and 100."
                << "0.3";
            // Row 1's To of 8000 falls below its From of 8501. In the overlap case, row 2's From
            // of 14000 falls inside band 2, which runs from 8501 to 14500.
            QTest::addRow("%s: to below from", n)
                << b << 1 << 1 << "8000"
                << "Tax band 2 of Single 01/01/2009: the to amount 8000 is below the from amount 8501." << "9000";
            QTest::addRow("%s: overlap", n)
                << b << 2 << 0 << "14000"
                << "Tax bands 2 and 3 of Single 01/01/2009 overlap: 8501 to 14500 and 14000 to 19500." << "14600";
        }
    }
    void taxBandTypedOutOfRange()
    {
        QFETCH(db::Backend, backend);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, bad);
        QFETCH(QString, message);
        QFETCH(QString, good);
        auto db = lark::test::freshCompany(m_dbs, backend);
        TaxBandRepository repo(*db);
        // replaceSet stores exactly these three bands for Single on 1 January 2009. before is the
        // snapshot that the refused edit must leave unchanged.
        repo.replaceSet("Single", d("01/01/2009"),
                        {{0, {}, {}, m("0"), m("8500"), m("0"), m("0")},
                         {0, {}, {}, m("8501"), m("14500"), m("0.15"), m("1275")},
                         {0, {}, {}, m("14501"), m("19500"), m("0.25"), m("2725")}});
        const auto before = repo.bands("Single", d("01/01/2009"));
        TaxBandsWindow w(*db, "Single");
        w.show();
        auto* grid = child<QTableWidget>(&w, "grdBands");
        QCOMPARE(grid->rowCount(), 3);
        // A single Yes is queued for the question about editing a stored band. After the bad
        // value, the message is an Error, the cell keeps the typed text, the window stays open,
        // and the stored bands are unchanged.
        m_prompter.answer(Answer::Yes);  // editing a stored band
        QVERIFY(typeInCell(grid, row, column, bad));
        QCOMPARE(m_prompter.shown().back().kind, MessageKind::Error);
        QCOMPARE(m_prompter.lastText(), message);
        QCOMPARE(grid->item(row, column)->text(), bad);
        QVERIFY(w.isVisible());
        QCOMPARE(repo.bands("Single", d("01/01/2009")), before);

        QVERIFY(typeInCell(grid, row, column, good));  // the same band: no second question
        // scriptUsedUp shows that the queued Yes was consumed.
        QVERIFY(m_prompter.scriptUsedUp());
        const TaxBand stored = repo.bands("Single", d("01/01/2009")).at(size_t(row));
        // The array is ordered like the grid columns (0 From, 1 To, 2 Rate), so values[column] is
        // the field that was edited.
        const Money values[] = {stored.fromAmt, stored.toAmt, stored.rate};
        QCOMPARE(values[column], *Money::parse(good));
    }

    void niRenewalOutOfRangeStaysOpen_data() { TestDatabases::addBackendRows(); }
    // The first Renew click starts a new entry, and renewing() is then true. The second click
    // tries to store it and is refused because MaxWage is below MinWage.
    void niRenewalOutOfRangeStaysOpen()
    {
        QFETCH(db::Backend, backend);
        auto db = lark::test::freshCompany(m_dbs, backend);
        NiRateRepository repo(*db);
        repo.add(rates2009());
        NiRatesWindow w(*db);
        w.show();
        click(&w, "btnRenew");
        child<QLineEdit>(&w, "edtEDate")->setText("01/01/2026");
        child<QLineEdit>(&w, "edtMinWage")->setText("221.78");
        child<QLineEdit>(&w, "edtMaxWage")->setText("200.00");
        child<QLineEdit>(&w, "edtNIC")->setText("0.10");
        const QString message =
            "N.I. rates of 01/01/2026: the ceiling wage (MaxWage) 200 is below the minimum wage (MinWage) 221.78.";
        click(&w, "btnRenew");
        QCOMPARE(m_prompter.lastText(), message);
        // Closing asks to save; the save is refused again and the window stays.
        m_prompter.answer(Answer::Yes);
        click(&w, "btnClose");
        QCOMPARE(m_prompter.texts().mid(1), (QStringList{"Save Changes ?", message}));
        QVERIFY(w.isVisible());
        QVERIFY(w.renewing());
        QCOMPARE(child<QLineEdit>(&w, "edtEDate")->text(), QString("01/01/2026"));
        QCOMPARE(child<QLineEdit>(&w, "edtMaxWage")->text(), QString("200.00"));
        QCOMPARE(int(repo.all().size()), 1);

        // With a valid ceiling the renewal is stored and renewing ends. A date after 1 January
        // 2026 then finds the new rates in force.
        child<QLineEdit>(&w, "edtMaxWage")->setText("532.36");
        click(&w, "btnRenew");
        QVERIFY(!w.renewing());
        QCOMPARE(repo.inForce(d("05/01/2026")).maxWage, m("532.36"));
        QCOMPARE(repo.inForce(d("05/01/2026")).nic, m("0.10"));
    }

    void bonusOkOutOfRangeStaysOpen_data() { TestDatabases::addBackendRows(); }
    // Row 3 (DEC) gets a negative rate and row 0 (MAR) a valid one. OK is refused, the current row
    // moves to the bad row, and the valid edit is kept in heldRows without being stored. Neither
    // row is saved until every row passes.
    void bonusOkOutOfRangeStaysOpen()
    {
        QFETCH(db::Backend, backend);
        auto db = lark::test::freshCompany(m_dbs, backend);
        BonusRepository repo(*db);
        const auto before = repo.all();
        BonusSetupWindow w(*db);
        w.show();
        auto* grid = child<QTableWidget>(&w, "grdBonuses");
        QVERIFY(typeInCell(grid, 3, 2, "-135.10"));
        QVERIFY(typeInCell(grid, 0, 2, "121.50"));
        click(&w, "btnOK");
        // The message shows -135.1: the trailing zero of the typed text is dropped.
        QCOMPARE(m_prompter.lastText(), QString("Bonus DEC: the rate -135.1 is negative."));
        QVERIFY(w.isVisible());
        QCOMPARE(grid->currentRow(), 3);
        QCOMPARE(grid->item(3, 2)->text(), QString("-135.10"));
        QCOMPARE(w.heldRows().front().rate, m("121.50"));
        QCOMPARE(repo.all(), before);  // neither row stored
        // With the rate corrected, OK stores both edits and closes the window.
        QVERIFY(typeInCell(grid, 3, 2, "135.10"));
        click(&w, "btnOK");
        QVERIFY(!w.isVisible());
        QCOMPARE(repo.terms("MAR").rate, m("121.50"));
        QCOMPARE(repo.terms("DEC").rate, m("135.10"));
    }

    // The menu command: administrators only.
    void menuCommand()
    {
        // The shell runs in its own subfolder. XDG_CONFIG_HOME points into it, so configuration
        // written through Qt's standard paths stays under the temporary home.
        const QString home = m_home.filePath("shell");
        QDir().mkpath(home);
        ProgramFolder::init(home);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
        Settings settings(home + "/larkset.ini");
        settings.set(Keys::PopupActive, 0);
        db::DataSourceRegistry sources;
        // Creates the company in the registry, then connects the data module to it. QVERIFY2
        // reports the connection's error text if connecting fails.
        auto registry = db::CompanyRegistry::openOrCreate(settings.registryDatabasePath());
        db::createCompany(*registry, sources, {"NIC", "NI Check Ltd", {}});
        shell::DataModule data(sources);
        QString message;
        QVERIFY2(data.connect({"NI Check Ltd", "NIC", {}, "ODBC"}, &message), qPrintable(message));

        FixedLogin admin(shell::UserRights::administrator());
        shell::MainWindow main({&settings, &data, &admin, nullptr, {}});
        main.show();
        QVERIFY(main.logIn(false));
        // The menu item starts disabled. installTaxNiCommands is what enables it and connects its
        // command.
        QVERIFY(!main.menuItem("NIBDownSystemCheck1")->isEnabled());
        installTaxNiCommands(main, data);
        QVERIFY(main.menuItem("NIBDownSystemCheck1")->isEnabled());
        QString opened;
        // The zero timer fires inside the modal loop, records the dialog's name, and closes it, so
        // trigger() returns.
        QTimer::singleShot(0, this, [&] {
            if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = dlg->objectName();
                dlg->reject();
            }
        });
        main.menuItem("NIBDownSystemCheck1")->trigger();
        QCOMPARE(opened, QStringLiteral("frmReconsNIB"));

        // A restricted user, even with the item's level raised, is refused.
        shell::UserRights clerk;
        clerk.userName = "Clerk";
        clerk.levelText = "Restricted Level-3";
        clerk.securityLevel = 3;
        FixedLogin clerkLogin(clerk);
        shell::MainWindow second({&settings, &data, &clerkLogin, nullptr, {}});
        data.pay().exec("update tblLARKMenuSec set SecLev = 6 where MenuId = 'NIBDownSystemCheck1'");
        second.show();
        installTaxNiCommands(second, data);
        QVERIFY(second.logIn(false));
        QVERIFY(second.menuItem("NIBDownSystemCheck1")->isEnabled());
        m_prompter.clear();
        opened.clear();
        second.menuItem("NIBDownSystemCheck1")->trigger();
        QCOMPARE(opened, QString());
        QCOMPARE(m_prompter.texts(), QStringList{QString::fromLatin1(kNiCheckHighestLevelOnly)});
        // Puts the program folder back to the one initTestCase set.
        ProgramFolder::init(m_home.path());
    }
};

// Creates the application object and runs every private slot in declaration order, with each _data
// slot feeding its test. The moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestTaxNiForms)
#include "tst_taxni_forms.moc"
