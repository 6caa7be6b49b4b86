#pragma once
// Files that belong together (a return's two lodgement files, a bank file
// with its archive) are put in place together or not at all.
//
// Each file is written in full under a temporary name beside its place and
// flushed to disk; only then do they take their names, one rename each. An
// earlier file of the same name is kept (a hard link) until every rename
// has been made, and put back when one fails, so a failure at any point
// leaves the earlier files as they were and nothing of the new ones. A
// kill between the renames (a few microseconds) can leave the new first
// file beside the old second one; never neither.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace lark::FileSet {

// Empty on success, else the reason for the user.
QString writeTogether(const std::vector<std::pair<QString, QByteArray>>& files);

}  // namespace lark::FileSet
