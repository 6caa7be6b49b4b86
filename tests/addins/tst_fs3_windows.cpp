// The year-end windows driven headless: the FS3 window (a year, one
// employee, a range, all employees, and its refusals) printing what it
// compiled; the lodgement window writing and verifying both files, and
// stopping on a P.E. number that would name a path; the FS7 window printing
// the year. Each leaves a screenshot to be looked at.
#include "Fs3Fixture.h"
#include "addins/fs3/forms/Fs3Window.h"
#include "addins/fs3el/forms/LodgementWindow.h"
#include "addins/fs7/forms/Fs7Window.h"
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "support/MoneyLiteral.h"
#include "support/Screenshots.h"
#include "support/TestDatabases.h"
#include "support/Files.h"
#include "support/Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using lark::test::child;
using lark::test::Fs3Fixture;
using lark::test::m;

namespace {

void screenshot(QWidget& w, const QString& name)
{
    w.show();
    w.adjustSize();
    QCoreApplication::processEvents();
    QVERIFY(w.grab().save(test::screenshotFolder() + u'/' + name));
}

// A company of three people with a year of weekly pay: 5, 7 and 9.
std::unique_ptr<db::Database> yearOfThree(test::TestDatabases& dbs, const QString& peNo)
{
    auto db = db::createDatabase(dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
    if (db->scalar("select count(*) from tblCmp").toInt() == 0)
        db->exec("insert into tblCmp (CmpName) values ('x')");
    db->exec("update tblCmp set CmpName = 'Window Test Ltd', PENo = ?, Eur_State = 2", {peNo});
    Fs3Fixture f(*db);
    f.weeklyRuns(2026, 10);
    for (int e : {5, 7, 9}) {
        f.employee(e, QStringLiteral("%1M").arg(e), QDate(2020, 1, 1));
        for (int r = 1; r <= 10; ++r)
            f.week(e, 2026, r, "Single", 1, m("300"), m("30"), m("12"));
    }
    return db;
}

int statementsIn(const reports::PageModel& model) { return int(model.findTexts("Payees Statement of Earnings").size()); }

}  // namespace

class TestFs3Windows : public QObject {
    Q_OBJECT

    test::TestDatabases m_dbs;

private Q_SLOTS:
    void fs3WindowCompilesAndPrintsTheSelection()
    {
        auto db = yearOfThree(m_dbs, "123456");
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        fs3::Fs3Window w(*db, "%");
        std::vector<reports::PageModel> shown;
        w.showReport = [&](reports::PageModel model) { shown.push_back(std::move(model)); };
        w.findEmployee = [] { return 7; };
        auto* print = child<QPushButton>(w, "btnPrint");
        auto* box = child<QLineEdit>(w, "edtEmpNo");
        QVERIFY(!print->isEnabled());
        child<QComboBox>(w, "cbYear")->setCurrentText("2026");
        QVERIFY(print->isEnabled());

        // Nothing typed.
        print->click();
        QCOMPARE(script.texts(), QStringList{"Select Employee !"});

        // An unknown number, then one found with the search button.
        box->setText("8");
        QVERIFY(!w.lookUpEmployee());
        QCOMPARE(script.lastText(), QString("Employee Not Found !"));
        child<QPushButton>(w, "btnSearch")->click();
        QCOMPARE(box->text(), QString("7"));
        QCOMPARE(child<QLabel>(w, "lblEmpName")->text(), QString("Name7 Surname7"));
        print->click();
        QCOMPARE(int(shown.size()), 1);
        QCOMPARE(statementsIn(shown.back()), 1);
        QVERIFY(shown.back().findText("Surname7"));
        QCOMPARE(db->scalar("select count(*) from tblfs3 where RYear = 2026").toInt(), 1);

        // A range: the search is off, a bad end is refused, then 5-7 prints two.
        child<QCheckBox>(w, "chkRange")->setChecked(true);
        QVERIFY(!child<QPushButton>(w, "btnSearch")->isEnabled());
        box->setText("5-8");
        print->click();
        QCOMPARE(script.lastText(), QString("Invalid Employee Range"));
        box->setText("5-7");
        print->click();
        QCOMPARE(int(shown.size()), 2);
        QCOMPARE(statementsIn(shown.back()), 2);

        // All employees: the box emptied and disabled, the range un-ticked.
        child<QCheckBox>(w, "chkAll")->setChecked(true);
        QVERIFY(box->text().isEmpty());
        QVERIFY(!box->isEnabled());
        QVERIFY(!child<QCheckBox>(w, "chkRange")->isChecked());
        print->click();
        QCOMPARE(statementsIn(shown.back()), 3);
        QCOMPARE(db->scalar("select count(*) from tblfs3 where RYear = 2026").toInt(), 3);

        // Ticking the part-timer option warns.
        script.clear();
        child<QCheckBox>(w, "chkIgnorePT")->click();
        QVERIFY(script.lastText().startsWith("Warning! By Selecting this option"));
        screenshot(w, "fs3-window.png");
        w.reject();
    }

    void lodgementWindowWritesAndVerifies()
    {
        auto db = yearOfThree(m_dbs, "654321");
        fs3::Fs3Compiler(*db).compile(2026, fs3::Fs3Selection::all());
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        QTemporaryDir out;
        fs3el::LodgementWindow w(*db);
        std::vector<fs3el::Verification> shown;
        w.showVerification = [&](const fs3el::Verification& v) { shown.push_back(v); };
        auto* create = child<QPushButton>(w, "btnCreate");
        QVERIFY(!create->isEnabled());
        child<QComboBox>(w, "cbYear")->setCurrentText("2026");
        QVERIFY(create->isEnabled());
        child<QLineEdit>(w, "edtDestination")->setText(out.path());
        child<QPushButton>(w, "btnAdvanced")->click();
        QVERIFY(child<QGroupBox>(w, "grpAdvanced")->isVisibleTo(&w));
        QCOMPARE(child<QPushButton>(w, "btnAdvanced")->text(), QString("<<"));
        create->click();
        QVERIFY2(script.texts().isEmpty(), qPrintable(script.texts().join('|')));
        QCOMPARE(int(shown.size()), 1);
        QCOMPARE(shown[0].report, QStringList{"Verified OK - No Errors"});
        QCOMPARE(shown[0].disk.statements, 3);
        QCOMPARE(shown[0].disk.grossFt, m("9000"));
        QCOMPARE(w.status(), QString("Ready !"));
        QVERIFY(QFile::exists(out.filePath("654321F3.26")));
        QVERIFY(QFile::exists(out.filePath("654321SS.26")));
        screenshot(w, "fs3el-window.png");

        // The check screen as the clerk sees it.
        test::whenShown("dlgCheck", [](QWidget* d) {
            QCOMPARE(child<QListWidget>(d, "lstReport")->item(0)->text(), QString("Verified OK - No Errors"));
            d->adjustSize();
            QVERIFY(d->grab().save(test::screenshotFolder() + "/fs3el-check.png"));
            static_cast<QDialog*>(d)->accept();
        });
        fs3el::showCheckScreen(shown[0], &w);

        // Made again: the files of the first are replaced only when the
        // clerk says so.
        const QByteArray first = test::readFile(out.filePath("654321F3.26"));
        script.answer(Answer::No);
        create->click();
        QCOMPARE(int(shown.size()), 1);
        QVERIFY2(script.lastText().contains("already exist"), qPrintable(script.lastText()));
        script.answer(Answer::Yes);
        create->click();
        QCOMPARE(int(shown.size()), 2);
        QCOMPARE(shown[1].report, QStringList{"Verified OK - No Errors"});
        QCOMPARE(test::readFile(out.filePath("654321F3.26")), first);

        // A P.E. number that names a path: stopped, nothing verified.
        db->exec("update tblCmp set PENo = '12/456'");
        create->click();
        QCOMPARE(int(shown.size()), 2);
        QVERIFY(script.lastText().startsWith("Error: "));
        QCOMPARE(w.status(), QString("!!! ERROR Compiling Data !!!"));
        w.reject();
    }

    void fs7WindowPrintsTheYear()
    {
        auto db = yearOfThree(m_dbs, "123456");
        fs3::Fs3Compiler(*db).compile(2026, fs3::Fs3Selection::all());
        db->exec("insert into tblfs5 (Yr, Mt, TotalTax, NI, TotNiTax, Recno) values (2026, 1, ?, ?, ?, 'R-1')",
                 {db::moneyValue(m("900")), db::moneyValue(m("720")), db::moneyValue(m("1620"))});
        ScriptedPrompter script;
        ScopedPrompter scoped(script);
        fs7::Fs7Window w(*db);
        std::vector<reports::PageModel> shown;
        w.showReport = [&](reports::PageModel model) { shown.push_back(std::move(model)); };
        QCOMPARE(w.windowTitle(), QString("LARK FS7 Report (v4.1.3)"));
        auto* print = child<QPushButton>(w, "btnPrint");
        QVERIFY(!print->isEnabled());
        child<QComboBox>(w, "cbYear")->setCurrentText("2026");
        print->click();
        QVERIFY(script.texts().isEmpty());
        QCOMPARE(int(shown.size()), 1);
        const reports::PageModel& model = shown[0];
        QVERIFY(model.findText("For Year Ended 31 December 2026"));
        QVERIFY(model.findText("R-1"));
        // Three statements of 10 weeks: tax 900, contributions 720; all paid in January.
        QVERIFY(model.findText("9000"));
        QCOMPARE(int(model.findTexts("900.00").size()), 3);  // January, paid and due
        QCOMPARE(int(model.findTexts("720.00").size()), 4);  // E1, January, paid and due
        QCOMPARE(int(model.findTexts("0.00").size()), 2 * 11 + 2);  // the other months, and no difference
        screenshot(w, "fs7-window.png");
        w.reject();
    }
};

QTEST_MAIN(TestFs3Windows)
#include "tst_fs3_windows.moc"
