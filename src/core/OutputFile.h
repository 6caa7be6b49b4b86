#pragma once
// The files the suite writes for its user (reports, exports, templates)
// never replace a database. Before a file is written its path is checked:
//   - refused: a folder; an existing SQLite database (or the write-ahead
//     log, shared-memory or journal file beside one); a file this program
//     has open; anything inside the program's db folder, where the
//     companies' databases live, or in a folder holding a company's
//     database elsewhere; the suite's settings (the program folder's .ini
//     files, the per-user lark configuration folder). Nothing here opens a descriptor of its own
//     on a file this program holds (core/LiveFiles.h). Paths are
//     compared after `..` and symbolic links are resolved, so neither gets
//     round the check.
//   - to be confirmed: any other existing file (larkctl takes --force, a
//     window asks).
//   - free: a file that does not exist yet.

#include <QString>

#include <optional>

namespace lark::OutputFile {

enum class Status { Free, Existing, Refused };

struct Verdict {
    Status status = Status::Free;
    QString path;     // the path as given
    QString reason;   // Refused: why, as a message for the user
};

// What writing `path` would do; reads the file system, changes nothing.
Verdict check(const QString& path);

// True when SQLite reads `path` as a database (core/SqliteProbe.h): never
// through a descriptor of our own on a file this process may hold.
bool isSqliteDatabase(const QString& path);

// The message a command line gives for `path`: empty when it may be
// written (new, or existing and `force` given), else the refusal or
// "... already exists; give --force to replace it."
QString commandLineRefusal(const QString& path, bool force);

// The question asked before an existing file is replaced.
QString replaceQuestion(const QString& path);

// Asks through the Prompter for a file to save to, as a window does: the
// prompter's file choice in save mode, `suffix` added when the name typed
// has none. A refused path is explained and the choice is offered again;
// an existing file is replaced only when the user agreed (the save dialog
// asks about the name as chosen; a name that gained the suffix is asked
// about here). nullopt when the user cancels.
std::optional<QString> chooseForSaving(const QString& caption, const QString& startPath, const QString& filter,
                                       const QString& suffix);

// The folder a window's save starts in: the folder the user last saved a
// file to (remembered per user, in $XDG_CONFIG_HOME/lark/folders.ini), else
// his documents folder, else his home.
QString saveFolder();
// Remembers the folder of `savedFile` for the next save.
void rememberSaveFolder(const QString& savedFile);
// What the user is told after a file was written: "The file was saved as " +
// the full path.
QString savedMessage(const QString& path);

}  // namespace lark::OutputFile
