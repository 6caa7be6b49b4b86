// The employee search: the statement guard and the bound search (logic),
// and the search window driven headless through SearchEmployee, on SQLite
// and PostgreSQL. A screenshot is kept as search.png among the
// test pictures (LARK_SCREENSHOTS).
#include "ListFixture.h"
#include "support/TestDatabases.h"

#include "core/Prompter.h"
#include "search/SearchQuery.h"
#include "search/forms/SearchWindow.h"
#include "support/Windows.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace lark;
using namespace lark::search;
using lark::test::child;
using lark::test::screenshotFolder;

namespace {

// The fixed "today" given to the window through setToday. Which employees count as terminated then
// does not depend on the real clock.
const QDate kToday(2024, 3, 15);
// The standard employee select most tests pass to the search. It has no WHERE, ORDER BY, UNION or
// GROUP BY, so the guard allows it.
const QString kSelect = QString::fromLatin1(kEmployeeSelect);

// The first column of every row shown.
QStringList column(const SearchWindow& w, int col)
{
    // Reads column `col` of the rows loaded so far, whatever the comment above says. rowCount may
    // be fewer than all matches, because the grid reads rows as needed (see
    // rowsAreReadAsTheGridNeedsThem).
    QStringList out;
    for (int r = 0; r < w.rowCount(); ++r)
        out << w.cellText(r, col);
    return out;
}

// Runs SearchEmployee with `drive` acting on the window while it is shown.
QVariant searchWith(QWidget* owner, db::Database& db, const QString& select, const QString& key,
                    const std::function<void(SearchWindow&)>& drive, bool* shown = nullptr)
{
    // Sets "today" on the owner's window before SearchEmployee opens it.
    searchWindow(owner).setToday(kToday);
    bool seen = false;
    QTimer timer;  // gone with this call, so it never fires into a later test
    timer.setSingleShot(true);
    // The zero timer fires once SearchEmployee's modal loop is running. If no SearchWindow is
    // modal, as when the statement is refused, drive never runs and `seen` stays false.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* w = qobject_cast<SearchWindow*>(QApplication::activeModalWidget());
        if (!w)
            return;
        seen = true;
        drive(*w);
        // Rejecting a window still open lets SearchEmployee return, so a failed check inside drive
        // cannot block the test.
        if (w->isVisible())  // a check that failed left it open
            w->reject();
    });
    timer.start(0);
    // Blocks until the window closes, then returns the chosen key.
    const QVariant v = SearchEmployee(owner, db, select, key);
    if (shown)
        *shown = seen;
    return v;
}

}  // namespace

class TestSearch : public QObject {
    Q_OBJECT
    test::TestDatabases m_dbs;
    // Installed as the prompter in init(). It records each message and its kind for the tests to
    // check, instead of showing a box.
    ScriptedPrompter m_script;

    std::unique_ptr<db::Database> company()
    {
        QFETCH(db::Backend, backend);
        return test::makeListCompany(m_dbs.fresh(backend));
    }

private Q_SLOTS:
    // Clearing before each test means texts() holds only that test's messages.
    void init()
    {
        m_script.clear();
        setPrompter(&m_script);
    }
    // Uninstalls the scripted prompter so it does not outlive the test it served.
    void cleanup() { setPrompter(nullptr); }

    // The guard refuses WHERE, ORDER BY, UNION and GROUP BY in any letter case, even with a
    // newline between "order" and "by". Plain column lists pass.
    void guard_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("plain") << kSelect << true;
        QTest::newRow("where") << "Select Name from tblEmp where EmpNo = 1" << false;
        QTest::newRow("WHERE upper") << "SELECT Name FROM tblEmp WHERE 1=1" << false;
        QTest::newRow("order by") << "select Name from tblEmp Order By Name" << false;
        QTest::newRow("order  by spaced") << "select Name from tblEmp order \n by Name" << false;
        QTest::newRow("union") << "select Name from tblEmp UNION select Section from tblSection" << false;
        QTest::newRow("group by") << "select Name from tblEmp group by Name" << false;
        QTest::newRow("sorted word") << "select Name, Surname, DOT from tblEmp" << true;
    }
    void guard()
    {
        QFETCH(QString, select);
        QFETCH(bool, allowed);
        QCOMPARE(statementAllowed(select), allowed);
    }

    void patternsAreLiteral()
    {
        // The text is lower-cased, including letters beyond ASCII, and wrapped in '%'. '%', '_'
        // and '\' are each escaped with a backslash, so they match only themselves. A quote is
        // left as it is, since the pattern is bound, not pasted.
        QCOMPARE(containsPattern(QStringLiteral("ab")), QStringLiteral("%ab%"));
        QCOMPARE(containsPattern(QStringLiteral("50%")), QStringLiteral("%50\\%%"));
        QCOMPARE(containsPattern(QStringLiteral("a_b")), QStringLiteral("%a\\_b%"));
        QCOMPARE(containsPattern(QStringLiteral("c:\\x")), QStringLiteral("%c:\\\\x%"));
        QCOMPARE(containsPattern(QStringLiteral("O'Brien")), QStringLiteral("%o'brien%"));
        QCOMPARE(containsPattern(QStringLiteral("ĠORĠ")), QStringLiteral("%ġorġ%"));
    }

    void statementIsBound_data() { test::TestDatabases::addBackendRows(); }
    void statementIsBound()
    {
        auto db = company();
        // Columns come from the select's own list, nine here. The key column "empno" is found at
        // index 2 in spite of its letter case.
        SearchQuery q(*db, kSelect, QStringLiteral("empno"));
        QCOMPARE(q.columns().size(), std::size_t(9));
        QCOMPARE(q.columns()[0].title, QStringLiteral("Name"));
        QCOMPARE(q.columns()[2].kind, ColumnKind::Number);
        QCOMPARE(q.columns()[3].kind, ColumnKind::Date);
        QCOMPARE(q.columns()[7].title, QStringLiteral("email"));
        QCOMPARE(q.keyColumn(), 2);
        // Searching column 1 by text: the text is not in the SQL but bound through "like ?
        // escape". Those terminated before today are hidden by the DOT condition, and the order
        // follows the search column. Two values: the pattern and today.
        const auto st = q.statement(1, QStringLiteral("O'Brien"), false, kToday);
        QVERIFY(!st.sql.contains(QStringLiteral("Brien")));
        QVERIFY(st.sql.contains(QStringLiteral(" like ? escape '\\'")));
        QVERIFY(st.sql.contains(QStringLiteral("(DOT >= ? or DOT is null)")));
        QVERIFY(st.sql.contains(QStringLiteral(" order by Surname")));
        QCOMPARE(st.values.size(), 2);
        // Bare: no conditions at all.
        QVERIFY(!q.statement(0, QString(), true, kToday).sql.contains(QStringLiteral("WHERE")));
    }

    void searchFindsWhatWasTyped_data()
    {
        // Expected keys are in the order of the search column, so "ab with terminated" lists 113
        // before 112.
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("terminated");
        QTest::addColumn<QList<int>>("expected");
        QList<db::Backend> backends{db::Backend::SQLite};
        if (test::TestDatabases::havePostgres())
            backends << db::Backend::PostgreSQL;
        for (db::Backend b : backends) {
            // Column 3 is matched as the date is shown: "/2022" finds those engaged in 2022.
            // Column 2 is matched as text, so "11" finds 110 to 113. "e_5" finds nothing, because
            // '_' is no wildcard.
            const QString n = b == db::Backend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
            auto row = [&](const char* name) { return &QTest::newRow(qPrintable(n + u' ' + QLatin1String(name))); };
            // Column 0 Name, 1 Surname, 2 EmpNo, 3 DOE, 4 DOT, 8 Locality.
            *row("ab in name") << b << 0 << "ab" << false << QList<int>{112};
            *row("ab with terminated") << b << 0 << "ab" << true << QList<int>{113, 112};
            *row("AB any case") << b << 0 << "AB" << false << QList<int>{112};
            *row("maltese letters any case") << b << 0 << "ĠORĠ" << false << QList<int>{110};
            *row("maltese surname") << b << 1 << "żAMMIT" << false << QList<int>{103};
            *row("quote") << b << 1 << "O'Brien" << false << QList<int>{108};
            *row("percent is literal") << b << 8 << "50%" << false << QList<int>{111};
            *row("underscore is literal") << b << 8 << "e_5" << false << QList<int>{};
            *row("number as text") << b << 2 << "11" << true << QList<int>{110, 111, 112, 113};
            *row("date as shown") << b << 3 << "/2022" << false << QList<int>{111, 112, 108};
            *row("terminated hidden") << b << 1 << "grech" << false << QList<int>{};
            *row("terminated shown") << b << 1 << "grech" << true << QList<int>{106};
            *row("spaces trimmed") << b << 1 << "  borg " << false << QList<int>{101};
        }
    }
    void searchFindsWhatWasTyped()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, terminated);
        QFETCH(QList<int>, expected);
        auto db = company();
        SearchQuery q(*db, kSelect, QStringLiteral("empno"));
        // The fourth argument fixes "today" for the terminated filter, as the window's setToday
        // does.
        const SearchRows rows = q.run(column, text, terminated, kToday);
        QList<int> keys;
        for (const QVariant& k : rows.keys)
            keys << k.toInt();
        QCOMPARE(keys, expected);
    }

    void windowSearchesAsYouType_data() { test::TestDatabases::addBackendRows(); }
    // The window opens searching by Name, with immediate search on and terminated employees
    // hidden. Typing re-runs the search at once, and each click on the checkbox re-runs it too.
    void windowSearchesAsYouType()
    {
        QFETCH(db::Backend, backend);
        auto db = company();
        QWidget owner;
        bool checked = false;
        const QVariant key = searchWith(&owner, *db, kSelect, QStringLiteral("empno"), [&](SearchWindow& w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("LARK  ~  Employee Search Utility"));
            QCOMPARE(child<QLabel>(w, "lblSearchField")->text(), QStringLiteral("Searching by Field: Name"));
            QVERIFY(child<QCheckBox>(w, "chkImmediate")->isChecked());
            QVERIFY(!child<QCheckBox>(w, "chkShowTerminated")->isChecked());
            // Active employees on 15/03/2024, by name.
            // Letters beyond ASCII sort after the others, on both backends.
            QCOMPARE(column(w, 0), (QStringList{"Anton", "Joseph", "Josette", "Mabel", "Maria", "Pawlu", "Percy", "Rita",
                                                "Ġorġ"}));
            auto* text = child<QLineEdit>(w, "edtSearchText");
            QTest::keyClicks(text, "ab");
            QCOMPARE(column(w, 0), QStringList{"Mabel"});
            QTest::mouseClick(child<QCheckBox>(w, "chkShowTerminated"), Qt::LeftButton);
            QCOMPARE(column(w, 0), (QStringList{"Abigail", "Mabel"}));
            // With terminated shown, 113 comes first by name and is marked terminated; 112 is not.
            QVERIFY(w.rowTerminated(0));
            QVERIFY(!w.rowTerminated(1));
            QTest::mouseClick(child<QCheckBox>(w, "chkShowTerminated"), Qt::LeftButton);
            QCOMPARE(column(w, 0), QStringList{"Mabel"});
            QCOMPARE(w.currentKey(), QVariant(112));
            checked = true;
            QTest::mouseClick(child<QPushButton>(w, "btnOK"), Qt::LeftButton);
        });
        QVERIFY(checked);
        QCOMPARE(key, QVariant(112));
        // The key comes back as an int QVariant, not as text.
        QCOMPARE(key.typeId(), int(QMetaType::Int));
        // An empty script shows that no message was raised along the way.
        QVERIFY(m_script.texts().isEmpty());
        Q_UNUSED(backend);
    }

    void columnTitleChangesTheSearchColumn_data() { test::TestDatabases::addBackendRows(); }
    // A click on a column title switches the search column, bolds only that title and moves the
    // grid's current column with it.
    void columnTitleChangesTheSearchColumn()
    {
        auto db = company();
        QWidget owner;
        bool checked = false;
        const QVariant key = searchWith(&owner, *db, kSelect, QStringLiteral("empno"), [&](SearchWindow& w) {
            auto* text = child<QLineEdit>(w, "edtSearchText");
            text->clear();
            auto* grid = child<QTableView>(w, "grdSearch");
            // A click on "Surname" searches by surname, its title bold.
            QHeaderView* header = grid->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
            QCOMPARE(w.searchColumn(), 1);
            QCOMPARE(child<QLabel>(w, "lblSearchField")->text(), QStringLiteral("Searching by Field: Surname"));
            QVERIFY(grid->model()->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
            QVERIFY(!grid->model()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
            QCOMPARE(column(w, 1).first(), QStringLiteral("Abela"));
            QCOMPARE(grid->currentIndex().column(), 1);
            QTest::keyClicks(text, "o'b");
            QCOMPARE(column(w, 1), QStringList{"O'Brien"});

            // With "Immediate Search" off, typing does not search; the button does.
            QTest::mouseClick(child<QCheckBox>(w, "chkImmediate"), Qt::LeftButton);
            // With immediate search off, clearing or typing leaves the rows as they were until
            // btnSearch is clicked.
            text->clear();
            QCOMPARE(column(w, 1), QStringList{"O'Brien"});
            QTest::keyClicks(text, "zahra");
            QCOMPARE(column(w, 1), QStringList{"O'Brien"});
            QTest::mouseClick(child<QPushButton>(w, "btnSearch"), Qt::LeftButton);
            QCOMPARE(column(w, 1), QStringList{"Zahra"});
            QTest::mouseClick(child<QCheckBox>(w, "chkImmediate"), Qt::LeftButton);  // back to the default
            checked = true;
            // A double click on a row chooses it.
            const QRect cell = grid->visualRect(grid->model()->index(0, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        });
        QVERIFY(checked);
        QCOMPARE(key, QVariant(112));
    }

    // The window comes back searching by the column a statement was last
    // searched by (another statement starts at its first column), and Enter
    // on a row of the grid picks that row.
    void enterPicksAndTheColumnIsRemembered_data() { test::TestDatabases::addBackendRows(); }
    void enterPicksAndTheColumnIsRemembered()
    {
        auto db = company();
        QWidget owner;
        // Clicks 10 pixels into a title, at half the header's height, so the click lands inside
        // that section.
        const auto clickTitle = [](SearchWindow& w, int section) {
            QHeaderView* header = child<QTableView>(w, "grdSearch")->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
        };
        searchWith(&owner, *db, kSelect, QStringLiteral("empno"), [&](SearchWindow& w) {
            clickTitle(w, 1);
            QCOMPARE(w.searchColumn(), 1);
            w.reject();
        });
        int seenColumn = -1;
        searchWith(&owner, *db, QStringLiteral("Select Surname, Name, EmpNo from tblEmp"), QStringLiteral("empno"),
                   [&](SearchWindow& w) {
                       seenColumn = w.searchColumn();
                       w.reject();
                   });
        // A different select starts at its first column, even though the same owner chose column 1
        // for kSelect just before.
        QCOMPARE(seenColumn, 0);
        const QVariant key = searchWith(&owner, *db, kSelect, QStringLiteral("empno"), [&](SearchWindow& w) {
            seenColumn = w.searchColumn();
            QCOMPARE(child<QLabel>(w, "lblSearchField")->text(), QStringLiteral("Searching by Field: Surname"));
            clickTitle(w, 0);  // back to the first column for the tests after this one
            auto* text = child<QLineEdit>(w, "edtSearchText");
            text->clear();
            QTest::keyClicks(text, "rit");
            QCOMPARE(column(w, 0), QStringList{"Rita"});
            auto* grid = child<QTableView>(w, "grdSearch");
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, 0));
            // Tab goes from control to control in the order of the layout
            // and leaves the grid rather than walking its cells.
            const QStringList order{"edtSearchText", "btnSearch", "chkImmediate", "chkShowTerminated", "grdSearch",
                                    "btnOK", "btnCancel"};
            QCOMPARE(test::tabOrder(&w, order), order);
            // Tab key navigation is off in the grid, so Tab leaves it instead of moving between
            // cells.
            QVERIFY(!grid->tabKeyNavigation());
            // Return on the grid picks the current row, 103, and closes the window.
            QTest::keyClick(grid, Qt::Key_Return);
            QVERIFY(!w.isVisible());
        });
        QCOMPARE(seenColumn, 1);
        QCOMPARE(key, QVariant(103));
    }

    void cancelReturnsMinusOne_data() { test::TestDatabases::addBackendRows(); }
    // Cancel makes SearchEmployee return -1 even though the window was shown.
    void cancelReturnsMinusOne()
    {
        auto db = company();
        QWidget owner;
        bool shown = false;
        const QVariant key = searchWith(
            &owner, *db, kSelect, QStringLiteral("empno"),
            [](SearchWindow& w) { QTest::mouseClick(child<QPushButton>(w, "btnCancel"), Qt::LeftButton); }, &shown);
        QVERIFY(shown);
        QCOMPARE(key, QVariant(-1));
    }

    void refusedStatementsShowNoWindow_data() { test::TestDatabases::addBackendRows(); }
    // `shown` starts true, so the assertion proves the timer found no modal window. A refused
    // statement is reported as an Error message and -1 is returned.
    void refusedStatementsShowNoWindow()
    {
        auto db = company();
        QWidget owner;
        bool shown = true;
        QVariant key = searchWith(&owner, *db, QStringLiteral("Select Name, EmpNo from tblEmp where EmpNo > 0"),
                                  QStringLiteral("empno"), [](SearchWindow& w) { w.reject(); }, &shown);
        QVERIFY(!shown);
        QCOMPARE(key, QVariant(-1));
        QCOMPARE(m_script.texts(), QStringList{"SQL cannot contain a WHERE, ORDER BY, UNION, GROUP BY command"});
        QCOMPARE(m_script.shown().back().kind, MessageKind::Error);

        m_script.clear();
        // A select without the key column is refused the same way, with its own message.
        key = searchWith(&owner, *db, QStringLiteral("Select Name, Surname from tblEmp"), QStringLiteral("empno"),
                         [](SearchWindow& w) { w.reject(); }, &shown);
        QVERIFY(!shown);
        QCOMPARE(key, QVariant(-1));
        QCOMPARE(m_script.texts(), QStringList{"Key Field empno not found !"});
    }

    void failingSearchShowsTheBareStatement_data() { test::TestDatabases::addBackendRows(); }
    // The select has no DOT, so the search statement fails. The bare statement is then shown with
    // its rows, and the error text, beginning "ERROR: ", goes to the prompter.
    void failingSearchShowsTheBareStatement()
    {
        // tblSection has no DOT: the search fails, the rows are shown anyway.
        auto db = company();
        QWidget owner;
        bool shown = false;
        const QVariant key = searchWith(
            &owner, *db, QStringLiteral("Select Section, SecId from tblSection"), QStringLiteral("SecId"),
            [](SearchWindow& w) {
                QCOMPARE(column(w, 0), (QStringList{"Office", "Plant"}));
                QTest::mouseClick(child<QPushButton>(w, "btnOK"), Qt::LeftButton);
            },
            &shown);
        QVERIFY(shown);
        // OK takes row 0, "Office", whose SecId is 1.
        QCOMPARE(key, QVariant(1));
        QVERIFY(!m_script.texts().isEmpty());
        QVERIFY2(m_script.texts().first().startsWith(QStringLiteral("ERROR: ")), qPrintable(m_script.texts().first()));
    }

    void employeeSearchFunction_data() { test::TestDatabases::addBackendRows(); }
    void employeeSearchFunction()
    {
        auto db = company();
        // The search function reaches the database through this lambda at each call, so it uses
        // whatever `current` points to then.
        db::Database* current = db.get();
        const EmployeeSearchFn search = employeeSearchOver([&]() -> db::Database& { return *current; });
        QWidget owner;
        searchWindow(&owner).setToday(kToday);
        QTimer timer;
        timer.setSingleShot(true);
        bool typed = false;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* w = qobject_cast<SearchWindow*>(QApplication::activeModalWidget());
            QVERIFY(w);
            auto* text = child<QLineEdit>(*w, "edtSearchText");
            text->clear();
            QTest::keyClicks(text, "rita");
            typed = true;
            // Enter in the search text chooses the current row, 103, returned as a plain int.
            QTest::keyClick(text, Qt::Key_Return);  // Enter chooses the current row
        });
        timer.start(0);
        QCOMPARE(search(&owner, kSelect, QString::fromLatin1(kEmployeeKey)), 103);
        QVERIFY(typed);
    }

    void rowsAreReadAsTheGridNeedsThem_data() { test::TestDatabases::addBackendRows(); }
    void rowsAreReadAsTheGridNeedsThem()
    {
        auto db = company();
        // 600 extra active employees make 609 matches, more than the grid loads at first.
        for (int i = 0; i < 600; ++i)
            test::addEmployee(*db, {2000 + i, "Many", "Rows", "Mosta", "M", {2020, 1, 1}, {}, {}});
        SearchWindow w;
        w.setToday(kToday);
        QVERIFY(w.prepare(*db, kSelect, QStringLiteral("empno")));
        child<QLineEdit>(w, "edtSearchText")->clear();
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int first = w.rowCount();
        // Only part of the 609 rows is loaded before scrolling: more than 20, fewer than all.
        QVERIFY2(first > 20 && first < 609, qPrintable(QString::number(first)));
        QCOMPARE(w.currentKey(), QVariant(104));  // Anton, the first by name
        child<QTableView>(w, "grdSearch")->scrollToBottom();
        QTRY_VERIFY(w.rowCount() > first);
        w.fetchAll();
        // fetchAll reads the rest. The last row by name is the name starting with a letter beyond
        // ASCII, as those sort after the others.
        QCOMPARE(w.rowCount(), 609);  // 9 of the fixture and the 600, none terminated
        QCOMPARE(w.cellText(608, 0), QStringLiteral("Ġorġ"));
        // A narrower search starts again from its own first row.
        QTest::keyClicks(child<QLineEdit>(w, "edtSearchText"), "rit");
        QCOMPARE(column(w, 0), QStringList{"Rita"});
        QCOMPARE(w.currentKey(), QVariant(103));
    }

    void screenshot()
    {
        // SQLite only, as one picture is enough.
        auto db = test::makeListCompany(m_dbs.fresh(db::Backend::SQLite));
        SearchWindow w;
        w.setToday(kToday);
        QVERIFY(w.prepare(*db, kSelect, QStringLiteral("empno")));
        child<QLineEdit>(w, "edtSearchText")->clear();
        child<QCheckBox>(w, "chkShowTerminated")->setChecked(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.grab().save(screenshotFolder() + "/search.png"));
        // With terminated employees shown, the 9 active ones and 4 terminated ones make 13 rows.
        QCOMPARE(w.rowCount(), 13);
    }
};

// QTEST_MAIN creates the application, a QApplication here since widgets are used, and runs the
// slots.
QTEST_MAIN(TestSearch)
#include "tst_lists_search.moc"
