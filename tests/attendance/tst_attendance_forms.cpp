// The time-and-attendance windows of larkmain, headless: the configuration
// dialog on its own (masked passwords, OK and Cancel, the client named on
// it), and reached as a clerk reaches it, from the main menu with
// [Attend] Type "spica"; then the employee window's "Time && Space" menu
// pushing, updating and pushing all employees into the simulator.
#include "attendance/AttendancePush.h"
#include "attendance/TimeSpaceSimulator.h"
#include "attendance/forms/TimeSpaceConfigWindow.h"
#include "core/Prompter.h"
#include "shell/forms/MainWindow.h"
#include "support/DemoLarkMain.h"
#include "support/Screenshots.h"
#include "support/Windows.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace lark;
using namespace lark::attendance;
using lark::test::child;
using lark::test::whileOpen;

namespace {

constexpr const char* kUser = "tsadmin";
constexpr const char* kPassword = "s3cret!";

// The employee search: the name searched, the row of the number taken.
void pickInSearch(QWidget* search, const QString& name, int empNo)
{
    child<QLineEdit>(search, "edtSearchText")->setText(name);
    child<QPushButton>(search, "btnSearch")->click();
    auto* grid = child<QTableView>(search, "grdSearch");
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->index(r, c).data().toString() == QString::number(empNo)) {
                grid->setCurrentIndex(grid->model()->index(r, 0));
                child<QPushButton>(search, "btnOK")->click();
                return;
            }
    QFAIL(qPrintable(QStringLiteral("employee %1 not found in the search").arg(empNo)));
}

QStringList column(db::Database& d, const char* sql)
{
    QStringList out;
    db::Query q(d, QString::fromLatin1(sql));
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

}  // namespace

class TestAttendanceForms : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    ScriptedPrompter m_script;

private Q_SLOTS:
    void initTestCase() { setPrompter(&m_script); }
    void cleanupTestCase() { setPrompter(nullptr); }

    // OK stores what was typed; Cancel puts back what is stored.
    void configurationDialog_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }
    void configurationDialog()
    {
        QFETCH(bool, ok);
        const QString dir = m_tmp.filePath(ok ? "ok" : "cancel");
        QDir().mkpath(dir);
        Settings settings(dir + "/larkset.ini");
        SecretStore secrets(dir + "/secrets.ini");
        const TimeSpaceSettings before{"old", "old pw", "olddb", "old db pw"};
        saveTimeSpaceSettings(settings, secrets, before);

        TimeSpaceConfigWindow w(settings, secrets, TimeSpaceSimulator::kName);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Time & Space Configuration"));
        QVERIFY(child<QLabel>(&w, "lblBackend")->isVisible());
        QVERIFY(child<QLabel>(&w, "lblBackend")->text().contains("Time & Space simulator"));
        for (const char* name : {"edtAppPass", "edtDBPass"})
            QCOMPARE(child<QLineEdit>(&w, name)->echoMode(), QLineEdit::Password);
        QCOMPARE(child<QLineEdit>(&w, "edtAppUser")->text(), QStringLiteral("old"));
        QCOMPARE(child<QLineEdit>(&w, "edtAppPass")->text(), QStringLiteral("old pw"));
        const TimeSpaceSettings typed{"clerk", "new pw", "dbclerk", "new db pw"};
        child<QLineEdit>(&w, "edtAppUser")->setText(typed.appUser);
        child<QLineEdit>(&w, "edtAppPass")->setText(typed.appPassword);
        child<QLineEdit>(&w, "edtDBUser")->setText(typed.dbUser);
        child<QLineEdit>(&w, "edtDBPass")->setText(typed.dbPassword);
        if (ok)
            w.grab().save(test::screenshotFolder() + "/attendance-configuration.png");
        test::click(&w, ok ? "btnOK" : "btnCancel");
        QVERIFY(!w.isVisible());
        const TimeSpaceSettings expected = ok ? typed : before;
        QCOMPARE(loadTimeSpaceSettings(settings, secrets), expected);
        QCOMPARE(child<QLineEdit>(&w, "edtAppUser")->text(), expected.appUser);
        QCOMPARE(child<QLineEdit>(&w, "edtDBPass")->text(), expected.dbPassword);
        QVERIFY(m_script.texts().isEmpty());
    }

    // From the main menu to the dialog, and from the employee window's menu
    // to the simulator.
    void fromLarkMain()
    {
        const QString home = m_tmp.filePath("home");
        test::useFreshHome(home);
        Settings(home + "/larkset.ini").set(Keys::AttendType, "Spica");
        db::ConnectionSpec product;
        product.database = m_tmp.filePath("timespace.db");
        TimeSpaceSimulator::createDatabase(product, kUser, kPassword);
        db::DataSourceRegistry().write({QString::fromLatin1(kTimeSpaceSource), product});

        shell::DataModule* company = nullptr;
        shell::OpenAuthenticator login;
        shell::StartupOptions options = test::demoLarkMainOptions(company, login);
        m_script.clear();
        m_script.answer(Answer::Yes);  // the demo company on first start
        test::whenShown("frmCmpSel", [](QWidget* w) { child<QPushButton>(w, "btnEnter")->click(); });
        QStringList reached;
        options.run = [&](shell::MainWindow& main) {
            QAction* config = main.menuItem("mnuTSSpica");
            if (!config || !config->isVisible() || !config->isEnabled())
                return 1;
            whileOpen("frmSpicaConfig", [&] { config->trigger(); }, [&](QWidget* w) {
                if (child<QLabel>(w, "lblBackend")->text().contains("Time & Space simulator"))
                    reached << "configuration";
                child<QLineEdit>(w, "edtAppUser")->setText(kUser);
                child<QLineEdit>(w, "edtAppPass")->setText(kPassword);
                test::click(w, "btnOK");
            });

            db::Database& pay = company->pay();
            const int first = pay.scalar("select min(EmpNo) from tblEmp where DOT is null").toInt();
            const QString firstName = pay.scalar("select Name from tblEmp where EmpNo = ?", {first}).toString();
            pay.exec("update tblEmp set BadgeNo = null");
            pay.exec("update tblEmp set BadgeNo = ? where EmpNo = ?", {"42", first});
            const auto editFirst = [&] {
                whileOpen("frmSearch", [&] { main.menuItem("Edit1")->trigger(); },
                          [&](QWidget* s) { pickInSearch(s, firstName, first); });
            };
            whileOpen("frmEmps", editFirst, [&](QWidget* emps) {
                for (const char* name : {"mnuTSPush", "mnuTSUpdate", "mnuTSPushAll"})
                    if (!child<QAction>(emps, name)->isEnabled())
                        return;
                m_script.clear();  // the start-up's messages
                child<QAction>(emps, "mnuTSPush")->trigger();
                child<QAction>(emps, "mnuTSUpdate")->trigger();
                if (m_script.texts().isEmpty())
                    reached << "push and update";
                // Push ALL: the question, then the one employee with a
                // badge, already there: his failure is told.
                m_script.answer(Answer::Yes);
                child<QAction>(emps, "mnuTSPushAll")->trigger();
                const QStringList told = m_script.texts();
                if (told.size() == 2 && told[0] == QString::fromLatin1(kPushAllQuestion) &&
                    told[1].startsWith(QStringLiteral("Error Adding Employee No. %1 - %2 ").arg(first).arg(firstName)))
                    reached << "push all told the failure";
                else
                    qWarning() << told;
            });
            main.close();
            return 0;
        };
        QCOMPARE(shell::runLarkMain(options), 0);
        QCOMPARE(reached, (QStringList{"configuration", "push and update", "push all told the failure"}));
        // The simulator holds the employee and the padded badge, added once and updated once.
        TimeSpaceSimulator sim(product);
        QCOMPARE(column(sim.database(), "select BDGNO from Badges"), QStringList{"000042"});
        QCOMPARE(column(sim.database(), "select call from sim_calls order by Id"), (QStringList{"ADD", "UPD"}));
    }
};

QTEST_MAIN(TestAttendanceForms)
#include "tst_attendance_forms.moc"
