#pragma once
// Users of a company, their passwords and rights, and menu security.
//
// Passwords are kept as salted slow hashes (Argon2id through libsodium).
// A password found in plain text (a database from an older program) still
// lets its user in once, and is replaced by its hash at that log-in. Every
// program that checks a password does it through UserAccounts::checkPassword.

#include "core/Settings.h"
#include "database/Database.h"
#include "shell/Session.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace lark::shell {

// 0 for a level text containing "Administrator"; otherwise the number after
// the first "-" ("Restricted Level-3" -> 3), 100 when that is not a number.
int securityLevelOf(const QString& levelText);

// The levels offered in the user set-up window.
QStringList userLevels();

namespace Passwords {
QString hash(const QString& password);  // throws std::runtime_error when out of memory
bool isHash(const QString& stored);
bool verify(const QString& stored, const QString& typed);
}  // namespace Passwords

// The fingerprint reader behind the log-in.
class FingerprintReader {
public:
    virtual ~FingerprintReader() = default;
    virtual bool ready() = 0;                                 // a reader is there
    virtual bool identify(const QString& templateName) = 0;   // the person matches
    virtual void enrol(const QString& templateName) = 0;
};

// The reader of the fpmatch library.
class FpmatchReader : public FingerprintReader {
public:
    bool ready() override;
    bool identify(const QString& templateName) override;
    void enrol(const QString& templateName) override;
};

struct UserRecord {
    QString userId;
    QString level;
    bool requiresFingerprint = false;  // ReqFP
    bool salaryRestricted = false;     // MFAsal
    bool directCreditRestricted = false;  // MFDRCREdit
    UserRights rights() const;
};

enum class LoginOutcome { Ok, UnknownUser, WrongPassword, FingerprintNotIdentified, NoFingerprintReader };

struct LoginResult {
    LoginOutcome outcome = LoginOutcome::UnknownUser;
    UserRecord user;
    QString message;  // for the refusals the user is told about in words
};

class UserAccounts {
public:
    UserAccounts(db::Database& db, const Settings& settings, FingerprintReader* reader);

    bool hasUsers() const;
    std::optional<UserRecord> find(const QString& userId) const;  // without regard to case
    QList<UserRecord> list() const;

    // The password check of the log-in and of "Change Password".
    LoginResult checkPassword(const QString& userId, const QString& typed);
    void setPassword(const QString& userId, const QString& password);

    // Adds or changes a user (`oldId` empty for a new one); the password is
    // changed only when one is given. A new user needs a password.
    void save(const QString& oldId, const UserRecord& user, const std::optional<QString>& password);
    void remove(const QString& userId);

private:
    db::Database& m_db;
    const Settings& m_settings;
    FingerprintReader* m_reader;
};

// A menu item as menu security sees it.
struct MenuEntry {
    QString name;        // the item's component name
    QString topCaption;  // caption of the top menu it is in
    QString caption;
    bool separator = false;
    bool visible = true;
};

// "MI - " + top menu caption + "->" + item caption.
QString menuItemName(const MenuEntry& e);

// Gives every visible item (not separators) its row in tblLARKMenuSec: new
// items get level 0; every row's MenuItemName is refreshed. One transaction.
void registerMenuItems(db::Database& db, const QList<MenuEntry>& items);

// Item name -> SecLev, read once per log-in.
std::map<QString, int> readMenuLevels(db::Database& db);

// An item is allowed when it has a row whose level is at least the user's.
bool menuItemAllowed(const std::map<QString, int>& levels, const QString& item, int securityLevel);

struct MenuSecurityRow {
    int id = 0;
    QString itemName;
    int level = 0;
};
QList<MenuSecurityRow> menuSecurityRows(db::Database& db);
// Writes the levels of the rows given, in one transaction.
void saveMenuSecurity(db::Database& db, const QList<MenuSecurityRow>& rows);

}  // namespace lark::shell
