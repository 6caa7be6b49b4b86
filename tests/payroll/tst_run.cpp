// The run screen, finalising and undo, and larkctl's run commands.
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "database/Companies.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/RateSets.h"
#include "payroll/RunSession.h"
#include "payroll/forms/RunWindow.h"
#include "support/Files.h"
#include "support/Larkctl.h"
#include "support/MoneyLiteral.h"
#include "support/TestDatabases.h"
#include "support/Screenshots.h"
#include "support/Windows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace lark;
using namespace lark::payroll;
using lark::test::Larkctl;
using lark::test::LarkctlResult;
using lark::test::TestDatabases;
using lark::test::m;

namespace {

// A company with monthly runs for 2026, the year's N.I. rates and single
// tax bands, and `employees` monthly employees on 20,800.00 a year (10.00
// an hour at 40 hours).
void fixture(db::Database& db, int employees, int eurState = 2)
{
    db.exec("update tblCmp set Eur_State = ?", {eurState});
    for (const char* file : {"data/rates/2026/NIDef.lrk", "data/rates/2026/Singletax.lrk"}) {
        const QString path = lark::test::sourceFile(file);
        payroll::loadDefaultsFile(db, path, payroll::readDefaultsFile(path));
    }
    db::Transaction tx(db);
    for (int month = 1; month <= 12; ++month)
        db.exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto) values (?,?,?,?,?)",
                {"M", 2026, month, QDate(2026, month, 1), QDate(2026, month, QDate(2026, month, 1).daysInMonth())});
    db::Query emp = db.query("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, TypId, weekhours, "
                             "TaxStat, PayBon, PayTax, PayNI, DOB) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    db::Query sal = db.query("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)");
    for (int e = 1; e <= employees; ++e) {
        emp.bind(e).bind(QString("%1M").arg(e)).bind("Name").bind(QString("Surname%1").arg(e)).bind("Single").bind("M")
            .bind("N").bind(QDate(2020, 1, 1)).bind(1).bind(40.0).bind("Single").bind(true).bind(true).bind(true)
            .bind(QDate(1980, 5, 17)).exec();
        sal.bind(e).bind(m("20800")).bind(QDate(2020, 1, 1)).exec();
    }
    tx.commit();
}

Money amount(db::Database& db, int emp, int run, const char* code)
{
    return Money::fromRaw(db.scalar("select Amount from tblRuns where EmpNo = ? and RunYear = 2026 and RunNo = ? and "
                                    "FieldCode = ?",
                                    {emp, run, code})
                              .toLongLong());
}

PayrunRow runRow(db::Database& db, int runNo) { return *PayrunRepository(db).find(Frequency::Monthly, 2026, runNo); }

// Every line of a run, in a fixed order: what a pass left.
QStringList runLines(db::Database& db, int runNo)
{
    db::Query q = db.query("select EmpNo, FieldCode, Hrs, Rate, Amount from tblRuns where RunYear = 2026 and RunNo = ? "
                           "order by EmpNo, FieldCode, TrId");
    q.bind(runNo).exec();
    QStringList out;
    while (q.next())
        out << QString("%1,%2,%3,%4,%5")
                   .arg(q.integer("EmpNo"))
                   .arg(q.text("FieldCode"))
                   .arg(q.real("Hrs"))
                   .arg(q.money("Rate").toString(4), q.money("Amount").toString(4));
    return out;
}

// Lines written twice for one employee, run and field.
int doubledLines(db::Database& db)
{
    return db.scalar("select count(*) from (select EmpNo from tblRuns group by RunYear, RunNo, EmpNo, FieldCode "
                     "having count(*) > 1) d")
        .toInt();
}

}  // namespace

class TestRun : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_tmp;
    ScriptedPrompter m_script;

private Q_SLOTS:
    void init()
    {
        m_script.clear();
        setPrompter(&m_script);
    }
    void cleanup() { setPrompter(nullptr); }

    // From the keyboard: the lines have the focus (framed), every button
    // has its Alt letter, Escape closes the screen.
    void keyboard()
    {
        auto db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        fixture(*db, 2);
        Settings settings(m_tmp.filePath("larkset-keys.ini"));
        RunWindow screen(*db, settings, RunMode::Process, runRow(*db, 1));
        screen.show();
        QVERIFY(screen.processRun(false));
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        auto* grid = screen.findChild<QTableWidget*>("grdRun");
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
        QVERIFY(grid->currentRow() >= 0);
        QSet<QChar> letters;
        for (QPushButton* b : screen.findChildren<QPushButton*>()) {
            if (!b->isVisible() || b->text().size() <= 2)
                continue;  // the navigator's arrows
            const qsizetype amp = b->text().indexOf(u'&');
            QVERIFY2(amp >= 0 && amp + 1 < b->text().size(), qPrintable(b->text()));
            const QChar letter = b->text().at(amp + 1).toLower();
            QVERIFY2(!letters.contains(letter), qPrintable(b->text()));
            letters.insert(letter);
        }
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!screen.isVisible());
    }

    // Another clerk changes the run while this screen is open: told, and the
    // stored figures shown; once he finalises it the screen closes.
    void anotherClerksChangeIsShown_data() { TestDatabases::addBackendRows(); }
    void anotherClerksChangeIsShown()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        fixture(*db, 2);
        Settings settings(m_tmp.filePath("larkset-watch.ini"));
        RunWindow screen(*db, settings, RunMode::Process, runRow(*db, 1));
        screen.show();
        QVERIFY(screen.processRun(false));
        m_script.clear();
        screen.checkForChanges();
        QVERIFY(m_script.texts().isEmpty());  // nothing changed but by this screen
        screen.showEmployee(0);
        const QString net = screen.findChild<QLabel*>("lblTotNet")->text();

        // The other clerk's connection.
        auto other = db::Database::open(db->location());
        other->exec("update tblRuns set Amount = Amount + 10000 where EmpNo = 1 and FieldCode = 'NET' and RunNo = 1");
        screen.checkForChanges();
        QCOMPARE(m_script.texts().size(), 1);
        QVERIFY(m_script.lastText().startsWith("Another clerk has processed or changed this run meanwhile"));
        QCOMPARE(screen.findChild<QLabel*>("lblTotNet")->text(), (*Money::parse(net) + Money::fromUnits(1)).toString(2));

        QVERIFY(PayrunRepository(*other).finalise(runRow(*other, 1).runId));
        screen.checkForChanges();
        QVERIFY(m_script.lastText().startsWith("Another clerk has finalised this run"));
        QVERIFY(!screen.isVisible());
    }

    void processThroughTheWindowAndEditALine_data() { TestDatabases::addBackendRows(); }
    void processThroughTheWindowAndEditALine()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        fixture(*db, 3);
        Settings settings(m_tmp.filePath("larkset.ini"));
        RunWindow screen(*db, settings, RunMode::Process, runRow(*db, 1));
        screen.show();
        QVERIFY2(screen.processRun(false), qPrintable(m_script.lastText()));
        QCOMPARE(m_script.texts(),
                 QStringList{"This process will update all posted Vacation and Sick Leave as Paid Leave. Make sure "
                             "that all Vacation and Sick Leave has been posted !"});
        QVERIFY(runRow(*db, 1).decoy);
        QCOMPARE(screen.findChild<QLabel*>("lblRunType")->text(), QStringLiteral("Monthly Payroll - (Processing)"));
        QCOMPARE(screen.findChild<QLabel*>("lblRunHeader")->text(), QStringLiteral("2026/1 of 12 (01/01/2026 - 31/01/2026)"));
        QVERIFY(screen.windowState() & Qt::WindowMaximized);
        QCOMPARE(screen.findChild<QLabel*>("lblEmployee")->text(), QStringLiteral("Employee: (1) Name Surname1"));
        QCOMPARE(screen.gridRow("BASIC").at(3), QStringLiteral("1733.33"));
        const Money netBefore = amount(*db, 1, 1, "NET");
        // The totals above the grid are the employee's stored lines.
        const auto totals = [&] {
            QStringList out;
            for (const char* name : {"lblTotGross", "lblTotTax", "lblTotNI", "lblTotNet"})
                out << screen.findChild<QLabel*>(name)->text();
            return out;
        };
        const auto stored = [&] {
            return QStringList{amount(*db, 1, 1, "GROSS").toString(2),
                               (amount(*db, 1, 1, "FSS") + amount(*db, 1, 1, "ATAX")).toString(2),
                               amount(*db, 1, 1, "NI").toString(2), amount(*db, 1, 1, "NET").toString(2)};
        };
        QCOMPARE(totals(), stored());
        QCOMPARE(totals().first(), QStringLiteral("1733.33"));
        // Tab follows the layout: the left part top to bottom, then the
        // right part's buttons and its grid; the employee list lets Tab out.
        const QStringList order{"chkRetain", "chkForceTA", "grdEmployees", "btnFirst",    "btnPrior", "btnNext",
                                "btnLast",   "btnFind",    "btnEmpSetup",  "btnPrintAnal", "btnClose", "grdRun"};
        QCOMPARE(lark::test::tabOrder(&screen, order), order);
        QVERIFY(!screen.findChild<QTableWidget*>("grdEmployees")->tabKeyNavigation());

        // Two hours of OT2 at 15.00: the line, GROSS and NET follow at once.
        auto* grid = screen.findChild<QTableWidget*>("grdRun");
        const int row = screen.gridRowOf("OT2");
        QVERIFY(row >= 0);
        grid->item(row, 1)->setText("2");
        QCOMPARE(screen.gridRow("OT2").at(3), QStringLiteral("30.00"));
        QCOMPARE(amount(*db, 1, 1, "OT2"), m("30.00"));
        QCOMPARE(amount(*db, 1, 1, "GROSS"), m("1733.33") + m("30.00"));
        QCOMPARE(amount(*db, 1, 1, "NET"), amount(*db, 1, 1, "GROSS") - amount(*db, 1, 1, "FSS") -
                                               amount(*db, 1, 1, "ATAX") - amount(*db, 1, 1, "NI"));
        QVERIFY(amount(*db, 1, 1, "NET") > netBefore);
        QCOMPARE(totals(), stored());  // followed the edit
        QCOMPARE(totals().first(), QStringLiteral("1763.33"));
        screen.grab().save(lark::test::screenshotFolder() + "/run-screen.png");

        // Bad input is refused and changes nothing.
        grid->item(row, 2)->setText("ten");
        QVERIFY(m_script.lastText().contains("is not a number"));
        QCOMPARE(amount(*db, 1, 1, "OT2"), m("30.00"));

        // Opening it again for editing only keeps every line.
        RunSession again(*db, settings, RunMode::Process, runRow(*db, 1));
        QVERIFY(again.hasLines() && again.fullyProcessed());
        again.markProcessedEditingOnly();
        QCOMPARE(amount(*db, 1, 1, "OT2"), m("30.00"));
    }

    // A year without its own N.I. rates: the screen refuses the pass before
    // anything else is asked; once the 2025 set is carried forward the run
    // goes through and the screen says, under the run, what was carried.
    void carriedRatesOnTheRunScreen_data() { TestDatabases::addBackendRows(); }
    void carriedRatesOnTheRunScreen()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        fixture(*db, 2);
        db->exec("delete from tblNIRate");
        const QString ni2025 = lark::test::sourceFile("data/rates/2025/NIDef.lrk");
        payroll::loadDefaultsFile(*db, ni2025, payroll::readDefaultsFile(ni2025));
        Settings settings(m_tmp.filePath("larkset.ini"));
        {
            RunWindow screen(*db, settings, RunMode::Process, runRow(*db, 1));
            QVERIFY(screen.findChild<QLabel*>("lblRateNotes")->isHidden());
            QVERIFY(!screen.processRun(false));
            QCOMPARE(m_script.texts().size(), 1);  // the refusal alone: no question before it
            QVERIFY(m_script.lastText().startsWith("The rates of 2026 are not all there, so the run is not processed:"
                                                   "\r\rNo N.I. rates of 2026: the latest are those of 01/01/2025"));
            QVERIFY(!runRow(*db, 1).decoy);
        }
        payroll::carryForward(*db, payroll::RateKind::Ni, 2026);
        m_script.clear();
        RunWindow screen(*db, settings, RunMode::Process, runRow(*db, 1));
        screen.show();
        QVERIFY2(screen.processRun(false), qPrintable(m_script.lastText()));
        QVERIFY(runRow(*db, 1).decoy);
        auto* notes = screen.findChild<QLabel*>("lblRateNotes");
        QVERIFY(notes->isVisible());
        QCOMPARE(notes->text(), QStringLiteral("N.I. rates of 2025 carried forward"));
        screen.grab().save(lark::test::screenshotFolder() + "/run-carried-rates.png");
    }

    // The find button moves to the employee chosen in the search; one who
    // is not in the run is said so and the screen stays where it was.
    void findMovesToTheChosenEmployee()
    {
        auto db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        fixture(*db, 3);
        db->exec("update tblEmp set FRQ = 'W' where EmpNo = 2");  // not of the monthly run
        Settings settings(m_tmp.filePath("larkset.ini"));
        QList<int> chosen{3, 2, -1};
        RunScreenWindows windows;
        windows.findEmployee = [&](QWidget*) { return chosen.takeFirst(); };
        RunWindow screen(*db, settings, RunMode::Process, runRow(*db, 1), windows);
        screen.show();
        auto* grid = screen.findChild<QTableWidget*>("grdEmployees");
        auto* find = screen.findChild<QPushButton*>("btnFind");
        QVERIFY(find && find->isEnabled());
        QCOMPARE(grid->rowCount(), 2);
        find->click();
        QCOMPARE(grid->item(grid->currentRow(), 0)->text(), QStringLiteral("3"));
        find->click();
        QCOMPARE(m_script.lastText(), QStringLiteral("Employee not found in this Run !"));
        QCOMPARE(grid->item(grid->currentRow(), 0)->text(), QStringLiteral("3"));
        const int messages = m_script.texts().size();
        find->click();  // cancelled: nothing happens
        QCOMPARE(m_script.texts().size(), messages);
        QCOMPARE(grid->item(grid->currentRow(), 0)->text(), QStringLiteral("3"));
    }

    void liraCompanyAnsweringNoProcessesNothing()
    {
        auto db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        fixture(*db, 2, 0);
        Settings settings(m_tmp.filePath("larkset.ini"));
        RunWindow screen(*db, settings, RunMode::Process, runRow(*db, 1));
        m_script.answer(Answer::No);
        QVERIFY(!screen.processRun(false));
        QVERIFY(m_script.texts().at(0).startsWith("This database is not in EURO Currency !"));
        QCOMPARE(m_script.lastText(), QStringLiteral("Aborted !"));
        QVERIFY(!runRow(*db, 1).decoy);
        QCOMPARE(db->scalar("select count(*) from tblRuns").toInt(), 0);
    }

    void finaliseUndoAndTheBonusChain_data() { TestDatabases::addBackendRows(); }
    void finaliseUndoAndTheBonusChain()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        fixture(*db, 2);
        Settings settings(m_tmp.filePath("larkset.ini"));
        // Runs 1 to 8 are final; run 9 (September) issues SEP.
        db->exec("update tblPayrun set Decoy = ?, Final = ? where RunNo < 9", {true, true});
        auto process = [&] {
            RunSession s(*db, settings, RunMode::Process, *RunSession::runToProcess(*db, Frequency::Monthly));
            const bool ok = s.processAll();
            if (!ok)
                qWarning("%s", qPrintable(m_script.lastText()));
            return ok;
        };
        QVERIFY(process());
        QCOMPARE(runRow(*db, 9).bonCode, QStringLiteral("d-SEP"));
        const Money sep = amount(*db, 1, 9, "GBON");
        QVERIFY(sep > Money());

        // Finalise asks twice, with No as the default button and the
        // frequency in the caption; No at either aborts, told as
        // information, not as an error.
        m_script.clear();
        m_script.answer(Answer::Yes).answer(Answer::No);
        QVERIFY(!finalisePayroll(*db, Frequency::Monthly));
        QCOMPARE(m_script.lastText(), QStringLiteral("FINAL RUN ABORTED by User !"));
        QCOMPARE(m_script.shown().size(), std::size_t(3));
        for (std::size_t i = 0; i < 2; ++i) {
            QVERIFY(m_script.shown()[i].buttons == Buttons::YesNoDefaultNo);
            QCOMPARE(m_script.shown()[i].caption, QStringLiteral("Finalise Monthly Payroll"));
        }
        QVERIFY(m_script.shown()[2].kind == MessageKind::Information);
        QVERIFY(!runRow(*db, 9).final);
        m_script.answer(Answer::Yes).answer(Answer::Yes);
        QVERIFY(finalisePayroll(*db, Frequency::Monthly));
        QCOMPARE(m_script.texts().at(m_script.texts().size() - 2),
                 QStringLiteral("Please Re-Confirm !\r\rYou are about to Finalise Payroll Run No.9 / 2026\r\rAre you Sure ?"));
        QCOMPARE(m_script.lastText(), QStringLiteral("Payroll Run No.9 / 2026 has been Finalised !"));
        QCOMPARE(runRow(*db, 9).bonCode, QStringLiteral("SEP"));
        QCOMPARE(RunSession::runToProcess(*db, Frequency::Monthly)->runNo, 10);

        // Undo: "u-SEP", and processing again pays SEP again.
        m_script.answer(Answer::Yes).answer(Answer::Yes);
        QVERIFY(undoLastFinalRun(*db, Frequency::Monthly));
        QCOMPARE(m_script.lastText(), QStringLiteral("UNDO OPERATION COMPLETE !"));
        QCOMPARE(runRow(*db, 9).bonCode, QStringLiteral("u-SEP"));
        QCOMPARE(RunSession::runToProcess(*db, Frequency::Monthly)->runNo, 9);
        QVERIFY(process());
        QCOMPARE(runRow(*db, 9).bonCode, QStringLiteral("d-SEP"));
        QCOMPARE(amount(*db, 1, 9, "GBON"), sep);
    }

    void aFailingEmployeeStopsThePass()
    {
        auto db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        fixture(*db, 3);
        db->exec("update tblBonuses set IssueDay = 31 where BonCode = 'JUN'");  // no 31 June
        db->exec("update tblEmp set PayBon = ? where EmpNo = 1", {true});
        Settings settings(m_tmp.filePath("larkset.ini"));
        RunSession s(*db, settings, RunMode::Process, runRow(*db, 6));
        QVERIFY(!s.processAll());
        QVERIFY2(m_script.lastText().startsWith("Error Processing Employee !\r\rEmployee No. 1:"), qPrintable(m_script.lastText()));
        QVERIFY(!runRow(*db, 6).decoy);
        QCOMPARE(db->scalar("select count(*) from tblRuns where RunNo = 6").toInt(), 0);
    }

    // The same company processed through larkctl on SQLite and on
    // PostgreSQL gives the same lines, to the cent.
    void larkctlLinesAreTheSameOnBothBackends()
    {
        if (!TestDatabases::havePostgres())
            QSKIP("no PostgreSQL server named by LARK_TEST_PG");
        const Larkctl ctl(m_tmp.filePath("both"), "PGRUN");
        auto larkctl = [&](const QStringList& args, QString* output = nullptr) {
            const LarkctlResult r = ctl.run(args, 300000);
            if (output)
                *output = r.out;
            return r.code;
        };
        db::DataSourceRegistry sources(ctl.cfg() + "/lark/datasources.ini");
        sources.write({"PGRUN", m_dbs.fresh(db::Backend::PostgreSQL)});
        QCOMPARE(larkctl({"company", "create", "LITE", "Lite Ltd"}), 0);
        QCOMPARE(larkctl({"company", "create", "PGRUN", "Server Ltd", "--datasource", "PGRUN"}), 0);
        for (const char* code : {"LITE", "PGRUN"}) {
            auto db = db::openDatabase(db::ConnectionText::resolve(db::ConnectionText::forDataSource(code), sources),
                                       db::DatabaseKind::Payroll);
            fixture(*db, 5);
            db->exec("insert into tblFixedData (EmpNo, FieldCode, Amount, isRate) values (?,?,?,?)",
                     {2, "SA", db::moneyValue(m("33.3333")), false});
        }
        QStringList shown;
        for (const char* code : {"LITE", "PGRUN"}) {
            QCOMPARE(larkctl({"--company", code, "run", "process", "--frq", "M"}), 0);
            QString out;
            QCOMPARE(larkctl({"--company", code, "run", "show", "--frq", "M", "--year", "2026", "--run", "1"}, &out), 0);
            shown << out;
        }
        QVERIFY(shown[0].count('\n') > 5 * 20);
        QCOMPARE(shown[1], shown[0]);
    }

    void larkctlRunsAndSurvivesAKill()
    {
        const Larkctl ctl(m_tmp.filePath("ctl"), "RUN");
        auto larkctl = [&](const QStringList& args, QString* output = nullptr) {
            const LarkctlResult r = ctl.run(args, 300000);
            if (output)
                *output = r.out + r.err;
            return r.code;
        };
        QCOMPARE(larkctl({"company", "create", "RUN", "Run Ltd"}), 0);
        const QString file = ctl.home() + "/db/RUN/lark.db";
        db::ConnectionSpec location;
        location.database = file;
        const int employees = 1500;
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            fixture(*db, employees);
        }
        // Kill a pass in the middle.
        const auto p = ctl.startCompany({"run", "process", "--frq", "M"});
        QVERIFY(p->waitForStarted());
        auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
        const int fields = db->scalar("select count(*) from tblFields").toInt();
        QTRY_VERIFY_WITH_TIMEOUT(db->scalar("select count(*) from tblRuns").toInt() > fields * 20, 60000);
        ::kill(pid_t(p->processId()), SIGKILL);
        p->waitForFinished();
        // Every employee is complete or untouched; the run is not processed.
        db::Query q = db->query("select EmpNo, count(*) as n from tblRuns where RunNo = 1 group by EmpNo");
        q.exec();
        int done = 0;
        while (q.next()) {
            QCOMPARE(q.integer("n"), fields);
            ++done;
        }
        QVERIFY2(done > 0 && done < employees, qPrintable(QString::number(done)));
        QCOMPARE(db->scalar("select count(*) from tblRunsEmpSet where RunNo = 1").toInt(), done);
        QVERIFY(!runRow(*db, 1).decoy);
        // A new pass completes it.
        QString out;
        QCOMPARE(larkctl({"--company", "RUN", "run", "process", "--frq", "M"}, &out), 0);
        QCOMPARE(db->scalar("select count(distinct EmpNo) from tblRuns where RunNo = 1").toInt(), employees);
        QVERIFY(runRow(*db, 1).decoy);

        // Re-processing, finalising and undo need their answers.
        QCOMPARE(larkctl({"--company", "RUN", "run", "process", "--frq", "M"}, &out), 1);
        QVERIFY2(out.contains("Do you want to Re-Process ?"), qPrintable(out));
        QCOMPARE(larkctl({"--company", "RUN", "run", "finalise", "--frq", "M"}, &out), 1);
        QVERIFY(!runRow(*db, 1).final);
        QCOMPARE(larkctl({"--company", "RUN", "run", "finalise", "--frq", "M", "--yes"}, &out), 0);
        QVERIFY(runRow(*db, 1).final);
        QCOMPARE(larkctl({"--company", "RUN", "run", "undo", "--frq", "M", "--yes"}, &out), 0);
        QVERIFY(!runRow(*db, 1).final);

        // One employee on his own, as after an edit.
        db->exec("update tblRuns set Hrs = 3 where EmpNo = 7 and RunNo = 1 and FieldCode = 'OT2'");
        QCOMPARE(larkctl({"--company", "RUN", "run", "process", "--frq", "M", "--emp", "7"}, &out), 0);
        QCOMPARE(amount(*db, 7, 1, "OT2"), m("45.00"));
        QCOMPARE(larkctl({"--company", "RUN", "run", "show", "--frq", "M", "--year", "2026", "--run", "1", "--emp", "7"},
                         &out),
                 0);
        const QStringList lines = out.trimmed().split('\n');
        QCOMPARE(lines.first(), QStringLiteral("EmpNo,FieldCode,Hrs,Rate,Amount"));
        QCOMPARE(lines.size(), fields + 1);
        QVERIFY(lines.filter("7,BASIC,").first().endsWith(",1733.33"));
    }
    // Two clerks start the same run at once, then one starts it again while
    // the other's pass is going on: the lines are exactly those of one
    // pass, and the one who cannot go on is told who holds the payroll.
    void twoClerksOnOneRun_data() { TestDatabases::addBackendRows(); }
    void twoClerksOnOneRun()
    {
        QFETCH(db::Backend, backend);
        Larkctl ctl(m_tmp.filePath(QString("two%1").arg(int(backend))), "TWO");
        LarkctlResult made;
        const db::ConnectionSpec location = ctl.createCompany("Two Clerks Ltd", backend, m_dbs, made);
        QVERIFY2(made.code == 0, qPrintable(made.err));
        const int employees = 3000;
        auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
        fixture(*db, employees);
        const int fields = db->scalar("select count(*) from tblFields").toInt();
        const QStringList process{"run", "process", "--frq", "M", "--yes"};

        auto first = ctl.startCompany(process);
        auto second = ctl.startCompany(process);
        const LarkctlResult a = Larkctl::finish(*first);
        const LarkctlResult b = Larkctl::finish(*second);
        QVERIFY2(a.code == 0 || b.code == 0, qPrintable(a.err + b.err));
        for (const LarkctlResult& r : {a, b})
            if (r.code != 0)
                QVERIFY2(r.err.contains("The Monthly payroll is in use by"), qPrintable(r.err));
        QCOMPARE(doubledLines(*db), 0);
        QCOMPARE(db->scalar("select count(*) from tblRuns where RunNo = 1").toInt(), employees * fields);
        QVERIFY(runRow(*db, 1).decoy);
        const QStringList onePass = runLines(*db, 1);

        // While a re-processing pass holds the payroll, a second pass and a
        // finalise are refused and change nothing.
        auto pass = ctl.startCompany(process);
        QTRY_VERIFY_WITH_TIMEOUT(db->scalar("select count(*) from lark_locks").toInt() > 0, 60000);
        const QString holder = QString("(process %1)").arg(pass->processId());
        const LarkctlResult again = ctl.company(process);
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains("The Monthly payroll is in use by") && again.err.contains(holder), qPrintable(again.err));
        const LarkctlResult finalise = ctl.company({"run", "finalise", "--frq", "M", "--yes"});
        QCOMPARE(finalise.code, 1);
        QVERIFY2(finalise.err.contains(holder), qPrintable(finalise.err));
        const LarkctlResult passDone = Larkctl::finish(*pass);
        QVERIFY2(passDone.code == 0, qPrintable(passDone.err));
        QVERIFY(!runRow(*db, 1).final);
        QCOMPARE(runLines(*db, 1), onePass);
        QCOMPARE(db->scalar("select count(*) from lark_locks").toInt(), 0);
    }

    // A run finalised while it is being worked on (the state read inside
    // each employee's transaction) is never written again.
    void aFinalRunIsNeverWritten_data() { TestDatabases::addBackendRows(); }
    void aFinalRunIsNeverWritten()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        fixture(*db, 3);
        Settings settings;
        RunSession session(*db, settings, RunMode::Process, runRow(*db, 1));
        QVERIFY(session.processAll());
        const QStringList before = runLines(*db, 1);
        db->exec("update tblRuns set Hrs = 5 where EmpNo = 2 and RunNo = 1 and FieldCode = 'OT2'");
        const QStringList edited = runLines(*db, 1);
        // Finalised behind the session's back.
        QVERIFY(PayrunRepository(*db).finalise(runRow(*db, 1).runId));

        const PassResult pass = session.engine().processRun(session.context());
        QCOMPARE(pass.processed, 0);
        QCOMPARE(int(pass.failures.size()), 1);  // the pass stops at the first
        QVERIFY(pass.failures.front().second.contains("has been Finalised"));
        QVERIFY_THROWS_EXCEPTION(RunIsFinal, session.engine().processEmployee(session.context(), 2));
        QVERIFY(!session.processEmployee(2));
        QVERIFY(!PayrunRepository(*db).markProcessed(Frequency::Monthly, 2026, 1, QString("d-DEC")));
        QCOMPARE(runLines(*db, 1), edited);
        QVERIFY(runRow(*db, 1).final);
        QVERIFY(runRow(*db, 1).bonCode.isEmpty());
        QVERIFY(before != edited);
    }

    // An edit on the run screen while another clerk holds the payroll is
    // refused with his name, and the line stays as it was.
    void aHeldPayrollRefusesAnEdit_data() { TestDatabases::addBackendRows(); }
    void aHeldPayrollRefusesAnEdit()
    {
        QFETCH(db::Backend, backend);
        const db::ConnectionSpec location = m_dbs.fresh(backend);
        auto db = db::createDatabase(location, db::DatabaseKind::Payroll);
        fixture(*db, 2);
        Settings settings;
        RunSession session(*db, settings, RunMode::Process, runRow(*db, 1));
        QVERIFY(session.processAll());
        auto other = db::openDatabase(location, db::DatabaseKind::Payroll);  // the other clerk
        const QStringList before = runLines(*db, 1);
        {
            const auto held = lockFrequency(*other, Frequency::Monthly);
            GridLine ot2;
            for (const GridLine& l : session.lines(1))
                if (l.fieldCode == "OT2")
                    ot2 = l;
            ot2.units = 4;
            QVERIFY(!session.saveLine(1, ot2));
            QVERIFY2(m_script.lastText().startsWith("The Monthly payroll is in use by ") &&
                         m_script.lastText().contains(db::ExclusiveLock::thisHolder()),
                     qPrintable(m_script.lastText()));
            QVERIFY(!session.processAll());
            QCOMPARE(runLines(*db, 1), before);
        }
        QVERIFY(session.processEmployee(1));  // released
    }

    // Runs go in date order: a later run is neither processed nor
    // finalised before an earlier one.
    void runsGoInDateOrder_data() { TestDatabases::addBackendRows(); }
    void runsGoInDateOrder()
    {
        QFETCH(db::Backend, backend);
        Larkctl ctl(m_tmp.filePath(QString("order%1").arg(int(backend))), "ORD");
        LarkctlResult made;
        const db::ConnectionSpec location = ctl.createCompany("Order Ltd", backend, m_dbs, made);
        QVERIFY2(made.code == 0, qPrintable(made.err));
        auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
        fixture(*db, 2);
        LarkctlResult r = ctl.company({"run", "process", "--frq", "M", "--year", "2026", "--run", "6", "--yes"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Payroll Run No.6 / 2026 cannot be processed yet") &&
                     r.err.contains("Run No.1 / 2026 is not Finalised"),
                 qPrintable(r.err));
        QCOMPARE(db->scalar("select count(*) from tblRuns where RunNo = 6").toInt(), 0);
        QVERIFY(!runRow(*db, 6).decoy);
        QCOMPARE(ctl.company({"run", "process", "--frq", "M", "--year", "2026", "--run", "1", "--yes"}).code, 0);
        r = ctl.company({"run", "finalise", "--frq", "M", "--year", "2026", "--run", "2", "--yes"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("the run to finalise is Run No.1 / 2026"), qPrintable(r.err));
        QVERIFY(!runRow(*db, 1).final);
        QCOMPARE(ctl.company({"run", "finalise", "--frq", "M", "--year", "2026", "--run", "1", "--yes"}).code, 0);
        QCOMPARE(ctl.company({"run", "process", "--frq", "M", "--yes"}).code, 0);  // run 2
        QVERIFY(runRow(*db, 2).decoy);
        // A run processed out of order by older data is not finalised before
        // the runs ahead of it.
        db->exec("update tblPayrun set Decoy = ? where RYear = 2026 and RunNo = 4 and FRQ = 'M'", {true});
        QVERIFY(!PayrunRepository(*db).finalise(runRow(*db, 4).runId));
        QCOMPARE(ctl.company({"run", "undo", "--frq", "M", "--year", "2026", "--run", "1", "--yes"}).code, 0);
        QVERIFY(!runRow(*db, 1).final);
        QVERIFY(runRow(*db, 1).decoy);
        r = ctl.company({"run", "undo", "--frq", "M", "--year", "2026", "--run", "1", "--yes"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("No Final Runs Found !"), qPrintable(r.err));
    }

    // A damaged page of the employees is an error, never the end of the
    // rows: the pass stops, nothing is processed, and "db check" names the
    // damage.
    void aDamagedPageFailsThePass()
    {
        Larkctl ctl(m_tmp.filePath("damaged"), "DMG");
        LarkctlResult made;
        const db::ConnectionSpec location = ctl.createCompany("Damaged Ltd", db::Backend::SQLite, m_dbs, made);
        QVERIFY2(made.code == 0, qPrintable(made.err));
        const int employees = 2000;
        QList<int> leaves;
        int pageSize = 0;
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            fixture(*db, employees);
            db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
            pageSize = db->scalar("PRAGMA page_size").toInt();
            db::Query q = db->query("select pageno from dbstat where name = 'tblEmp' and pagetype = 'leaf' order by pageno");
            q.exec();
            while (q.next())
                leaves << q.value(0).toInt();
            db->exec("PRAGMA journal_mode = DELETE");
        }
        QVERIFY2(leaves.size() > 10, qPrintable(QString::number(leaves.size())));
        {
            QFile file(location.database);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(qint64(leaves.at(leaves.size() / 2) - 1) * pageSize));
            file.write(QByteArray(pageSize, '\xff'));
        }
        const LarkctlResult r = ctl.company({"run", "process", "--frq", "M", "--yes"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("malformed"), qPrintable(r.err));
        {
            auto db = db::openDatabase(location, db::DatabaseKind::Payroll);
            QVERIFY(!runRow(*db, 1).decoy);
            QCOMPARE(db->scalar("select count(*) from tblRuns").toInt(), 0);
        }
        const LarkctlResult check = ctl.run({"db", "check", "--file", location.database});
        QCOMPARE(check.code, 1);
        QVERIFY2(check.out.contains("integrity: damaged"), qPrintable(check.out));
    }
};

QTEST_MAIN(TestRun)
#include "tst_run.moc"
