/*
 * Reads and writes the Time & Space log-in values: user names through Settings, passwords through
 * the SecretStore. Every load first runs moveLegacyPasswords, which carries scrambled passwords
 * left in the ini file over to the store and then removes them from the file.
 */
#include "attendance/AttendanceSettings.h"

#include "core/General.h"
#include "core/IniFile.h"

#include <QDebug>

namespace lark::attendance {
namespace {

// The scrambled password keys of older installations.
struct LegacyPassword {
    const char* key;
    const char* secret;
};
constexpr LegacyPassword kLegacyPasswords[] = {{"AppPass", kAppPasswordSecret}, {"DBPass", kDbPasswordSecret}};

void moveLegacyPasswords(const Settings& settings, SecretStore& secrets)
{
    const QString section = QString::fromLatin1(Keys::AttendType.section);
    IniFile ini(settings.path());
    bool changed = false;
    for (const LegacyPassword& p : kLegacyPasswords) {
        const QString key = QString::fromLatin1(p.key);
        if (!ini.hasKey(section, key))
            continue;
        // The secret is written before its key is deleted, so a refused write throws with the file
        // still holding the password.
        if (!secrets.write(QString::fromLatin1(p.secret), UnscrambleText(ini.readString(section, key))))
            throw AttendanceError(QStringLiteral("The Time & Space password (%1) could not be moved to the secret store: %2")
                                      .arg(key, secrets.lastError()));
        ini.deleteKey(section, key);
        changed = true;
        qInfo("Time & Space: the password [%s] %s moved from %s to the secret store", Keys::AttendType.section, p.key,
              qUtf8Printable(settings.path()));
    }
    QString error;
    // Saved once, after both keys, and only if one moved; if the second key fails, the first stays
    // in the file and is moved again on the next load.
    if (changed && !ini.save(&error))
        throw AttendanceError(QStringLiteral("%1 could not be written: %2").arg(settings.path(), error));
}

}  // namespace

bool timeSpaceEnabled(const Settings& settings)
{
    // Trimmed and compared without case: " Spica " turns the features on.
    return settings.get(Keys::AttendType).trimmed().compare(u"spica", Qt::CaseInsensitive) == 0;
}

TimeSpaceSettings loadTimeSpaceSettings(Settings& settings, SecretStore& secrets)
{
    moveLegacyPasswords(settings, secrets);
    TimeSpaceSettings s;
    s.appUser = settings.get(Keys::AttendAppUser);
    s.dbUser = settings.get(Keys::AttendDbUser);
    s.appPassword = secrets.read(QString::fromLatin1(kAppPasswordSecret));
    s.dbPassword = secrets.read(QString::fromLatin1(kDbPasswordSecret));
    return s;
}

void saveTimeSpaceSettings(Settings& settings, SecretStore& secrets, const TimeSpaceSettings& values)
{
    // The || stops at the first refusal: a failing AppUser write leaves DBUser unwritten and the
    // secret store untouched.
    if (!settings.set(Keys::AttendAppUser, values.appUser) || !settings.set(Keys::AttendDbUser, values.dbUser))
        throw AttendanceError(QStringLiteral("%1 could not be written: %2").arg(settings.path(), settings.lastError()));
    if (!secrets.write(QString::fromLatin1(kAppPasswordSecret), values.appPassword) ||
        !secrets.write(QString::fromLatin1(kDbPasswordSecret), values.dbPassword))
        throw AttendanceError(QStringLiteral("The Time & Space passwords could not be kept: %1").arg(secrets.lastError()));
}

}  // namespace lark::attendance
