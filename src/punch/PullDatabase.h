#pragma once
// "Pull T&&A Database": a copy of the attendance database file. The copy is
// one consistent snapshot taken with SQLite's backup API, also while the
// attendance system writes to the file, never a raw copy of an open file.

#include <QString>

namespace lark::punch {

inline const QString kSameFiles = QStringLiteral("Source and Destination cannot be the same !");
// The file dialogs' captions when the kept source or destination is not taken.
inline const QString kChooseSourceCaption = QStringLiteral("Unkown SOURCE -  Please Select Source Database file !");
inline const QString kChooseTargetCaption =
    QStringLiteral("Unkown DESTINATION -  Please Select Target Database file !");

// True when both paths name the same file (after making them absolute and
// resolving links).
bool sameFile(const QString& a, const QString& b);

// Copies `source` over `target`; empty on success, else the reason. A failed
// copy leaves `target` as it was.
QString pullDatabase(const QString& source, const QString& target);

}  // namespace lark::punch
