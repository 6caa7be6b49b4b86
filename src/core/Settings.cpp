#include "core/Settings.h"

#include "core/ProgramFolder.h"


namespace lark {

Settings::Settings() : Settings(ProgramFolder::file(QStringLiteral("larkset.ini"))) {}

Settings::Settings(const QString& path) : m_path(path) { m_ini.setPath(path); }

const IniFile& Settings::fresh() const
{
    // Always from disk: another program may have written a moment ago, and
    // the file is small.
    m_ini.load();
    return m_ini;
}

QString Settings::get(const TextKey& k) const
{
    return fresh().readString(QString::fromLatin1(k.section), QString::fromLatin1(k.key), QString::fromUtf8(k.def));
}

int Settings::get(const IntKey& k) const
{
    return fresh().readInteger(QString::fromLatin1(k.section), QString::fromLatin1(k.key), k.def);
}

bool Settings::get(const BoolKey& k) const
{
    return fresh().readBool(QString::fromLatin1(k.section), QString::fromLatin1(k.key), k.def);
}

bool Settings::write(const char* section, const char* key, const QString& value)
{
    m_ini.load();  // another program may have written since we read
    m_ini.writeString(QString::fromLatin1(section), QString::fromLatin1(key), value);
    m_error.clear();
    return m_ini.save(&m_error);
}

bool Settings::set(const TextKey& k, const QString& value) { return write(k.section, k.key, value); }
bool Settings::set(const IntKey& k, int value) { return write(k.section, k.key, QString::number(value)); }
bool Settings::set(const BoolKey& k, bool value)
{
    return write(k.section, k.key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString Settings::registryDatabasePath() const { return ProgramFolder::file(get(Keys::RegistryPath)); }

QString Settings::hoursColumnFor(const QString& fieldCode) const
{
    return fresh().readString(QString::fromLatin1(Keys::HoursMapSection), fieldCode);
}

}  // namespace lark
