// The files written for the user never replace a database: the check of a
// path (databases, their logs, folders, the companies' database folder, got
// at through ".." or a symbolic link), the save choice of the windows over a
// scripted prompter, and the desktop prompter's save dialog driven headless.
#include "support/Files.h"
#include "core/OutputFile.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/forms/MessageBoxPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>

using namespace lark;

using lark::test::writeFile;
using lark::test::readFile;

namespace {

const QByteArray kSqliteHeader("SQLite format 3\0", 16);

// The bytes of a real SQLite database of one table, made by the sqlite3
// shell: the checks ask SQLite itself, so a header alone is not enough.
QByteArray sqliteDatabaseBytes(const QString& folder)
{
    const QString path = folder + "/made-by-sqlite3.db";
    QProcess p;
    p.start("sqlite3", {path, "create table t(x)"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qFatal("sqlite3 could not make a database");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    const QByteArray bytes = f.readAll();
    f.close();
    QFile::remove(path);
    return bytes;
}

// Acts on the modal windows as they come up, one step each: a step returns
// false when the window up is not yet the one it waits for.
class ModalDriver {
public:
    using Step = std::function<bool(QWidget*)>;
    void then(Step s) { m_steps.push_back(std::move(s)); }
    void start()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    bool finished() const { return m_steps.empty(); }

private:
    void tick()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || m_steps.empty())
            return;
        if (m_steps.front()(w))
            m_steps.pop_front();
    }
    std::deque<Step> m_steps;
    QTimer m_timer;
};

// Chooses `path` in the save dialog.
ModalDriver::Step saveAs(const QString& path)
{
    return [path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return false;
        // Typed as a user types it: the whole path in the name box.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!name)
            return false;
        name->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    };
}

// Notes the text of the message box up and presses `button`.
ModalDriver::Step answer(QMessageBox::StandardButton button, QStringList* texts)
{
    return [button, texts](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box || !box->button(button))
            return false;
        *texts << box->text();
        box->button(button)->click();
        return true;
    };
}

}  // namespace

class TestOutputFiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    QString m_home;   // the program folder, with db/ACME/lark.db
    QString m_out;    // a folder of the user's
    QString m_database;
    QFile m_held;     // a file this process has open

private Q_SLOTS:
    void initTestCase()
    {
        m_home = m_tmp.filePath("home");
        m_out = m_tmp.filePath("out");
        m_database = m_home + "/db/ACME/lark.db";
        ProgramFolder::init(m_home);
        const QByteArray database = sqliteDatabaseBytes(m_tmp.path());
        writeFile(m_database, database);
        writeFile(m_out + "/old.pdf", "%PDF an old report");
        writeFile(m_out + "/copy-of-company.pdf", database);
        writeFile(m_out + "/books.db", database);
        writeFile(m_out + "/books.db-wal", QByteArray("\x37\x7f\x06\x82", 4) + QByteArray(28, '\0'));
        writeFile(m_out + "/renamed-log.txt", QByteArray("\x37\x7f\x06\x83", 4) + QByteArray(28, '\0'));
        QVERIFY(QFile::link(m_home + "/db", m_out + "/shortcut"));
        QVERIFY(QFile::link(m_database, m_out + "/link-to-company.pdf"));
        QVERIFY(QFile::link(m_home + "/db/NEW/report.pdf", m_out + "/dangling.pdf"));
        QDir().mkpath(m_out + "/sub");
        QDir().mkpath(m_out + "/folder.pdf");
        writeFile(m_home + "/larkset.ini", "[Options]\n");
        writeFile(m_tmp.filePath("elsewhere/ACME2/lark.db"), database);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tmp.filePath("cfg")));
        writeFile(m_tmp.filePath("cfg/lark/datasources.ini"), "[ACME]\n");
        writeFile(m_out + "/held.pdf", "%PDF being read");
        m_held.setFileName(m_out + "/held.pdf");
        QVERIFY(m_held.open(QIODevice::ReadOnly));
    }

    void check_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        const int freeFile = int(OutputFile::Status::Free);
        const int existing = int(OutputFile::Status::Existing);
        const int refused = int(OutputFile::Status::Refused);
        QTest::newRow("a new file") << "out/new.pdf" << freeFile << "";
        QTest::newRow("a new file in a new folder") << "out/2026/new.pdf" << freeFile << "";
        QTest::newRow("an existing report") << "out/old.pdf" << existing << "";
        QTest::newRow("a folder") << "out/sub" << refused << "is a folder, not a file";
        QTest::newRow("a company's database") << "home/db/ACME/lark.db" << refused << "companies' databases";
        QTest::newRow("a new file in the db folder") << "home/db/report.pdf" << refused << "companies' databases";
        QTest::newRow("the db folder itself") << "home/db" << refused << "is a folder";
        QTest::newRow("into the db folder with ..") << "out/sub/../../home/db/ACME/x.pdf" << refused << "companies' databases";
        QTest::newRow("through a folder that does not exist and ..") << "out/none/../../home/db/x.pdf" << refused
                                                                      << "companies' databases";
        QTest::newRow("through a link to the db folder") << "out/shortcut/ACME/report.pdf" << refused << "companies' databases";
        QTest::newRow("a link to a company's database") << "out/link-to-company.pdf" << refused << "companies' databases";
        QTest::newRow("a link into the db folder, not there yet") << "out/dangling.pdf" << refused << "companies' databases";
        QTest::newRow("a database under another name") << "out/copy-of-company.pdf" << refused << "is a database";
        QTest::newRow("a database elsewhere") << "out/books.db" << refused << "is a database";
        QTest::newRow("the log of a database") << "out/books.db-wal" << refused << "belongs to the database";
        QTest::newRow("the shared memory of a database") << "out/books.db-shm" << refused << "belongs to the database";
        QTest::newRow("a log under another name") << "out/renamed-log.txt" << refused << "is the log of a database";
        QTest::newRow("a name like the db folder's, beside it") << "home/db-old/report.pdf" << freeFile << "";
        QTest::newRow("the settings file") << "home/larkset.ini" << refused << "is a settings file";
        QTest::newRow("a new settings file of the program folder") << "home/larkchq.ini" << refused << "is a settings file";
        QTest::newRow("the data sources") << "cfg/lark/datasources.ini" << refused << "is a settings file";
        QTest::newRow("a text file in the program folder") << "home/notes.txt" << freeFile << "";
        QTest::newRow("beside a company's database elsewhere") << "elsewhere/ACME2/F3.26" << refused
                                                               << "is in the folder of the database";
        QTest::newRow("a file this program has open") << "out/held.pdf" << refused << "is open in this program";
    }
    void check()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, reason);
        const QString full = m_tmp.filePath(path);
        const OutputFile::Verdict v = OutputFile::check(full);
        QVERIFY2(int(v.status) == status, qPrintable(v.reason));
        QVERIFY2(v.reason.contains(reason), qPrintable(v.reason));
        // The command line: --force replaces an existing file, nothing more.
        const QString plain = OutputFile::commandLineRefusal(full, false);
        const QString forced = OutputFile::commandLineRefusal(full, true);
        QCOMPARE(plain.isEmpty(), status == int(OutputFile::Status::Free));
        QCOMPARE(forced.isEmpty(), status != int(OutputFile::Status::Refused));
        if (status == int(OutputFile::Status::Existing))
            QCOMPARE(plain, QStringLiteral("The file \"%1\" already exists; give --force to replace it.").arg(full));
        QVERIFY(!QFileInfo::exists(m_home + "/db/NEW"));
    }

    // The windows' choice: a refused path is explained and asked again; a
    // name that gained its suffix is asked about when it exists.
    void chooseForSaving_data()
    {
        QTest::addColumn<QStringList>("typed");     // what the dialog returns, in turn
        QTest::addColumn<QList<int>>("answers");    // Yes/No to the questions, in turn
        QTest::addColumn<QString>("chosen");        // empty: cancelled
        QTest::addColumn<QStringList>("messages");  // what was shown, in turn
        // "?" stands for the file choice, shown with its caption.
        QTest::newRow("a new file") << QStringList{"out/new"} << QList<int>{} << "out/new.pdf" << QStringList{"?"};
        QTest::newRow("a database, then a new file")
            << QStringList{"home/db/ACME/lark.db", "out/new.pdf"} << QList<int>{} << "out/new.pdf"
            << QStringList{"?", "companies' databases", "?"};
        QTest::newRow("a folder, a database elsewhere, then a new file")
            << QStringList{"out/folder.pdf", "out/books.db", "out/fresh"} << QList<int>{} << "out/fresh.pdf"
            << QStringList{"?", "is a folder", "?", "is a database", "?"};
        QTest::newRow("a name that becomes an existing file, replaced")
            << QStringList{"out/old"} << QList<int>{int(Answer::Yes)} << "out/old.pdf"
            << QStringList{"?", "out/old.pdf\" already exists.\rDo you want to replace it?"};
        QTest::newRow("a name that becomes an existing file, kept")
            << QStringList{"out/old"} << QList<int>{int(Answer::No)} << "" << QStringList{"?", "already exists"};
        QTest::newRow("an existing file chosen in the dialog") << QStringList{"out/old.pdf"} << QList<int>{} << "out/old.pdf"
                                                               << QStringList{"?"};
        QTest::newRow("a name that becomes a database") << QStringList{"out/copy-of-company", "out/new"} << QList<int>{}
                                                        << "out/new.pdf" << QStringList{"?", "is a database", "?"};
        QTest::newRow("cancelled") << QStringList{} << QList<int>{} << "" << QStringList{"?"};
    }
    void chooseForSaving()
    {
        QFETCH(QStringList, typed);
        QFETCH(QList<int>, answers);
        QFETCH(QString, chosen);
        QFETCH(QStringList, messages);
        ScriptedPrompter script;
        for (const QString& t : typed)
            script.answerText(m_tmp.filePath(t));
        if (typed.isEmpty())
            script.cancelText();
        for (int a : answers)
            script.answer(Answer(a));
        ScopedPrompter scope(script);
        const auto got = OutputFile::chooseForSaving("Save the report as PDF", m_out, "PDF files (*.pdf)", "pdf");

        QCOMPARE(got.value_or(QString()), chosen.isEmpty() ? QString() : m_tmp.filePath(chosen));
        const QString caption = "Save the report as PDF";
        const QStringList shown = script.texts();
        QVERIFY2(shown.size() == messages.size(), qPrintable(shown.join(" | ")));
        for (int i = 0; i < messages.size(); ++i) {
            if (messages.at(i) == "?")
                QCOMPARE(shown.at(i), caption);
            else
                QVERIFY2(shown.at(i).contains(messages.at(i)), qPrintable(shown.at(i)));
        }
        QVERIFY(script.scriptUsedUp());
        QCOMPARE(readFile(m_database).left(16), kSqliteHeader);
    }

    // The desktop prompter: the save dialog refuses a database and comes
    // back; an existing file is replaced only on "Yes".
    void saveDialogRefusesADatabase()
    {
        MessageBoxPrompter prompter;
        QStringList texts;
        ModalDriver driver;
        driver.then(saveAs(m_database));
        driver.then(answer(QMessageBox::Ok, &texts));  // "... companies' databases"
        driver.then(saveAs(m_out + "/old.pdf"));
        driver.then(answer(QMessageBox::No, &texts));  // replace it? No
        driver.then(saveAs(m_out + "/old.pdf"));
        driver.then(answer(QMessageBox::Yes, &texts));  // replace it? Yes
        driver.start();
        const auto got = prompter.chooseFile("Save the report as PDF", m_out, "PDF files (*.pdf)", true);
        QVERIFY(driver.finished());
        QCOMPARE(got.value_or(QString()), m_out + "/old.pdf");
        QCOMPARE(texts.size(), 3);
        QVERIFY2(texts.at(0).contains("is in the folder of the companies' databases"), qPrintable(texts.at(0)));
        QVERIFY2(texts.at(1).contains("already exists.\nDo you want to replace it?"), qPrintable(texts.at(1)));
        QCOMPARE(texts.at(2), texts.at(1));
        QCOMPARE(readFile(m_database).left(16), kSqliteHeader);
    }

    void saveDialogCancelled()
    {
        MessageBoxPrompter prompter;
        ModalDriver driver;
        driver.then([](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (dialog)
                dialog->reject();
            return dialog != nullptr;
        });
        driver.start();
        QVERIFY(!prompter.chooseFile("Save the report as PDF", m_out, "PDF files (*.pdf)", true));
        QVERIFY(driver.finished());
    }
};

QTEST_MAIN(TestOutputFiles)
#include "tst_output_files.moc"
