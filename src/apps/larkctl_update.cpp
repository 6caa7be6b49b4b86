// larkctl's update command:
//   update check [--url URL] [--forced]
//       fetches the update control file (the address of update.ini, or URL),
//       verifies its signature with the suite's built-in key, and when it
//       offers a newer version downloads and checks its files into update/
//       of the program folder. Prints each status line; exit 1 when the
//       file is missing, refused or a download fails.
//   update keygen --secret-file FILE
//       makes a release key pair: the secret half (hex) into FILE, a new
//       file readable by its owner only; prints the public half, which the
//       suite is built with (LARK_UPDATE_PUBLIC_KEY).
//   update sign CONTROL --secret-file FILE --out FILE
//       writes CONTROL signed with the secret key read from FILE (never
//       from the command line).
#include "CommandLine.h"
#include "core/LiveFiles.h"
#include "core/OutputFile.h"
#include "core/ProgramFolder.h"
#include "core/SecretStore.h"
#include "updates/UpdateCheck.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace lark::ctl {

namespace {

const char* const kUsage =
    "update command (check [--url URL] [--forced] | keygen --secret-file FILE | "
    "sign CONTROL --secret-file FILE --out FILE)";

int keygen(Options& o)
{
    const std::optional<QString> path = o.value("secret-file");
    o.done();
    if (!path)
        throw Usage(kUsage);
    if (const QString problem = OutputFile::commandLineRefusal(*path, false); !problem.isEmpty())
        throw Refused(problem);
    const auto keys = updates::generateSigningKeys();
    if (!keys)
        throw Refused(QStringLiteral("The signing library cannot start."));
    // Created here, never over an existing file, readable by the owner only.
    // opens-file: O_EXCL creates a new file, never an existing database
    const int fd = ::open(QFile::encodeName(*path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Refused(QStringLiteral("Cannot create %1: %2").arg(*path, QString::fromLocal8Bit(strerror(errno))));
    const QByteArray text = keys->secretKey.toHex() + '\n';
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    if (!written) {
        QFile::remove(*path);
        throw Refused(QStringLiteral("Cannot write %1.").arg(*path));
    }
    out(QStringLiteral("secret key: ") + *path);
    out(QStringLiteral("public key: ") + QString::fromLatin1(keys->publicKey.toHex()));
    return 0;
}

int sign(const QString& control, Options& o)
{
    const std::optional<QString> keyPath = o.value("secret-file");
    const std::optional<QString> target = o.value("out");
    const bool force = o.flag("force");
    o.done();
    if (!keyPath || !target)
        throw Usage(kUsage);
    checkOutputFile(*target, force);
    for (const QString& input : {*keyPath, control})
        if (const QString problem = LiveFiles::inputProblem(input); !problem.isEmpty())
            throw Refused(problem);
    // opens-file: the key and control files named on the command line, refused above when held here
    QFile keyFile(*keyPath);
    if (!keyFile.open(QIODevice::ReadOnly))
        throw Refused(QStringLiteral("Cannot read %1: %2").arg(*keyPath, keyFile.errorString()));
    const QByteArray secret = QByteArray::fromHex(keyFile.read(1024).trimmed());
    if (secret.size() != 64)
        throw Refused(QStringLiteral("%1 holds no signing key.").arg(*keyPath));
    // opens-file: the control file, refused above when held here
    QFile in(control);
    if (!in.open(QIODevice::ReadOnly))
        throw Refused(QStringLiteral("Cannot read %1: %2").arg(control, in.errorString()));
    const QByteArray signedText = updates::signControlFile(in.readAll(), secret);
    // opens-file: the output, checked by checkOutputFile (never a database or a file held here)
    QFile outFile(*target);
    if (!outFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || outFile.write(signedText) != signedText.size())
        throw Refused(QStringLiteral("Cannot write %1: %2").arg(*target, outFile.errorString()));
    out(QStringLiteral("signed: ") + *target);
    return 0;
}

}  // namespace

int updateCommand(const QStringList& words)
{
    if (!words.isEmpty() && words.first() == u"keygen") {
        Options o(words.mid(1));
        return keygen(o);
    }
    if (words.size() >= 2 && words.first() == u"sign") {
        Options o(words.mid(2));
        return sign(words.at(1), o);
    }
    if (words.isEmpty() || words.first() != u"check")
        throw Usage(kUsage);
    Options o(words.mid(1));
    const std::optional<QString> url = o.value("url");
    const bool forced = o.flag("forced");
    o.done();
    SecretStore secrets;
    const updates::UpdateSettings s =
        updates::UpdateSettings::load(ProgramFolder::file(QStringLiteral("update.ini")), secrets);
    updates::UpdateCheck::Options options;
    options.url = url ? updates::normaliseUrl(*url) : s.url;
    options.proxy = s.proxy;
    options.proxyUser = s.proxyUser;
    options.proxyPass = s.proxyPass;
    options.forced = forced;
    options.currentVersion = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral(LARK_VERSION)
                                                                            : QCoreApplication::applicationVersion();
    options.stagingFolder = ProgramFolder::file(QStringLiteral("update"));
    updates::UpdateCheck check(options);
    check.onStatus = [](const QString& text) { out(text); };
    const auto result = check.run();
    return result == updates::UpdateCheck::Result::UpToDate || result == updates::UpdateCheck::Result::Downloaded ? 0 : 1;
}

}  // namespace lark::ctl
