#include "addins/drcr/FileJob.h"

#include "core/OutputFile.h"
#include "core/PasswordZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace lark::drcr {

namespace {

void fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// A hidden name beside `path` that no other job uses.
QString temporaryBeside(const QString& path)
{
    const QFileInfo fi(path);
    for (;;) {
        const QString candidate = fi.dir().filePath(QStringLiteral(".%1.lark-%2")
                                                        .arg(fi.fileName())
                                                        .arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                             QLatin1Char('0')));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

// Flushes a written file to the disk, so that a crash after the rename
// cannot leave an empty file under the real name.
bool syncFile(const QString& path)
{
    // opens-file: a temporary file this job has just written, never a database
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void syncFolder(const QString& folder)
{
    // opens-file: a folder (O_DIRECTORY), never a database
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool writeBytes(const QString& temp, const QString& shownPath, const QByteArray& bytes, QString* error)
{
// opens-file: a new temporary file (NewOnly), never an existing one
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(error, QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(shownPath), f.errorString()));
        return false;
    }
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    const QString why = f.errorString();
    f.close();
    if (!written || f.error() != QFileDevice::NoError) {
        fail(error, QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(shownPath), why));
        return false;
    }
    return true;
}

}  // namespace

FileJob::FileJob(QString folder) : m_folder(std::move(folder)) {}

void FileJob::addFile(const QString& name, QByteArray bytes)
{
    Part p;
    p.name = name;
    p.bytes = std::move(bytes);
    m_parts.push_back(std::move(p));
}

void FileJob::addArchive(const QString& name, std::vector<std::pair<QString, QByteArray>> entries, QString password)
{
    Part p;
    p.name = name;
    p.archive = true;
    p.entries = std::move(entries);
    p.password = std::move(password);
    m_parts.push_back(std::move(p));
}

void FileJob::retire(const QString& name) { m_retired << name; }

QString FileJob::path(const QString& name) const { return QDir(m_folder).filePath(name); }

QStringList FileJob::paths() const
{
    QStringList out;
    for (const Part& p : m_parts)
        out << path(p.name);
    return out;
}

QString FileJob::refusal() const
{
    QStringList all = paths();
    for (const QString& name : m_retired)
        all << path(name);
    for (const QString& p : all) {
        const OutputFile::Verdict v = OutputFile::check(p);
        if (v.status == OutputFile::Status::Refused)
            return v.reason;
    }
    return {};
}

QStringList FileJob::existing() const
{
    QStringList out;
    QStringList all = paths();
    for (const QString& name : m_retired)
        all << path(name);
    for (const QString& p : all)
        if (QFileInfo::exists(p) || QFileInfo(p).isSymLink())
            out << p;
    return out;
}

bool FileJob::commit(QString* error)
{
    if (const QString why = refusal(); !why.isEmpty()) {
        fail(error, why);
        return false;
    }
    if (!QFileInfo(m_folder).isDir()) {
        fail(error, QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(m_folder)));
        return false;
    }
    QStringList temps;
    auto discard = [&temps] {
        for (const QString& t : temps)
            QFile::remove(t);
    };
    for (const Part& p : m_parts) {
        const QString final = path(p.name);
        const QString temp = temporaryBeside(final);
        temps << temp;
        const bool ok = p.archive ? zip::writeArchive(temp, p.entries, p.password, error)
                                  : writeBytes(temp, final, p.bytes, error);
        if (!ok) {
            if (error)
                error->replace(QDir::toNativeSeparators(temp), QDir::toNativeSeparators(final));
            discard();
            return false;
        }
        if (!syncFile(temp)) {
            fail(error, QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(final),
                                                                 QString::fromLocal8Bit(std::strerror(errno))));
            discard();
            return false;
        }
    }
    // Every file is complete: put them in place.
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        const QString final = path(m_parts[i].name);
        if (std::rename(QFile::encodeName(temps[qsizetype(i)]).constData(), QFile::encodeName(final).constData()) != 0) {
            fail(error, QStringLiteral("Cannot put %1 in place: %2")
                            .arg(QDir::toNativeSeparators(final), QString::fromLocal8Bit(std::strerror(errno))));
            discard();
            return false;
        }
    }
    for (const QString& name : m_retired)
        QFile::remove(path(name));
    syncFolder(m_folder);
    return true;
}

}  // namespace lark::drcr
