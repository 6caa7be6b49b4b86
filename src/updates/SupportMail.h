#pragma once
// Sending the company's payroll database to the maker's support address:
// a consistent copy of the database (SQLite: the backup API; PostgreSQL:
// pg_dump, which reads one snapshot, in its custom format) packed into a
// password-protected zip archive in a private temporary folder, handed to
// the desktop mail client with xdg-email (started with an argument list, no
// shell), and removed afterwards in every case. The archive password is a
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
