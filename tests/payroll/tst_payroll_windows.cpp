// The employee run set-up check and the side windows of the payroll run:
// fixed payroll data, fringe benefits and their run break-down.
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "payroll/RunEmployeesCheck.h"
#include "payroll/forms/RunSettingsWindow.h"
#include "payroll/forms/FringeBenefitsWindow.h"
#include "payroll/forms/FixedDataWindow.h"
#include "support/MoneyLiteral.h"
#include "support/TestDatabases.h"
#include "support/Screenshots.h"
#include "support/Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::test::TestDatabases;
using lark::test::child;
using lark::test::screenshotFolder;
using lark::test::m;

namespace {

// A company with monthly runs for 2026 and `employees` monthly employees
// engaged in 2020.
void fixture(db::Database& db, int employees)
{
    // Every run and employee row is written inside one transaction, and nothing is committed until
    // tx.commit() after the last employee.
    db::Transaction tx(db);
    // Run number equals the month, and each run spans the whole calendar month, so run 2 is
    // 01/02/2026 to 28/02/2026 and run 3 is 01/03/2026 to 31/03/2026. Every run starts with Final
    // false, so later tests finalise runs themselves to move the current run.
    for (int month = 1; month <= 12; ++month)
        db.exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto, Final) values (?,?,?,?,?,?)",
                {"M", 2026, month, QDate(2026, month, 1), QDate(2026, month, QDate(2026, month, 1).daysInMonth()),
                 false});
    // A single prepared statement is reused for each employee, with the bind chain following the
    // column list in order.
    db::Query emp = db.query("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, TypId, TaxStat) "
                             "values (?,?,?,?,?,?,?,?,?,?)");
    // Employee e gets IDno "eM" and surname "Surname" plus e. Employee 2 is therefore shown as
    // "Name Surname2". Every employee is monthly ("M"), was engaged on 01/01/2020 and has no
    // termination date until a test sets DOT.
    for (int e = 1; e <= employees; ++e)
        emp.bind(e).bind(QString("%1M").arg(e)).bind("Name").bind(QString("Surname%1").arg(e)).bind("Single")
            .bind("M").bind("N").bind(QDate(2020, 1, 1)).bind(1).bind("Single").exec();
    tx.commit();
}

// Builds the context for one of the fixture's monthly runs. Because runNo is also used as the
// month, it must be 1 to 12. Run 3 gives 01/03/2026 to 31/03/2026, the dates quoted in
// kFirstQuestion.
RunContext monthlyRun(int runNo)
{
    RunContext run;
    run.frequency = Frequency::Monthly;
    run.frq = QStringLiteral("M");
    run.year = 2026;
    run.runNo = runNo;
    run.from = QDate(2026, runNo, 1);
    run.to = QDate(2026, runNo, run.from.daysInMonth());
    return run;
}

// One row in each table a run keeps per employee.
void runRows(db::Database& db, int emp, int runNo)
{
    // Two tblRuns lines (BASIC and NET) are written, against one row in each other table, so a
    // fully kept employee counts {2, 1, 1, 1, 1} in runRowCounts.
    db.exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values (?,?,?,?,?,?)",
            {"M", 2026, runNo, emp, "BASIC", db::moneyValue(m("100"))});
    db.exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values (?,?,?,?,?,?)",
            {"M", 2026, runNo, emp, "NET", db::moneyValue(m("100"))});
    db.exec("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, TaxStat) values (?,?,?,?)",
            {2026, runNo, emp, "Single"});
    // Only the per-run fringe benefit table is filled here; tblFBV, the maintenance table the
    // fringe benefit window saves to, stays empty.
    db.exec("insert into tblRunsFBV (EmpNo, RYear, RunNo, FbCat, Amount) values (?,?,?,?,?)",
            {emp, 2026, runNo, "A", db::moneyValue(m("5"))});
    db.exec("insert into tblRunsFixedData (EmpNo, FieldCode, Amount, RYear, RunNo) values (?,?,?,?,?)",
            {emp, "PTA", db::moneyValue(m("5")), 2026, runNo});
    // The NI row is dated the 5th of the run's month, so it always falls inside the run.
    db.exec("insert into tblRunsNi (EmpNo, RYear, RunNo, Mon) values (?,?,?,?)",
            {emp, 2026, runNo, QDate(2026, runNo, 5)});
}

// How many rows of the run the employee has in each of the five tables.
QList<int> runRowCounts(db::Database& db, int emp, int runNo)
{
    // The counts come back in a fixed order: tblRuns, tblRunsEmpSet, tblRunsFBV, tblRunsFixedData,
    // tblRunsNi. The first two tables name the year column RunYear and the other three name it
    // RYear, so each query spells its own column.
    QList<int> out;
    for (const char* sql : {"select count(*) from tblRuns where EmpNo = ? and RunYear = 2026 and RunNo = ?",
                            "select count(*) from tblRunsEmpSet where EmpNo = ? and RunYear = 2026 and RunNo = ?",
                            "select count(*) from tblRunsFBV where EmpNo = ? and RYear = 2026 and RunNo = ?",
                            "select count(*) from tblRunsFixedData where EmpNo = ? and RYear = 2026 and RunNo = ?",
                            "select count(*) from tblRunsNi where EmpNo = ? and RYear = 2026 and RunNo = ?"})
        out << db.scalar(QString::fromLatin1(sql), {emp, runNo}).toInt();
    return out;
}

// This is the exact text expected for employee 2, terminated 28/02/2026, against run 3 of 2026.
// Lines are split with "\r", and dates read day/month/year.
const QString kFirstQuestion = QStringLiteral(
    "LARK Detected that Employee No.2 (Name Surname2) does not apply anymore for Run No.3 Year 2026 which has "
    "already been processed.\r\rRun Start Date : 01/03/2026\rRun End Date   : 31/03/2026\r\r"
    "Date of Engagement Detected : 01/01/2020\rDate of Termination Detected : 28/02/2026\r\r"
    "Do you want to CLEAR this Run for this Employee ?");
// This confirmation only follows a Yes to kFirstQuestion.
const QString kSecondQuestion =
    QStringLiteral("PLEASE CONFIRM DELETION for Employee No.2 FOR RUN NO.3 YEAR 2026\r\rCONFIRM ?");

// setText alone does not emit editingFinished, so the signal is raised by hand to run the window's
// handling of a finished entry.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

}  // namespace

// Tests queue answers on m_script with answer(), then check what was shown through texts(),
// shown() and lastText().
class TestPayrollWindows : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    // The scripted prompter answers every message a window or check raises while a test runs.
    ScriptedPrompter m_script;

    // Creates a fresh payroll database on the given backend and fills it with the fixture.
    // Ownership passes to the caller.
    std::unique_ptr<db::Database> company(db::Backend backend, int employees)
    {
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        fixture(*db, employees);
        return db;
    }

private Q_SLOTS:
    // Clearing the script first keeps answers and texts from one test out of the next.
    void init()
    {
        m_script.clear();
        setPrompter(&m_script);
    }
    // Uninstalls the prompter when each test function ends.
    void cleanup() { setPrompter(nullptr); }

    // Employee 2 left in February; run 3 still holds his lines.
    void checkClearsALeaverOnYesYes_data() { TestDatabases::addBackendRows(); }
    // Employee 2 has DOT 28/02/2026, so he falls outside run 3 (March) but inside run 2
    // (February). All three employees hold rows in run 3, and he also holds rows in run 2.
    void checkClearsALeaverOnYesYes()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend, 3);
        for (int e = 1; e <= 3; ++e)
            runRows(*db, e, 3);
        runRows(*db, 2, 2);
        db->exec("update tblEmp set DOT = ? where EmpNo = 2", {QDate(2026, 2, 28)});
        const QList<int> full{2, 1, 1, 1, 1};

        // Before anything is asked, the stray list for run 3 holds exactly one employee.
        QCOMPARE(strayRunEmployees(*db, monthlyRun(3)).size(), size_t(1));
        // The first Yes answers the clear question and the second answers the confirmation.
        m_script.answer(Answer::Yes).answer(Answer::Yes);
        // The return value is the number of employees cleared.
        QCOMPARE(checkRunEmployees(*db, monthlyRun(3)), 1);
        QCOMPARE(m_script.texts(), (QStringList{kFirstQuestion, kSecondQuestion}));
        // The first message is a warning under the caption "Checking Run Employees"; the second is
        // a question.
        QCOMPARE(m_script.shown().at(0).caption, QStringLiteral("Checking Run Employees"));
        QVERIFY(m_script.shown().at(0).kind == MessageKind::Warning);
        QVERIFY(m_script.shown().at(1).question);
        // All five tables lose his run 3 rows, including both tblRuns lines.
        QCOMPARE(runRowCounts(*db, 2, 3), (QList<int>{0, 0, 0, 0, 0}));
        // Nothing else goes: the others' rows, and his rows of run 2 (he was
        // still employed then).
        QCOMPARE(runRowCounts(*db, 1, 3), full);
        QCOMPARE(runRowCounts(*db, 3, 3), full);
        QCOMPARE(runRowCounts(*db, 2, 2), full);
        // A termination on 28/02 still falls inside run 2, which ends that day, so run 2 lists no
        // strays.
        QCOMPARE(strayRunEmployees(*db, monthlyRun(2)).size(), size_t(0));
        // Asked again, there is nothing left to ask about.
        QCOMPARE(checkRunEmployees(*db, monthlyRun(3)), 0);
        // The second check raised no message, so the list of texts still holds only the first two.
        QCOMPARE(m_script.texts().size(), 2);
    }

    // One case refuses at the first question. The other answers Yes there and refuses at the
    // confirmation.
    void checkKeepsEverythingOnANo_data()
    {
        QTest::addColumn<bool>("firstYes");
        QTest::newRow("No at the first question") << false;
        QTest::newRow("No at the confirmation") << true;
    }
    void checkKeepsEverythingOnANo()
    {
        QFETCH(bool, firstYes);
        auto db = company(db::Backend::SQLite, 2);
        runRows(*db, 1, 3);
        runRows(*db, 2, 3);
        db->exec("update tblEmp set DOT = ? where EmpNo = 2", {QDate(2026, 2, 28)});
        if (firstYes)
            m_script.answer(Answer::Yes);
        // The No is queued after the optional Yes, so it answers whichever question is being
        // tested.
        m_script.answer(Answer::No);
        QCOMPARE(checkRunEmployees(*db, monthlyRun(3)), 0);
        QStringList expected{kFirstQuestion};
        if (firstYes)
            expected << kSecondQuestion;
        // Either refusal ends with the same abort message, a return of 0 and every row kept.
        expected << QStringLiteral("Deletion Aborted by User !");
        QCOMPARE(m_script.texts(), expected);
        QCOMPARE(runRowCounts(*db, 2, 3), (QList<int>{2, 1, 1, 1, 1}));
    }

    // A failing delete part way through leaves every row of the employee.
    void checkDeletesInOneTransaction()
    {
        // Employee 2 is not terminated here; moving him to weekly frequency is enough to make him
        // a stray of monthly run 3.
        auto db = company(db::Backend::SQLite, 2);
        runRows(*db, 1, 3);
        runRows(*db, 2, 3);
        db->exec("update tblEmp set FRQ = 'W' where EmpNo = 2");  // moved to another frequency
        // raise(abort, ...) is SQLite trigger syntax, which is why this test runs on SQLite only.
        // Any delete from tblRunsNi fails with this message.
        db->exec("create trigger stop_ni before delete on tblRunsNi begin select raise(abort, 'NI rows locked'); end");
        m_script.answer(Answer::Yes).answer(Answer::Yes);
        // Both questions are answered Yes, yet 0 is returned because the delete failed.
        QCOMPARE(checkRunEmployees(*db, monthlyRun(3)), 0);
        QVERIFY(m_script.shown().back().kind == MessageKind::Error);
        QVERIFY(m_script.lastText().contains("NI rows locked"));
        // All five counts are still full. Rows deleted from the other tables before the NI delete
        // failed were therefore undone as well.
        QCOMPARE(runRowCounts(*db, 2, 3), (QList<int>{2, 1, 1, 1, 1}));
    }

    void fixedDataOffersOnlyFieldsNotComputed_data() { TestDatabases::addBackendRows(); }
    // ZZTYP has AutoCalc false and ZZCAL has AutoCalc true. Only fields that are not computed may
    // appear in the field combo.
    void fixedDataOffersOnlyFieldsNotComputed()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend, 2);
        db->exec("insert into tblFields (FieldCode, FieldDesc, Fieldorder, AutoCalc) values (?,?,?,?)",
                 {"ZZTYP", "Typed Allowance", 90, false});
        db->exec("insert into tblFields (FieldCode, FieldDesc, Fieldorder, AutoCalc) values (?,?,?,?)",
                 {"ZZCAL", "Computed Line", 91, true});
        // The window opens with employee 0, meaning no employee is chosen yet.
        FixedDataWindow window(*db, 0);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Fixed Payroll Data"));
        auto* fields = child<QComboBox>(window, "cmbField");
        QStringList codes;
        for (int i = 0; i < fields->count(); ++i)
            codes << fields->itemData(i).toString();
        QVERIFY(codes.contains("ZZTYP"));
        QVERIFY(!codes.contains("ZZCAL"));
        // Every offered code is checked against tblFields, not just the two added here.
        for (const QString& code : codes)
            QCOMPARE(db->scalar("select AutoCalc from tblFields where FieldCode = ?", {code}).toBool(), false);

        // An unknown employee is refused and nothing opens.
        auto* empNo = child<QLineEdit>(window, "edtEmpNo");
        // Employee 77 does not exist in a two-employee fixture. The window refuses it, keeps
        // employee 0 and empties the edit.
        typeInto(empNo, "77");
        QCOMPARE(m_script.texts(), QStringList{"Employee not on File !"});
        QCOMPARE(window.employee(), 0);
        QCOMPARE(empNo->text(), QString());

        typeInto(empNo, "2");
        QCOMPARE(window.employee(), 2);
        QCOMPARE(child<QLabel>(window, "lblEmpName")->text(), QStringLiteral("Name Surname2"));
        // Items are added only after a valid employee has been chosen.
        child<QPushButton>(window, "btnAdd")->click();
        fields->setCurrentIndex(fields->findData("ZZTYP"));
        // activated is only emitted for user selection, so it is raised by hand after
        // setCurrentIndex.
        emit fields->activated(fields->currentIndex());
        auto* type = child<QComboBox>(window, "cmbType");
        // Type index 1 is the one saved with isRate true and shown as "Rate" in the grid.
        type->setCurrentIndex(1);
        emit type->activated(1);
        typeInto(child<QLineEdit>(window, "edtValue"), "12.50");
        window.grab().save(screenshotFolder() + "/fixed-data.png");
        // A value that is not an amount is refused and the held one stays.
        typeInto(child<QLineEdit>(window, "edtValue"), "twelve");
        QVERIFY(m_script.lastText().contains("is not an amount"));
        QCOMPARE(window.heldRows().at(0).amount, m("12.50"));
        // Saving clears dirty and writes exactly one tblFixedData row for employee 2.
        child<QPushButton>(window, "btnSave")->click();
        QVERIFY(!window.dirty());

        db::Query q = db->query("select EmpNo, FieldCode, Amount, isRate from tblFixedData");
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.integer("EmpNo"), 2);
        QCOMPARE(q.text("FieldCode"), QStringLiteral("ZZTYP"));
        QCOMPARE(q.money("Amount"), m("12.50"));
        QCOMPARE(q.boolean("isRate"), true);
        QVERIFY(!q.next());
        // After the save, the grid shows the field's description and the rate type.
        auto* grid = child<QTableWidget>(window, "grdFixedData");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Typed Allowance"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Rate"));
    }

    void fixedDataAsksToSaveEditsOnClose()
    {
        auto db = company(db::Backend::SQLite, 1);
        db->exec("insert into tblFields (FieldCode, FieldDesc, Fieldorder, AutoCalc) values (?,?,?,?)",
                 {"ZZTYP", "Typed Allowance", 90, false});
        // This window opens directly on employee 1, so Add works without entering an employee.
        FixedDataWindow window(*db, 1);
        child<QPushButton>(window, "btnAdd")->click();
        typeInto(child<QLineEdit>(window, "edtValue"), "7");
        // The No answers the "Save Edits ?" question raised on close, so nothing reaches
        // tblFixedData.
        m_script.answer(Answer::No);
        child<QPushButton>(window, "btnClose")->click();
        QCOMPARE(m_script.texts(), QStringList{"Save Edits ?"});
        QCOMPARE(db->scalar("select count(*) from tblFixedData").toInt(), 0);
    }

    void fringeBenefitOneOffTakesTheCurrentRun_data() { TestDatabases::addBackendRows(); }
    // With runs 1 to 4 final, the current monthly run is 2026 run 5. A one-off benefit is stamped
    // with that year and run when saved.
    void fringeBenefitOneOffTakesTheCurrentRun()
    {
        QFETCH(db::Backend, backend);
        auto db = company(backend, 1);
        // Category B is chosen so the saved FbCat shows it came from the combo and not from the
        // first entry.
        db->exec("insert into tblFBcat (FBCat, FBCatDesc) values ('A', 'Category A'), ('B', 'Category B')");
        db->exec("update tblPayrun set Final = ? where RunNo <= 4", {true});
        FringeBenefitsWindow window(*db, 1);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Fringe Benefits Maintenance"));
        QCOMPARE(child<QLabel>(window, "lblHeading")->text(), QStringLiteral("Fringe Benefits - Name Surname1"));
        child<QPushButton>(window, "btnAdd")->click();
        auto* cat = child<QComboBox>(window, "cmbCategory");
        cat->setCurrentIndex(cat->findData("B"));
        emit cat->activated(cat->currentIndex());
        typeInto(child<QLineEdit>(window, "edtDescription"), "Car");
        typeInto(child<QLineEdit>(window, "edtAmount"), "300");
        child<QCheckBox>(window, "chkTaxable")->setChecked(true);
        child<QPushButton>(window, "btnSave")->click();
        // A successful save clears dirty and raises no message, so lblYear and lblRunNo show the
        // run just used.
        QVERIFY(!window.dirty());
        QCOMPARE(child<QLabel>(window, "lblYear")->text(), QStringLiteral("2026"));
        QCOMPARE(child<QLabel>(window, "lblRunNo")->text(), QStringLiteral("5"));
        window.grab().save(screenshotFolder() + "/fringe-benefits.png");

        db::Query q = db->query("select * from tblFBV");
        q.exec();
        QVERIFY(q.next());
        QCOMPARE(q.integer("EmpNo"), 1);
        QCOMPARE(q.text("FbCat"), QStringLiteral("B"));
        QCOMPARE(q.text("FbDesc"), QStringLiteral("Car"));
        QCOMPARE(q.money("Amount"), m("300"));
        QCOMPARE(q.boolean("Taxable"), true);
        QCOMPARE(q.boolean("Recurs"), false);
        // PayType is never set by the test, so "Cash" is the value saved when none is chosen.
        QCOMPARE(q.text("PayType"), QStringLiteral("Cash"));
        QCOMPARE(q.integer("FbYear"), 2026);
        QCOMPARE(q.integer("FbRunNo"), 5);
        QVERIFY(!q.next());

        // Made recurring, it is saved with year and run 0.
        child<QCheckBox>(window, "chkRecurring")->setChecked(true);
        // Once the benefit is recurring, FbYear and FbRunNo become 0, tying it to no single run.
        QVERIFY(window.save());
        QCOMPARE(db->scalar("select FbYear from tblFBV").toInt(), 0);
        QCOMPARE(db->scalar("select FbRunNo from tblFBV").toInt(), 0);
        QVERIFY(m_script.texts().isEmpty());
    }

    // With every run final there is no current run, so save() returns false after the warning "No
    // Runs to Process !". Nothing is written.
    void fringeBenefitRefusedWhenEveryRunIsFinal()
    {
        auto db = company(db::Backend::SQLite, 1);
        db->exec("insert into tblFBcat (FBCat, FBCatDesc) values ('A', 'Category A')");
        db->exec("update tblPayrun set Final = ?", {true});
        FringeBenefitsWindow window(*db, 1);
        child<QPushButton>(window, "btnAdd")->click();
        typeInto(child<QLineEdit>(window, "edtAmount"), "40");
        QVERIFY(!window.save());
        QCOMPARE(m_script.texts(), QStringList{"No Runs to Process !"});
        QVERIFY(m_script.shown().back().kind == MessageKind::Warning);
        QCOMPARE(db->scalar("select count(*) from tblFBV").toInt(), 0);
        // The refused edit of 40 stays held and dirty.
        QVERIFY(window.dirty());  // the edit is still there to save later
        QCOMPARE(window.heldRows().at(0).amount, m("40"));
    }

    // A one-off benefit of run 2 edited after runs 1 to 4 are final keeps
    // run 2; it does not move to the current run.
    void resavingAnOldOneOffKeepsItsRun()
    {
        // This one-off benefit belongs to 2026 run 2 before runs 1 to 4 are made final.
        auto db = company(db::Backend::SQLite, 1);
        db->exec("insert into tblFBcat (FBCat, FBCatDesc) values ('A', 'Category A')");
        db->exec("insert into tblFBV (EmpNo, FbCat, FbDesc, Amount, Taxable, FbYear, FbRunNo, PayType, Recurs) "
                 "values (?,?,?,?,?,?,?,?,?)",
                 {1, "A", "Phone", db::moneyValue(m("20")), false, 2026, 2, "Cash", false});
        db->exec("update tblPayrun set Final = ? where RunNo <= 4", {true});
        FringeBenefitsWindow window(*db, 1);
        // The window shows the benefit's own run 2, not current run 5.
        QCOMPARE(child<QLabel>(window, "lblRunNo")->text(), QStringLiteral("2"));
        typeInto(child<QLineEdit>(window, "edtAmount"), "25");
        QVERIFY(window.dirty());
        QVERIFY(window.save());
        // The stored Amount equals Money's raw value, so the column holds the raw integer rather
        // than a decimal.
        QCOMPARE(db->scalar("select Amount from tblFBV").toLongLong(), m("25").raw());
        QCOMPARE(db->scalar("select FbYear from tblFBV").toInt(), 2026);
        // Re-saving keeps year 2026 and run 2.
        QCOMPARE(db->scalar("select FbRunNo from tblFBV").toInt(), 2);
        // The current run is the first one not final, in year and run order,
        // whatever order the rows were entered in.
        db->exec("insert into tblPayrun (FRQ, RYear, RunNo, Final) values (?,?,?,?)", {"M", 2025, 12, false});
        QVERIFY(currentRunOf(*db, "M") == std::make_optional(std::make_pair(2025, 12)));
    }

    void unknownEmployeeInFringeBenefits()
    {
        auto db = company(db::Backend::SQLite, 1);
        FringeBenefitsWindow window(*db, 0);
        typeInto(child<QLineEdit>(window, "edtEmpNo"), "9");
        QCOMPARE(m_script.texts(), QStringList{"Employee not on File !"});
        QCOMPARE(window.employee(), 0);
    }

    void breakdownShowsTheRunsBenefits()
    {
        auto db = company(db::Backend::SQLite, 1);
        // This row belongs to run 3. The next insert puts a row in run 4 that the run 3 breakdown
        // must leave out.
        db->exec("insert into tblRunsFBV (EmpNo, RYear, RunNo, FbCat, FbDesc, Amount, Taxable, PayType, FbYear, "
                 "FbRunNo, Recurs, Frq) values (?,?,?,?,?,?,?,?,?,?,?,?)",
                 {1, 2026, 3, "A", "Car", db::moneyValue(m("300")), true, "Cash", 0, 0, true, "M"});
        db->exec("insert into tblRunsFBV (EmpNo, RYear, RunNo, FbCat, FbDesc, Amount) values (?,?,?,?,?,?)",
                 {1, 2026, 4, "A", "Other run", db::moneyValue(m("1"))});
        // The breakdown is opened for employee 1, year 2026, run 3.
        FringeBenefitsRunWindow window(*db, 1, 2026, 3);
        QCOMPARE(window.windowTitle(), QStringLiteral("Fringe Benefits Breakdown"));
        QCOMPARE(child<QLabel>(window, "lblHeading")->text(), QStringLiteral("Employee No. 1 - Name Surname1"));
        QCOMPARE(child<QLabel>(window, "lblRun")->text(), QStringLiteral("Year 2026   Run No. 3"));
        auto* grid = child<QTableWidget>(window, "grdBreakdown");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Car"));
        // Amounts are shown with two decimals, so 300 becomes "300.00".
        QCOMPARE(grid->item(0, 2)->text(), QStringLiteral("300.00"));
    }
    void runSettingsBreakdownSavesTheCheckBoxes()
    {
        auto db = company(db::Backend::SQLite, 1);
        // Runs 1 and 2 of 2026 start with Tax, NI and Bonus all ticked. TaxStat is "Married" and
        // TypId is 2, which the grid shows as "Part-Time".
        for (int run = 1; run <= 2; ++run)
            db->exec("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, TaxStat, TypId, Status, PayTax, PayNI, PayBon) "
                     "values (?,?,?,?,?,?,?,?,?)",
                     {2026, run, 1, "Married", 2, "Single", true, true, true});
        // A 2025 row for the same employee must not appear once the year is set to 2026.
        db->exec("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, TaxStat, PayTax) values (?,?,?,?,?)",
                 {2025, 12, 1, "Single", true});
        RunSettingsWindow window(*db);
        QCOMPARE(window.windowTitle(), QStringLiteral("Employee Runs Setting Breakdown"));
        window.setYear(2026);
        // Employee 5 is refused with the same message as in the other windows.
        typeInto(child<QLineEdit>(window, "edtEmpNo"), "5");
        QCOMPARE(m_script.texts(), QStringList{"Employee not on File !"});
        typeInto(child<QLineEdit>(window, "edtEmpNo"), "1");
        auto* grid = child<QTableWidget>(window, "grdRuns");
        // Two rows appear, one for each 2026 run. Column 0 holds the run number, 1 the tax status,
        // 2 the type, 4 Tax and 6 Bonus.
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("2"));
        QCOMPARE(grid->item(1, 1)->text(), QStringLiteral("Married"));
        QCOMPARE(grid->item(1, 2)->text(), QStringLiteral("Part-Time"));
        // Changing a check box marks the window dirty.
        grid->item(1, 4)->setCheckState(Qt::Unchecked);  // Tax
        QVERIFY(window.dirty());
        // Cancel drops the change.
        child<QPushButton>(window, "btnCancel")->click();
        // Cancel reloads the stored values, so Tax of run 2 is ticked again.
        QCOMPARE(grid->item(1, 4)->checkState(), Qt::Checked);
        // After Cancel, only this Bonus change is pending when Save is clicked.
        grid->item(1, 6)->setCheckState(Qt::Unchecked);  // Bonus
        child<QPushButton>(window, "btnSave")->click();
        QVERIFY(!window.dirty());
        // Only run 2's PayBon changes. Its PayTax stays true because that edit was cancelled, and
        // run 1 is untouched.
        QCOMPARE(db->scalar("select PayBon from tblRunsEmpSet where RunYear = 2026 and RunNo = 2").toBool(), false);
        QCOMPARE(db->scalar("select PayTax from tblRunsEmpSet where RunYear = 2026 and RunNo = 2").toBool(), true);
        QCOMPARE(db->scalar("select PayBon from tblRunsEmpSet where RunYear = 2026 and RunNo = 1").toBool(), true);
        window.show();
        window.grab().save(screenshotFolder() + "/runs-setting-breakdown.png");
    }
};

// QTEST_MAIN creates the application object these widget tests need.
QTEST_MAIN(TestPayrollWindows)
#include "tst_payroll_windows.moc"
