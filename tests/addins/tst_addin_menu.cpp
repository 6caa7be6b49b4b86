// larkmain's add-in menu: each listed add-in placed under the menu its Group
// names (at any depth, or as a new top-level item) and registered in menu
// security.
#include "addins/common/forms/AddinCommands.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "database/Companies.h"
#include "shell/Login.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::shell;

class TestAddinMenu : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;

private Q_SLOTS:
    void addinsGoWhereTheirGroupSays_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("parent");  // empty: a top-level item
        QTest::addColumn<QString>("securityName");
        QTest::newRow("a top menu") << "Reports" << "Reports" << "MI - Reports->FS5 Return";
        QTest::newRow("a second-level menu") << "Payslips2" << "Payslips2" << "MI - Reports->FS5 Return";
        QTest::newRow("a menu of another top menu") << "AccessSecurity1" << "AccessSecurity1"
                                                    << "MI - Setup Files->FS5 Return";
        QTest::newRow("no such menu") << "Returns" << "" << "MI - FS5 Return->FS5 Return";
    }
    void addinsGoWhereTheirGroupSays()
    {
        QFETCH(QString, group);
        QFETCH(QString, parent);
        QFETCH(QString, securityName);
        static int n = 0;
        const QString home = m_tmp.filePath(QStringLiteral("home%1").arg(++n));
        QDir().mkpath(home);
        ProgramFolder::init(home);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
        Settings settings(home + "/larkset.ini");
        settings.set(Keys::PopupActive, 0);
        for (const auto& [file, text] : {std::pair<QString, QByteArray>{"addins", "[1]\nid=fs5x\n[2]\nid=nolib\n"},
                                         {"fs5x", "[Info]\nGroup=" + group.toUtf8() + "\nDesc=FS5 Return\nFile=lkafs5\n"},
                                         {"nolib", "[Info]\nGroup=Tools\nDesc=Nothing\n"}}) {
            QFile f(home + "/" + file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        db::DataSourceRegistry sources;
        auto registry = db::CompanyRegistry::openOrCreate(settings.registryDatabasePath());
        db::createCompany(*registry, sources, {"ACME", "Acme Ltd", {}});
        DataModule data(sources);
        QString message;
        QVERIFY2(data.connect({"Acme Ltd", "ACME", {}, "ODBC"}, &message), qPrintable(message));
        ScriptedPrompter script;
        ScopedPrompter scope(script);
        OpenAuthenticator login;
        MainWindow main({&settings, &data, &login, nullptr, {}});
        addins::installAddinCommands(main, data);
        QVERIFY(main.logIn(false));

        QAction* item = main.menuItem("fs5x");
        QVERIFY(item);
        QCOMPARE(main.itemCaption("fs5x"), QStringLiteral("FS5 Return"));
        QVERIFY(!QKeySequence::mnemonic(item->text()).isEmpty());  // an Alt letter of its own
        if (parent.isEmpty()) {
            QVERIFY(main.menuBar()->actions().contains(item));
        } else {
            const QList<QMenu*> menus = main.findChildren<QMenu*>(parent);
            QCOMPARE(menus.size(), 1);
            QVERIFY(menus.first()->actions().contains(item));
        }
        QCOMPARE(data.pay().scalar("select MenuItemName from tblLARKMenuSec where MenuId = ?", {"fs5x"}).toString(),
                 securityName);
        QVERIFY(item->isEnabled());
        // An add-in without a library is listed, enabled, and does nothing.
        QVERIFY(main.menuItem("nolib")->isEnabled());
        main.menuItem("nolib")->trigger();
        QCOMPARE(script.texts(), QStringList());
    }
};

QTEST_MAIN(TestAddinMenu)
#include "tst_addin_menu.moc"
