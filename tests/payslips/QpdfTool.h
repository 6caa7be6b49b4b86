#pragma once
// The qpdf tool as the outside judge of a protected payslip: what it says of
// the PDF's protection, and the PDF opened with a password. The password is
// handed over on qpdf's standard input (--password-file=-), never on its
// command line.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace lark::test {

struct QpdfResult {
    int exitCode = -1;
    QString output;  // standard output and error
};

// Runs qpdf with `args`, `password` (when given) on its standard input.
inline QpdfResult runQpdf(const QStringList& args, const std::optional<QString>& password)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList all;
    if (password)
        all << QStringLiteral("--password-file=-");
    all << args;
    p.start(QStringLiteral("qpdf"), all);
    if (password)
        p.write(password->toUtf8() + '\n');
    p.closeWriteChannel();
    QpdfResult r;
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// The PDF `pdf` kept in `dir` under `name`, for the tools to read.
inline QString keepPdf(const QTemporaryDir& dir, const QString& name, const QByteArray& pdf)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // opens-file: a test's own PDF in its temporary folder
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return {};
    return path;
}

}  // namespace lark::test
