/*
 * Plays the attendance product over a database of kind TimeSpace, opened from m_location when
 * first needed and closed by closeDatabase. createDatabase seeds one application account, its
 * password hashed with libsodium, and the categories. logOn checks a user against that account
 * table, and the add, update and compute calls refuse to run until it has succeeded. Add and
 * update keep the users table and log each call, with its arguments as JSON, in sim_calls, which
 * calls() reads back. recordAbsence and recordDeletion write the sim_absences and LRK_Lvetrans
 * rows that computeAttendance sums.
 */
#include "attendance/TimeSpaceSimulator.h"

#include "database/SchemaManager.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <sodium.h>

#include <map>

namespace lark::attendance {
namespace {

struct SeedCategory {
    int id;
    const char* code;
};
// Seeded into Category by createDatabase; recordAbsence finds a category by these short codes.
constexpr SeedCategory kCategories[] = {{1, "ANL"}, {2, "SCK"}, {3, "HSK"}, {4, "LVS"},  {5, "LST"}, {6, "LVM"},
                                        {7, "LVB"}, {8, "LVI"}, {9, "LVO"}, {10, "PRL"}, {20, "WRK"}};

// Application passwords are kept as the product would keep them: hashed.
// The cheapest limits do: the simulator guards test data, not people.
QString hashPassword(const QString& password)
{
    // sodium_init returns 0 or 1 once ready and a negative value only on failure, so calling it
    // before every hash just repeats a finished start.
    if (sodium_init() < 0)
        throw AttendanceError(QStringLiteral("The password library could not start."));
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN) != 0)
        throw AttendanceError(QStringLiteral("The password could not be hashed."));
    // The hash string is NUL-terminated ASCII, so fromLatin1 keeps it whole and toLatin1 in
    // passwordMatches gives it back unchanged.
    return QString::fromLatin1(out);
}

bool passwordMatches(const QString& hash, const QString& password)
{
    // A library that will not start counts as a wrong password, so logOn reports a refusal instead
    // of throwing.
    if (sodium_init() < 0)
        return false;
    const QByteArray h = hash.toLatin1();
    const QByteArray p = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), p.constData(), static_cast<unsigned long long>(p.size())) == 0;
}

QString argumentsText(const QVariantList& arguments)
{
    QJsonArray a;
    // Dates are written as ISO text, so calls() hands them back as strings, not as QDate.
    for (const QVariant& v : arguments)
        a.append(v.typeId() == QMetaType::QDate ? QJsonValue(v.toDate().toString(Qt::ISODate))
                                                : QJsonValue::fromVariant(v));
    return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
}

}  // namespace

TimeSpaceSimulator::TimeSpaceSimulator(db::ConnectionSpec location) : m_location(std::move(location)) {}

TimeSpaceSimulator::~TimeSpaceSimulator() = default;

void TimeSpaceSimulator::createDatabase(const db::ConnectionSpec& location, const QString& appUser,
                                        const QString& appPassword)
{
    auto db = db::createDatabase(location, db::DatabaseKind::TimeSpace);
    // The account and the categories are committed together, only after every insert has
    // succeeded.
    db::Transaction tx(*db);
    db->exec(QStringLiteral("insert into sim_accounts (user_name, pass_hash) values (?, ?)"),
             {appUser, hashPassword(appPassword)});
    for (const SeedCategory& c : kCategories)
        db->exec(QStringLiteral("insert into Category (categid, short_name) values (?, ?)"),
                 {c.id, QString::fromLatin1(c.code)});
    tx.commit();
}

db::Database& TimeSpaceSimulator::database()
{
    // Opened lazily; after closeDatabase, the next call opens it again from m_location.
    if (!m_db)
        m_db = db::openDatabase(m_location, db::DatabaseKind::TimeSpace);
    return *m_db;
}

void TimeSpaceSimulator::closeDatabase() { m_db.reset(); }

void TimeSpaceSimulator::logOn(const QString& user, const QString& password)
{
    // Cleared first, so a failing open or query leaves the client logged off; an unknown user
    // finds no hash and is refused.
    m_connected = false;
    const QVariant hash =
        database().scalar(QStringLiteral("select pass_hash from sim_accounts where user_name = ?"), {user});
    m_connected = hash.isValid() && passwordMatches(hash.toString(), password);
    // The log says which product answered: a stand-in is never taken for the real thing.
    qInfo("%s: log-on of \"%s\" %s (%s)", kName, qUtf8Printable(user), m_connected ? "accepted" : "refused",
          qUtf8Printable(m_location.describe()));
}

void TimeSpaceSimulator::requireLogOn(const char* what) const
{
    if (!m_connected)
        throw AttendanceError(QStringLiteral("%1: not logged on to Time & Space.").arg(QString::fromUtf8(what)));
}

void TimeSpaceSimulator::storeCall(const QString& kind, const QVariantList& arguments)
{
    // Argument 14 is parsed back to a number; text that is not one gives 0.
    database().exec(QStringLiteral("insert into sim_calls (call, userNo, arguments, at) values (?, ?, ?, ?)"),
                    {kind, arguments.value(kArgumentEmpNo).toString().toInt(), argumentsText(arguments),
                     QDateTime::currentDateTime()});
}

void TimeSpaceSimulator::addEmployee(const QVariantList& arguments)
{
    requireLogOn("Add employee");
    // Checks run in order: log-on, argument count, numeric employee number, registered badge, no
    // existing user; the first failure throws before anything is written.
    if (arguments.size() != kEmployeeArgumentCount)
        throw AttendanceError(QStringLiteral("Add employee: %1 values given, %2 expected.")
                                  .arg(arguments.size())
                                  .arg(kEmployeeArgumentCount));
    bool ok = false;
    const int empNo = arguments.at(kArgumentEmpNo).toString().toInt(&ok);
    if (!ok)
        throw AttendanceError(QStringLiteral("Add employee: the employee number is not a number."));
    const QString badge = arguments.at(kArgumentBadge).toString();
    db::Database& db = database();
    db::Transaction tx(db);
    if (!db.scalar(QStringLiteral("select BDGNO from Badges where BDGNO = ?"), {badge}).isValid())
        throw AttendanceError(QStringLiteral("Add employee: badge %1 is not registered.").arg(badge));
    if (db.scalar(QStringLiteral("select no from users where id = ?"), {empNo}).isValid())
        throw AttendanceError(QStringLiteral("Add employee: employee %1 already exists.").arg(empNo));
    // One above the highest number, 1001 for an empty table: numbers 1001 and 1005 give 1006.
    const int no = db.scalar(QStringLiteral("select coalesce(max(no), 1000) + 1 from users")).toInt();
    // Argument 1 is the name and argument 0 the surname, as employeeArguments orders them.
    db.exec(QStringLiteral("insert into users (id, no, name, surname) values (?, ?, ?, ?)"),
            {empNo, no, arguments.at(1).toString(), arguments.at(0).toString()});
    // Logged inside the same transaction, so the user row and its call record are committed
    // together.
    storeCall(QStringLiteral("ADD"), arguments);
    tx.commit();
}

void TimeSpaceSimulator::updateEmployee(const QVariantList& arguments)
{
    requireLogOn("Update employee");
    if (arguments.size() != kEmployeeArgumentCount)
        throw AttendanceError(QStringLiteral("Update employee: %1 values given, %2 expected.")
                                  .arg(arguments.size())
                                  .arg(kEmployeeArgumentCount));
    // Unlike add, a non-numeric number is not refused: it becomes 0 and is looked up as such.
    const int empNo = arguments.at(kArgumentEmpNo).toString().toInt();
    db::Database& db = database();
    db::Transaction tx(db);
    if (!db.scalar(QStringLiteral("select no from users where id = ?"), {empNo}).isValid())
        throw AttendanceError(QStringLiteral("Update employee: employee %1 does not exist.").arg(empNo));
    // Only name and surname change; the other arguments are kept only in the call record.
    db.exec(QStringLiteral("update users set name = ?, surname = ? where id = ?"),
            {arguments.at(1).toString(), arguments.at(0).toString(), empNo});
    storeCall(QStringLiteral("UPD"), arguments);
    tx.commit();
}

void TimeSpaceSimulator::computeAttendance(int userNo, const QDate& from, const QDate& to)
{
    requireLogOn("Compute attendance");
    // Emptied before the query, so a failing query leaves categoryTotals() empty instead of
    // showing earlier results.
    m_totals.clear();
    // Both ends of the range count, and a category with no absences in it does not appear.
    db::Query q(database(), QStringLiteral("select categid, sum(minutes) as m from sim_absences"
                                           " where UserNo = ? and day between ? and ? group by categid order by categid"));
    q.bind(userNo).bind(from).bind(to).exec();
    while (q.next())
        m_totals.push_back({q.integer(QStringLiteral("categid")), q.integer(QStringLiteral("m"))});
}

int TimeSpaceSimulator::recordAbsence(int userNo, const QDateTime& at, const QString& code, int minutes)
{
    db::Database& db = database();
    db::Transaction tx(db);
    // An unknown code throws before anything is inserted.
    const QVariant cat = db.scalar(QStringLiteral("select categid from Category where short_name = ?"), {code});
    if (!cat.isValid())
        throw AttendanceError(QStringLiteral("No category %1 in Time & Space.").arg(code));
    db.insert(QStringLiteral("sim_absences"), {QStringLiteral("UserNo"), QStringLiteral("day"),
                                               QStringLiteral("categid"), QStringLiteral("minutes")},
              {userNo, at.date(), cat.toInt(), minutes}, QStringLiteral("Id"));
    // Event ids are one above the highest, 1 for an empty table, and are returned so
    // recordDeletion can refer to the event.
    const int event = db.scalar(QStringLiteral("select coalesce(max(trEvTransId), 0) + 1 from LRK_Lvetrans")).toInt();
    // Only WRK, in any case, is filed as GRP_Work; every other code is filed as leave.
    const bool leave = code.compare(u"WRK", Qt::CaseInsensitive) != 0;
    db.insert(QStringLiteral("LRK_Lvetrans"),
              {QStringLiteral("UserNo"), QStringLiteral("trDate"), QStringLiteral("trAction"), QStringLiteral("trCateg"),
               QStringLiteral("trEvTransId"), QStringLiteral("trProcessed")},
              {userNo, at, QStringLiteral("ADD"), leave ? QStringLiteral("GRP_Leave") : QStringLiteral("GRP_Work"),
               event, 0},
              QStringLiteral("Id"));
    tx.commit();
    return event;
}

void TimeSpaceSimulator::recordDeletion(int userNo, const QDateTime& at, int eventId)
{
    // Adds a DEL row for eventId in one insert; its category is always GRP_Leave, whatever the
    // event was filed as.
    database().insert(QStringLiteral("LRK_Lvetrans"),
                      {QStringLiteral("UserNo"), QStringLiteral("trDate"), QStringLiteral("trAction"),
                       QStringLiteral("trCateg"), QStringLiteral("trEvTransId"), QStringLiteral("trProcessed")},
                      {userNo, at, QStringLiteral("DEL"), QStringLiteral("GRP_Leave"), eventId, 0},
                      QStringLiteral("Id"));
}

std::vector<TimeSpaceSimulator::Call> TimeSpaceSimulator::calls()
{
    std::vector<Call> out;
    // Calls come back in Id order, each with its arguments parsed from the stored JSON.
    db::Query q(database(), QStringLiteral("select call, arguments from sim_calls order by Id"));
    q.exec();
    while (q.next()) {
        Call c{q.text(QStringLiteral("call")), {}};
        for (const QJsonValue& v : QJsonDocument::fromJson(q.text(QStringLiteral("arguments")).toUtf8()).array())
            c.arguments << v.toVariant();
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace lark::attendance
