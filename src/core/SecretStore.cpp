#include "core/SecretStore.h"

#include "core/DesktopKeyring.h"
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lark {
namespace {

const QString kSection = QStringLiteral("secrets");

// A file descriptor closed when it goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(Fd&& o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    Fd& operator=(Fd&& o) noexcept
    {
        std::swap(m_fd, o.m_fd);
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now, for the caller that must know whether closing failed.
    bool close()
    {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd = -1;
};

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The folder of the secrets file, opened, ours and of mode 0700 (tightened
// when looser). Invalid with `error` empty when it does not exist and
// `create` is not set.
Fd openFolder(const QString& folder, bool create, QString& error)
{
    const QByteArray native = QFile::encodeName(folder);
    if (create) {
        // The parents (~/.config) as any program makes them; the folder
        // itself is 0700 from the start.
        QDir().mkpath(QFileInfo(folder).path());
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
            error = QStringLiteral("Cannot create the folder %1: %2").arg(folder, systemError());
            return {};
        }
    }
    // A folder that is a symbolic link is refused like a file that is one:
    // the secrets would go wherever the link points.
    // opens-file: a folder (O_DIRECTORY), never a database
    Fd fd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        const int why = errno;
        struct stat link {};
        if (::lstat(native.constData(), &link) == 0 && S_ISLNK(link.st_mode))
            error = QStringLiteral("The folder %1 is a symbolic link: the secrets are not kept there.").arg(folder);
        else if (why != ENOENT || create)
            error = QStringLiteral("Cannot open the folder %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(why)));
        return {};
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = QStringLiteral("Cannot read the folder %1: %2").arg(folder, systemError());
        return {};
    }
    if (st.st_uid != ::geteuid()) {
        error = QStringLiteral("The folder %1 belongs to another user: the secrets are not kept there.").arg(folder);
        return {};
    }
    if ((st.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0) {
        error = QStringLiteral("Cannot make the folder %1 private (mode 0700): %2").arg(folder, systemError());
        return {};
    }
    return fd;
}

// The secrets file in its folder, opened for reading: a plain file of ours,
// tightened to 0600 before anything is read when others could read it.
// Invalid with `error` empty when there is no file.
Fd openSecrets(int folder, const QString& path, QString& error)
{
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    // O_NOFOLLOW: a symbolic link is refused, not followed; O_NONBLOCK: a
    // pipe put in its place does not hang the open.
    Fd fd(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ELOOP)
            error = QStringLiteral("The secrets file %1 is a symbolic link: it is neither read nor written.").arg(path);
        else if (errno != ENOENT)
            error = QStringLiteral("Cannot open the secrets file %1: %2").arg(path, systemError());
        return {};
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = QStringLiteral("Cannot read the secrets file %1: %2").arg(path, systemError());
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = QStringLiteral("The secrets file %1 is not a plain file: it is neither read nor written.").arg(path);
        return {};
    }
    if (st.st_uid != ::geteuid()) {
        error = QStringLiteral("The secrets file %1 belongs to another user: it is neither read nor written.").arg(path);
        return {};
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0) {
        error = QStringLiteral("Cannot make the secrets file %1 private (mode 0600): %2").arg(path, systemError());
        return {};
    }
    return fd;
}

bool readAll(int fd, QByteArray& out)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        out.append(buffer, n);
    }
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += n;
    }
    return true;
}

// Reads the file (when there is one) through checked descriptors. False
// with `error` set when the file is refused or cannot be read.
bool loadSecrets(int folder, const QString& path, IniFile& ini, QString& error)
{
    const Fd fd = openSecrets(folder, path, error);
    if (!fd.valid())
        return error.isEmpty();
    QByteArray bytes;
    if (!readAll(fd.get(), bytes)) {
        error = QStringLiteral("Cannot read the secrets file %1: %2").arg(path, systemError());
        return false;
    }
    ini.loadBytes(bytes);
    return true;
}

// Replaces the file with `bytes`: a temporary file beside it, created with
// mode 0600 (O_EXCL, never an existing file or link), written, flushed to
// disk and renamed over the file.
bool replaceSecrets(int folder, const QString& path, const QByteArray& bytes, QString& error)
{
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    QByteArray temporary;
    Fd fd;
    for (int attempt = 0; attempt < 16 && !fd.valid(); ++attempt) {
        temporary = '.' + name + '.' + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
        fd = Fd(::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid() && errno != EEXIST)
            break;
    }
    if (!fd.valid()) {
        error = QStringLiteral("Cannot create a file beside %1: %2").arg(path, systemError());
        return false;
    }
    // The umask may have taken the owner's bits away; it never adds any.
    bool ok = ::fchmod(fd.get(), 0600) == 0 && writeAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && ::renameat(folder, temporary.constData(), folder, name.constData()) == 0;
    if (!ok) {
        error = QStringLiteral("Cannot write the secrets file %1: %2").arg(path, systemError());
        ::unlinkat(folder, temporary.constData(), 0);
        return false;
    }
    ::fsync(folder);  // the rename itself reaches the disk
    return true;
}

// The key of a secret in the file: its name, with "%", "=", "[", "]", ";",
// control characters and spaces at either end written as %XX, so that any
// name is one key of the line format (names without them, as every name
// kept before, stand as they are).
QString fileKey(const QString& name)
{
    qsizetype begin = 0;
    while (begin < name.size() && name.at(begin).isSpace())
        ++begin;
    qsizetype end = name.size();
    while (end > begin && name.at(end - 1).isSpace())
        --end;
    QString key;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool escape = c.unicode() < 0x20 || c == u'%' || c == u'=' || c == u'[' || c == u']' || c == u';' ||
                            c == QChar(0x7f) || i < begin || i >= end;
        if (!escape) {
            key += c;
            continue;
        }
        for (const char byte : QString(c).toUtf8())
            key += u'%' + QString::number(uchar(byte), 16).rightJustified(2, u'0').toUpper();
    }
    return key;
}

}  // namespace

SecretStore::SecretStore() : m_path(defaultPath())
{
    if (qEnvironmentVariable("LARK_SECRETS_BACKEND").compare(u"file", Qt::CaseInsensitive) != 0)
        m_keyring = DesktopKeyring::shared();
}

SecretStore::SecretStore(const QString& path) : m_path(path) {}

SecretStore::SecretStore(const QString& path, std::shared_ptr<Keyring> keyring)
    : m_path(path), m_keyring(std::move(keyring))
{
}

QString SecretStore::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/lark/secrets.ini");
}

QString SecretStore::read(const QString& name) const
{
    m_error.clear();
    if (name.isEmpty()) {
        m_error = QStringLiteral("A secret needs a name.");
        return {};
    }
    if (m_keyring) {
        QString secret;
        if (m_keyring->read(name, secret) == Keyring::Result::Done)
            return secret;
        // Not there, or no keyring: the file may hold it (kept before a
        // keyring ran, or while none does).
    }
    return readFile(name);
}

bool SecretStore::write(const QString& name, const QString& secret)
{
    m_error.clear();
    if (name.isEmpty()) {
        m_error = QStringLiteral("A secret needs a name.");
        return false;
    }
    if (m_keyring) {
        switch (secret.isEmpty() ? m_keyring->remove(name) : m_keyring->write(name, secret)) {
        case Keyring::Result::Done:
        case Keyring::Result::NotFound:
            // The keyring holds it now (or nothing): the file keeps no copy.
            if (!writeFile(name, QString()))
                qWarning("%s", qPrintable(m_error));
            m_error.clear();
            return true;
        case Keyring::Result::Refused:
            m_error = QStringLiteral("The desktop keyring refused to keep the secret %1.").arg(name);
            return false;
        case Keyring::Result::Unavailable:
            break;
        }
    }
    return writeFile(name, secret);
}

QString SecretStore::readFile(const QString& name) const
{
    const Fd folder = openFolder(QFileInfo(m_path).absolutePath(), false, m_error);
    IniFile ini;
    if (!folder.valid() || !loadSecrets(folder.get(), m_path, ini, m_error)) {
        if (!m_error.isEmpty())  // refused, not merely missing
            qWarning("%s", qPrintable(m_error));
        return {};
    }
    const QString stored = ini.readString(kSection, fileKey(name));
    return QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()));
}

bool SecretStore::writeFile(const QString& name, const QString& secret)
{
    const bool removing = secret.isEmpty();
    const Fd folder = openFolder(QFileInfo(m_path).absolutePath(), !removing, m_error);
    if (!folder.valid())
        return m_error.isEmpty();  // removing from a folder that is not there
    // One writer at a time changes the file (another program of the suite).
    ::flock(folder.get(), LOCK_EX);
    IniFile ini;
    if (!loadSecrets(folder.get(), m_path, ini, m_error))
        return false;
    if (removing) {
        if (!ini.hasKey(kSection, fileKey(name)))
            return true;
        ini.deleteKey(kSection, fileKey(name));
    } else {  // base64 keeps any character safe in the line format; it is no protection
        ini.writeString(kSection, fileKey(name), QString::fromLatin1(secret.toUtf8().toBase64()));
    }
    return replaceSecrets(folder.get(), m_path, ini.toText().toUtf8(), m_error);
}

}  // namespace lark
