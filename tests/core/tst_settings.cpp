/*
 * Tests that check how IniFile reads and rewrites hand-written settings files, how the typed
 * Settings catalogue falls back to defaults and shares one file between instances, how
 * ProgramFolder picks its folder, and how a ScriptedPrompter answers prompts in place of a user.
 * Every file is made inside the one temporary directory the test object owns. ProgramFolder and
 * the installed prompter are process-wide, so each test that depends on them sets them itself.
 */
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using lark::test::readFile;

namespace {
// QVERIFY returns only from this helper, not from the calling test slot, so a failed open lets the
// test go on and fail at its later comparisons; the file is closed, and so flushed, when f leaves
// scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The temporary directory is made with the test object and removed with it, so each test uses
    // a file name of its own to avoid seeing another test's file.
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private Q_SLOTS:
    void handWrittenFileKeepsEverything()
    {
        // The file has CRLF endings, comments, spaces around '=', a repeated key and a line with
        // no '='; the test shows which of these a read uses and that a save keeps all of them.
        const QString p = path("hand.ini");
        writeFile(p,
                  "; LARK settings, edited by hand\r\n"
                  "[db]\r\n"
                  "connectionType = ODBC \r\n"
                  "\r\n"
                  "; printer chosen by the clerk\r\n"
                  "[System]\r\n"
                  "DefPrn=HP LaserJet = 4th floor\r\n"
                  "DefPrn=second one is ignored\r\n"
                  "garbage line without equals\r\n");
        IniFile ini(p);
        // Section and key names are matched without regard to case, and the value is trimmed, so
        // "ODBC " is read as "ODBC".
        QCOMPARE(ini.readString("DB", "CONNECTIONTYPE"), QStringLiteral("ODBC"));
        // Only the first '=' splits a line, so the value keeps "= 4th floor"; of the two DefPrn
        // lines the first one wins.
        QCOMPARE(ini.readString("system", "defprn"), QStringLiteral("HP LaserJet = 4th floor"));
        QCOMPARE(ini.readString("system", "missing", "dflt"), QStringLiteral("dflt"));
        // Section names come back spelled as in the file and in file order, not lower-cased.
        QCOMPARE(ini.sections(), (QStringList{"db", "System"}));

        ini.writeString("SYSTEM", "defprn", "Office");     // existing key, other case
        ini.writeString("db", "dbCmpPath", "db/larkc.db");  // new key in an existing section
        ini.writeBool("popup", "active", false);            // new section
        QVERIFY(ini.save());

        // Untouched lines keep their bytes, spacing included. The new key goes after the last key
        // line of its section, before the blank line. The replaced line keeps the file's spelling
        // "DefPrn". A new section is preceded by a blank line, every line takes the CRLF ending
        // the file already had, and false is written as 0.
        const QByteArray expected =
            "; LARK settings, edited by hand\r\n"
            "[db]\r\n"
            "connectionType = ODBC \r\n"
            "dbCmpPath=db/larkc.db\r\n"
            "\r\n"
            "; printer chosen by the clerk\r\n"
            "[System]\r\n"
            "DefPrn=Office\r\n"
            "DefPrn=second one is ignored\r\n"
            "garbage line without equals\r\n"
            "\r\n"
            "[popup]\r\n"
            "active=0\r\n";
        // The comparison is byte for byte, so a change in line ending or spacing fails it.
        QCOMPARE(readFile(p), expected);
        // A second reader of the saved file must see the new values, not only the object that
        // wrote them.
        IniFile again(p);
        QCOMPARE(again.readString("System", "DefPrn"), QStringLiteral("Office"));
        QCOMPARE(again.readBool("popup", "active", true), false);
    }

    // readInteger takes a leading sign and digits and ignores what follows ("12abc" gives 12). It
    // gives 0 when the value does not start with a number ("true" gives 0), and gives the default
    // only for an empty value. readBool is true for any non-zero number.
    void numbersAndBooleans_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        QTest::newRow("one") << "1" << 1 << true;
        QTest::newRow("zero") << "0" << 0 << false;
        QTest::newRow("minus") << "-1" << -1 << true;
        QTest::newRow("two") << "2" << 2 << true;
        QTest::newRow("digits then text") << "12abc" << 12 << true;
        QTest::newRow("word true is not a number") << "true" << 0 << false;
        // An empty value gives both defaults: 7 from readInteger and true from readBool.
        QTest::newRow("empty gives default") << "" << 7 << true;
    }
    void numbersAndBooleans()
    {
        QFETCH(QString, value);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        // An IniFile made with no path holds its values in memory only, which is enough for
        // reading back what was written.
        IniFile ini;
        ini.writeString("s", "k", value);
        QCOMPARE(ini.readInteger("s", "k", 7), integer);
        QCOMPARE(ini.readBool("s", "k", true), boolean);
    }

    void missingFileReadsDefaultsAndIsCreatedOnWrite()
    {
        const QString p = path("sub/none.ini");
        // The folder is made first because save does not create missing folders, as
        // unwritableFileIsReported shows.
        QVERIFY(QDir().mkpath(m_dir.filePath("sub")));
        IniFile ini;
        ini.setPath(p);
        QString why;
        // Loading a file that does not exist returns false and fills the reason, but leaves the
        // object usable with no values.
        QVERIFY(!ini.load(&why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(ini.readInteger("popup", "active", 1), 1);
        ini.writeInteger("popup", "active", 0);
        QVERIFY(ini.save());
        // With no file to copy an ending from, lines are written with plain "\n".
        QCOMPARE(readFile(p), QByteArray("[popup]\nactive=0\n"));
    }

    void windowsEncodedFileIsRead()
    {
        const QString p = path("ansi.ini");
        // These bytes are not valid UTF-8; the expected string shows they must be read in the
        // Windows code page rather than replaced.
        writeFile(p, "[Cmp]\nName=Caf\xE9 \x80 Ltd\n");
        IniFile ini(p);
        QCOMPARE(ini.readString("cmp", "name"), QStringLiteral("Café € Ltd"));
    }

    void deleteAndErase()
    {
        IniFile ini;
        ini.writeString("a", "x", "1");
        ini.writeString("a", "y", "2");
        ini.writeString("b", "z", "3");
        // Deleting takes names in any case, just as reading does.
        ini.deleteKey("A", "X");
        QVERIFY(!ini.hasKey("a", "x"));
        // keys() lists what is left in the section, in order.
        QCOMPARE(ini.keys("a"), QStringList{"y"});
        ini.eraseSection("B");
        QVERIFY(!ini.hasSection("b"));
        QVERIFY(ini.hasSection("a"));
    }

    void unwritableFileIsReported()
    {
        IniFile ini;
        ini.setPath(m_dir.filePath("no/such/folder/x.ini"));
        ini.writeString("a", "b", "c");
        QString why;
        // Saving into a folder that does not exist fails and explains why instead of creating the
        // folders.
        QVERIFY(!ini.save(&why));
        QVERIFY(!why.isEmpty());
    }

    void catalogueDefaults()
    {
        // The file does not exist, so every get below returns the catalogue default, typed per key
        // as string, bool or int.
        Settings s(path("empty-larkset.ini"));
        QCOMPARE(s.get(Keys::ConnectionType), QStringLiteral("ODBC"));
        QCOMPARE(s.get(Keys::DefaultPrinter), QStringLiteral("Windows Default"));
        QCOMPARE(s.get(Keys::DisablePrintPreview), false);
        QCOMPARE(s.get(Keys::PopupActive), 1);
        QCOMPARE(s.get(Keys::LeaveUnit), QStringLiteral("Hours"));
        QCOMPARE(s.get(Keys::LeaveRound), 1);
        QCOMPARE(s.get(Keys::LeaveRoundType), QStringLiteral("Next"));
        QCOMPARE(s.get(Keys::PaidLeaveAutoRate), true);
        QCOMPARE(s.get(Keys::PaidDaysAutoRate), true);
        QCOMPARE(s.get(Keys::PayNiOnBonus), true);
        QCOMPARE(s.get(Keys::HoursUseMap), false);
        QCOMPARE(s.get(Keys::HoursEmployeeColumn), QStringLiteral("A"));
        QCOMPARE(s.get(Keys::AnalysisMasterWageSummary), false);
        QCOMPARE(s.get(Keys::AnalysisShowOvertimeHours), true);
        QCOMPARE(s.get(Keys::PayslipMinLines), 17);
        QCOMPARE(s.get(Keys::Fs5SelectRunsEnabled), false);
        QCOMPARE(s.get(Keys::AttendType), QString());
        QCOMPARE(s.get(Keys::LastCompany), QString());
        // A hours code with no column mapped gives an empty string, not a default column.
        QCOMPARE(s.hoursColumnFor("OT1"), QString());
    }

    void catalogueWritesThroughAndSeesOtherWriters()
    {
        const QString p = path("larkset.ini");
        // Both objects work on one file; set must save at once and return true for the other to
        // see it.
        Settings mine(p);
        Settings theirs(p);  // another program with the same file
        QVERIFY(mine.set(Keys::LastCompany, "Demo Ltd"));
        QVERIFY(mine.set(Keys::PopupActive, 0));
        // get reads what another writer has saved, not a value cached when the object was made.
        QCOMPARE(theirs.get(Keys::LastCompany), QStringLiteral("Demo Ltd"));
        QVERIFY(theirs.set(Keys::PayNiOnBonus, false));
        QCOMPARE(mine.get(Keys::PayNiOnBonus), false);
        // theirs saved after mine without having set LastCompany, and mine's earlier value must
        // survive that save.
        QCOMPARE(mine.get(Keys::LastCompany), QStringLiteral("Demo Ltd"));  // not lost by their write
        // The file spells keys as the catalogue does, so PayNiOnBonus is stored as PAYNIONBON and
        // PopupActive as active.
        QVERIFY(readFile(p).contains("PAYNIONBON=0"));
        QVERIFY(readFile(p).contains("active=0"));
    }

    void registryPathIsUnderProgramFolder()
    {
        // init sets the process-wide program folder, and registryDatabasePath falls back to
        // db/larkc.db beneath it.
        ProgramFolder::init(m_dir.path());
        Settings s(path("reg.ini"));
        QCOMPARE(s.registryDatabasePath(), QDir(m_dir.path()).filePath("db/larkc.db"));
        // A RegistryPath setting replaces the default and is returned as written.
        QVERIFY(s.set(Keys::RegistryPath, "/srv/lark/larkc.db"));
        QCOMPARE(s.registryDatabasePath(), QStringLiteral("/srv/lark/larkc.db"));
        QCOMPARE(ProgramFolder::file("larkset.ini"), QDir(m_dir.path()).filePath("larkset.ini"));
    }

    void programFolderFromEnvironment()
    {
        // init with no argument takes LARK_HOME, made absolute, and with LARK_HOME unset falls
        // back to the current directory.
        qputenv("LARK_HOME", m_dir.path().toUtf8());
        ProgramFolder::init();
        QCOMPARE(ProgramFolder::path(), QDir(m_dir.path()).absolutePath());
        qunsetenv("LARK_HOME");
        ProgramFolder::init();
        QCOMPARE(ProgramFolder::path(), QDir::currentPath());
        // A folder passed to init is used as given; it stays set for the rest of the process.
        ProgramFolder::init("/opt/elsewhere");
        QCOMPARE(ProgramFolder::path(), QStringLiteral("/opt/elsewhere"));
    }

    void scriptedPrompterRecordsAndAnswers()
    {
        // The ScopedPrompter makes script the prompter() used for as long as it lives. answer,
        // answerText and cancelText queue replies in order and return the script, so they chain.
        ScriptedPrompter script;
        ScopedPrompter use(script);
        script.answer(Answer::No).answerText("ABC").cancelText();
        // information is recorded but takes no queued reply: four prompts use up the three
        // replies.
        prompter().information("Done.\r\rAll good");
        QCOMPARE(prompter().confirm("Proceed ?"), false);
        QCOMPARE(prompter().inputText("Enter Unique Code (e.g. DEMO)", "", "", false), std::optional<QString>("ABC"));
        // cancelText answers the folder prompt with no value, the same as a user cancelling.
        QCOMPARE(prompter().chooseFolder("Select Database Folder", ""), std::optional<QString>());
        // Every prompt's text is recorded in order, whether or not it took a reply.
        QCOMPARE(script.texts(),
                 (QStringList{"Done.\r\rAll good", "Proceed ?", "Enter Unique Code (e.g. DEMO)", "Select Database Folder"}));
        QVERIFY(script.scriptUsedUp());
        // A prompt with no reply left throws UnexpectedPrompt instead of blocking for input.
        QVERIFY_THROWS_EXCEPTION(ScriptedPrompter::UnexpectedPrompt, prompter().confirm("Unscripted ?"));
    }
};

// The slots run without a GUI application; the moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
