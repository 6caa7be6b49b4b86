#pragma once
// The leave ledger (tblLveTrans): one signed row per posting over the ten
// leave types, so that every balance is the plain sum of a type's column.
// "ENT" rows carry entitlements as typed, "APP" rows (leave taken) are stored
// negative, "RST" rows carry the negated balance on the reset date.
//
// The rules that need no database (signs, display, dates) are free
// functions; LeaveLedger reads and writes the rows. Refusals throw
// LeaveError with the message the user sees; database faults throw DbError.

#include "core/Errors.h"
#include "database/Database.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace lark::leave {

// A posting or command refused as it stands; nothing was written.
class LeaveError : public ValidationError {
public:
    using ValidationError::ValidationError;
};

inline constexpr int kLeaveTypeCount = 10;

struct LeaveTypeInfo {
    const char* field;        // the ledger column
    const char* columnTitle;  // the statement grid's column title
    const char* caption;      // the header caption
};
// The ten types in the order every grid and report shows them.
const std::array<LeaveTypeInfo, kLeaveTypeCount>& leaveTypes();
// The index of a type named by its field, its column title or its caption
// (without regard to case); nullopt for anything else.
std::optional<int> leaveTypeIndex(const QString& name);

using Amounts = std::array<double, kLeaveTypeCount>;

inline const QString kApplied = QStringLiteral("APP");
inline const QString kEntitlement = QStringLiteral("ENT");
inline const QString kReset = QStringLiteral("RST");

// One ledger row.
struct Posting {
    int trid = 0;  // 0 for a row not yet stored
    int empNo = 0;
    QString oper;
    QDate leaveDate;
    Amounts amounts{};
    int runYear = 0;
    int runNo = 0;
    bool thirdParty = false;
    bool locked = false;
    int extId = 0;
};

// The operation a row is stored with: empty becomes "APP"; upper case.
QString storedOper(const QString& typed);
// The amounts an "oper" row is stored with: "APP" amounts above 0 are
// negated, others are kept; all are rounded to four decimal places. Reset
// rows already carry their signed balance and are never re-signed, so a row
// that went through the posting path twice keeps its value.
Amounts storedAmounts(const QString& oper, const Amounts& typed);
// What the statement grid shows for a stored row: "APP" and "RST" amounts
// negated (leave taken shows positive), "ENT" as stored.
Amounts shownAmounts(const QString& oper, const Amounts& stored);
// An amount as the statement shows it ("0.00").
QString formatAmount(double v);

// Leave dated in a run that is final is no longer paid or deducted by the
// payroll: the warning for an employee of frequency `frq` (a code) posting
// on `date`, empty when no final run holds the date.
QString finalRunWarning(db::Database& db, const QString& frq, const QDate& date);

// A posting date must lie in the period shown, From and To included.
bool postingDateAllowed(const QDate& date, const QDate& from, const QDate& to);

// The ledger keeps finite amounts of at most kMaxLeaveAmount hours or days
// either way, dated in the years kFirstLeaveYear to kLastLeaveYear: empty
// when `amounts` / `date` may be stored, else the message.
inline constexpr double kMaxLeaveAmount = 99999.0;
inline constexpr int kFirstLeaveYear = 1900;
inline constexpr int kLastLeaveYear = 2100;
QString amountsProblem(const Amounts& amounts);
QString leaveDateProblem(const QDate& date);
// The To date after a change of either date: when it lies in another year
// than From it moves into From's year on the same day and month (29 February
// into a year without one gives 28 February).
QDate toDateInYearOf(const QDate& from, const QDate& to);

struct Statement {
    Amounts broughtForward{};     // rows before From
    std::vector<Posting> rows;    // rows From..To, in date order
    Amounts balance{};            // rows up to and including To
};

// Where an employee's leave stands for a pay period: the balances of the
// rows up to the balance date, and the leave taken in the period (rows
// other than entitlements and resets, sign reversed so that leave taken
// shows positive).
struct LeavePosition {
    Amounts balance{};
    Amounts taken{};
};

struct ListedEmployee {
    int empNo = 0;
    QString name;
    QString surname;
    QString frq;  // the payroll frequency code
    QString displayName() const { return name + u' ' + surname; }
};

class LeaveLedger {
public:
    explicit LeaveLedger(db::Database& db) : m_db(db) {}

    // Employees engaged by To and not terminated before From, by number.
    std::vector<ListedEmployee> employees(const QDate& from, const QDate& to);
    std::optional<ListedEmployee> employee(int empNo);

    Statement statement(int empNo, const QDate& from, const QDate& to);
    // Sums of the rows dated up to and including `date`.
    Amounts balanceAt(int empNo, const QDate& date);
    // The position of every employee that has ledger rows: balances up to
    // `balanceDate`, leave taken from `from` to `to`. One query.
    std::map<int, LeavePosition> positions(const QDate& balanceDate, const QDate& from, const QDate& to);
    std::optional<Posting> find(int trid);

    enum class PostResult { Stored, LockedRow };
    // Stores a new row (trid 0) or replaces a stored one, for the employee
    // `empNo`, within From..To: a date outside gives "Invalid Date Input !";
    // the operation and amounts are stored as storedOper/storedAmounts say.
    // A locked stored row is left as it is (LockedRow) unless `lockCommand`.
    // Returns the stored row.
    PostResult post(Posting& row, int empNo, const QDate& from, const QDate& to, bool lockCommand = false);
    // Sets Locked of the rows named, in one transaction.
    void setLocked(const std::vector<int>& trids, bool locked);
    // Deletes a row.
    void remove(int trid);

private:
    db::Database& m_db;
};

// True when a row came from an outside application (deleting it warns so).
inline bool cameFromOutside(const Posting& p) { return p.extId > 0; }

// The question of the delete command for a row (one at most).
QStringList deleteQuestions(const Posting& p, bool fromButton);

}  // namespace lark::leave
