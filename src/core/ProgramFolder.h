#pragma once
// The program folder: where larkset.ini, the db/ folder and the data files
// live. It is $LARK_HOME when set, else the current directory when the program
// started. Code (add-ins, companion programs) is never loaded from here but
// from the installation folder beside the executable.

#include <QString>

namespace lark::ProgramFolder {

// Fixes the folder once, at start (main() calls it before anything changes
// the current directory). `overridePath` (e.g. larkctl --home) wins when set.
void init(const QString& overridePath = {});

// The folder; init() is run with no override on first use if nobody did.
QString path();

// `relative` under the program folder ("db/larkc.db"); an absolute path is
// returned as it is.
QString file(const QString& relative);

}  // namespace lark::ProgramFolder
