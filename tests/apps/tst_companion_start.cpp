// How larkleave and clockcard come to a company and a user when started on
// their own: with no argument the suite's company chooser, then the log-in;
// a cancelled choice or log-in opens nothing; a company that cannot be
// opened is told. (Started from larkmain they take the handed-over user:
// tst_leave_startup, tst_clockcard_startup.)
#include "apps/CompanionStart.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "database/Companies.h"
#include "database/DataSources.h"
#include "shell/forms/CompanyChooser.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lark;
using namespace lark::apps;

class TestCompanionStart : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    std::unique_ptr<Settings> m_settings;
    ScriptedPrompter m_script;

private Q_SLOTS:
    void initTestCase()
    {
        ProgramFolder::init(m_tmp.path());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tmp.filePath("config")));
        m_settings = std::make_unique<Settings>(m_tmp.filePath("larkset.ini"));
        auto registry = db::CompanyRegistry::openOrCreate(m_settings->registryDatabasePath());
        db::DataSourceRegistry sources;
        db::createCompany(*registry, sources, {"ACME", "Acme Ltd", {}});
        setPrompter(&m_script);
    }
    void init() { m_script.clear(); }

    void table_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("chosen");  // "-": the chooser is cancelled
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("chooserShown");
        QTest::newRow("no argument: chooser, log-in") << QStringList{} << "ACME" << true << true << 0 << true;
        QTest::newRow("no argument, chooser cancelled") << QStringList{} << "-" << true << false << 0 << true;
        QTest::newRow("no argument, log-in cancelled") << QStringList{} << "ACME" << false << false << 0 << true;
        QTest::newRow("company given: log-in, no chooser") << QStringList{"ACME"} << "-" << true << true << 0 << false;
        QTest::newRow("a company that cannot be opened") << QStringList{"NOSUCH"} << "-" << true << false << 1 << false;
    }
    void table()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, chosen);
        QFETCH(bool, loggedIn);
        QFETCH(bool, opens);
        QFETCH(int, exitCode);
        QFETCH(bool, chooserShown);
        bool chooserCalled = false;
        int logIns = 0;
        CompanionStartHooks hooks;
        hooks.chooseCompany = [&](Settings&) -> std::optional<QString> {
            chooserCalled = true;
            return chosen == "-" ? std::nullopt : std::optional<QString>(chosen);
        };
        hooks.logIn = [&](db::Database& pay, Settings&) -> std::optional<shell::UserRights> {
            ++logIns;
            if (pay.scalar("select CmpName from tblCmp").toString() != "Acme Ltd" || !loggedIn)
                return std::nullopt;
            shell::UserRights r;
            r.userName = "clerk";
            return r;
        };
        int code = -1;
        const std::optional<CompanionSession> s = startCompanion(args, *m_settings, hooks, code);
        QCOMPARE(chooserCalled, chooserShown);
        QCOMPARE(bool(s), opens);
        if (s) {
            QCOMPARE(s->userName, QStringLiteral("clerk"));
            QCOMPARE(s->company, QStringLiteral("ACME"));
            QCOMPARE(logIns, 1);
        } else {
            QCOMPARE(code, exitCode);
        }
        if (exitCode == 1)
            QVERIFY2(m_script.lastText().startsWith("Error Opening Database [NOSUCH] !"), qPrintable(m_script.lastText()));
    }

    // The default chooser is the suite's own, over the registry.
    void theSuitesChooser()
    {
        QTimer::singleShot(0, this, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<shell::CompanyChooser*>(w)) {
                    QCOMPARE(d->entries(), QStringList{"Acme Ltd"});
                    d->selectName("Acme Ltd");
                    d->accept();
                }
        });
        QCOMPARE(chooseCompanyWithDialog(*m_settings), std::optional<QString>("ACME"));
    }
};

QTEST_MAIN(TestCompanionStart)
#include "tst_companion_start.moc"
