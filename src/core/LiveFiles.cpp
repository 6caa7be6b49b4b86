#include "core/LiveFiles.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace lark::LiveFiles {
namespace {

// The descriptors of this process open on the file `path` names.
std::vector<int> descriptorsOn(const QString& path)
{
    std::vector<int> found;
    struct stat target {};
    if (::stat(QFile::encodeName(path).constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return found;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return found;
    const int own = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(e->d_name, &end, 10);
        if (end == e->d_name || *end != '\0' || fd == own)
            continue;
        struct stat s {};
        if (::fstat(int(fd), &s) == 0 && s.st_dev == target.st_dev && s.st_ino == target.st_ino)
            found.push_back(int(fd));
    }
    ::closedir(dir);
    return found;
}

std::optional<QByteArray> preadHead(int fd, qint64 count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    qint64 got = 0;
    while (got < count) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(count - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

}  // namespace

bool heldHere(const QString& path) { return !descriptorsOn(path).empty(); }

std::optional<QByteArray> head(const QString& path, qint64 count)
{
    const std::vector<int> held = descriptorsOn(path);
    if (!held.empty()) {
        for (const int fd : held)
            if (auto bytes = preadHead(fd, count))
                return bytes;
        return std::nullopt;  // held write-only: not ours to read another way
    }
    // opens-file: held by no descriptor of this process, so closing ours drops no lock
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.read(count);
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

QString inputProblem(const QString& path)
{
    if (!heldHere(path))
        return {};
    return QStringLiteral("\"%1\" is open in this program as a database: it cannot be read as an input file.").arg(path);
}

}  // namespace lark::LiveFiles
