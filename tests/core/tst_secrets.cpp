// The secret store: the file is never readable by others, not even for a
// moment; loose, linked or foreign files are tightened or refused; secrets
// kept before are still read; a keyring, where one runs, is used first.

#include "core/DesktopKeyring.h"
#include "core/SecretStore.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace lark;
using lark::test::readFile;

// openat(2) and mkdir(2) of this program pass through here, so that a test
// sees the flags and mode each file and folder was created with (the call
// itself goes on to the kernel unchanged).
namespace {
struct CreateCall {
    QByteArray path;
    int flags;
    unsigned mode;
};
std::mutex g_callsMutex;
std::vector<CreateCall> g_calls;
std::atomic<bool> g_recording{false};

void record(const char* path, int flags, unsigned mode)
{
    if (!g_recording)
        return;
    const std::lock_guard<std::mutex> lock(g_callsMutex);
    g_calls.push_back({QByteArray(path), flags, mode});
}
}  // namespace

extern "C" int openat(int dirfd, const char* path, int flags, ...)
{
    unsigned mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, unsigned);
        va_end(ap);
    }
    record(path, flags, mode);
    return int(::syscall(SYS_openat, dirfd, path, flags, mode));
}

extern "C" int mkdir(const char* path, mode_t mode) __THROW
{
    record(path, O_DIRECTORY | O_CREAT, mode);
    return int(::syscall(SYS_mkdirat, AT_FDCWD, path, mode));
}

namespace {

int modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

void writeFile(const QString& path, const QByteArray& bytes, int mode)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

// Restores the umask of the test program when a test leaves.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Watches a folder with inotify and stats every file the moment it is
// created, renamed in, written or closed, recording the mode it has.
class ModeWatcher {
public:
    explicit ModeWatcher(const QString& folder)
        : m_folder(QFile::encodeName(folder)), m_inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        m_dirfd = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::inotify_add_watch(m_inotify, m_folder.constData(),
                            IN_CREATE | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB);
        m_thread = std::thread([this] { run(); });
    }
    ~ModeWatcher()
    {
        stop();
        ::close(m_inotify);
        ::close(m_dirfd);
    }
    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        m_thread.join();
        drain();  // events still queued when the writer finished
    }
    bool ready() const { return m_inotify >= 0 && m_dirfd >= 0; }
    // name and mode of each file seen
    const std::vector<std::pair<QByteArray, int>>& seen() const { return m_seen; }
    int creations() const { return m_creations; }

private:
    void run()
    {
        while (!m_stop) {
            pollfd p{m_inotify, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0)
                drain();
        }
    }
    void drain()
    {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + e->len);
                if (e->len == 0 || (e->mask & IN_ISDIR))
                    continue;
                if (e->mask & IN_CREATE)
                    ++m_creations;
                struct stat st {};
                if (::fstatat(m_dirfd, e->name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                    m_seen.emplace_back(QByteArray(e->name), int(st.st_mode & 07777));
            }
        }
    }

    QByteArray m_folder;
    int m_inotify = -1;
    int m_dirfd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::vector<std::pair<QByteArray, int>> m_seen;
    int m_creations = 0;
};

// A keyring that keeps its entries in memory, for the store's choice between
// keyring and file. Not the desktop keyring.
class StandInKeyring : public Keyring {
public:
    enum class Mode { Runs, Absent, Refuses };
    explicit StandInKeyring(Mode mode) : m_mode(mode) {}

    Result read(const QString& name, QString& secret) override
    {
        ++calls;
        if (m_mode != Mode::Runs)
            return m_mode == Mode::Absent ? Result::Unavailable : Result::Refused;
        if (!entries.contains(name))
            return Result::NotFound;
        secret = entries.value(name);
        return Result::Done;
    }
    Result write(const QString& name, const QString& secret) override
    {
        ++calls;
        if (m_mode != Mode::Runs)
            return m_mode == Mode::Absent ? Result::Unavailable : Result::Refused;
        entries.insert(name, secret);
        return Result::Done;
    }
    Result remove(const QString& name) override
    {
        ++calls;
        if (m_mode != Mode::Runs)
            return m_mode == Mode::Absent ? Result::Unavailable : Result::Refused;
        return entries.remove(name) ? Result::Done : Result::NotFound;
    }

    QMap<QString, QString> entries;
    int calls = 0;

private:
    Mode m_mode;
};

// What the previous store wrote: base64 of the UTF-8 text, one key a line.
const QByteArray kOldFile = "[secrets]\n"
                            "MailPassword=cGE1NXdvcmQ=\n"          // pa55word
                            "company/ACME=w6nDqMO8IGvDqQ==\n";     // éèü ké

}  // namespace

Q_DECLARE_METATYPE(StandInKeyring::Mode)

class TestSecrets : public QObject {
    Q_OBJECT
    QTemporaryDir m_tmp;
    int m_case = 0;

    // A folder of its own for each test: <tmp>/<n>/lark/secrets.ini, the
    // lark folder not yet made.
    QString freshPath()
    {
        const QString base = m_tmp.filePath(QString::number(++m_case));
        QDir().mkpath(base);
        return base + QStringLiteral("/lark/secrets.ini");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tmp.isValid());
        // No session bus: the desktop keyring is absent here, whatever the
        // machine runs.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // However loose the umask, the folder is made 0700 and the file 0600.
    void newFileAndFolderArePrivate_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 022") << 022;
        QTest::newRow("umask 002") << 002;
        QTest::newRow("umask 077") << 077;
    }
    void newFileAndFolderArePrivate()
    {
        QFETCH(int, mask);
        const Umask umask(mode_t(mask & 0777));
        const QString path = freshPath();
        SecretStore store(path);
        QVERIFY2(store.write("MailPassword", "pa55word"), qPrintable(store.lastError()));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(QFileInfo(path).path()), 0700);
        QCOMPARE(store.read("MailPassword"), QStringLiteral("pa55word"));
        QVERIFY(!readFile(path).contains("pa55word"));  // base64 in the file, not the text
        // Nothing left beside it (the temporary file is renamed over).
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"secrets.ini"});
    }

    // The folder is made by mkdir(2) with mode 0700 and every file by
    // open(2) with O_CREAT|O_EXCL|O_NOFOLLOW and mode 0600: created private,
    // never an existing file or a link, whatever the umask.
    void createdPrivateByTheCallsThemselves()
    {
        const Umask umask(0);
        const QString path = freshPath();
        SecretStore store(path);
        {
            const std::lock_guard<std::mutex> lock(g_callsMutex);
            g_calls.clear();
        }
        g_recording = true;
        const bool first = store.write("MailPassword", "pa55word");  // a new folder and file
        const bool second = store.write("company/ACME", "s3cret");   // the file replaced
        g_recording = false;
        QVERIFY(first && second);
        const std::lock_guard<std::mutex> lock(g_callsMutex);
        int folders = 0;
        int files = 0;
        for (const CreateCall& c : g_calls) {
            if (c.flags == (O_DIRECTORY | O_CREAT)) {  // mkdir
                if (c.path == QFile::encodeName(QFileInfo(path).path())) {
                    ++folders;
                    QCOMPARE(c.mode, 0700u);
                }
                continue;
            }
            QVERIFY2((c.flags & O_TMPFILE) != O_TMPFILE, c.path.constData());
            if (!(c.flags & O_CREAT))
                continue;
            ++files;
            QVERIFY2(c.flags & O_EXCL, c.path.constData());
            QVERIFY2(c.flags & O_NOFOLLOW, c.path.constData());
            QCOMPARE(c.mode, 0600u);
            QVERIFY2(c.path != "secrets.ini", "the file itself is only ever renamed into place");
        }
        QVERIFY(folders > 0);  // each write makes sure of the folder
        QCOMPARE(files, 2);
        QCOMPARE(modeOf(path), 0600);
    }

    // Every file that appears in the folder while secrets are written, the
    // temporary ones included, is 0600 the moment it is seen: the file is
    // never created wider and narrowed afterwards.
    void noMomentOfWiderMode()
    {
        const Umask umask(0);
        const QString path = freshPath();
        const QString folder = QFileInfo(path).path();
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        SecretStore store(path);
        ModeWatcher watcher(folder);
        QVERIFY(watcher.ready());
        const int writes = 40;
        for (int i = 0; i < writes; ++i)
            QVERIFY2(store.write(QStringLiteral("key%1").arg(i % 5), QStringLiteral("secret %1").arg(i)),
                     qPrintable(store.lastError()));
        watcher.stop();
        // Each write made a file (its temporary) and the watcher saw it.
        QCOMPARE(watcher.creations(), writes);
        QVERIFY(!watcher.seen().empty());
        for (const auto& [name, mode] : watcher.seen())
            QVERIFY2(mode == 0600, qPrintable(QStringLiteral("%1 was seen with mode %2")
                                                  .arg(QString::fromLocal8Bit(name), QString::number(mode, 8))));
        QCOMPARE(store.read("key4"), QStringLiteral("secret 39"));
    }

    // A file others could read is tightened before it is read, and its
    // folder with it.
    void looseFileIsTightenedBeforeReading_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::newRow("0644 in 0755") << 0644 << 0755;
        QTest::newRow("0640 in 0750") << 0640 << 0750;
        QTest::newRow("0604 in 0701") << 0604 << 0701;
        QTest::newRow("0666 in 0777") << 0666 << 0777;
        QTest::newRow("0600 in 0700") << 0600 << 0700;
    }
    void looseFileIsTightenedBeforeReading()
    {
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        const QString path = freshPath();
        const QString folder = QFileInfo(path).path();
        QVERIFY(QDir().mkpath(folder));
        writeFile(path, kOldFile, fileMode);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
        SecretStore store(path);
        QCOMPARE(store.read("MailPassword"), QStringLiteral("pa55word"));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(folder), 0700);
    }

    // Secrets the earlier store wrote (base64 lines) are read, and stay
    // when other secrets are written.
    void earlierSecretsAreStillRead()
    {
        const QString path = freshPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        writeFile(path, kOldFile, 0600);
        SecretStore store(path);
        QCOMPARE(store.read("MailPassword"), QStringLiteral("pa55word"));
        QCOMPARE(store.read("company/ACME"), QStringLiteral("éèü ké"));
        QCOMPARE(store.read("company/acme"), QStringLiteral("éèü ké"));  // names without regard to case, as before
        QVERIFY(store.write("company/OTHER", "x"));
        QCOMPARE(SecretStore(path).read("MailPassword"), QStringLiteral("pa55word"));
        QVERIFY(readFile(path).startsWith(kOldFile));  // the old lines as they were
        QVERIFY(store.write("MailPassword", QString()));  // removed
        QCOMPARE(store.read("MailPassword"), QString());
        QVERIFY(!readFile(path).contains("MailPassword"));
        QCOMPARE(store.read("company/ACME"), QStringLiteral("éèü ké"));
    }

    // A symbolic link in the file's place is neither followed for reading
    // nor written through, nor replaced.
    void symbolicLinkIsRefused()
    {
        const QString path = freshPath();
        const QString folder = QFileInfo(path).path();
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        const QString target = m_tmp.filePath("elsewhere.ini");
        writeFile(target, kOldFile, 0644);
        QVERIFY(QFile::link(target, path));
        SecretStore store(path);
        QCOMPARE(store.read("MailPassword"), QString());
        QVERIFY2(store.lastError().contains("symbolic link"), qPrintable(store.lastError()));
        QVERIFY(!store.write("MailPassword", "new"));
        QVERIFY2(store.lastError().contains("symbolic link"), qPrintable(store.lastError()));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(readFile(target), kOldFile);
        QCOMPARE(modeOf(target), 0644);  // not tightened through the link either
    }

    // A symbolic link in the folder's place is not followed: nothing is read
    // or written where it points, nor is that folder's mode changed.
    void symbolicLinkFolderIsRefused()
    {
        const QString path = freshPath();
        const QString folder = QFileInfo(path).path();
        const QString elsewhere = m_tmp.filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
        writeFile(elsewhere + "/" + QFileInfo(path).fileName(), kOldFile, 0600);
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QVERIFY(QFile::link(elsewhere, folder));
        SecretStore store(path);
        QCOMPARE(store.read("MailPassword"), QString());
        QVERIFY2(store.lastError().contains("symbolic link"), qPrintable(store.lastError()));
        QVERIFY(!store.write("MailPassword", "new"));
        QVERIFY2(store.lastError().contains("symbolic link"), qPrintable(store.lastError()));
        QCOMPARE(readFile(elsewhere + "/" + QFileInfo(path).fileName()), kOldFile);
        QCOMPARE(modeOf(elsewhere), 0755);
    }

    // A file or folder that belongs to another user is refused (the test
    // must run as root to give one away).
    void anotherUsersFileIsRefused_data()
    {
        QTest::addColumn<bool>("folderToo");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }
    void anotherUsersFileIsRefused()
    {
        QFETCH(bool, folderToo);
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        const QString path = freshPath();
        const QString folder = QFileInfo(path).path();
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        writeFile(path, kOldFile, 0644);
        const uid_t nobody = 65534;
        QCOMPARE(::chown(QFile::encodeName(path).constData(), nobody, nobody), 0);
        if (folderToo)
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
        SecretStore store(path);
        QCOMPARE(store.read("MailPassword"), QString());
        QVERIFY2(store.lastError().contains("belongs to another user"), qPrintable(store.lastError()));
        QVERIFY(!store.write("MailPassword", "mine"));
        QVERIFY2(store.lastError().contains("belongs to another user"), qPrintable(store.lastError()));
        QCOMPARE(readFile(path), kOldFile);
        QCOMPARE(modeOf(path), 0644);
        // Our own folder is still made private; another user's is left alone.
        QCOMPARE(modeOf(folder), folderToo ? 0755 : 0700);
    }

    // Any name is one key of the file; names kept before stand as they were.
    void namesOfAnyKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("data source text") << "company/ODBC DSN=ACME";
        QTest::newRow("file text") << "company/DATABASE NAME=/data/a=b.db";
        QTest::newRow("section-like") << "[secrets]";
        QTest::newRow("comment-like") << ";x";
        QTest::newRow("percent") << "100%";
        QTest::newRow("spaces at the ends") << "  padded  ";
        QTest::newRow("line break") << "two\nlines";
    }
    void namesOfAnyKind()
    {
        QFETCH(QString, name);
        const QString path = freshPath();
        SecretStore store(path);
        QVERIFY(store.write("MailPassword", "plain"));
        QVERIFY(store.write(name, "odd"));
        QCOMPARE(SecretStore(path).read(name), QStringLiteral("odd"));
        QCOMPARE(SecretStore(path).read("MailPassword"), QStringLiteral("plain"));
        QVERIFY(readFile(path).contains("\nMailPassword="));
        QVERIFY(store.write(name, QString()));
        QCOMPARE(SecretStore(path).read(name), QString());
        QCOMPARE(SecretStore(path).read("MailPassword"), QStringLiteral("plain"));
    }

    // Removing a secret where no file is creates nothing.
    void removingFromNothingCreatesNothing()
    {
        const QString path = freshPath();
        SecretStore store(path);
        QVERIFY(store.write("MailPassword", QString()));
        QVERIFY(!QFileInfo::exists(QFileInfo(path).path()));
        QCOMPARE(store.read("MailPassword"), QString());
        QCOMPARE(store.lastError(), QString());
    }

    // The keyring first where it runs; the file where it does not; nowhere
    // when it refuses.
    void keyringOrFile_data()
    {
        QTest::addColumn<StandInKeyring::Mode>("mode");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("inKeyring");
        QTest::newRow("keyring runs") << StandInKeyring::Mode::Runs << true << true;
        QTest::newRow("no keyring") << StandInKeyring::Mode::Absent << true << false;
        QTest::newRow("keyring refuses") << StandInKeyring::Mode::Refuses << false << false;
    }
    void keyringOrFile()
    {
        QFETCH(StandInKeyring::Mode, mode);
        QFETCH(bool, kept);
        QFETCH(bool, inKeyring);
        const QString path = freshPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        writeFile(path, kOldFile, 0600);
        auto keyring = std::make_shared<StandInKeyring>(mode);
        SecretStore store(path, keyring);
        // A secret the file kept before is found whatever the keyring does.
        QCOMPARE(store.read("MailPassword"), QStringLiteral("pa55word"));
        QCOMPARE(store.write("MailPassword", "n3w"), kept);
        QCOMPARE(store.read("MailPassword"), kept ? QStringLiteral("n3w") : QStringLiteral("pa55word"));
        QCOMPARE(keyring->entries.value("MailPassword"), inKeyring ? QStringLiteral("n3w") : QString());
        // Kept in the keyring: the file holds no copy (the other line stays).
        const QByteArray file = readFile(path);
        QCOMPARE(file.contains("MailPassword="), !inKeyring);
        QVERIFY(file.contains("company/ACME="));
        QVERIFY(keyring->calls > 0);
        if (inKeyring) {
            QVERIFY(store.write("MailPassword", QString()));
            QVERIFY(keyring->entries.isEmpty());
            QCOMPARE(store.read("MailPassword"), QString());
        }
    }

    // The program's store: LARK_SECRETS_BACKEND=file, or no keyring
    // running, puts the secrets in $XDG_CONFIG_HOME/lark/secrets.ini.
    void programStoreUsesTheFileWithoutKeyring_data()
    {
        QTest::addColumn<QByteArray>("backend");
        QTest::newRow("forced file") << QByteArray("file");
        QTest::newRow("no session bus") << QByteArray();
    }
    void programStoreUsesTheFileWithoutKeyring()
    {
        QFETCH(QByteArray, backend);
        const QString config = m_tmp.filePath(QStringLiteral("config%1").arg(++m_case));
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        const QByteArray oldBackend = qgetenv("LARK_SECRETS_BACKEND");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        if (backend.isEmpty())
            qunsetenv("LARK_SECRETS_BACKEND");
        else
            qputenv("LARK_SECRETS_BACKEND", backend);
        SecretStore store;
        QCOMPARE(store.path(), config + QStringLiteral("/lark/secrets.ini"));
        const bool wrote = store.write("MailPassword", "pa55word");
        const QString read = SecretStore(store.path()).read("MailPassword");
        qputenv("XDG_CONFIG_HOME", oldConfig);
        qputenv("LARK_SECRETS_BACKEND", oldBackend);
        QVERIFY(wrote);
        QCOMPARE(read, QStringLiteral("pa55word"));
        QCOMPARE(modeOf(store.path()), 0600);
        if (backend.isEmpty())
            QVERIFY(!DesktopKeyring().present());
    }
};

QTEST_GUILESS_MAIN(TestSecrets)
#include "tst_secrets.moc"
