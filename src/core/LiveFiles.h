#pragma once
// Files this process may hold open as a database.
//
// SQLite keeps its place among the programs sharing a company through POSIX
// advisory locks on the database file and its shared-memory file. Those
// locks belong to the process, not to a descriptor: closing ANY descriptor
// of the same file drops every lock the process holds on it, SQLite's
// included. The next program to close its last connection then sees no one
// else, checkpoints and deletes the write-ahead log from under us, and from
// then on the two programs write into logs the other cannot see.
//
// So nothing outside SQLite opens a file that SQLite may hold in this
// process. These functions answer the questions that used to need a
// descriptor of our own:
//   - heldHere: does this process have the file open (any descriptor on the
//     same inode: SQLite's, a library's, ours)? Found from /proc/self/fd by
//     `stat`, which opens nothing.
//   - head: a file's first bytes; a file held here is read through the
//     descriptor already open (pread, which neither moves nor closes it), any
//     other file through one of our own (closing it can drop no lock, since
//     this process holds none on a file it has no descriptor for).
//   - inputProblem: a file the user named as input (a rate file, a
//     spreadsheet, a key) is refused when this process holds it: it is a
//     database in use, never an input.

#include <QByteArray>
#include <QString>

#include <optional>

namespace lark::LiveFiles {

bool heldHere(const QString& path);

// The first `count` bytes (fewer when the file is shorter); nullopt when the
// file cannot be read.
std::optional<QByteArray> head(const QString& path, qint64 count);

// Empty when `path` may be opened as an input file; else the message for
// the user.
QString inputProblem(const QString& path);

}  // namespace lark::LiveFiles
