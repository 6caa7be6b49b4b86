#pragma once
// punch.ini in the program folder, section "general": the rounding choices
// the window starts with, the clock link, the empty rows made per day and the
// files "Pull T&&A Database" copied last. The database passwords the file may
// still carry (DBPass, DBPass2) are not used: passwords come from the data
// source layer.

#include "core/IniFile.h"
#include "punch/PunchRules.h"

namespace lark::punch {

struct PunchSettings {
    Rounding rounding;
    bool clockLink = false;  // tacomlink
    int rowsPerDay = 1;      // Transperday, 0 to 4
    QString sourceFile;      // srctadb
    QString targetFile;      // desttadb

    static QString defaultPath();  // punch.ini in the program folder
    static PunchSettings read(const IniFile& ini);
    // Writes Transperday, srctadb and desttadb (the keys the program keeps).
    void writeKept(IniFile& ini) const;
};

// The rows-per-day box takes 0 to 4.
inline bool rowsPerDayAllowed(int n) { return n >= 0 && n <= 4; }
inline const QString kRowsPerDayRange = QStringLiteral("Invalid Range (0-4) !");

}  // namespace lark::punch
