#pragma once
// Password-protected zip archives written and read in-process (libzip): the
// files stored (not compressed) under their own names with the traditional
// PKWARE encryption, which every zip tool and mail recipient can open. The
// password never leaves the process (no command line, no log).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace lark::zip {

// Writes a new archive at `path` (which must not exist) from `entries`
// (name, bytes). On failure nothing is left at `path` and *error says why.
bool writeArchive(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries,
                  const QString& password, QString* error);

// Writes `archive` (through a temporary file in its folder, put in place
// by one rename) from `files`, then removes the files. On failure the files
// stay where they were, no archive is left behind and *error says why.
bool packArchive(const QString& archive, const QStringList& files, const QString& password, QString* error);

// The archive's entries by name, decrypted with `password`; nullopt with
// *error when it cannot be read (a wrong password among the causes).
std::optional<std::map<QString, QByteArray>> readArchive(const QString& archive, const QString& password,
                                                         QString* error);

}  // namespace lark::zip
