#include "punch/PunchSettings.h"

#include "core/ProgramFolder.h"

namespace lark::punch {
namespace {

const QString kSection = QStringLiteral("general");

QString mode(const IniFile& ini, const char* key)
{
    return ini.readString(kSection, QLatin1String(key), kNearest).trimmed();
}

}  // namespace

QString PunchSettings::defaultPath() { return ProgramFolder::file(QStringLiteral("punch.ini")); }

PunchSettings PunchSettings::read(const IniFile& ini)
{
    PunchSettings s;
    s.rounding.inMode = mode(ini, "RoundIn");
    s.rounding.inStep = ini.readInteger(kSection, QStringLiteral("RoundInMin"), 1);
    s.rounding.outMode = mode(ini, "RoundOut");
    s.rounding.outStep = ini.readInteger(kSection, QStringLiteral("RoundOutMin"), 1);
    s.rounding.hoursMode = mode(ini, "RoundHrs");
    s.rounding.hoursStep = ini.readInteger(kSection, QStringLiteral("RoundHrsMin"), 0);
    s.rounding.nights = ini.readBool(kSection, QStringLiteral("Nights"), false);
    s.clockLink = ini.readBool(kSection, QStringLiteral("tacomlink"), false);
    const int rows = ini.readInteger(kSection, QStringLiteral("Transperday"), 1);
    s.rowsPerDay = rowsPerDayAllowed(rows) ? rows : 1;
    s.sourceFile = ini.readString(kSection, QStringLiteral("srctadb"));
    s.targetFile = ini.readString(kSection, QStringLiteral("desttadb"));
    return s;
}

void PunchSettings::writeKept(IniFile& ini) const
{
    ini.writeInteger(kSection, QStringLiteral("Transperday"), rowsPerDay);
    ini.writeString(kSection, QStringLiteral("srctadb"), sourceFile);
    ini.writeString(kSection, QStringLiteral("desttadb"), targetFile);
}

}  // namespace lark::punch
