// The employee window from the keyboard: Tab walks the fields of the heading
// and of the first page in the order a clerk reads them (the heading left to
// right; then the page's left column of boxes top to bottom, then its right
// column, each box's fields top to bottom).
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "records/forms/EmployeeWindow.h"
#include "support/TestDatabases.h"
#include "support/Windows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <tuple>

using namespace lark;
using namespace lark::records;

namespace {

// The fields of `part` (named, taking focus by Tab, not a combo box's own
// line edit), in the order of the layout as drawn: by the column of the box
// holding them, then from the top, then from the left.
QStringList visualOrder(QWidget* window, QWidget* part)
{
    struct Placed {
        int column, top, left;
        QString name;
    };
    std::vector<Placed> placed;
    for (QWidget* w : part->findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window))
            continue;
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractButton*>(w))
            continue;
        if (qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        QWidget* box = w;
        while (box->parentWidget() && box->parentWidget() != part && !qobject_cast<QGroupBox*>(box))
            box = box->parentWidget();
        const QPoint at = w->mapTo(window, QPoint(0, 0));
        placed.push_back({box->mapTo(window, QPoint(0, 0)).x(), at.y(), at.x(), w->objectName()});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return std::tie(a.column, a.top, a.left) < std::tie(b.column, b.top, b.left);
    });
    QStringList out;
    for (const Placed& p : placed)
        out << p.name;
    return out;
}

}  // namespace

class TestEmpsKeyboard : public QObject {
    Q_OBJECT
    test::TestDatabases m_dbs;
    ScriptedPrompter m_script;

private Q_SLOTS:
    void initTestCase() { setPrompter(&m_script); }
    void cleanupTestCase() { setPrompter(nullptr); }

    void tabFollowsTheFirstPage()
    {
        auto db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        EmployeeWindow w(*db, false, false);
        QVERIFY(w.prepare(EmpMode::Insert));
        w.resize(1366, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* pages = lark::test::child<QTabWidget>(w, "pcEmps");
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsPersonal"));
        for (const char* part : {"pnlHeader", "tsPersonal"}) {
            const QStringList drawn = visualOrder(&w, lark::test::child<QWidget>(w, part));
            QVERIFY2(drawn.size() >= 3, part);
            QCOMPARE(lark::test::tabOrder(&w, drawn), drawn);
        }
        // The heading comes before the page.
        const QStringList both{"edtSurname", "edtIDno"};
        QCOMPARE(lark::test::tabOrder(&w, both), both);
    }
};

QTEST_MAIN(TestEmpsKeyboard)
#include "tst_emps_keyboard.moc"
