// A company's database held open by one program (this test plays larkmain)
// while the suite's other code works inside it and other programs of the
// suite open and close the same company beside it. SQLite's locks belong to
// the process: a descriptor of the database file opened and closed by
// anything but SQLite drops them, and the next program to close the company
// then believes itself the last user and deletes the write-ahead log from
// under the holder. After each case the holder's log is still the file on
// disk, what it commits next is seen by another program, and the database
// is whole.
#include "addins/common/AddinHost.h"
#include "addins/common/LoginHandover.h"
#include "core/OutputFile.h"
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "payroll/DefaultRateFiles.h"
#include "sheets/SheetReader.h"
#include "support/Larkctl.h"
#include "support/Windows.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <dlfcn.h>
#include <link.h>
#include <set>
#include <string>

using namespace lark;

namespace {

const QString kCode = QStringLiteral("LIVE");

// What the sqlite3 shell prints for `sql` on `file`: a program of its own,
// outside the suite, opening and closing the database.
QString shell(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), file, sql});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("sqlite3 failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The files under `folder` this process has open that are deleted.
QStringList deletedHere(const QString& folder)
{
    QStringList out;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& n : fds.entryList(QDir::Files | QDir::System)) {
        const QString target = QFileInfo(fds.filePath(n)).symLinkTarget();
        if (target.startsWith(folder) && target.endsWith(QStringLiteral(" (deleted)")))
            out << target;
    }
    return out;
}

// The files that define `symbol` for each object loaded in this process.
std::set<std::string> definersOf(const char* symbol)
{
    std::set<std::string> objects;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* names = static_cast<std::set<std::string>*>(data);
            names->insert(info->dlpi_name ? info->dlpi_name : "");
            return 0;
        },
        &objects);
    std::set<std::string> definers;
    for (const std::string& name : objects) {
        void* h = dlopen(name.empty() ? nullptr : name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!h)
            continue;
        if (void* s = dlsym(h, symbol)) {
            Dl_info where{};
            if (dladdr(s, &where) && where.dli_fname)
                definers.insert(where.dli_fname);
        }
        dlclose(h);
    }
    return definers;
}

}  // namespace

class TestLiveCompany : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_runtime;
    QString m_check;

    struct Company {
        QString dir;
        QString file;
        std::unique_ptr<test::Larkctl> ctl;
    };

    // A company made by larkctl in a folder of its own, as a clerk has it.
    Company makeCompany(const QString& name)
    {
        Company c;
        c.dir = m_tmp.filePath(name);
        QDir().mkpath(c.dir);
        c.ctl = std::make_unique<test::Larkctl>(c.dir, kCode);
        const test::LarkctlResult made = c.ctl->run({"company", "create", kCode, "Live Ltd"});
        if (made.code != 0)
            qWarning("company create: %s", qPrintable(made.err));
        c.file = c.ctl->home() + "/db/" + kCode + "/lark.db";
        // The programs this test starts find the company's data source here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(c.ctl->cfg()));
        return c;
    }

    static db::ConnectionSpec fileLocation(const QString& file)
    {
        db::ConnectionSpec s;
        s.database = file;
        return s;
    }

    // What the suite does inside the holding process.
    void workInside(const QString& inside, const Company& c)
    {
        if (inside == u"add-in") {
            // An add-in called through the host, as the Reports menu calls
            // it: it opens and closes a connection of its own.
            ScriptedPrompter script;
            LarkAddinOwner owner{LARK_ADDIN_CONTRACT, nullptr, static_cast<Prompter*>(&script)};
            bool shown = false;
            test::whenShown("Form1", [&](QWidget* w) {
                shown = true;
                static_cast<QDialog*>(w)->reject();
            });
            const QString error = addins::AddinLoader().call(QStringLiteral("lkafs5"), addins::AddinMode::DatabaseFile,
                                                             owner, u'"' + c.file + u'"');
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(shown);
        } else if (inside == u"second connection") {
            auto other = db::openDatabase(fileLocation(c.file), db::DatabaseKind::Payroll);
            QCOMPARE(other->scalar(QStringLiteral("select count(*) from tblCmp")).toInt(), 1);
        } else if (inside == u"output check") {
            for (const QString& end : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QCOMPARE(OutputFile::check(c.file + end).status, OutputFile::Status::Refused);
        } else if (inside == u"rate file") {
            QString error;
            QVERIFY(!payroll::readRateFile(c.file, &error));
            QVERIFY2(error.contains(QStringLiteral("open in this program")), qPrintable(error));
        } else if (inside == u"spreadsheet") {
            QVERIFY_THROWS_EXCEPTION(sheets::SheetError, sheets::SheetReader::readFile(c.file));
        } else {
            QFAIL(qPrintable(QStringLiteral("no such case ") + inside));
        }
    }

    // Another program of the suite (or none of it) opening and closing the
    // company beside the holder. Empty when it ran and ended well.
    QString runBeside(const QString& program, const Company& c)
    {
        if (program == u"sqlite3") {
            const QString got = shell(c.file, QStringLiteral("select count(*) from tblCmp"));
            return got == u"1" ? QString() : got;
        }
        if (program == u"larkctl") {
            const test::LarkctlResult r = c.ctl->company({"db", "check"});
            return r.code == 0 && r.out.contains(QStringLiteral("integrity: ok")) ? QString() : r.out + r.err;
        }
        QFile::remove(m_check);
        QProcess p;
        p.setWorkingDirectory(c.ctl->home());
        if (program == u"larkleave") {
            p.start(QStringLiteral(LARK_BIN_DIR "/larkleave"), {kCode, QStringLiteral("--handover")});
            p.waitForStarted();
            p.write(addins::LoginHandover::tokenLine(addins::LoginHandover().issue(kCode, QStringLiteral("clerk"))));
            p.closeWriteChannel();
        } else {
            p.start(QStringLiteral(LARK_BIN_DIR "/clockcard"), {kCode});
        }
        if (!p.waitForFinished(120000))
            return program + QStringLiteral(" did not end");
        if (p.exitCode() != 0 || !QFile::exists(m_check))
            return program + QStringLiteral(" did not open the company: ") + QString::fromUtf8(p.readAllStandardError());
        return {};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        m_runtime = m_tmp.filePath(QStringLiteral("run"));
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_check = m_tmp.filePath(QStringLiteral("started.txt"));
        // The companions inherit these: log-in handovers, start-check file.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
        qputenv("LARK_START_CHECK", QFile::encodeName(m_check));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("LARK_HOME");
    }

    void oneSqliteLibraryInTheProcess()
    {
        // A connection through Qt's driver and an add-in loaded beside it:
        // every object of the process that can reach SQLite reaches the one
        // shared library, so all of them share one record of the locks.
        const Company c = makeCompany(QStringLiteral("library"));
        auto holder = db::openDatabase(fileLocation(c.file), db::DatabaseKind::Payroll);
        QLibrary addin(QCoreApplication::applicationDirPath() + QStringLiteral("/lkafs5"));
        QVERIFY2(addin.load(), qPrintable(addin.errorString()));
        const std::set<std::string> definers = definersOf("sqlite3_open_v2");
        QCOMPARE(definers.size(), size_t(1));
        QVERIFY2(QString::fromStdString(*definers.begin()).contains(QStringLiteral("libsqlite3.so")),
                 definers.begin()->c_str());
        addin.unload();
    }

    void aDescriptorOfOurOwnBreaksIt()
    {
        // What every case below guards against, shown once so that the
        // cases cannot pass for want of the fault: 16 bytes read through a
        // descriptor of our own and closed, then one select by another
        // program, and the holder's log is deleted from under it.
        const Company c = makeCompany(QStringLiteral("raw"));
        auto holder = db::openDatabase(fileLocation(c.file), db::DatabaseKind::Payroll);
        holder->exec(QStringLiteral("update tblCmp set CmpName = 'Written before'"));
        {
            QFile raw(c.file);
            QVERIFY(raw.open(QIODevice::ReadOnly));
            QCOMPARE(raw.read(16), QByteArray("SQLite format 3\0", 16));
        }
        QCOMPARE(shell(c.file, QStringLiteral("select count(*) from tblCmp")), QStringLiteral("1"));
        QVERIFY(!deletedHere(c.dir).isEmpty());
        holder->exec(QStringLiteral("update tblCmp set CmpName = 'Written after'"));
        QCOMPARE(shell(c.file, QStringLiteral("select CmpName from tblCmp")), QStringLiteral("Written before"));
    }

    void theHoldersLogStaysWhole_data()
    {
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QString>("beside");
        for (const char* inside : {"add-in", "second connection", "output check", "rate file", "spreadsheet"})
            QTest::newRow((QByteArray(inside) + ", then sqlite3").constData()) << inside << "sqlite3";
        for (const char* beside : {"larkctl", "larkleave", "clockcard"})
            QTest::newRow((QByteArray("add-in, then ") + beside).constData()) << "add-in" << beside;
    }
    void theHoldersLogStaysWhole()
    {
        QFETCH(QString, inside);
        QFETCH(QString, beside);
        const Company c = makeCompany(QString(QTest::currentDataTag()).replace(u' ', u'_').remove(u','));
        QVERIFY(QFileInfo::exists(c.file));

        // The holder, as larkmain: a connection that has written.
        auto holder = db::openDatabase(fileLocation(c.file), db::DatabaseKind::Payroll);
        holder->exec(QStringLiteral("update tblCmp set CmpName = 'Written before'"));

        workInside(inside, c);
        if (QTest::currentTestFailed())
            return;
        const QString problem = runBeside(beside, c);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        QVERIFY2(deletedHere(c.dir).isEmpty(), qPrintable(deletedHere(c.dir).join(u'\n')));
        QVERIFY(QFileInfo::exists(c.file + QStringLiteral("-wal")));
        holder->exec(QStringLiteral("update tblCmp set CmpName = 'Written after'"));
        QCOMPARE(shell(c.file, QStringLiteral("select CmpName from tblCmp")), QStringLiteral("Written after"));
        QCOMPARE(shell(c.file, QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
        holder.reset();
        QCOMPARE(shell(c.file, QStringLiteral("select CmpName from tblCmp")), QStringLiteral("Written after"));
    }
};

QTEST_MAIN(TestLiveCompany)
#include "tst_live_company.moc"
