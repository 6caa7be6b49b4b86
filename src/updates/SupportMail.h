#pragma once
// Sending the company's payroll database to the maker's support address:
// a consistent copy of the database (SQLite: the backup API; PostgreSQL:
// pg_dump, which reads one snapshot, in its custom format) packed into a
// password-protected zip archive, handed to the desktop mail client with
// xdg-email (started with an argument list, no shell). The archive waits in
// a folder private to the user until the mail program has read it: it is
// removed at once when the mail client refused it, else by a later send
// once it is older than a week. The archive password is a
// protected setting (the secret store) whose default is the maker's word;
// it never appears on a command line. The database itself is never changed.

#include "core/SecretStore.h"
#include "database/Database.h"

#include <QDateTime>
#include <QString>

namespace lark::updates {

inline constexpr const char* kSupportAddress = "support@corvane.com.mt";
inline constexpr const char* kSupportArchivePasswordSecret = "SupportArchivePassword";

// The stored archive password, else the maker's default word.
QString supportArchivePassword(const SecretStore& secrets);

struct SupportMailOptions {
    QString mailer = QStringLiteral("xdg-email");  // found on PATH
    QString pgDump = QStringLiteral("pg_dump");
    QString address = QString::fromLatin1(kSupportAddress);
    int mailerTimeoutMs = 120000;
    // Where the archives wait; empty: the user's cache folder, lark/support.
    QString archiveFolder;
    int keepDays = 7;
};

// The mail's body, as the maker's support team reads it.
QString supportMailBody(const QDateTime& now, const QString& connectionText);

// Sends the database at `location`; `connectionText` is the company's
// connection text ("ODBC DSN=..." or "DATABASE NAME=..."), quoted in the
// body. Messages go through prompter(); true when the mail client took the
// mail.
bool sendDatabaseToSupport(const db::ConnectionSpec& location, const QString& connectionText,
                           const SecretStore& secrets, const SupportMailOptions& options = {});

}  // namespace lark::updates
