// The employee list and birthdays windows driven headless, and their menu
// items on the main window, on SQLite and PostgreSQL. Screenshots are kept
// among the test pictures (LARK_SCREENSHOTS).
#include "ListFixture.h"
#include "support/TestDatabases.h"

#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "database/Companies.h"
#include "reports/forms/ReportPreview.h"
#include "reports/lists/forms/EmployeeListWindow.h"
#include "reports/lists/forms/ListCommands.h"
#include "reports/lists/forms/BirthdaysWindow.h"
#include "shell/Login.h"
#include "shell/forms/MainWindow.h"
#include "support/Windows.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include "core/forms/DateBox.h"
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lark;
using namespace lark::reports;
using namespace lark::reports::lists;
using lark::test::child;
using lark::test::screenshotFolder;

namespace {

// A click near the left edge, where a check box or radio button has its mark.
void click(QWidget& w, const char* name)
{
    QAbstractButton* b = child<QAbstractButton>(w, name);
    // Sending a real mouse click, rather than calling setChecked, also emits clicked, so whatever
    // the window connects to clicked runs as it would for a user; the same helper presses
    // btnPrint. The x is qMin(8, width/2): a 100-pixel-wide button is hit at x 8 and a 10-pixel
    // one at x 5, so the point stays inside even a narrow widget.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(qMin(8, b->width() / 2), b->height() / 2));
}

// Groups the Detail band's text hits by row, in ascending row order because std::map is ordered,
// sorts each row left to right and takes the index-th hit. A row with fewer hits yields an empty
// string, so the result always has one entry per row. For a row with "Borg" at left 40 and "101"
// at left 10, index 0 gives "101".
QStringList detailColumn(const PageModel& m, int index)
{
    // The texts at the `index`-th left edge of each detail row.
    std::map<int, std::vector<TextHit>> rows;
    for (const TextHit& t : m.texts(BandKind::Detail))
        rows[t.row].push_back(t);
    QStringList out;
    for (auto& [row, hits] : rows) {
        // stable_sort keeps hits that share a left edge in the order texts() returned them.
        std::stable_sort(hits.begin(), hits.end(),
                         [](const TextHit& a, const TextHit& b) { return a.rect.left() < b.rect.left(); });
        out << (index < int(hits.size()) ? hits[std::size_t(index)].text : QString());
    }
    return out;
}

}  // namespace

// Each test with a _data function runs once per backend row added by addBackendRows. Messages the
// windows would show go to m_script instead, so they can be compared as text.
class TestListForms : public QObject {
    Q_OBJECT
    test::TestDatabases m_dbs;
    // Records every text passed to the prompter and hands back the answers queued with answer();
    // init clears it before each test.
    ScriptedPrompter m_script;
    // Temporary program folder for the whole run, also holding the settings file and config folder
    // of menuItems; it is removed with the test object.
    QTemporaryDir m_home;

    // Reads the current data row's backend column, so it works only in tests whose _data function
    // adds that column; each call gives a newly created, filled database.
    std::unique_ptr<db::Database> company()
    {
        QFETCH(db::Backend, backend);
        return test::makeListCompany(m_dbs.fresh(backend));
    }

private Q_SLOTS:
    void initTestCase() { ProgramFolder::init(m_home.path()); }
    // Runs before each test: dropping earlier texts and answers keeps one test's messages out of
    // another's comparisons.
    void init()
    {
        m_script.clear();
        setPrompter(&m_script);
    }
    void cleanup() { setPrompter(nullptr); }

    void employeeListWindow_data() { test::TestDatabases::addBackendRows(); }
    void employeeListWindow()
    {
        auto db = company();
        EmployeeListWindow w(*db, {});
        w.setPrintedOn(QDate(2024, 3, 16));
        QCOMPARE(w.windowTitle(), QStringLiteral("Employees List"));
        // Defaults: today, every filter on "All", grouped by locality, sorted by number.
        QCOMPARE(child<DateBox>(w, "dtAsAt")->date(), QDate::currentDate());
        for (const char* all : {"chkAllTypes", "chkAllDeps", "chkAllSecs", "chkAllEng"})
            QVERIFY(child<QCheckBox>(w, all)->isChecked());
        // The department combo stays disabled while "All" departments is ticked, yet it already
        // holds its first item.
        QVERIFY(!child<QComboBox>(w, "cmbDep")->isEnabled());
        QCOMPARE(child<QComboBox>(w, "cmbType")->currentText(), QStringLiteral("Full-Time"));
        QCOMPARE(child<QComboBox>(w, "cmbDep")->currentText(), QStringLiteral("Administration"));
        QCOMPARE(child<QComboBox>(w, "cmbGroupBy")->currentText(), QStringLiteral("Locality"));
        QCOMPARE(child<QComboBox>(w, "cmbGroupBy")->itemText(0), QStringLiteral("No Grouping"));
        QCOMPARE(child<QComboBox>(w, "cmbSortBy")->currentText(), QStringLiteral("Employee No."));
        QVERIFY(child<QRadioButton>(w, "rbAllFrq")->isChecked());
        QVERIFY(child<QRadioButton>(w, "rbDetailed")->isChecked());
        QCOMPARE(child<QRadioButton>(w, "rbListSal")->text(), QStringLiteral("List && Annual Salary"));
        // isVisible is false for every child of a hidden window, so the window must be shown and
        // exposed before the e-mail box's visibility can be checked.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // "Show e-mail addresses" belongs to the contact list only.
        QVERIFY(!child<QCheckBox>(w, "chkShowEmail")->isVisible());
        click(w, "rbContact");
        QVERIFY(child<QCheckBox>(w, "chkShowEmail")->isVisible());
        QVERIFY(child<QCheckBox>(w, "chkShowEmail")->isChecked());
        click(w, "rbList");
        QVERIFY(!child<QCheckBox>(w, "chkShowEmail")->isVisible());

        // The production department's monthly staff, as at 15/03/2024.
        child<DateBox>(w, "dtAsAt")->setDate(QDate(2024, 3, 15));
        // Unticking "All" departments enables cmbDep, so a department can be chosen.
        click(w, "chkAllDeps");
        child<QComboBox>(w, "cmbDep")->setCurrentText(QStringLiteral("Production"));
        click(w, "rbMonthly");
        child<QComboBox>(w, "cmbGroupBy")->setCurrentText(QStringLiteral("No Grouping"));
        w.grab().save(screenshotFolder() + "/emplist-window.png");
        click(w, "btnPrint");
        QVERIFY(m_script.texts().isEmpty());
        ReportPreview* p = w.preview();
        QVERIFY(p);
        QVERIFY(p->isVisible());
        // Trace of the fixture: of the Production staff with a 2024 run 3 set-up (103, 104, 105,
        // 106), 104 is engaged on 01/04/2024, 105 left on 28/02/2024 and 106 on 05/03/2024, all
        // measured against 15/03/2024, which leaves 103; the weekly 108 is excluded by rbMonthly.
        QCOMPARE(detailColumn(p->model(), 0), QStringList{"103"});
        QVERIFY(p->model().findText(QStringLiteral("Employees as at 15/03/2024")));
        p->close();
        // Polls, since the window may clear its preview pointer only after the close has been
        // processed.
        QTRY_VERIFY(!w.preview());

        // A bad engagement date is named and nothing is printed.
        click(w, "chkAllEng");
        // keyClicks types as a user would; 31 February does not exist, so the field's text is
        // rejected.
        QTest::keyClicks(child<QLineEdit>(w, "edtEngFrom"), "31/02/2020");
        // btnPrintClick returns false when printing is refused and opens no preview.
        QVERIFY(!w.btnPrintClick());
        QCOMPARE(m_script.texts(),
                 QStringList{"\"31/02/2020\" in \"Engaged From\" is not a date: type it as dd/mm/yyyy."});
        QVERIFY(!w.preview());
        child<QLineEdit>(w, "edtEngFrom")->setText(QStringLiteral("01/06/2021"));
        m_script.clear();
        QVERIFY(w.btnPrintClick());  // an empty "Engaged To" takes "Engaged From"
        QVERIFY(w.preview()->model().findText(
            QStringLiteral("Employees as at 15/03/2024 ~ Engaged From 01/06/2021 to 01/06/2021")));
        // 103 was engaged on 01/06/2021 itself, inside the one-day range; 101's engagement in 2020
        // falls outside it.
        QCOMPARE(detailColumn(w.preview()->model(), 0), QStringList{"103"});
        w.preview()->close();
    }

    // An empty list for a date no processed run covers says so and offers
    // the end of the last processed run; with no processed run at all it
    // says what to do first.
    void asAtOutsideProcessedRuns_data() { test::TestDatabases::addBackendRows(); }
    void asAtOutsideProcessedRuns()
    {
        auto db = company();
        EmployeeListWindow w(*db, {});
        auto* asAt = child<DateBox>(w, "dtAsAt");
        asAt->setDate(QDate(2024, 5, 15));  // run 5 has no set-up rows: an empty list
        QVERIFY(!w.btnPrintClick());
        QCOMPARE(m_script.texts(),
                 QStringList{"No processed payroll run covers 15/05/2024, so no employee is listed as at that date."
                             "\r\rProcess a payroll run first (Payroll Process \u2192 Process Payroll)."});
        QVERIFY(!w.preview());

        // After these two updates, monthly runs 1 and 2 have Final set and run 3 has Decoy set;
        // the expected offer names 31/03/2024, the Dateto of run 3.
        db->exec("update tblPayrun set Final = ? where FRQ = 'M' and RYear = 2024 and RunNo <= 2", {true});
        db->exec("update tblPayrun set Decoy = ? where FRQ = 'M' and RYear = 2024 and RunNo = 3", {true});
        const QString offer = "No processed payroll run covers 15/05/2024, so no employee is listed as at that date."
                              "\r\rList the employees as at 31/03/2024, the end of the last processed run ?";
        m_script.clear();
        m_script.answer(Answer::No);
        QVERIFY(!w.btnPrintClick());
        QCOMPARE(m_script.texts(), QStringList{offer});
        // Answering No leaves the as-at date as typed and prints nothing.
        QCOMPARE(asAt->date(), QDate(2024, 5, 15));
        QVERIFY(!w.preview());

        m_script.clear();
        m_script.answer(Answer::Yes);
        QVERIFY(w.btnPrintClick());
        QCOMPARE(m_script.texts(), QStringList{offer});
        // Answering Yes moves the date to the offered one and prints at once.
        QCOMPARE(asAt->date(), QDate(2024, 3, 31));
        QVERIFY(w.preview()->model().findText(QStringLiteral("Employees as at 31/03/2024")));
        QVERIFY(!detailColumn(w.preview()->model(), 0).isEmpty());
        w.preview()->close();

        // A date a processed run covers is listed as it is, even when empty.
        EmpListOptions covered;
        covered.asAt = QDate(2024, 2, 10);
        // 10/02/2024 lies in monthly run 2, which has Final set, so the function returns an empty
        // optional: the date is covered.
        QVERIFY(!lark::reports::lists::asAtOutsideProcessedRuns(*db, covered));
        covered.frequency = QStringLiteral("W");  // no weekly run was processed
        // With no weekly run processed, the result is present but holds an invalid QDate, the case
        // where there is no run to offer.
        QCOMPARE(lark::reports::lists::asAtOutsideProcessedRuns(*db, covered), std::optional<QDate>(QDate()));
    }

    void salaryRestriction_data() { test::TestDatabases::addBackendRows(); }
    void salaryRestriction()
    {
        auto db = company();
        ListUser restricted;
        restricted.salaryRestricted = true;
        EmployeeListWindow w(*db, restricted);
        child<DateBox>(w, "dtAsAt")->setDate(QDate(2024, 3, 15));
        child<QRadioButton>(w, "rbListSal")->setChecked(true);
        // For a salary-restricted user the salary layout is refused with a single message and no
        // preview.
        QVERIFY(!w.btnPrintClick());
        QCOMPARE(m_script.texts(), QStringList{"Access not Allowed !"});
        QVERIFY(!w.preview());

        // Other layouts are his to print.
        m_script.clear();
        child<QRadioButton>(w, "rbList")->setChecked(true);
        QVERIFY(w.btnPrintClick());
        QVERIFY(m_script.texts().isEmpty());
        // The list layout lacks the salary heading, so no pay reaches the restricted user.
        QVERIFY(!w.preview()->model().findText(QStringLiteral("Annual Basic Pay as at 15/03/2024")));
        w.preview()->close();

        // Without the restriction the salary list prints, in the company's symbol.
        ListUser open;
        open.currencySymbol = QStringLiteral("Lm");
        EmployeeListWindow free(*db, open);
        child<DateBox>(free, "dtAsAt")->setDate(QDate(2024, 3, 15));
        child<QRadioButton>(free, "rbListSal")->setChecked(true);
        QVERIFY(free.btnPrintClick());
        QVERIFY(free.preview()->model().findText(QStringLiteral("Annual Basic Pay as at 15/03/2024")));
        // 101's 18000 has been in force since 01/01/2020; the 19500 starts on 01/06/2024, after
        // the as-at date, so it is not shown.
        QVERIFY(free.preview()->model().findText(QStringLiteral("Lm 18000.00")));
        free.preview()->close();
    }

    void birthdaysWindow_data() { test::TestDatabases::addBackendRows(); }
    void birthdaysWindow()
    {
        auto db = company();
        // The third argument is the date the window takes as today; March and 2024 are preselected
        // from it.
        BirthdaysWindow w(*db, nullptr, QDate(2024, 3, 15));
        QCOMPARE(w.windowTitle(), QStringLiteral("Birthdays Report"));
        auto* month = child<QComboBox>(w, "cmbMonth");
        auto* year = child<QComboBox>(w, "cmbYear");
        QCOMPARE(month->currentText(), QStringLiteral("March"));
        QCOMPARE(year->currentText(), QStringLiteral("2024"));
        QCOMPARE(year->itemText(0), QStringLiteral("2001"));
        // The year list runs from 2001 to the year after the given date.
        QCOMPARE(year->itemText(year->count() - 1), QStringLiteral("2025"));
        year->setCurrentText(QStringLiteral("2005"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.grab().save(screenshotFolder() + "/birthdays-window.png");
        click(w, "btnPrint");
        QVERIFY(w.preview());
        const PageModel& m = w.preview()->model();
        QVERIFY(m.findText(QStringLiteral("March 2005")));
        // The fixture's March birthdays, ordered by day of the month: 106 on the 1st, 101 on the
        // 10th, 108 on the 15th and 102 on the 25th.
        QCOMPARE(detailColumn(m, 0), (QStringList{"106", "101", "108", "102"}));
        // The eleventh column is the age reached in 2005: 2005 - 1980 = 25 for 106, 20 for 101, -5
        // for 108, born in 2010, and 35 for 102.
        QCOMPARE(detailColumn(m, 10), (QStringList{"25", "20", "-5", "35"}));
        w.preview()->grab().save(screenshotFolder() + "/birthdays-preview.png");
        w.preview()->close();
    }

    // Without a _data function there is no backend column, so the company is made directly rather
    // than through company().
    void birthdaysNeedAYear()
    {
        // A clock before 2001 leaves the year list without this year: none
        // is chosen, and printing asks for one.
        auto db = test::makeListCompany(m_dbs.fresh(db::Backend::SQLite));
        BirthdaysWindow w(*db, nullptr, QDate(1999, 6, 1));
        QCOMPARE(child<QComboBox>(w, "cmbMonth")->currentText(), QStringLiteral("June"));
        // -1 is QComboBox's index when no item is current.
        QCOMPARE(child<QComboBox>(w, "cmbYear")->currentIndex(), -1);
        QVERIFY(!w.btnPrintClick());
        QCOMPARE(m_script.texts(), QStringList{"Choose a year."});
        QVERIFY(!w.preview());
    }

    void menuItems()
    {
        // The main window's items open the two windows.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath("config")));
        Settings settings(m_home.filePath("larkset.ini"));
        settings.set(Keys::PopupActive, 0);
        db::DataSourceRegistry sources;
        auto registry = db::CompanyRegistry::openOrCreate(settings.registryDatabasePath());
        db::createCompany(*registry, sources, {"LISTS", "Lists Ltd", {}});
        shell::DataModule data(sources);
        QString message;
        // QVERIFY2 prints the connection's error message if the connection fails.
        QVERIFY2(data.connect({"Lists Ltd", "LISTS", {}, "ODBC"}, &message), qPrintable(message));
        shell::OpenAuthenticator login;
        shell::MainWindow main({&settings, &data, &login, nullptr, {}});
        QVERIFY(main.logIn(false));
        // The list items start disabled; only installListCommands followed by applyMenuSecurity
        // enables them.
        QVERIFY(!main.menuItem("EmployeesList1")->isEnabled());
        installListCommands(main, data);
        main.applyMenuSecurity();
        QVERIFY(main.menuItem("EmployeesList1")->isEnabled());
        QVERIFY(main.menuItem("BirthdaysReport1")->isEnabled());

        for (const char* item : {"EmployeesList1", "BirthdaysReport1"}) {
            QString seen;
            QTimer timer;
            timer.setSingleShot(true);
            // Each item opens its window modally, so trigger() blocks in that window's own event
            // loop. The zero-delay timer fires inside that loop, records the active modal widget's
            // object name and closes it, which lets trigger() return. If no modal widget appears,
            // seen stays empty and the comparison fails.
            QObject::connect(&timer, &QTimer::timeout, [&] {
                QWidget* w = QApplication::activeModalWidget();
                if (!w)
                    return;
                seen = w->objectName();
                w->close();
            });
            // Started before trigger(), so it is already pending when the modal loop begins.
            timer.start(0);
            main.menuItem(item)->trigger();
            QCOMPARE(seen, QString::fromLatin1(item) == u"EmployeesList1" ? QStringLiteral("frmEmpList")
                                                                         : QStringLiteral("frmbdayrep"));
        }
    }
};

QTEST_MAIN(TestListForms)
#include "tst_lists_forms.moc"
