#include "core/FileSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace lark::FileSet {
namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Writes `bytes` to the new file `path` and flushes it to the disk.
QString writeNew(const QString& path, const QByteArray& bytes)
{
    // opens-file: a new temporary file (NewOnly), never an existing one
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QStringLiteral("Cannot write %1: %2").arg(path, f.errorString());
    const bool written = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
    const QString why = f.errorString();
    f.close();
    if (!written || f.error() != QFileDevice::NoError) {
        QFile::remove(path);
        return QStringLiteral("Cannot write %1: %2").arg(path, why);
    }
    return {};
}

void syncFolder(const QString& file)
{
    // opens-file: a folder (O_DIRECTORY), never a database
    const int fd = ::open(native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

QString writeTogether(const std::vector<std::pair<QString, QByteArray>>& files)
{
    const QString tag = QString::number(QCoreApplication::applicationPid());
    struct Place {
        QString path, temporary, kept;
        bool placed = false;
    };
    std::vector<Place> places;
    for (const auto& [path, bytes] : files)
        places.push_back({path, path + QStringLiteral(".part-") + tag, path + QStringLiteral(".prev-") + tag});
    auto removeTemporaries = [&] {
        for (const Place& p : places)
            QFile::remove(p.temporary);
    };
    for (std::size_t i = 0; i < places.size(); ++i) {
        QFile::remove(places[i].temporary);  // left by a killed writer of the same process id
        if (const QString why = writeNew(places[i].temporary, files[i].second); !why.isEmpty()) {
            removeTemporaries();
            return why;
        }
    }
    // The earlier files stay reachable under a second name until the end.
    for (Place& p : places) {
        QFile::remove(p.kept);
        if (QFileInfo(p.path).isFile() && ::link(native(p.path).constData(), native(p.kept).constData()) != 0) {
            for (const Place& q : places)
                QFile::remove(q.kept);
            removeTemporaries();
            return QStringLiteral("Cannot keep the earlier %1 while the new one is written.").arg(p.path);
        }
    }
    QString failure;
    for (Place& p : places) {
        if (std::rename(native(p.temporary).constData(), native(p.path).constData()) != 0) {
            failure = QStringLiteral("%1 cannot take its name.").arg(p.path);
            break;
        }
        p.placed = true;
    }
    if (!failure.isEmpty()) {
        // Every file back as it was.
        for (const Place& p : places) {
            if (!p.placed)
                continue;
            if (QFileInfo::exists(p.kept))
                std::rename(native(p.kept).constData(), native(p.path).constData());
            else
                QFile::remove(p.path);
        }
        removeTemporaries();
    }
    for (const Place& p : places)
        QFile::remove(p.kept);
    if (!places.empty())
        syncFolder(places.front().path);
    return failure;
}

}  // namespace lark::FileSet
