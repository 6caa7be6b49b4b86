#pragma once
// The companion programs larkmain starts for the open company: the leave
// program, the punch-card processor, the time-and-attendance interface and
// the euro conversion. Each is looked for in the installation folder (beside
// larkmain) and started as a program of its own with an argument list (no
// shell), in the program folder; larkmain carries on at once and the
// companion outlives it.
//
// The leave program is handed the logged-in user as a one-time token on its
// standard input (LoginHandover), with the argument "--handover" saying one
// is coming, when the company is reached through a data source; for a
// company opened as a database file it shows its own log-in.

#include "addins/common/LoginHandover.h"

#include "core/Settings.h"
#include "database/DataSources.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace lark::addins {

enum class Companion { Leave, PunchCards, TimeAndSpace, Euro };

struct CompanionProgram {
    const char* menuItem;  // the main menu's item
    const char* program;   // the file in the installation folder
    const char* missing;   // the message when it is not installed
};
const CompanionProgram& companionProgram(Companion c);

// The larkset.ini setting that names the program of the punch-card
// processor ([Programs] PunchCards, "clockcard") and of the attendance
// interface ([Programs] Attendance, "LarkSpica"); none for the others.
std::optional<TextKey> companionProgramKey(Companion c);

// Where the company a companion program was started for is: its argument
// names a data source, or else a database file (relative paths under the
// program folder). Throws db::DbError as ConnectionText::resolve does.
db::ConnectionSpec companionCompanyLocation(const QString& argument);

// The value part of a connection text: what follows its first "=".
QString connectionValue(const QString& connectionText);

// The arguments of a companion for the company of `connectionText`.
QStringList companionArguments(Companion c, const QString& connectionText);

class CompanionLauncher {
public:
    // `installFolder` empty: the folder of the running program.
    explicit CompanionLauncher(QString installFolder = {}, LoginHandover handover = LoginHandover());

    // Starts the companion; empty when it started, else the message for the
    // user (its missing message, or why it could not start).
    QString start(Companion c, const QString& connectionText, const QString& workingFolder, const QString& user);

    // Starts the file `fileName` of the installation folder in place of the
    // companion's own program (a setting); a name that is not a plain file
    // name is refused when starting.
    void setProgramName(Companion c, const QString& fileName);
    // The programs named by the settings of companionProgramKey.
    void takeProgramNames(const Settings& settings);

private:
    QString m_folder;
    std::map<Companion, QString> m_names;
    LoginHandover m_handover;
};

}  // namespace lark::addins
