// Users, passwords, the log-in and menu security.
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "database/Companies.h"
#include "database/SchemaManager.h"
#include "shell/Users.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/LoginDialog.h"
#include "shell/forms/UsersWindow.h"
#include "support/TestDatabases.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace lark;
using namespace lark::shell;
using lark::test::TestDatabases;
using lark::test::screenshotFolder;

namespace {

// A reader that stands in for a fingerprint device in tests.
class StandInReader : public FingerprintReader {
public:
    // The two flags decide what ready() and identify() answer, so each loginDecision row can
    // choose between a missing reader, a match and a refusal without hardware.
    bool present = true;
    bool matches = true;
    // Records each name the login code passes in, so a test can check which name was sent to the
    // reader and how often.
    QStringList asked;
    bool ready() override { return present; }
    bool identify(const QString& name) override
    {
        asked << name;
        return matches;
    }
    // Enrolments are recorded with an "enrol " prefix, so they stay apart from identifications in
    // the same list.
    void enrol(const QString& name) override { asked << "enrol " + name; }
};

// Writes the row straight into tblUsers, bypassing UserAccounts, so a test can store a hashed,
// plain or empty password exactly as an older database might hold it. ReqFP defaults to false,
// meaning no fingerprint is required.
void addUser(db::Database& db, const QString& id, const QVariant& pass, const QString& level, bool reqFP = false)
{
    db.exec("insert into tblUsers (UserId, UserPass, UserLev, ReqFP) values (?, ?, ?, ?)", {id, pass, level, reqFP});
}

// Reads the raw stored column so a test can see whether a log-in rewrote the password into hashed
// form.
QString storedPass(db::Database& db, const QString& id)
{
    return db.scalar("select UserPass from tblUsers where UserId = ?", {id}).toString();
}

}  // namespace

// Each test builds its own database from m_dbs, so no users or menu levels carry over between
// tests.
class TestUsers : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    // Holds the ini files and the shell's home folder for the whole run; QTemporaryDir deletes it
    // when the test object is destroyed.
    QTemporaryDir m_tmp;

private Q_SLOTS:
    // A flash interval of 1 makes the dialog's label flashing end quickly, so the
    // QTRY_VERIFY(!dlg.flashing()) waits below finish well inside their timeout.
    void initTestCase() { LoginDialog::setFlashInterval(1); }

    // The number after "Level-" is the level. "Administrator" with no number still maps to 0. Any
    // other text without a readable number, including the empty string, maps to 100, which is
    // below every menu row and so refused.
    void securityLevels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        QTest::newRow("administrator") << "Administrator" << 0;
        QTest::newRow("administrator level-0") << "Administrator Level-0" << 0;
        QTest::newRow("restricted 3") << "Restricted Level-3" << 3;
        QTest::newRow("restricted 6") << "Restricted Level-6" << 6;
        QTest::newRow("no number") << "Restricted Level-x" << 100;
        QTest::newRow("no dash") << "Clerk" << 100;
        QTest::newRow("empty") << "" << 100;
    }
    void securityLevels()
    {
        QFETCH(QString, text);
        QFETCH(int, level);
        QCOMPARE(securityLevelOf(text), level);
    }

    // Table for menuItemAllowed: an item is allowed only when it has a row and the user's level is
    // not above the row's level. For example, user 3 on a level-6 row is allowed, but user 3 on a
    // level-2 row is refused.
    void enableDecision_data()
    {
        QTest::addColumn<int>("itemLevel");  // -1: no row
        QTest::addColumn<int>("userLevel");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("admin, level 0 row") << 0 << 0 << true;
        QTest::newRow("level 3 user, level 3 row") << 3 << 3 << true;
        QTest::newRow("level 3 user, level 6 row") << 6 << 3 << true;
        QTest::newRow("level 3 user, level 2 row") << 2 << 3 << false;
        QTest::newRow("no row, admin") << -1 << 0 << false;
        QTest::newRow("level without number") << 6 << 100 << false;
    }
    void enableDecision()
    {
        QFETCH(int, itemLevel);
        QFETCH(int, userLevel);
        QFETCH(bool, allowed);
        std::map<QString, int> levels;
        // An itemLevel of -1 leaves the map empty, so the item has no row at all, and even the
        // administrator (level 0) must be refused.
        if (itemLevel >= 0)
            levels["payrollrun1"] = itemLevel;
        QCOMPARE(menuItemAllowed(levels, "PayrollRun1", userLevel), allowed);
    }

    void registerMenuItemsOverAFixture_data() { TestDatabases::addBackendRows(); }
    // Registers the menu twice to prove that re-registering keeps levels an administrator has set,
    // rewrites changed captions and adds new items at level 0. The separator and the hidden entry
    // get no row.
    void registerMenuItemsOverAFixture()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        QList<MenuEntry> menu = {{"Insert1", "Employees", "Insert New"},
                                 {"", "Employees", "-", true, true},
                                 {"Hidden1", "Employees", "Secret", false, false},
                                 {"Payslips2", "Reports", "Payslips"}};
        registerMenuItems(*db, menu);
        // Raises Payslips2 between the two registrations; the expected "Reports->Payslips=4" below
        // shows that the second registration did not reset it to 0.
        db->exec("update tblLARKMenuSec set SecLev = ? where MenuId = ?", {4, "Payslips2"});
        menu[0].caption = "Insert New Employee";  // a caption changed by a later version
        menu << MenuEntry{"Options1", "System", "Options"};
        registerMenuItems(*db, menu);
        const auto rows = menuSecurityRows(*db);
        QStringList names;
        for (const auto& r : rows)
            names << QStringLiteral("%1=%2").arg(r.itemName).arg(r.level);
        // Item names take the form "MI - menu->caption", and the first one carries the new
        // caption. There are three rows because the separator and Hidden1 are skipped.
        QCOMPARE(names, (QStringList{"MI - Employees->Insert New Employee=0", "MI - Reports->Payslips=4",
                                     "MI - System->Options=0"}));
        const auto levels = readMenuLevels(*db);
        QVERIFY(!menuItemAllowed(levels, "Hidden1", 0));
        // A level-4 row admits a level-4 user but not a level-5 one, which matches the rule in
        // enableDecision.
        QVERIFY(menuItemAllowed(levels, "Payslips2", 4));
        QVERIFY(!menuItemAllowed(levels, "Payslips2", 5));
        // Levels are saved together or not at all.
        QList<MenuSecurityRow> bad = rows;
        bad[0].level = 2;
        bad[1].level = 9;
        QVERIFY_THROWS_EXCEPTION(db::DbError, saveMenuSecurity(*db, bad));
        // Insert1 is still 0 rather than the 2 from bad[0], so the first change was rolled back
        // along with the failing one.
        QCOMPARE(readMenuLevels(*db)["insert1"], 0);
    }

    // User ids ignore case, passwords do not. An empty stored password accepts only the default
    // password, GoAhead when no setting is present. A plain stored password is still accepted. A
    // user who requires a fingerprint needs both a ready reader and a match after the password.
    void loginDecision_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("outcome");
        QTest::newRow("right password") << "anna" << "s3cret" << int(LoginOutcome::Ok);
        QTest::newRow("user id in other case") << "ANNA" << "s3cret" << int(LoginOutcome::Ok);
        QTest::newRow("password in other case") << "anna" << "S3CRET" << int(LoginOutcome::WrongPassword);
        QTest::newRow("unknown user") << "nobody" << "s3cret" << int(LoginOutcome::UnknownUser);
        QTest::newRow("four spaces") << "    " << "" << int(LoginOutcome::UnknownUser);
        QTest::newRow("empty password takes the default") << "ben" << "GoAhead" << int(LoginOutcome::Ok);
        QTest::newRow("empty password, other typed") << "ben" << "" << int(LoginOutcome::WrongPassword);
        QTest::newRow("plain password from an old database") << "carm" << "old-plain" << int(LoginOutcome::Ok);
        QTest::newRow("fingerprint user, no reader") << "dora" << "pw" << int(LoginOutcome::NoFingerprintReader);
        QTest::newRow("fingerprint user, reader matches") << "eve" << "pw" << int(LoginOutcome::Ok);
        QTest::newRow("fingerprint user, reader refuses") << "fay" << "pw" << int(LoginOutcome::FingerprintNotIdentified);
    }
    void loginDecision()
    {
        QFETCH(QString, user);
        QFETCH(QString, typed);
        QFETCH(int, outcome);
        auto db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        Settings settings(m_tmp.filePath("larkset.ini"));
        addUser(*db, "Anna", Passwords::hash("s3cret"), "Restricted Level-3");
        addUser(*db, "Ben", "", "Restricted Level-1");
        addUser(*db, "Carm", "old-plain", "Administrator Level-0");
        addUser(*db, "Dora", Passwords::hash("pw"), "Restricted Level-2", true);
        addUser(*db, "Eve", Passwords::hash("pw"), "Restricted Level-2", true);
        addUser(*db, "Fay", Passwords::hash("pw"), "Restricted Level-2", true);
        StandInReader reader;
        // Only Dora's row lacks a reader, and only Fay's row gets a refusal; every other user
        // meets a reader that is ready and matches.
        reader.present = user != "dora";
        reader.matches = user != "fay";
        UserAccounts accounts(*db, settings, &reader);
        const LoginResult r = accounts.checkPassword(user, typed);
        QCOMPARE(int(r.outcome), outcome);
        // The message must name the "Requires Fingerprint" column and the stored user name, so the
        // user knows which setting blocks them.
        if (r.outcome == LoginOutcome::NoFingerprintReader)
            QVERIFY(r.message.contains("\"Requires Fingerprint\"") && r.message.contains("Dora"));
        // The reader is asked once, for "LARK_" followed by the stored name "Eve", even though
        // "eve" was typed.
        if (user == "eve")
            QCOMPARE(reader.asked, QStringList{"LARK_Eve"});
        // No password is kept in plain text after a log-in.
        if (user == "ben" || user == "carm")
            QVERIFY(Passwords::isHash(storedPass(*db, user)));
        // Logging in again with the same plain text still succeeds, so the hash that replaced
        // "old-plain" was made from the right password.
        if (user == "carm")
            QCOMPARE(int(accounts.checkPassword("carm", "old-plain").outcome), int(LoginOutcome::Ok));
        // The rights returned on success carry the level parsed from the user's level text, for
        // example 3 for "Restricted Level-3".
        if (r.outcome == LoginOutcome::Ok)
            QCOMPARE(r.user.rights().securityLevel, securityLevelOf(r.user.level));
    }

    // Once DefaultPassword is set, it replaces GoAhead for users whose stored password is empty,
    // and GoAhead itself is then refused.
    void defaultPasswordIsASetting()
    {
        auto db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        Settings settings(m_tmp.filePath("other.ini"));
        settings.set(Keys::DefaultPassword, "Welcome1");
        addUser(*db, "Ben", "", "Restricted Level-1");
        UserAccounts accounts(*db, settings, nullptr);
        QCOMPARE(int(accounts.checkPassword("ben", "GoAhead").outcome), int(LoginOutcome::WrongPassword));
        QCOMPARE(int(accounts.checkPassword("ben", "Welcome1").outcome), int(LoginOutcome::Ok));
    }

    // Drives the real dialog through an unknown user, a password change with a mistyped check, and
    // a final log-in. The scripted prompter lets the test prove at the end that no message box was
    // raised along the way.
    void dialogLogsInAndChangesPassword()
    {
        auto db = db::createDatabase(m_dbs.fresh(db::Backend::SQLite), db::DatabaseKind::Payroll);
        Settings settings(m_tmp.filePath("dlg.ini"));
        addUser(*db, "Anna", Passwords::hash("old"), "Restricted Level-3");
        UserAccounts accounts(*db, settings, nullptr);
        ScriptedPrompter script;
        ScopedPrompter use(script);
        LoginDialog dlg(accounts);
        dlg.show();
        const QString shots = screenshotFolder();
        dlg.grab().save(shots + "/login.png");
        {
            // Opened in its own scope so the setup window is destroyed before the dialog is used.
            // Its password box must start empty, so stored passwords never reach the screen.
            UsersWindow setup(accounts, nullptr);
            setup.show();
            QCOMPARE(setup.findChild<QLineEdit*>("edtPassword")->text(), QString());  // never shown
            setup.grab().save(shots + "/user-setup.png");
        }
        auto* user = dlg.findChild<QLineEdit*>("edtUser");
        auto* pass = dlg.findChild<QLineEdit*>("edtPass");
        auto* verify = dlg.findChild<QLineEdit*>("edtVerify");
        auto* ok = dlg.findChild<QPushButton*>("btnOK");
        auto* change = dlg.findChild<QPushButton*>("btnChangePass");
        auto* passLabel = dlg.findChild<QLabel*>("lblPass");

        // An unknown name flashes its label, holding input while it runs.
        QTest::keyClicks(user, "zed");
        // While the "Unrecognized ID" flash runs, OK stays disabled; once flashing ends, the label
        // reads "User Name" again and OK is enabled.
        ok->click();
        QCOMPARE(dlg.findChild<QLabel*>("lblUser")->text(), QStringLiteral("Unrecognized ID"));
        QVERIFY(!ok->isEnabled());
        QTRY_VERIFY(!dlg.flashing());
        QCOMPARE(dlg.findChild<QLabel*>("lblUser")->text(), QStringLiteral("User Name"));
        QVERIFY(ok->isEnabled());

        // Change the password: prove the old one, type the new one twice.
        user->setText("anna");
        pass->setText("old");
        // The first click checks the old password and switches to "Accept" mode. The verify box
        // appears, and OK and the user box are locked so the name cannot change mid-change.
        change->click();
        QCOMPARE(change->text(), QStringLiteral("Accept"));
        QVERIFY(verify->isVisible() && !ok->isEnabled() && !user->isEnabled());
        pass->setText("new-one");
        verify->setText("typo");
        // A verify entry that differs from the new password is refused with a flash, and the
        // dialog stays in Accept mode.
        change->click();
        QCOMPARE(dlg.findChild<QLabel*>("lblVerify")->text(), QStringLiteral("Password Not Verified"));
        QTRY_VERIFY(!dlg.flashing());
        verify->setText("new-one");
        // When both entries match, the password is saved and the dialog returns to its normal mode
        // with the verify box hidden.
        change->click();
        QCOMPARE(change->text(), QStringLiteral("Change Password"));
        QVERIFY(!verify->isVisible());

        // The old password no longer opens; the new one does.
        pass->setText("old");
        // The old password is now refused with "Incorrect Password/ID", which proves the change
        // was written to the database.
        ok->click();
        QCOMPARE(passLabel->text(), QStringLiteral("Incorrect Password/ID"));
        QTRY_VERIFY(!dlg.flashing());
        pass->setText("new-one");
        ok->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // Rights carry the stored spelling "Anna" rather than the typed "anna", and the level
        // parsed from "Restricted Level-3".
        QCOMPARE(dlg.rights().userName, QStringLiteral("Anna"));
        QCOMPARE(dlg.rights().securityLevel, 3);
        QVERIFY(script.shown().empty());
    }

    // Builds a full shell over a real company to check which menu commands a level-3 user ends up
    // with.
    void restrictedUserFindsExactlyHisItems()
    {
        const QString home = m_tmp.filePath("home");
        QDir().mkpath(home);
        ProgramFolder::init(home);
        // Points XDG_CONFIG_HOME inside the temporary folder, so any configuration the shell
        // writes stays out of the real user's profile.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/cfg"));
        Settings settings(home + "/larkset.ini");
        settings.set(Keys::PopupActive, 0);
        db::DataSourceRegistry sources;
        auto registry = db::CompanyRegistry::openOrCreate(home + "/db/larkc.db");
        db::createCompany(*registry, sources, {"SEC", "Secure Ltd", {}});
        DataModule data(sources);
        QVERIFY(data.connect({"Secure Ltd", "SEC", {}, "ODBC"}, nullptr));

        // No users: no dialog, administrator, every registered item with a command enabled.
        PassAuthenticator login(settings, nullptr);
        ShellContext ctx{&settings, &data, &login, nullptr, {}};
        MainWindow main(ctx);
        // With no users in tblUsers, logIn succeeds without showing the dialog and grants
        // administrator rights. Even so, an item with no security row stays disabled.
        QVERIFY(main.logIn(false));
        QCOMPARE(main.findChild<QLabel*>("StatusBar1Panel3")->text(), QStringLiteral("Administrator Rights (No Protection)"));
        QVERIFY(main.menuItem("Options1")->isEnabled());
        QVERIFY(main.menuItem("Users1")->isEnabled());
        QVERIFY(!main.menuItem("FixedPayrollData1")->isEnabled());  // hidden: no row

        // A level-3 clerk: Options raised to 3, Change Company left at 0.
        addUser(data.pay(), "Clerk", Passwords::hash("pw"), "Restricted Level-3");
        // Raises two items to level 3 and the log-off item to 6; every other row stays at 0, which
        // a level-3 user may not use.
        data.pay().exec("update tblLARKMenuSec set SecLev = ? where MenuId in (?, ?)", {3, "Options1", "Payslips2"});
        data.pay().exec("update tblLARKMenuSec set SecLev = ? where MenuId = ?", {6, "LofOff1"});
        bool answered = false;
        // The zero-delay timer fires inside the event loop of the modal dialog that lofOff1Click
        // opens, fills in the clerk's details and accepts it. The answered flag proves that the
        // dialog really appeared.
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<LoginDialog*>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->findChild<QLineEdit*>("edtUser")->setText("clerk");
            dlg->findChild<QLineEdit*>("edtPass")->setText("pw");
            dlg->findChild<QPushButton*>("btnOK")->click();
            answered = true;
        });
        main.lofOff1Click();
        QVERIFY(answered);
        QCOMPARE(main.user().securityLevel, 3);
        QCOMPARE(main.findChild<QLabel*>("StatusBar1Panel3")->text(), QStringLiteral("User: Clerk"));
        QStringList enabled;
        // Separators are skipped, and the pointer is checked because menuItem can return null for
        // an entry with no action.
        for (const MenuEntry& e : main.menuEntries())
            if (!e.separator && main.menuItem(e.name) && main.menuItem(e.name)->isEnabled())
                enabled << e.name;
        // Exactly the three items whose level is 3 or more are enabled, listed in menuEntries
        // order.
        QCOMPARE(enabled, (QStringList{"Payslips2", "Options1", "LofOff1"}));
    }

    // Loads the fingerprint library next to the test binary and checks that all eight entry points
    // resolve, so callers that look them up by name will find them.
    void fpmatchExportsItsEntryPoints()
    {
        QLibrary lib(QCoreApplication::applicationDirPath() + "/libfpmatch");
        QVERIFY2(lib.load(), qPrintable(lib.errorString()));
        for (const char* name : {"FL_Init", "FL_CheckFinger", "FL_Identify", "FL_IdentifyFromMem", "FL_IdentifyFromAll",
                                 "FL_ManTemplates", "FL_LoadAllTemplates", "FL_GetSerial"})
            QVERIFY2(lib.resolve(name), name);
        auto init = reinterpret_cast<int (*)()>(lib.resolve("FL_Init"));
        // FL_Init returns 0 in this build, and FL_Identify leaves result at 0, so FpmatchReader
        // reports that it is not ready.
        QCOMPARE(init(), 0);  // no reader in this build
        auto identify = reinterpret_cast<void (*)(char*, int, int, int*, char*)>(lib.resolve("FL_Identify"));
        char name[255] = "LARK_x";
        char message[255] = "";
        int result = 0;
        identify(name, 4, 3000, &result, message);
        QCOMPARE(result, 0);
        QVERIFY(!FpmatchReader().ready());
    }
};

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
