#include "updates/SupportMail.h"

#include "core/PasswordZip.h"
#include "core/Prompter.h"
#include "database/SqliteBackup.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace lark::updates {

namespace {

const char* const kDefaultArchivePassword = "qmt580317";

// pg_dump of a PostgreSQL database into `file`; empty on success, else why.
// The password comes from ~/.pgpass, as for every connection of the suite.
QString dumpPostgres(const db::ConnectionSpec& location, const QString& file, const QString& pgDump)
{
    QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file=") + file};
    if (!location.host.isEmpty())
        args << QStringLiteral("--host=") + location.host;
    if (location.port > 0)
        args << QStringLiteral("--port=") + QString::number(location.port);
    if (!location.user.isEmpty())
        args << QStringLiteral("--username=") + location.user;
    args << QStringLiteral("--no-password") << QStringLiteral("--dbname=") + location.database;
    QProcess p;
    p.start(pgDump, args);
    if (!p.waitForStarted())
        return QStringLiteral("%1 could not be started: %2").arg(pgDump, p.errorString());
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return {};
}

// The folder the archives wait in for the mail program: private to the user
// (mode 0700), with the archives of earlier sends older than `keepDays`
// removed. Empty when it cannot be made private.
QString outbox(const SupportMailOptions& options)
{
    const QString folder = options.archiveFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                                     QStringLiteral("/lark/support")
                               : options.archiveFolder;
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    const QDateTime cutoff = QDateTime::currentDateTime().addDays(-options.keepDays);
    for (const QFileInfo& old : QDir(folder).entryInfoList({QStringLiteral("lark-*.zip")}, QDir::Files))
        if (old.lastModified() < cutoff)
            QFile::remove(old.absoluteFilePath());
    return folder;
}

}  // namespace

QString supportArchivePassword(const SecretStore& secrets)
{
    const QString kept = secrets.read(QString::fromLatin1(kSupportArchivePasswordSecret));
    return kept.isEmpty() ? QString::fromLatin1(kDefaultArchivePassword) : kept;
}

QString supportMailBody(const QDateTime& now, const QString& connectionText)
{
    return QStringLiteral("Attention: Corvane Support Team, \r\rDate/Time: ") + now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
           QStringLiteral("\r\r") + QStringLiteral("Please find attached lark Data File. [") + connectionText +
           QStringLiteral("]") + QStringLiteral("\r\r") + QStringLiteral("Kind Regards,") + QStringLiteral("\r\r") +
           QStringLiteral("The Client");
}

bool sendDatabaseToSupport(const db::ConnectionSpec& location, const QString& connectionText,
                           const SecretStore& secrets, const SupportMailOptions& options)
{
    Prompter& ask = prompter();
    const bool sqlite = location.backend == db::Backend::SQLite;
    if (sqlite) {
        const QString folder = QFileInfo(location.database).absolutePath();
        if (!QFileInfo(folder).isDir() || !QFileInfo(location.database).isFile()) {
            ask.error(QDir::toNativeSeparators(folder) + QStringLiteral("\r\r") + QStringLiteral("Source Directory not Found !"));
            return false;
        }
    }
    // The copy is made in a private temporary folder removed when this
    // function ends, whatever happens. The archive outlives it: xdg-email
    // returns as soon as it has handed the mail over, and many mail programs
    // read the attachment only when the mail is sent.
    QTemporaryDir work;
    const QString folder = outbox(options);
    if (!work.isValid() || folder.isEmpty()) {
        ask.error(QStringLiteral("LARK was unable to create the attachment file.\r\r") +
                  (work.isValid() ? QStringLiteral("The folder %1 cannot be made private to you.").arg(folder)
                                  : work.errorString()));
        return false;
    }
    const QString copy = work.filePath(sqlite ? QStringLiteral("lark.vlx") : QStringLiteral("lark.dump"));
    const QString archive = QDir(folder).filePath(
        QStringLiteral("lark-%1.zip").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"))));
    const QString problem = sqlite ? db::backupSqliteFile(location.database, copy)
                                   : dumpPostgres(location, copy, options.pgDump);
    QString zipError;
    if (!problem.isEmpty() ||
        !zip::packArchive(archive, {copy}, supportArchivePassword(secrets), &zipError) || !QFileInfo::exists(archive)) {
        ask.error(QStringLiteral("LARK was unable to create the attachment file.\r\rThe problem may be caused due to "
                                 "insufficient Operating System User Rights !\r\rPlease check with your IT "
                                 "Administrator.") +
                  QStringLiteral("\r\r") + (problem.isEmpty() ? zipError : problem));
        return false;
    }
    ask.information(QStringLiteral("The application database is about to be sent to Corvane Support (%1).\r\r"
                                   "Pressing OK approves sending it. Please check your Sent Items folder afterwards "
                                   "to make sure that the e-mail was sent.")
                        .arg(options.address));
    const QString body = supportMailBody(QDateTime::currentDateTime(), connectionText);
    // xdg-email takes the body with real line breaks.
    QString mailBody = body;
    mailBody.replace(u'\r', u'\n');
    QProcess mailer;
    mailer.start(options.mailer, {QStringLiteral("--subject"), QStringLiteral("Emailing LARK Database"),
                                  QStringLiteral("--body"), mailBody, QStringLiteral("--attach"), archive,
                                  options.address});
    QString error;
    if (!mailer.waitForStarted())
        error = QStringLiteral("%1 could not be started: %2").arg(options.mailer, mailer.errorString());
    else if (!mailer.waitForFinished(options.mailerTimeoutMs))
        error = QStringLiteral("%1 did not finish.").arg(options.mailer);
    else if (mailer.exitStatus() != QProcess::NormalExit || mailer.exitCode() != 0)
        error = QStringLiteral("%1 ended with code %2. %3")
                    .arg(options.mailer)
                    .arg(mailer.exitCode())
                    .arg(QString::fromLocal8Bit(mailer.readAllStandardError()).trimmed());
    if (mailer.state() != QProcess::NotRunning) {
        mailer.kill();
        mailer.waitForFinished();
    }
    if (!error.isEmpty()) {
        QFile::remove(archive);
        ask.error(QStringLiteral("Error sending this e-mail:\r") + body + QStringLiteral("\r\r") + error);
        return false;
    }
    return true;
}

}  // namespace lark::updates
