/*
 * Keeps a company's users and their rights in tblUsers and menu security in tblLARKMenuSec. A
 * log-in goes through checkPassword. It reads the user with find and fills an empty stored
 * password with the hashed default. It then checks the typed password against an Argon2 hash, or,
 * for a plain-text value, compares it directly and rehashes it. A user with ReqFP set must also be
 * identified by the fingerprint reader. For menus, registerMenuItems keeps a row for each visible
 * item, readMenuLevels builds a lower-case name-to-level map, and menuItemAllowed compares an
 * entry of that map with the number securityLevelOf derives from the user's level text.
 */
#include "shell/Users.h"

#include "fingerprint/fpmatch.h"

#include <sodium.h>

#include <stdexcept>

namespace lark::shell {

int securityLevelOf(const QString& levelText)
{
    // This is checked before the dash, and case-sensitively, so "Administrator Level-0" gives 0
    // whatever follows, while "administrator" does not.
    if (levelText.contains(QStringLiteral("Administrator")))
        return 0;
    const qsizetype dash = levelText.indexOf(u'-');
    if (dash < 0)
        return 100;
    bool ok = false;
    // Everything after the first dash must parse as a number. "Restricted Level-3" gives 3, but
    // "A-1-2" fails toInt and gives 100.
    const int level = levelText.mid(dash + 1).trimmed().toInt(&ok);
    return ok ? level : 100;
}

QStringList userLevels()
{
    // Through securityLevelOf these texts give 0 to 6, the same range saveMenuSecurity accepts for
    // menu levels.
    return {QStringLiteral("Administrator Level-0"), QStringLiteral("Restricted Level-1"),
            QStringLiteral("Restricted Level-2"),   QStringLiteral("Restricted Level-3"),
            QStringLiteral("Restricted Level-4"),   QStringLiteral("Restricted Level-5"),
            QStringLiteral("Restricted Level-6")};
}

namespace Passwords {
namespace {
void initSodium()
{
    // A function-local static runs sodium_init once per process. A failed start is remembered, so
    // every later call throws.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium cannot start");
}
}  // namespace

QString hash(const QString& password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    // The encoded string holds the algorithm, its parameters, a random salt and the hash, plus the
    // terminating NUL. verify therefore needs nothing but this string.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("not enough memory to hash a password");
    // The encoded string is plain ASCII, so reading it as Latin-1 keeps it exactly.
    return QString::fromLatin1(out);
}

// libsodium's encoded Argon2 strings begin with this prefix. checkPassword uses it to tell a hash
// from a password kept in plain text.
bool isHash(const QString& stored) { return stored.startsWith(QStringLiteral("$argon2")); }

bool verify(const QString& stored, const QString& typed)
{
    // A plain-text value never verifies here; checkPassword compares such values itself.
    if (!isHash(stored))
        return false;
    initSodium();
    const QByteArray utf8 = typed.toUtf8();
    const QByteArray s = stored.toLatin1();
    // The hash is recomputed with the salt and limits stored in the string; 0 means the typed
    // password matches.
    return crypto_pwhash_str_verify(s.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}
}  // namespace Passwords

// Any positive value from FL_Init counts as ready.
bool FpmatchReader::ready() { return FL_Init() > 0; }

bool FpmatchReader::identify(const QString& templateName)
{
    // The name is cut to 254 bytes and padded with NULs to 255, so the library always gets a
    // 255-byte, NUL-terminated buffer. message is a 255-byte buffer the call may write into.
    QByteArray name = templateName.toLatin1().left(254);
    name.resize(255, '\0');
    QByteArray message(255, '\0');
    int result = 0;
    FL_Identify(name.data(), 4, 3000, &result, message.data());
    // A negative result means no match.
    return result >= 0;
}

void FpmatchReader::enrol(const QString& templateName)
{
    const QByteArray name = templateName.toLatin1();
    FL_ManTemplates(name.constData(), name.constData());
}

UserRights UserRecord::rights() const
{
    UserRights r;
    r.userName = userId;
    r.levelText = level;
    // Level text that securityLevelOf cannot read gives 100.
    r.securityLevel = securityLevelOf(level);
    r.salaryRestricted = salaryRestricted;
    r.directCreditRestricted = directCreditRestricted;
    return r;
}

UserAccounts::UserAccounts(db::Database& db, const Settings& settings, FingerprintReader* reader)
    : m_db(db), m_settings(settings), m_reader(reader)
{
}

bool UserAccounts::hasUsers() const
{
    // Zero rows means the company has no users yet.
    return m_db.scalar(QStringLiteral("select count(*) from tblUsers")).toInt() > 0;
}

namespace {
// find and list share this column list with recordFrom, which reads each of these columns by name.
// A column added here must also be read there.
const QString kUserColumns = QStringLiteral("UserId, UserLev, ReqFP, MFAsal, MFDRCREdit");

UserRecord recordFrom(const db::Query& q)
{
    UserRecord u;
    u.userId = q.text(QStringLiteral("UserId"));
    u.level = q.text(QStringLiteral("UserLev"));
    u.requiresFingerprint = q.boolean(QStringLiteral("ReqFP"));
    u.salaryRestricted = q.boolean(QStringLiteral("MFAsal"));
    u.directCreditRestricted = q.boolean(QStringLiteral("MFDRCREdit"));
    return u;
}
}  // namespace

std::optional<UserRecord> UserAccounts::find(const QString& userId) const
{
    // A blank or whitespace-only id returns nothing without a query.
    if (userId.trimmed().isEmpty())
        return std::nullopt;
    // %1 inserts only the fixed column list; the user id goes in as a bound parameter.
    db::Query q = m_db.query(QStringLiteral("select %1 from tblUsers where UserId = ?").arg(kUserColumns));
    q.bind(userId).exec();
    if (!q.next())
        return std::nullopt;
    return recordFrom(q);
}

QList<UserRecord> UserAccounts::list() const
{
    db::Query q = m_db.query(QStringLiteral("select %1 from tblUsers order by UserId").arg(kUserColumns));
    q.exec();
    QList<UserRecord> out;
    while (q.next())
        out << recordFrom(q);
    return out;
}

void UserAccounts::setPassword(const QString& userId, const QString& password)
{
    // Only the hash is written. Its salt is fresh each time, so setting the same password twice
    // stores two different strings.
    m_db.exec(QStringLiteral("update tblUsers set UserPass = ? where UserId = ?"), {Passwords::hash(password), userId});
}

LoginResult UserAccounts::checkPassword(const QString& userId, const QString& typed)
{
    LoginResult r;
    // For an unknown user, r keeps an empty record.
    const auto user = find(userId);
    if (!user) {
        r.outcome = LoginOutcome::UnknownUser;
        return r;
    }
    r.user = *user;
    // UserPass is not among kUserColumns, so the password is read on its own here and never
    // travels in a UserRecord.
    QString stored = m_db.scalar(QStringLiteral("select UserPass from tblUsers where UserId = ?"), {userId}).toString();
    if (stored.isEmpty()) {
        // A user without a password gets the default one, kept as its hash.
        setPassword(user->userId, m_settings.get(Keys::DefaultPassword));
        stored = m_db.scalar(QStringLiteral("select UserPass from tblUsers where UserId = ?"), {userId}).toString();
    }
    bool match = false;
    if (Passwords::isHash(stored)) {
        match = Passwords::verify(stored, typed);
    } else {
        // A plain-text match is rewritten as its hash, so the next log-in goes through verify.
        match = stored == typed;  // kept in plain text by an older program
        if (match)
            setPassword(user->userId, typed);
    }
    if (!match) {
        r.outcome = LoginOutcome::WrongPassword;
        return r;
    }
    // The fingerprint is asked for only after the password matched, so a wrong password never
    // reaches the reader.
    if (user->requiresFingerprint) {
        if (!m_reader || !m_reader->ready()) {
            r.outcome = LoginOutcome::NoFingerprintReader;
            r.message = QStringLiteral("The user %1 is marked \"Requires Fingerprint\", and no fingerprint reader is "
                                       "ready to confirm it. An administrator can clear \"Requires Fingerprint\" "
                                       "in the user set-up.")
                            .arg(user->userId);
            return r;
        }
        // The template looked up is "LARK_" followed by the user id.
        if (!m_reader->identify(QStringLiteral("LARK_") + user->userId)) {
            r.outcome = LoginOutcome::FingerprintNotIdentified;
            return r;
        }
    }
    r.outcome = LoginOutcome::Ok;
    return r;
}

void UserAccounts::save(const QString& oldId, const UserRecord& u, const std::optional<QString>& password)
{
    // All checks run before the transaction starts, so these refusals write nothing. The id is
    // trimmed before its length is checked.
    const QString id = u.userId.trimmed();
    if (id.isEmpty())
        throw db::DbError(QStringLiteral("A user needs a User ID."));
    if (id.size() > 25)
        throw db::DbError(QStringLiteral("A User ID may be at most 25 characters long."));
    if (u.level.isEmpty())
        throw db::DbError(QStringLiteral("Choose a level for the user."));
    // The comparison ignores case, so changing "anna" to "Anna" is not a rename and skips the
    // duplicate check; a user can change the case of an id.
    const bool renamed = oldId.compare(id, Qt::CaseInsensitive) != 0;
    // For a new user or a real rename, any row that find returns for the new id means the id is
    // taken.
    if ((oldId.isEmpty() || renamed) && find(id))
        throw db::DbError(QStringLiteral("The user %1 already exists.").arg(id));
    // The insert or update and the password change are committed together at tx.commit().
    db::Transaction tx(m_db);
    if (oldId.isEmpty()) {
        if (!password || password->isEmpty())
            throw db::DbError(QStringLiteral("A new user needs a password."));
        m_db.exec(QStringLiteral("insert into tblUsers (UserId, UserPass, UserLev, ReqFP, MFAsal, MFDRCREdit) "
                                 "values (?, ?, ?, ?, ?, ?)"),
                  {id, Passwords::hash(*password), u.level, u.requiresFingerprint, u.salaryRestricted,
                   u.directCreditRestricted});
    } else {
        // The row is found by oldId and its UserId is set to the trimmed id, so a rename keeps the
        // same row.
        m_db.exec(QStringLiteral("update tblUsers set UserId = ?, UserLev = ?, ReqFP = ?, MFAsal = ?, MFDRCREdit = ? "
                                 "where UserId = ?"),
                  {id, u.level, u.requiresFingerprint, u.salaryRestricted, u.directCreditRestricted, oldId});
        // An absent or empty password leaves the stored hash as it was.
        if (password && !password->isEmpty())
            setPassword(id, *password);
    }
    tx.commit();
}

void UserAccounts::remove(const QString& userId)
{
    m_db.exec(QStringLiteral("delete from tblUsers where UserId = ?"), {userId});
}

// Example: top caption "File" and caption "Exit" give "MI - File->Exit".
QString menuItemName(const MenuEntry& e) { return QStringLiteral("MI - ") + e.topCaption + QStringLiteral("->") + e.caption; }

void registerMenuItems(db::Database& db, const QList<MenuEntry>& items)
{
    // The existing levels are read before the transaction with lower-cased keys, so an item finds
    // its row whatever the case of the stored MenuId.
    const std::map<QString, int> existing = readMenuLevels(db);
    db::Transaction tx(db);
    // Both statements are prepared once and rebound for each item.
    db::Query update = db.query(QStringLiteral("update tblLARKMenuSec set MenuItemName = ? where MenuId = ?"));
    db::Query insert =
        db.query(QStringLiteral("insert into tblLARKMenuSec (MenuId, SecLev, MenuItemName) values (?, 0, ?)"));
    for (const MenuEntry& e : items) {
        // Separators, "-" captions and hidden items get no row.
        if (e.separator || e.caption == u"-" || !e.visible)
            continue;
        // An item that already has a row keeps its SecLev; only MenuItemName is rewritten.
        if (existing.count(e.name.toLower()))
            update.bind(menuItemName(e)).bind(e.name).exec();
        else
            insert.bind(e.name).bind(menuItemName(e)).exec();
    }
    tx.commit();
}

std::map<QString, int> readMenuLevels(db::Database& db)
{
    std::map<QString, int> out;
    // Ordering by Id makes the row with the lowest Id decide when one name has several rows.
    db::Query q = db.query(QStringLiteral("select MenuId, SecLev from tblLARKMenuSec order by Id"));
    q.exec();
    while (q.next()) {
        const QString key = q.text(QStringLiteral("MenuId")).toLower();
        if (!out.count(key))  // the first row of a name counts
            out[key] = q.integer(QStringLiteral("SecLev"));
    }
    return out;
}

bool menuItemAllowed(const std::map<QString, int>& levels, const QString& item, int securityLevel)
{
    const auto it = levels.find(item.toLower());
    // An item without a row is refused. Example: with {"mnux": 3}, users at levels 0 to 3 may use
    // "mnuX", a user at level 4 may not, and level 100 is refused on every item whose level is 0
    // to 6.
    return it != levels.end() && it->second >= securityLevel;
}

QList<MenuSecurityRow> menuSecurityRows(db::Database& db)
{
    // Sorted by item name, then level, for display in the security window.
    db::Query q = db.query(QStringLiteral("select Id, MenuItemName, SecLev from tblLARKMenuSec order by MenuItemName, SecLev"));
    q.exec();
    QList<MenuSecurityRow> out;
    while (q.next())
        out << MenuSecurityRow{q.integer(QStringLiteral("Id")), q.text(QStringLiteral("MenuItemName")),
                               q.integer(QStringLiteral("SecLev"))};
    return out;
}

void saveMenuSecurity(db::Database& db, const QList<MenuSecurityRow>& rows)
{
    db::Transaction tx(db);
    db::Query q = db.query(QStringLiteral("update tblLARKMenuSec set SecLev = ? where Id = ?"));
    for (const MenuSecurityRow& r : rows) {
        // A level out of range throws partway through the loop, before tx.commit() is reached.
        if (r.level < 0 || r.level > 6)
            throw db::DbError(QStringLiteral("A security level is a number from 0 to 6."));
        q.bind(r.level).bind(r.id).exec();
    }
    tx.commit();
}

}  // namespace lark::shell
