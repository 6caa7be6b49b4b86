#pragma once
// Small file helpers of the tests: files of the source tree, writing a
// fixture file, reading a file back, and a file's hash, to show that
// something left it as it was.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace lark::test {

// A file of the source tree (fixtures, shipped data), wherever the test runs
// from: LARK_SOURCE_DIR when set, else the tree the test was built from.
inline QString sourceFile(const QString& relative)
{
    QString top = qEnvironmentVariable("LARK_SOURCE_DIR");
    if (top.isEmpty())
        top = QStringLiteral(LARK_SOURCE_TREE);
    return QDir(top).filePath(relative);
}

// Writes `bytes` to `path`, making its folder; a test cannot go on without it.
inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// The bytes of a file; empty when it cannot be read.
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// SHA-256 of a file's bytes; empty when it cannot be read.
inline QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace lark::test
