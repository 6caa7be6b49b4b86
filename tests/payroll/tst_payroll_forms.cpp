// The payroll windows, driven headless: widgets found by name, questions
// answered by the scripted prompter. Ends with the start-of-year wizard run
// through a whole year on a fresh company.
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/RateTables.h"
#include "payroll/forms/BonusSetupWindow.h"
#include "payroll/forms/YearInitWindow.h"
#include "payroll/forms/YearInitWizard.h"
#include "payroll/forms/FrequencyChooser.h"
#include "payroll/forms/RunChooser.h"
#include "payroll/forms/TaxBandsWindow.h"
#include "payroll/forms/NiRatesWindow.h"
#include "payroll/PayrollTestSupport.h"
#include "support/Windows.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include "core/forms/DateBox.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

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

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// Acts on the modal window of type T once it is open, polling; `act` returns
// true when it is done with the window. Gives up (closing the window) after
// 20 seconds and sets `timedOut`.
template <typename T>
void whenModal(std::function<bool(T*)> act, bool* timedOut)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            if (act(w)) {
                timer->stop();
                timer->deleteLater();
                delete clock;
            }
            return;
        }
        if (clock->elapsed() > 20000) {
            *timedOut = true;
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
            timer->stop();
            timer->deleteLater();
            delete clock;
        }
    });
    timer->start();
}

bool shown(const ScriptedPrompter& p, const QString& text) { return p.texts().contains(text); }

const QByteArray kTax2009Bad = "SingleTax\n01/01/2009\n0#8500#0#0\n8501#14500#0.15#1275\n14501#x#0.25#2725\n";

}  // namespace

class TestPayrollForms : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    std::unique_ptr<QTemporaryDir> m_home;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        ProgramFolder::init(m_home->path());
        m_prompter.clear();
        m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    }
    void cleanup()
    {
        m_scope.reset();
        QVERIFY2(m_prompter.scriptUsedUp(), "answers were left over");
    }

    // ------------------------------------------------ selection dialogs

    // Enter in the list takes the frequency of the current row, as the
    // default OK does.
    void enterPicksTheFrequency_data()
    {
        QTest::addColumn<int>("downs");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("code");
        QTest::newRow("the first, Return") << 0 << int(Qt::Key_Return) << "M";
        QTest::newRow("the third, keypad Enter") << 2 << int(Qt::Key_Enter) << "W";
        QTest::newRow("past the end stays on the last") << 6 << int(Qt::Key_Return) << "K";
    }
    void enterPicksTheFrequency()
    {
        QFETCH(int, downs);
        QFETCH(int, key);
        QFETCH(QString, code);
        FrequencyChooser dlg;
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto* list = child<QListWidget>(&dlg, "lstFrq");
        QVERIFY(list->hasFocus());
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.frequencyCode(), code);
    }

    void frequencyDialog()
    {
        FrequencyChooser dlg;
        QCOMPARE(dlg.windowTitle(), QString("Select Payroll Frequency"));
        auto* list = child<QListWidget>(&dlg, "lstFrq");
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(3)->text(), QString("4-Weekly"));
        const struct {
            int row;
            const char* button;
            const char* code;
        } cases[] = {{3, "btnOK", "K"}, {1, "btnOK", "F"}, {2, "btnCancel", ""}};
        for (const auto& c : cases) {
            dlg.show();
            list->setCurrentRow(c.row);
            click(&dlg, c.button);
            QCOMPARE(dlg.frequencyCode(), QString(c.code));
        }
    }

    void yearAndRunDialog_data() { TestDatabases::addBackendRows(); }
    void yearAndRunDialog()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        YearInitialiser(*db).apply(2009, {Frequency::Monthly, Frequency::Weekly}, [] {
            CalendarInputs in;
            in.weeklyMonday = d("05/01/2009");
            return in;
        }());
        PayrunRepository runs(*db);
        for (int r : {1, 2, 3})
            runs.markProcessed(Frequency::Monthly, 2009, r, std::nullopt);
        runs.markProcessed(Frequency::Weekly, 2009, 7, std::nullopt);

        RunChooser dlg(*db);
        QCOMPARE(dlg.windowTitle(), QString("Select Payroll Run"));
        QCOMPARE(RunChooser(*db, nullptr, "View Payroll Data").windowTitle(), QString("View Payroll Data"));
        auto* frq = child<QComboBox>(&dlg, "cmbFrq");
        auto* year = child<QComboBox>(&dlg, "cmbYear");
        auto* run = child<QComboBox>(&dlg, "cmbRun");
        // The company's years, this one and the next; the first frequency
        // with processed runs, in its latest year, to start with.
        QCOMPARE(year->itemText(0), QString("2009"));
        QCOMPARE(year->itemText(1), QString::number(QDate::currentDate().year()));
        QCOMPARE(year->itemText(year->count() - 1), QString::number(QDate::currentDate().year() + 1));
        QCOMPARE(frq->currentText(), QString("Monthly"));
        QCOMPARE(year->currentText(), QString("2009"));
        QCOMPARE(run->count(), 3);
        dlg.show();

        frq->setCurrentIndex(-1);
        click(&dlg, "btnOK");
        QCOMPARE(m_prompter.lastText(), QString("Select Payroll Frequency !"));
        QVERIFY(dlg.isVisible());
        frq->setCurrentIndex(0);  // Monthly
        year->setCurrentIndex(-1);
        click(&dlg, "btnOK");
        QCOMPARE(m_prompter.lastText(), QString("Select Payroll Year !"));
        year->setCurrentIndex(year->findText("2009"));
        // Only processed runs are offered, for the frequency chosen.
        QCOMPARE(run->count(), 3);
        QCOMPARE(run->itemText(2), QString("3"));
        frq->setCurrentIndex(2);  // Weekly
        QCOMPARE(run->count(), 1);
        QCOMPARE(run->itemText(0), QString("7"));
        click(&dlg, "btnOK");
        QCOMPARE(m_prompter.lastText(), QString("Select Payroll Run !"));
        QVERIFY(dlg.isVisible());
        QVERIFY(dlg.selection().cancelled());
        run->setCurrentIndex(0);
        click(&dlg, "btnOK");
        QVERIFY(!dlg.isVisible());
        const rPaySel sel = dlg.selection();
        QCOMPARE(sel.frq, QString("W"));
        QCOMPARE(sel.year, 2009);
        QCOMPARE(sel.runNo, 7);
        QCOMPARE(m_prompter.texts().size(), 3);
    }

    void departmentAndSectionDialog()
    {
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        db->exec("insert into tblDep (Department, DepAbv) values (?, ?)", {"Workshop", "WRK"});
        db->exec("insert into tblDep (Department, DepAbv) values (?, ?)", {"Accounts", "ACC"});
        RunDepartmentChooser dlg(*db);
        auto* dep = child<QComboBox>(&dlg, "cmbDep");
        auto* allDep = child<QCheckBox>(&dlg, "chkAllDep");
        auto* allSec = child<QCheckBox>(&dlg, "chkAllSec");
        QCOMPARE(dep->count(), 2);
        QCOMPARE(dep->itemText(0), QString("Accounts"));
        QVERIFY(allDep->isChecked());
        QVERIFY(!dep->isEnabled());
        QVERIFY(!allSec->isEnabled());  // no sections: "All" it stays
        allDep->setChecked(false);
        QVERIFY(dep->isEnabled());
        dep->setCurrentIndex(1);
        const rPaySelDepSec s = dlg.selectionDepSec();
        QVERIFY(!s.allDepartments);
        QCOMPARE(s.depId, db->scalar("select DepId from tblDep where DepAbv = ?", {"WRK"}).toInt());
        QVERIFY(s.allSections);
        QVERIFY(s.run.cancelled());  // not accepted
        dlg.show();
        click(&dlg, "btnOK");
        QCOMPARE(m_prompter.lastText(), QString("Select Payroll Frequency !"));
    }

    // ------------------------------------------------ bonus window

    void bonusWindowHoldsChangesUntilOk_data() { TestDatabases::addBackendRows(); }
    void bonusWindowHoldsChangesUntilOk()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        BonusRepository repo(*db);
        auto open = [&] {
            auto w = std::make_unique<BonusSetupWindow>(*db);
            w->show();
            return w;
        };
        auto w = open();
        QCOMPARE(w->windowTitle(), QString("Government Bonuses Setup"));
        auto* grid = child<QTableWidget>(w.get(), "grdBonuses");
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->horizontalHeaderItem(4)->text(), QString("Issue when Day Of Month is"));
        QCOMPARE(grid->item(1, 0)->text(), QString("JUN"));
        // Code, description and pay day are not edited in the grid.
        QVERIFY(!typeInCell(grid, 1, 0, "XXX"));
        QVERIFY(!typeInCell(grid, 1, 3, "Monday"));
        QVERIFY(typeInCell(grid, 1, 2, "140.25"));
        QVERIFY(typeInCell(grid, 1, 4, "20"));
        grid->setCurrentCell(1, 2);
        auto* payEvery = child<QComboBox>(w.get(), "cmbPayEvery");
        payEvery->setCurrentIndex(2);
        emit payEvery->activated(2);
        QCOMPARE(grid->item(1, 3)->text(), QString("Monday"));
        QCOMPARE(grid->item(1, 2)->text(), QString("140.25"));
        // Rows cannot be added: the cursor stops on the last row.
        grid->setCurrentCell(3, 2);
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(grid->rowCount(), 4);
        // Nothing stored yet; Cancel drops it all.
        QCOMPARE(repo.terms("JUN").rate, m("135.10"));
        click(w.get(), "btnCancel");
        QCOMPARE(repo.terms("JUN").rate, m("135.10"));
        QCOMPARE(repo.terms("JUN").payDay, 0);

        w = open();
        grid = child<QTableWidget>(w.get(), "grdBonuses");
        QVERIFY(typeInCell(grid, 1, 2, "140.25"));
        QVERIFY(typeInCell(grid, 1, 4, "30"));
        // 31 June does not exist: a day that gets past the editor is refused.
        grid->item(1, 4)->setText("31");
        QCOMPARE(m_prompter.lastText(), QString("The issue day of JUN must be from 0 to 30 (0 is the 12th)."));
        QCOMPARE(grid->item(1, 4)->text(), QString("30"));
        click(w.get(), "btnOK");
        QCOMPARE(repo.terms("JUN").rate, m("140.25"));
        QCOMPARE(repo.terms("JUN").issueDay, 30);
        QCOMPARE(repo.terms("MAR").rate, m("121.16"));  // untouched rows stay

        // Load Defaults fills the held rows; OK stores them.
        w = open();
        click(w.get(), "btnLoadDefaults");
        QCOMPARE(m_prompter.lastText(), QString("Defaults Loaded !"));
        QCOMPARE(repo.terms("MAR").rate, m("121.16"));
        QCOMPARE(w->heldRows().front().rate, m("121.13"));
        click(w.get(), "btnOK");
        QCOMPARE(repo.terms("MAR").rate, m("121.13"));
        QCOMPARE(repo.terms("JUN").rate, m("135.10"));
        QCOMPARE(repo.terms("JUN").issueDay, 12);

        // A year's set: 2016's weekly allowance; a year not shipped is not
        // replaced by another year's.
        w = open();
        child<QSpinBox>(w.get(), "spnDefaultsYear")->setValue(2016);
        click(w.get(), "btnLoadDefaults");
        QCOMPARE(m_prompter.lastText(), QString("Defaults Loaded !"));
        QCOMPARE(w->heldRows().front().rate, m("121.16"));
        m_prompter.clear();
        w->setDefaultsYear(2018);
        click(w.get(), "btnLoadDefaults");
        QCOMPARE(m_prompter.lastText(), QString("Cannot Locate Defaults File !"));
    }

    // The rate windows open on the latest set shipped up to the year: the
    // tax bands of 2026, the N.I. rates and the bonuses of 2026, of 2017
    // up to 2019 (no N.I. set of 2018 or 2019 is whole).
    void latestInstalledYear_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("upTo");
        QTest::addColumn<int>("year");
        QTest::newRow("tax 2026") << "Singletax.lrk" << 2026 << 2026;
        QTest::newRow("tax 2011") << "Singletax.lrk" << 2011 << 2010;
        QTest::newRow("parent before any") << "Parenttax.lrk" << 2011 << 0;
        QTest::newRow("ni") << "NIDef.lrk" << 2026 << 2026;
        QTest::newRow("ni 2019") << "NIDef.lrk" << 2019 << 2017;
        QTest::newRow("bonuses") << "BonDef.lrk" << 2026 << 2026;
        QTest::newRow("bonuses 2018") << "BonDef.lrk" << 2018 << 2016;
        QTest::newRow("case") << "bondef.LRK" << 2017 << 2016;
    }
    void latestInstalledYear()
    {
        QFETCH(QString, file);
        QFETCH(int, upTo);
        QFETCH(int, year);
        QCOMPARE(payroll::latestInstalledYear(file, upTo), year);
    }

    // ------------------------------------------------ tax band window

    void taxBandRenewalAndEditing_data() { TestDatabases::addBackendRows(); }
    void taxBandRenewalAndEditing()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        TaxBandRepository repo(*db);
        TaxBandsWindow w(*db, "Single");
        QCOMPARE(w.windowTitle(), QString("Tax Bands"));
        QCOMPARE(child<QLabel>(&w, "lblTitle")->text(), QString("FSS Tax Bands - Single"));
        auto* renew = child<QPushButton>(&w, "btnRenew");
        auto* date = child<QLineEdit>(&w, "edtEDate");
        auto* grid = child<QTableWidget>(&w, "grdBands");
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("From"));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("To"));
        w.show();
        // No bands yet: a renewal starts at once.
        QTRY_VERIFY(w.renewing());
        QCOMPARE(renew->text(), QString("Save New Tax Bands"));
        QVERIFY(!grid->isVisible());
        QVERIFY(!date->isReadOnly());
        QVERIFY(child<QPushButton>(&w, "btnCancelRenewal")->isEnabled());

        date->setText("31/02/2009");
        renew->click();
        QVERIFY(m_prompter.lastText().startsWith("Type the Effective Date"));
        QVERIFY(w.renewing());
        date->setText("01/01/2009");
        renew->click();
        QVERIFY(!w.renewing());
        QCOMPARE(renew->text(), QString("Renew Tax Bands"));
        QVERIFY(date->isReadOnly());
        QVERIFY(grid->isVisible());
        QCOMPARE(w.dates(), QList<QDate>{d("01/01/2009")});
        QCOMPARE(grid->rowCount(), 1);
        // The new set's bands are edited without a question.
        const int questions = int(m_prompter.shown().size());
        QVERIFY(typeInCell(grid, 0, 1, "8500"));
        click(&w, "btnAddBand");
        QVERIFY(typeInCell(grid, 1, 0, "8501"));
        QVERIFY(typeInCell(grid, 1, 1, "14500"));
        QVERIFY(typeInCell(grid, 1, 2, "0.15"));
        QVERIFY(typeInCell(grid, 1, 3, "1275"));
        QCOMPARE(int(m_prompter.shown().size()), questions);
        QCOMPARE(grid->item(1, 3)->text(), QString("1275.00"));
        QCOMPARE(repo.lookUp("Single", m("9000"), d("01/06/2009")).rebate, m("1275"));
        QCOMPARE(repo.bands("Single", d("01/01/2009")).at(1).bandType, QString("Single"));

        // A second set, then editing a stored band asks first.
        date->clear();
        renew->click();
        date->setText("01/01/2009");
        renew->click();
        QCOMPARE(m_prompter.lastText(), QString("Tax Rates Effective from 01/01/2009 are already defined."));
        date->setText("01/01/2010");
        renew->click();
        QCOMPARE(w.dates().size(), 2);
        QCOMPARE(w.selectedDate(), d("01/01/2010"));
        click(&w, "navFirst");
        QCOMPARE(date->text(), QString("01/01/2009"));
        QCOMPARE(child<QLabel>(&w, "lblPosition")->text(), QString("Set 1 of 2"));

        TaxBandsWindow again(*db, "Single");
        again.show();
        auto* grid2 = child<QTableWidget>(&again, "grdBands");
        QCOMPARE(again.selectedDate(), d("01/01/2010"));
        click(&again, "navPrior");
        m_prompter.answer(Answer::Cancel);
        QVERIFY(!typeInCell(grid2, 1, 3, "999"));
        QCOMPARE(m_prompter.shown().back().text, TaxBandsWindow::editWarning());
        QCOMPARE(m_prompter.shown().back().kind, MessageKind::Warning);
        m_prompter.answer(Answer::Yes);
        QVERIFY(typeInCell(grid2, 1, 3, "1275.50"));
        QVERIFY(typeInCell(grid2, 1, 2, "0.155"));  // same band: asked once
        QCOMPARE(grid2->item(1, 2)->text(), QString("0.155"));
        const TaxBand stored = repo.bands("Single", d("01/01/2009")).at(1);
        QCOMPARE(stored.rebate, m("1275.50"));
        QCOMPARE(stored.rate, m("0.155"));
        QCOMPARE(stored.eDate, d("01/01/2009"));

        // Deleting a stored band asks; a band added in this window goes
        // without a question.
        grid2->setCurrentCell(1, 0);
        m_prompter.answer(Answer::Cancel);
        click(&again, "btnDeleteBand");
        QCOMPARE(int(repo.bands("Single", d("01/01/2009")).size()), 2);
        click(&again, "btnAddBand");
        QCOMPARE(grid2->rowCount(), 3);
        const int before = int(m_prompter.shown().size());
        click(&again, "btnDeleteBand");
        QCOMPARE(int(m_prompter.shown().size()), before);
        QCOMPARE(grid2->rowCount(), 2);
        grid2->setCurrentCell(0, 0);
        m_prompter.answer(Answer::Yes);
        click(&again, "btnDeleteBand");
        const auto left = repo.bands("Single", d("01/01/2009"));
        QCOMPARE(int(left.size()), 1);
        QCOMPARE(left.front().rebate, m("1275.50"));
    }

    void taxBandRenewalCancelAndClose()
    {
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        TaxBandRepository repo(*db);
        {
            // No sets at all: cancelling the renewal closes the window.
            TaxBandsWindow w(*db, "Married");
            w.show();
            QTRY_VERIFY(w.renewing());
            click(&w, "btnCancelRenewal");
            QVERIFY(!w.isVisible());
        }
        repo.replaceSet("Married", d("01/01/2008"), {TaxBand{}});
        {
            TaxBandsWindow w(*db, "Married");
            w.show();
            QCoreApplication::processEvents();
            QVERIFY(!w.renewing());
            click(&w, "btnRenew");
            child<QLineEdit>(&w, "edtEDate")->setText("01/01/2009");
            click(&w, "btnCancelRenewal");
            QVERIFY(w.isVisible());
            QCOMPARE(w.selectedDate(), d("01/01/2008"));
            QCOMPARE(repo.dates("Married").size(), 1);
            // Closing during a renewal: No drops it, Yes stores it.
            click(&w, "btnRenew");
            child<QLineEdit>(&w, "edtEDate")->setText("01/01/2009");
            m_prompter.answer(Answer::No);
            click(&w, "btnClose");
            QCOMPARE(m_prompter.lastText(), QString("Save Changes ?"));
            QVERIFY(!w.isVisible());
            QCOMPARE(repo.dates("Married").size(), 1);
        }
        {
            TaxBandsWindow w(*db, "Married");
            w.show();
            click(&w, "btnRenew");
            child<QLineEdit>(&w, "edtEDate")->setText("01/01/2009");
            m_prompter.answer(Answer::Yes);
            click(&w, "btnClose");
            QVERIFY(!w.isVisible());
            QCOMPARE(repo.dates("Married"), (QList<QDate>{d("01/01/2008"), d("01/01/2009")}));
        }
    }

    void taxBandDefaults_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QByteArray>("file");     // put in the program folder; empty: the installed one
        QTest::addColumn<bool>("answerYes");       // to the overwrite question, when asked
        QTest::addColumn<QStringList>("texts");    // shown by the second load
        QTest::addColumn<QString>("rebate2");      // of band 2 of 2009 afterwards
        const QList<db::Backend> backends = TestDatabases::havePostgres()
                                                ? QList<db::Backend>{db::Backend::SQLite, db::Backend::PostgreSQL}
                                                : QList<db::Backend>{db::Backend::SQLite};
        const QString question = taxOverwriteQuestion(d("01/01/2009"));
        for (db::Backend b : backends) {
            const char* n = b == db::Backend::SQLite ? "sqlite" : "postgres";
            QTest::addRow("%s: overwrite Yes", n)
                << b << QByteArray() << true << QStringList{question, "Defaults Loaded !"} << "1275";
            QTest::addRow("%s: overwrite No", n)
                << b << QByteArray() << false << QStringList{question, "Aborted by User !"} << "99";
            QTest::addRow("%s: other band type", n)
                << b << QByteArray("MarriedTax\n01/01/2009\n0#1#0#0\n") << false
                << QStringList{"Invalid File Format !"} << "99";
            QTest::addRow("%s: bad line", n)
                << b << kTax2009Bad << false
                << QStringList{"Error Loading Defaults !\r\rLine 5: \"x\" is not an amount (to amount)."} << "99";
        }
    }
    void taxBandDefaults()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QByteArray, file);
        QFETCH(bool, answerYes);
        QFETCH(QStringList, texts);
        QFETCH(QString, rebate2);
        auto db = test::freshCompany(m_dbs, backend);
        TaxBandRepository repo(*db);
        TaxBandsWindow w(*db, "Single");
        // A first load from the installed file; then the old set is changed.
        click(&w, "btnLoadDefaults");
        QCOMPARE(m_prompter.texts(), QStringList{"Defaults Loaded !"});
        QCOMPARE(w.selectedDate(), d("01/01/2009"));
        QCOMPARE(child<QTableWidget>(&w, "grdBands")->rowCount(), 4);
        TaxBand b = repo.bands("Single", d("01/01/2009")).at(1);
        b.rebate = m("99");
        repo.update(b);

        if (!file.isEmpty())
            writeFile(QDir(ProgramFolder::path()).filePath("Singletax.lrk"), file);
        m_prompter.clear();
        if (texts.first().startsWith("Tax Rates"))
            m_prompter.answer(answerYes ? Answer::Yes : Answer::No);
        click(&w, "btnLoadDefaults");
        QCOMPARE(m_prompter.texts(), texts);
        const auto bands = repo.bands("Single", d("01/01/2009"));
        QCOMPARE(int(bands.size()), 4);  // a bad file leaves the old set whole
        QCOMPARE(bands.at(1).rebate, *Money::parse(rebate2));
        QCOMPARE(child<QLineEdit>(&w, "edtEDate")->text(), QString("01/01/2009"));
    }

    void taxBandDefaultsFileMissing()
    {
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        TaxBandsWindow w(*db, "Parent");  // no "Parenttax.lrk" anywhere
        click(&w, "btnLoadDefaults");
        QCOMPARE(m_prompter.shown().back().text, QString("Cannot Locate Defaults File !"));
        QCOMPARE(m_prompter.shown().back().kind, MessageKind::Error);
    }

    void taxBandWindowLoadsAtOnceAndScreenshot()
    {
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        TaxBandRepository(*db).replaceSet("Single", d("01/01/2008"),
                                          parseTaxDefaults(*readRateFile(QDir(installedRatesFolder())
                                                                             .filePath("2008/Singletax.lrk"),
                                                                         nullptr))
                                              .value->bands);
        TaxBandsWindow w(*db, "Single", nullptr, true);
        w.show();
        QTRY_VERIFY(shown(m_prompter, "Defaults Loaded !"));
        QVERIFY(!w.renewing());
        QCOMPARE(w.dates(), (QList<QDate>{d("01/01/2008"), d("01/01/2009")}));
        QCOMPARE(w.selectedDate(), d("01/01/2009"));
        auto* grid = child<QTableWidget>(&w, "grdBands");
        QCOMPARE(grid->item(1, 0)->text(), QString("8501.00"));
        QCOMPARE(grid->item(1, 2)->text(), QString("0.15"));
        QCOMPARE(grid->item(3, 3)->text(), QString("4675.00"));
        const QString png = QDir(screenshotFolder()).filePath("payroll_taxbands.png");
        QVERIFY(w.grab().save(png));
    }

    // The year's installed set: "Load Defaults" with a year reads that
    // year's file, whichever computation the window shows; a year that
    // ships no file of the computation finds none (another year's set is
    // not offered in its place).
    void taxBandWindowLoadsTheYearsSet_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("computation");
        QTest::addColumn<QString>("topRebate");  // of the 35 % band; empty: no file
        QTest::newRow("2026 parent, one child") << 2026 << "Parent1Child" << "10275.00";
        QTest::newRow("2026 married, 2+") << 2026 << "Married2Plus" << "12575.00";
        QTest::newRow("2013 parent") << 2013 << "Parent" << "6259.00";
        QTest::newRow("2025 single") << 2025 << "Single" << "9400.00";
        QTest::newRow("2026 parent, 2+: not shipped") << 2026 << "Parent2Plus" << "";
        QTest::newRow("2014: not shipped") << 2014 << "Single" << "";
    }
    void taxBandWindowLoadsTheYearsSet()
    {
        QFETCH(int, year);
        QFETCH(QString, computation);
        QFETCH(QString, topRebate);
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        TaxBandRepository(*db).replaceSet("Single", d("01/01/2009"), {{0, "Single", {}, m("0"), m("8500"), m("0"), m("0")}});
        TaxBandsWindow w(*db, "Single");
        auto* types = child<QComboBox>(&w, "cmbBandType");
        QCOMPARE(types->itemText(2), QString("Parent"));
        QVERIFY(types->findText(computation) >= 0);
        if (computation != u"Single") {
            // A computation without sets shows none, ready to renew or load.
            w.setBandType(computation);
            QVERIFY(!w.renewing());
            QVERIFY(w.dates().isEmpty());
            QVERIFY(child<QPushButton>(&w, "btnLoadDefaults")->isEnabled());
            QCOMPARE(child<QLabel>(&w, "lblTitle")->text(), "FSS Tax Bands - " + computation);
        }
        w.setDefaultsYear(year);
        click(&w, "btnLoadDefaults");
        if (topRebate.isEmpty()) {
            QCOMPARE(m_prompter.lastText(), QString("Cannot Locate Defaults File !"));
            QVERIFY(TaxBandRepository(*db).dates(computation).size() <= 1);
            return;
        }
        QCOMPARE(m_prompter.lastText(), QString("Defaults Loaded !"));
        QCOMPARE(w.bandType(), computation);
        QCOMPARE(w.selectedDate(), QDate(year, 1, 1));
        QCOMPARE(w.shownBands().back().rebate.toString(2), topRebate);
        QCOMPARE(w.shownBands().back().rate, m("0.35"));
    }

    // ------------------------------------------------ NI rate window

    // The year's N.I. set with both C/D sets and the maternity fund.
    void niWindowLoadsTheYearsTwoSets()
    {
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        NiRatesWindow w(*db);
        w.setDefaultsYear(2023);
        click(&w, "btnLoadDefaults");
        QCOMPARE(m_prompter.lastText(), QString("Defaults Loaded !"));
        QCOMPARE(child<QLineEdit>(&w, "edtEDate")->text(), QString("01/01/2023"));
        QCOMPARE(child<QLineEdit>(&w, "edtMaxWage")->text(), QString("515.98"));
        QCOMPARE(child<QLineEdit>(&w, "edtMaxWage61")->text(), QString("392.76"));
        QCOMPARE(child<QLineEdit>(&w, "edtNID61")->text(), QString("39.28"));
        QCOMPARE(child<QLineEdit>(&w, "edtMatRate")->text(), QString("0.03"));
        const NiRate r = NiRateRepository(*db).inForce(d("06/03/2023"));
        QCOMPARE(niSetFor(r, QDate(1961, 12, 31)).nid, m("39.28"));
        QCOMPARE(niSetFor(r, QDate(1962, 1, 1)).nid, m("51.60"));
        QCOMPARE(child<QLabel>(&w, "lblSetStatus")->text(),
                 QString("Set: official (cfrcms.gov.mt, Class 1 SSC 2023)"));
        w.setDefaultsYear(2019);  // only part of the 2019 table is published: none is shipped
        click(&w, "btnLoadDefaults");
        QCOMPARE(m_prompter.lastText(), QString("Cannot Locate Defaults File !"));
    }

    // "Carry Forward": the latest rates to the window's year, on purpose
    // (asked first); the set then says it was carried, and a second carry
    // to the same year is refused with the reason.
    void niWindowCarriesTheLatestForward()
    {
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        NiRatesWindow w(*db);
        w.setDefaultsYear(2025);
        click(&w, "btnLoadDefaults");
        QCOMPARE(child<QLabel>(&w, "lblSetStatus")->text(),
                 QString("Set: official (socialsecurity.gov.mt, Class 1 contributions 2025; E, F as 2000-2023 (not on the page read))"));
        w.setDefaultsYear(2027);
        m_prompter.clear();
        m_prompter.answer(Answer::No);
        click(&w, "btnCarryForward");
        QVERIFY(!NiRateRepository(*db).exists(d("01/01/2027")));
        m_prompter.answer(Answer::Yes);
        click(&w, "btnCarryForward");
        QCOMPARE(m_prompter.lastText(),
                 QString("N.I. rates of 2025 (effective from 01/01/2025) carried forward to 01/01/2027."));
        QCOMPARE(child<QLineEdit>(&w, "edtEDate")->text(), QString("01/01/2027"));
        QCOMPARE(child<QLineEdit>(&w, "edtMaxWage")->text(), QString("544.29"));
        QCOMPARE(child<QLabel>(&w, "lblSetStatus")->text(), QString("Set: carried forward from 01/01/2025"));
        w.show();
        w.grab().save(test::screenshotFolder() + "/ni-rates-carried.png");
        m_prompter.answer(Answer::Yes);
        click(&w, "btnCarryForward");
        QCOMPARE(m_prompter.lastText(), QString("The N.I. rates of 2027 are there already (effective from 01/01/2027): "
                                                "nothing is carried forward."));
        QVERIFY(m_prompter.scriptUsedUp());
    }

    void niWindowLoadsAndEdits_data() { TestDatabases::addBackendRows(); }
    void niWindowLoadsAndEdits()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        NiRateRepository repo(*db);
        {
            NiRatesWindow w(*db, nullptr, true);
            QCOMPARE(w.windowTitle(), QString("NI Rates"));
            w.show();
            QTRY_VERIFY(shown(m_prompter, "Defaults Loaded !"));
            QCOMPARE(int(w.rows().size()), 1);
            QCOMPARE(child<QLineEdit>(&w, "edtEDate")->text(), QString("01/01/2009"));
            QCOMPARE(child<QLineEdit>(&w, "edtMinWage")->text(), QString("146.47"));
            QCOMPARE(child<QLineEdit>(&w, "edtNIC")->text(), QString("0.10"));
            QCOMPARE(child<QLineEdit>(&w, "edtNIFEmax")->text(), QString("7.94"));
            w.grab().save(QDir(screenshotFolder()).filePath("payroll_nirates.png"));

            // Editing a stored row asks; Cancel puts the value back.
            auto* nib = child<QLineEdit>(&w, "edtNIB");
            m_prompter.answer(Answer::Cancel);
            QTest::keyClicks(nib, "9");
            QCOMPARE(m_prompter.shown().back().text, NiRatesWindow::editWarning());
            QCOMPARE(nib->text(), QString("14.65"));
            // Yes lets the edit go on; closing asks to save it.
            m_prompter.answer(Answer::Yes);
            nib->selectAll();
            QTest::keyClicks(nib, "15.00");
            QCOMPARE(nib->text(), QString("15.00"));
            m_prompter.answer(Answer::Yes);
            click(&w, "btnClose");
            QCOMPARE(m_prompter.lastText(), QString("Save Changes ?"));
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(repo.inForce(d("05/01/2009")).nib, m("15"));
        QCOMPARE(repo.inForce(d("05/01/2009")).minWage, m("146.47"));

        // A renewal: a new row with its date, then navigation.
        NiRatesWindow w(*db);
        w.show();
        click(&w, "btnRenew");
        QVERIFY(w.renewing());
        QCOMPARE(child<QPushButton>(&w, "btnRenew")->text(), QString("Save New NI Rates"));
        child<QLineEdit>(&w, "edtEDate")->setText("01/01/2009");
        child<QLineEdit>(&w, "edtMinWage")->setText("153.45");
        child<QLineEdit>(&w, "edtMaxWage")->setText("338.71");  // a ceiling below the minimum is refused
        click(&w, "btnRenew");
        QCOMPARE(m_prompter.lastText(), QString("N.I. Rates Effective from 01/01/2009 already defined."));
        child<QLineEdit>(&w, "edtEDate")->setText("03/01/2011");
        click(&w, "btnRenew");
        QVERIFY(!w.renewing());
        QCOMPARE(int(w.rows().size()), 2);
        QCOMPARE(w.currentIndex(), 1);
        QCOMPARE(repo.inForce(d("03/01/2011")).minWage, m("153.45"));
        QCOMPARE(repo.inForce(d("03/01/2011")).nib, Money());  // fields left empty are 0
        click(&w, "navFirst");
        QCOMPARE(child<QLineEdit>(&w, "edtEDate")->text(), QString("01/01/2009"));
        QCOMPARE(child<QLabel>(&w, "lblPosition")->text(), QString("Row 1 of 2"));
    }

    void niDefaults_data()
    {
        QTest::addColumn<int>("eurState");
        QTest::addColumn<QString>("fileName");  // written in the program folder
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("answer");        // -1: no question; 0 No; 1 Yes
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("nib");       // in force on 05/01/2009 afterwards
        const QString question = niOverwriteQuestion(d("01/01/2009"));
        const QByteArray lira = "LarkNiDef\n01/01/2009\nMinWage#62.88#MaxWage#138.80#CatA#2.84#2.84#CatB#6.29#6.29#"
                                "CatC#0.1#0.1#CatD#13.88#13.88#CatE#0.1#0.1#1.88#1.88#CatF#0.1#0.1#3.41#3.41\n";
        QTest::newRow("euro: overwrite Yes") << 2 << "" << QByteArray() << 1 << QStringList{question, "Defaults Loaded !"}
                                             << "14.65";
        QTest::newRow("euro: overwrite No") << 2 << "" << QByteArray() << 0 << QStringList{question, "Aborted by User !"}
                                            << "1";
        QTest::newRow("euro: bad line") << 2 << "NIDef.lrk" << QByteArray("LarkNiDef\n01/01/2009\nMinWage#1#MaxWage\n")
                                        << -1
                                        << QStringList{"Error Loading Default N.I. Rates !\r\rLine 3: 3 fields, 26 expected."}
                                        << "1";
        QTest::newRow("euro: wrong header") << 2 << "NIDef.lrk" << QByteArray("SingleTax\n01/01/2009\n") << -1
                                            << QStringList{"Invalid File Format !"} << "1";
        QTest::newRow("lira: no file") << 0 << "" << QByteArray() << -1 << QStringList{"Cannot Locate Defaults File !"}
                                       << "1";
        QTest::newRow("lira: its own file") << 0 << "NIDefLM.lrk" << lira << 1
                                            << QStringList{question, "Defaults Loaded !"} << "6.29";
    }
    void niDefaults()
    {
        QFETCH(int, eurState);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, file);
        QFETCH(int, answer);
        QFETCH(QStringList, texts);
        QFETCH(QString, nib);
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        db->exec("update tblCmp set Eur_State = ?", {eurState});
        NiRateRepository repo(*db);
        NiRate old;
        old.eDate = d("01/01/2009");
        old.nib = m("1");
        repo.add(old);
        if (!fileName.isEmpty())
            writeFile(QDir(ProgramFolder::path()).filePath(fileName), file);
        if (answer >= 0)
            m_prompter.answer(answer ? Answer::Yes : Answer::No);
        NiRatesWindow w(*db);
        click(&w, "btnLoadDefaults");
        QCOMPARE(m_prompter.texts(), texts);
        QCOMPARE(int(repo.all().size()), 1);
        QCOMPARE(repo.inForce(d("05/01/2009")).nib, *Money::parse(nib));
        QCOMPARE(child<QLineEdit>(&w, "edtNIB")->text(), Format::amount(*Money::parse(nib)));
    }

    // ------------------------------------------------ year initialisation window

    void yearWindowRefusesATuesdayThenInitialises()
    {
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        YearInitWindow w(*db);
        QCOMPARE(w.windowTitle(), QString("Initialise a Payroll Year"));
        auto* year = child<QComboBox>(&w, "cmbYear");
        QCOMPARE(year->itemText(0), QString("2001"));
        QCOMPARE(year->itemText(year->count() - 1), QString::number(QDate::currentDate().year() + 1));
        QCOMPARE(child<QComboBox>(&w, "cmbWeeklyStart")->currentText(), QString("Sunday"));
        w.setYear(2009);
        QCOMPARE(child<DateBox>(&w, "edtWeeklyMonday")->date(), d("05/01/2009"));
        w.show();
        click(&w, "btnOK");
        QCOMPARE(m_prompter.lastText(), QString("Nothing to Initialise !"));
        QVERIFY(w.isVisible());

        child<QCheckBox>(&w, "chkMonthly")->setChecked(true);
        child<QCheckBox>(&w, "chkWeekly")->setChecked(true);
        child<DateBox>(&w, "edtWeeklyMonday")->setDate(d("06/01/2009"));
        click(&w, "btnOK");
        QCOMPARE(m_prompter.lastText(), QString("ERROR: Not a Valid Monday !"));
        QVERIFY(w.isVisible());
        QCOMPARE(db->scalar("select count(*) from tblPayrun").toInt(), 0);

        child<DateBox>(&w, "edtWeeklyMonday")->setDate(d("05/01/2009"));
        child<QComboBox>(&w, "cmbWeeklyStart")->setCurrentText("Monday");
        m_prompter.clear();
        click(&w, "btnOK");
        QCOMPARE(m_prompter.texts(), (QStringList{"Year 2009 [Monthly Payroll], Initialised !",
                                                  "Year 2009 [Weekly Payroll], Initialised !"}));
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        PayrunRepository runs(*db);
        QCOMPARE(runs.runsInYear(2009, Frequency::Weekly), 52);
        QCOMPARE(runs.find(Frequency::Weekly, 2009, 1)->dateFrom, d("05/01/2009"));
    }

    // ------------------------------------------------ the wizard

    void wizardRunsAYearOnAFreshCompany_data() { TestDatabases::addBackendRows(); }
    void wizardRunsAYearOnAFreshCompany()
    {
        QFETCH(db::Backend, backend);
        auto db = test::freshCompany(m_dbs, backend);
        YearInitWizard wizard(*db, "ACME");
        QCOMPARE(wizard.windowTitle(), QString("LARK - Begining of Year Wizard"));
        wizard.setYear(2009);
        wizard.show();
        QCoreApplication::processEvents();
        QCOMPARE(child<QLabel>(&wizard, "lblYear")->text(), QString("Starting Year 2009"));
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(child<QLabel>(&wizard, QByteArray("lblStep" + QByteArray::number(i)).constData())->text(),
                     QString("X"));
        QVERIFY(m_prompter.texts().isEmpty());  // no periods yet: nothing to offer
        QVERIFY(wizard.grab().save(QDir(screenshotFolder()).filePath("payroll_wizard_start.png")));

        bool timedOut = false;
        // Step 1: every frequency.
        whenModal<YearInitWindow>(
            [](YearInitWindow* w) {
                for (const char* box : {"chkMonthly", "chkFortnightly", "chkWeekly", "chk4Weekly"})
                    child<QCheckBox>(w, box)->setChecked(true);
                child<DateBox>(w, "edt4WeeklyMonday")->setDate(d("01/12/2008"));
                click(w, "btnOK");
                return true;
            },
            &timedOut);
        m_prompter.answer(Answer::Yes);  // the step succeeded
        click(&wizard, "btnStep1");
        QVERIFY(!timedOut);
        QCOMPARE(m_prompter.texts().mid(0, 4),
                 (QStringList{"Year 2009 [Monthly Payroll], Initialised !", "Year 2009 [Fortnightly Payroll], Initialised !",
                              "Year 2009 [Weekly Payroll], Initialised !", "Year 2009 [4-Weekly Payroll], Initialised !"}));
        QCOMPARE(m_prompter.lastText(), QString("Please confirm that the process was successful. \r\rDo you confirm ?"));
        QCOMPARE(child<QLabel>(&wizard, "lblStep1")->text(), QString("Done"));

        // Steps 2 to 4: each window loads its defaults at once; the clerk closes it.
        const auto closeWhenLoaded = [this](QDialog* w) {
            if (!shown(m_prompter, "Defaults Loaded !"))
                return false;
            click(w, "btnClose");
            return true;
        };
        m_prompter.clear();
        whenModal<NiRatesWindow>(closeWhenLoaded, &timedOut);
        m_prompter.answer(Answer::Yes);
        click(&wizard, "btnStep2");
        QVERIFY(!timedOut);
        for (const char* step : {"btnStep3", "btnStep4"}) {
            m_prompter.clear();
            whenModal<TaxBandsWindow>(closeWhenLoaded, &timedOut);
            m_prompter.answer(Answer::Yes);
            click(&wizard, step);
            QVERIFY(!timedOut);
            QCOMPARE(m_prompter.texts(), (QStringList{"Defaults Loaded !",
                                                      "Please confirm that the process was successful. \r\rDo you confirm ?"}));
        }
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(child<QLabel>(&wizard, QByteArray("lblStep" + QByteArray::number(i)).constData())->text(),
                     QString("Done"));
        QVERIFY(wizard.grab().save(QDir(screenshotFolder()).filePath("payroll_wizard.png")));

        // The year's runs of every frequency and the default rates are there.
        PayrunRepository runs(*db);
        QCOMPARE(runs.runsInYear(2009, Frequency::Monthly), 12);
        QCOMPARE(runs.runsInYear(2009, Frequency::Fortnightly), 26);
        QCOMPARE(runs.runsInYear(2009, Frequency::Weekly), 52);
        QCOMPARE(runs.runsInYear(2009, Frequency::FourWeekly), 13);
        QCOMPARE(NiRateRepository(*db).inForce(d("05/01/2009")).nid, m("32.33"));
        TaxBandRepository bands(*db);
        QCOMPARE(bands.lookUp("Single", m("14500.99"), d("31/12/2009")).rebate, m("1275"));
        QCOMPARE(bands.lookUp("Married", m("21201"), d("01/01/2009")).rebate, m("3905"));
        const IniFile record(QDir(ProgramFolder::path()).filePath("initYr.ini"));
        for (const char* key : {"Per", "NI", "single", "married"})
            QVERIFY(record.readBool("ACME/2009", key));

        // A step done asks before running again; No leaves it.
        m_prompter.clear();
        m_prompter.answer(Answer::No);
        click(&wizard, "btnStep1");
        QCOMPARE(m_prompter.texts(), QStringList{"Process already executed. Are you Sure ?"});
        // Running a done step again: the defaults ask before overwriting;
        // answering No to the confirmation marks the step "X".
        m_prompter.clear();
        m_prompter.answer(Answer::Yes).answer(Answer::Yes).answer(Answer::No);
        whenModal<TaxBandsWindow>(closeWhenLoaded, &timedOut);
        click(&wizard, "btnStep3");
        QVERIFY(!timedOut);
        QCOMPARE(m_prompter.texts(),
                 (QStringList{"Process already executed. Are you Sure ?", taxOverwriteQuestion(d("01/01/2009")),
                              "Defaults Loaded !", "Please confirm that the process was successful. \r\rDo you confirm ?"}));
        QCOMPARE(child<QLabel>(&wizard, "lblStep3")->text(), QString("X"));
        QVERIFY(!wizard.stepDone(WizardStep::SingleBands));
        QVERIFY(wizard.stepDone(WizardStep::MarriedBands));
    }

    // Step 5 loads the year's other computations at once: none shipped for
    // 2009; for 2026 the parent and child computations, each asked about
    // before a second load overwrites it.
    void wizardStepFiveLoadsTheYearsOtherComputations_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("loaded");
        QTest::newRow("2009: none") << 2009 << QStringList{};
        QTest::newRow("2026: four") << 2026
                                    << QStringList{"Parent", "Married1Child", "Married2Plus", "Parent1Child"};
    }
    void wizardStepFiveLoadsTheYearsOtherComputations()
    {
        QFETCH(int, year);
        QFETCH(QStringList, loaded);
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        YearInitWizard wizard(*db, "ACME");
        wizard.setYear(year);
        wizard.show();
        QCoreApplication::processEvents();
        m_prompter.clear();
        m_prompter.answer(Answer::Yes);  // the step succeeded
        click(&wizard, "btnStep5");
        const QStringList texts = m_prompter.texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts.last(), QString("Please confirm that the process was successful. \r\rDo you confirm ?"));
        QCOMPARE(child<QLabel>(&wizard, "lblStep5")->text(), QString("Done"));
        TaxBandRepository bands(*db);
        if (loaded.isEmpty()) {
            QVERIFY(texts.first().startsWith(QString("No other tax computations are installed for %1.").arg(year)));
            QCOMPARE(bands.bandTypes(), QStringList{});
            return;
        }
        QVERIFY(texts.first().startsWith("Defaults Loaded !\r\r"));
        for (const QString& name : loaded) {
            QVERIFY2(texts.first().contains(name + "tax.lrk: " + name + " tax bands effective from 01/01/2026"),
                     qPrintable(texts.first()));
            QVERIFY(!bands.dates(name).isEmpty());
        }
        // Parent 2026: 0 % up to 10,500 (unchanged from 2025).
        QCOMPARE(bands.lookUp("Parent", m("10500"), d("30/06/2026")).rate, m("0"));

        // Again: each computation asks before it is overwritten; No keeps it.
        m_prompter.clear();
        m_prompter.answer(Answer::Yes);  // run the done step again
        for (int i = 0; i < loaded.size(); ++i)
            m_prompter.answer(Answer::No);
        m_prompter.answer(Answer::Yes);
        click(&wizard, "btnStep5");
        QCOMPARE(m_prompter.texts().size(), 2 + loaded.size());
        QCOMPARE(m_prompter.texts().at(1), loaded.first() + ": " + taxOverwriteQuestion(d("01/01/2026")));
    }

    void wizardOffersToMarkExistingPeriods()
    {
        auto db = test::freshCompany(m_dbs, db::Backend::SQLite);
        YearInitialiser(*db).apply(2009, {Frequency::Monthly}, {});
        YearInitWizard other(*db, "BETA");
        other.setYear(2009);
        m_prompter.answer(Answer::Yes);
        other.show();
        QTRY_COMPARE(child<QLabel>(&other, "lblStep1")->text(), QString("Done"));
        QCOMPARE(m_prompter.lastText(),
                 QString("LARK detected that the Payroll Periods have already been initialized! \r\rDo you confirm ?"));
        // Another company of the same bureau keeps its own marks.
        YearInitWizard acme(*db, "ACME");
        acme.setYear(2009);
        QVERIFY(!acme.stepDone(WizardStep::Periods));
        QVERIFY(other.stepDone(WizardStep::Periods));
    }
};

QTEST_MAIN(TestPayrollForms)
#include "tst_payroll_forms.moc"
