#pragma once
// The archive the bank's software takes in: the detail and header files
// stored (not compressed) in one zip archive under their own names, with
// the traditional PKWARE encryption and the employer's archive password.
// The files are moved into it: once the archive is complete they are
// removed, as the bank wants the archive alone.
//
// The password is a protected setting: it lives in the suite's secret
// store (never in drs.ini, on a command line or in a log); until the clerk
// sets one, the fixed default word stands.

#include "core/SecretStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace lark::drcr {

// The name the password is kept under in the secret store.
inline constexpr const char* kArchivePasswordSecret = "DirectCreditsArchivePassword";

// The stored password, else the default word.
QString archivePassword(const SecretStore& secrets);
// The password kept in the secret store; empty when none was kept.
QString keptArchivePassword(const SecretStore& secrets);
// Stores `password` (an empty one brings the default back); false with the
// reason in *error.
bool setArchivePassword(SecretStore& secrets, const QString& password, QString* error);

// Writes `archive` (through a temporary file in its folder, put in place
// by one rename) from `files`, then removes the files. On failure the files
// stay where they were, no archive is left behind and *error says why.
bool packArchive(const QString& archive, const QStringList& files, const QString& password, QString* error);

// The archive's entries by name, decrypted with `password`; nullopt with
// *error when it cannot be read (a wrong password among the causes).
std::optional<std::map<QString, QByteArray>> readArchive(const QString& archive, const QString& password,
                                                         QString* error);

}  // namespace lark::drcr
