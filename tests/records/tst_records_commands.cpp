// The record commands on the main window's menu.
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "database/Companies.h"
#include "records/Employee.h"
#include "records/forms/RecordCommands.h"
#include "shell/Login.h"
#include "shell/forms/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lark;
using namespace lark::shell;

class TestRecordCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    ScriptedPrompter m_script;

    // Runs `work` on the next modal window that opens, then closes it.
    void onNextModal(std::function<void(QDialog*)> work)
    {
        QTimer::singleShot(0, this, [this, work] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) {
                onNextModal(work);
                return;
            }
            work(d);
        });
    }

private Q_SLOTS:
    void menuItemsOpenTheRecordWindows()
    {
        const QString home = m_tmp.filePath("home");
        QDir().mkpath(home);
        ProgramFolder::init(home);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
        Settings settings(home + "/larkset.ini");
        settings.set(Keys::PopupActive, 0);
        db::DataSourceRegistry sources;
        auto registry = db::CompanyRegistry::openOrCreate(settings.registryDatabasePath());
        db::createCompany(*registry, sources, {"ACME", "Acme Ltd", {}});
        DataModule data(sources);
        QString message;
        QVERIFY2(data.connect({"Acme Ltd", "ACME", {}, "ODBC"}, &message), qPrintable(message));
        setPrompter(&m_script);
        OpenAuthenticator login;
        MainWindow main({&settings, &data, &login, nullptr, {}});
        main.show();
        QVERIFY(main.logIn(false));

        int searches = 0;
        records::installRecordCommands(main, data, settings, [&](QWidget*, const QString& select, const QString& key) {
            ++searches;
            [&] {
                QCOMPARE(select, QStringLiteral("Select Name, Surname, EmpNo, DOE, DOT, Tel, Mobile, email, Locality from tblEmp"));
                QCOMPARE(key, QStringLiteral("empno"));
            }();
            return -1;  // the user cancels the search
        });
        for (const char* item : {"mnuCmpSet", "Sections1", "Departments1", "Insert1", "Edit1", "View1",
                                 "BadgeNosBulkInput1"})
            QVERIFY2(main.menuItem(item)->isEnabled(), item);
        // The ledger accounts item is hidden, so menu security keeps it disabled.
        QVERIFY(!main.menuItem("DefineLedgerACsFieldLevel1")->isVisible());

        // Sections, departments, ledger accounts and badges open their windows.
        const std::pair<const char*, const char*> windows[] = {{"Sections1", "frmSections"},
                                                               {"Departments1", "frmDepts"},
                                                               {"BadgeNosBulkInput1", "frmInputPCN"}};
        for (const auto& [item, window] : windows) {
            QString opened;
            onNextModal([&](QDialog* d) {
                opened = d->objectName();
                d->accept();
            });
            main.menuItem(item)->trigger();
            QCOMPARE(opened, QLatin1String(window));
        }

        // Edit purges undated salary rows first; a cancelled search shows nothing.
        data.pay().exec("insert into tblSalaries (EmpNo, ASal) values (1, 0)");
        main.menuItem("Edit1")->trigger();
        QCOMPARE(searches, 1);
        QCOMPARE(data.pay().scalar("select count(*) from tblSalaries where EDate is null").toInt(), 0);
        data.pay().exec("insert into tblSalaries (EmpNo, ASal) values (1, 0)");
        main.menuItem("View1")->trigger();
        QCOMPARE(searches, 2);
        QCOMPARE(data.pay().scalar("select count(*) from tblSalaries where EDate is null").toInt(), 1);

        // Insert opens the kept employee window in insert mode.
        QString title;
        onNextModal([&](QDialog* d) {
            title = d->windowTitle();
            d->findChild<QPushButton*>("btnCancel")->click();
        });
        main.menuItem("Insert1")->trigger();
        QCOMPARE(title, QStringLiteral("Inserting a New Employee"));
        QCOMPARE(data.pay().scalar("select count(*) from tblSalaries where EDate is null").toInt(), 0);

        // The company window: a new name and euro state show on the main window at once.
        m_script.answer(Answer::Yes).answer(Answer::Yes);  // the euro warning, then "Save Changes ?"
        onNextModal([&](QDialog* d) {
            d->findChild<QLineEdit*>("edtCmpName")->setText("Acme Trading Ltd");
            d->findChild<QRadioButton*>("rbEurState0")->click();
            d->findChild<QPushButton*>("btnOK")->click();
        });
        main.menuItem("mnuCmpSet")->trigger();
        QCOMPARE(m_script.lastText(), QStringLiteral("Save Changes ?"));
        QCOMPARE(main.findChild<QLabel*>("StatusBar1Panel1")->text(), QStringLiteral("Acme Trading Ltd"));
        QCOMPARE(main.currency().primary, QStringLiteral("Lm"));
        QCOMPARE(main.currency().secondary, QStringLiteral("€"));
        setPrompter(nullptr);
    }
};

QTEST_MAIN(TestRecordCommands)
#include "tst_records_commands.moc"
