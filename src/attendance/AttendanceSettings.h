#pragma once
// The Time & Space settings of an installation: the application log-in the
// control takes and the log-in of the product's database. The user names
// are in larkset.ini ([Attend] AppUser, DBUser, as typed); the passwords are
// in the suite's secret store under kAppPasswordSecret and
// kDbPasswordSecret, never in larkset.ini.
//
// Older installations kept the passwords scrambled in larkset.ini
// ([Attend] AppPass, DBPass). Loading finds them there, unscrambles them
// (UnscrambleText), moves them into the secret store and deletes the keys
// from the file, once; the move is written to the log.

#include "attendance/TimeSpaceClient.h"
#include "core/SecretStore.h"
#include "core/Settings.h"

namespace lark::attendance {

inline constexpr const char* kAppPasswordSecret = "attendance/app-password";
inline constexpr const char* kDbPasswordSecret = "attendance/db-password";

struct TimeSpaceSettings {
    QString appUser;
    QString appPassword;
    QString dbUser;
    QString dbPassword;
    bool operator==(const TimeSpaceSettings&) const = default;
};

// [Attend] Type is "spica", in any case: the Time & Space features are on.
bool timeSpaceEnabled(const Settings& settings);

// The stored settings, the passwords moved out of larkset.ini first where an
// older installation left them there. Throws AttendanceError when a moved
// password cannot be kept in the secret store or the file cannot be
// rewritten (the file then still holds it: nothing is lost).
TimeSpaceSettings loadTimeSpaceSettings(Settings& settings, SecretStore& secrets);

// Stores the user names in larkset.ini and the passwords in the secret
// store (an empty password removes the stored one). Throws AttendanceError
// with the reason when either refuses.
void saveTimeSpaceSettings(Settings& settings, SecretStore& secrets, const TimeSpaceSettings& values);

}  // namespace lark::attendance
