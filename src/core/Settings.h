#pragma once
// The catalogue of larkset.ini, the settings file every program of the suite
// shares, in the program folder. Each key is declared once below with its
// section, name and default; code reads and writes settings only through
// these declarations, so a default lives in one place.
//
// Reads see what another program wrote (each read goes to the file); each
// write re-reads, changes one key and saves at once, as the Windows profile
// calls did. Read a setting once per pass, not once per employee. Passwords never live here (see SecretStore).

#include "core/IniFile.h"

#include <QString>

namespace lark {

struct TextKey { const char* section; const char* key; const char* def; };
struct IntKey { const char* section; const char* key; int def; };
struct BoolKey { const char* section; const char* key; bool def; };

namespace Keys {
// Company registry and connection.
inline constexpr TextKey ConnectionType{"db", "connectionType", "ODBC"};
inline constexpr TextKey RegistryPath{"db", "dbCmpPath", "db/larkc.db"};  // under the program folder
inline constexpr TextKey LastCompany{"CmpSel", "last", ""};
// Log-in: the password a user whose stored password is empty logs in with
// (stored, hashed, at that first log-in).
inline constexpr TextKey DefaultPassword{"Security", "DefaultPassword", "GoAhead"};
// Options window.
inline constexpr TextKey DefaultPrinter{"System", "DefPrn", "Windows Default"};
inline constexpr BoolKey DisablePrintPreview{"System", "DisablePrintPreview", false};
// Main window.
inline constexpr IntKey PopupActive{"popup", "active", 1};
// Time and attendance (the passwords are kept by SecretStore).
inline constexpr TextKey AttendType{"Attend", "Type", ""};
inline constexpr TextKey AttendAppUser{"Attend", "AppUser", ""};
inline constexpr TextKey AttendDbUser{"Attend", "DBUser", ""};
inline constexpr TextKey SickOffset{"Attend", "SickOffset", "0"};
inline constexpr TextKey LeaveOffset{"Attend", "LeaveOffset", "0"};
// Leave.
inline constexpr TextKey LeaveUnit{"Lve", "RecTyp", "Hours"};
inline constexpr TextKey LeaveAppType{"Lve", "AppType", "LARK"};
inline constexpr TextKey LeaveLink{"Lve", "Link", ""};
inline constexpr IntKey LeaveRound{"SpicaSet", "LveRound", 1};
inline constexpr TextKey LeaveRoundType{"SpicaSet", "LveRoundType", "Next"};
// Payroll run.
inline constexpr BoolKey PaidLeaveAutoRate{"Run", "PLVAUTORATE", true};
inline constexpr BoolKey PaidDaysAutoRate{"Run", "PYDAUTORATE", true};
inline constexpr BoolKey PayNiOnBonus{"Run", "PAYNIONBON", true};
// Imported hours: column mapping. The per-field keys (OT1..OT5, PYD) are
// named by field code: see Settings::hoursColumnFor.
inline constexpr BoolKey HoursUseMap{"TA_FLD_MAP", "usemap", false};
inline constexpr TextKey HoursEmployeeColumn{"TA_FLD_MAP", "empmap", "A"};
inline constexpr const char* HoursMapSection = "TA_FLD_MAP";
// Reports.
inline constexpr BoolKey AnalysisMasterWageSummary{"DepAnal", "MasterWageSumm", false};
inline constexpr BoolKey AnalysisShowOvertimeHours{"DepAnal", "ShowOTHours", true};
inline constexpr IntKey PayslipMinLines{"PaySlip", "minlines", 17};
// Outgoing mail (SMTP over TLS; port 465 is TLS from the start, any other
// port STARTTLS). The password is kept by SecretStore, never here.
inline constexpr TextKey MailServer{"Mail", "Server", ""};
inline constexpr IntKey MailPort{"Mail", "Port", 587};
inline constexpr TextKey MailUser{"Mail", "User", ""};
inline constexpr TextKey MailSender{"Mail", "Sender", ""};
// Returns.
inline constexpr BoolKey Fs5SelectRunsEnabled{"FS5", "SelRunsEnabled", false};
}  // namespace Keys

class Settings {
public:
    // larkset.ini in the program folder, or the file named.
    Settings();
    explicit Settings(const QString& path);

    QString get(const TextKey& k) const;
    int get(const IntKey& k) const;
    bool get(const BoolKey& k) const;

    // Each write is saved at once; false (with lastError()) when the file
    // cannot be written.
    bool set(const TextKey& k, const QString& value);
    bool set(const IntKey& k, int value);
    bool set(const BoolKey& k, bool value);

    // The registry database file: [db] dbCmpPath, relative to the program folder.
    QString registryDatabasePath() const;
    // The hours column mapped to a field code (TA_FLD_MAP), empty when none.
    QString hoursColumnFor(const QString& fieldCode) const;

    const QString& path() const { return m_path; }
    const QString& lastError() const { return m_error; }

private:
    const IniFile& fresh() const;
    bool write(const char* section, const char* key, const QString& value);

    QString m_path;
    mutable IniFile m_ini;
    QString m_error;
};

}  // namespace lark
