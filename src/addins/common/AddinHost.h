#pragma once
// The host side of the add-ins: the list of installed add-ins and their info
// files (in the program folder), and loading a library, calling its entry
// point and unloading it.
//
// The list file "addins" (ini form) has sections "1", "2", ... each with the
// key id; the list ends at the first section whose id is missing or empty.
// id names the add-in's info file (also in the program folder) and its menu
// item. The info file's [Info] section gives Group (the menu it goes in),
// Desc (its caption) and File (the library).
//
// Libraries are code, so they are loaded only from the installation folder
// (beside the programs, never the program folder a user can write) and only
// by a plain base name: "lkafs5", "lkafs5.so" or "lkafs5.dll" all mean
// <install folder>/lkafs5.so; a name with a folder in it is refused.

#include "addins/common/AddinContract.h"

#include <QString>

#include <optional>
#include <vector>

namespace lark::addins {

struct AddinEntry {
    QString id;     // the list's id: the info file and the menu item's name
    QString group;  // Group
    QString desc;   // Desc
    QString file;   // File; empty: the item does nothing
};

struct AddinList {
    std::vector<AddinEntry> entries;  // in list order; ids without an info file skipped
    QString error;                    // why the list stopped early, or empty
};

// Where the add-in list and info files are read: `programFolder` when it has
// a list file of its own, else the list installed with the suite (the
// "addins" folder beside the programs).
QString addinListFolder(const QString& programFolder);

// The add-ins listed in `programFolder`; empty when it has no list file. An
// id that cannot be a file name or a menu item's name (not letters, digits,
// "_" and "-") stops the list there with the reason in `error`.
AddinList readAddinList(const QString& programFolder);

// File from the info file of `id` (read again at each use, as the clerk's
// click may come long after the menu was built); nullopt when there is no
// such info file.
std::optional<QString> addinLibraryName(const QString& programFolder, const QString& id);

// The library file of a File value, or nullopt with the reason in *error.
std::optional<QString> libraryPath(const QString& installFolder, const QString& file, QString* error);

enum class AddinMode {
    Connection,    // callAddin with the connection text
    DatabaseFile,  // callAddinDAO with the database file path in double quotes
};

class AddinLoader {
public:
    // `installFolder`: where libraries are loaded from; by default the
    // folder of the running program.
    explicit AddinLoader(QString installFolder = {});

    const QString& installFolder() const { return m_folder; }

    // Loads the library (every symbol resolved at load), checks its contract
    // version, calls the entry point of `mode` with `owner` and `argument`,
    // and unloads it. Empty when the call was made and the library unloaded,
    // else the message for the user: the library missing or unloadable, an
    // entry point missing, a contract of another version. An add-in that
    // fails inside its call reports that itself.
    QString call(const QString& file, AddinMode mode, const LarkAddinOwner& owner, const QString& argument) const;

private:
    QString m_folder;
};

}  // namespace lark::addins
