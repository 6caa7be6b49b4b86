#pragma once
// Many ledger rows at once: a row copied over a range of dates for one
// employee or for everyone employed on each date, and the pending days of
// the leave planner (tblLvePlan) taken into the ledger. Both write the
// ledger directly, with the amounts as they are already signed.

#include "database/ExclusiveLock.h"
#include "leave/Ledger.h"

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

namespace lark::leave {

// The copy period's problem, or empty: a missing date gives
// "Enter Copy Period !", To before From "Invalid Period !"; a date outside
// the ledger's years or a period of a year or more is refused as well.
QString copyPeriodProblem(const QDate& from, const QDate& to);

// Held by a bulk posting (copy, planner import) and by a leave reset, so
// that two of them never read and write the ledger at once: db::LockBusy
// names the clerk who holds it.
std::unique_ptr<db::ExclusiveLock> lockBulkPosting(db::Database& db);
// What the dialog's "Data To Copy" calls a row's operation.
QString copyKindCaption(const QString& oper);  // "ENTITLEMENT" or "APPLICATION"
// The refusal of a row that cannot be copied, or empty.
QString copySourceProblem(const std::optional<Posting>& row);

struct CopyRequest {
    QString oper;       // "APP" or "ENT"
    Amounts amounts{};  // as stored: copied unchanged
    QDate from;
    QDate to;
    int empNo = 0;      // the employee copied to, unless allEmployees
    bool allEmployees = false;
    bool skipSaturdays = true;
    bool skipSundays = true;
    bool skipHolidays = true;
    bool overwrite = true;
};

class BulkLeave {
public:
    explicit BulkLeave(db::Database& db) : m_db(db) {}

    // Called after each row written by the copy, `added` false when it
    // replaced a row (attendance write-back).
    using Written = std::function<void(const Posting& row, bool added)>;
    // Copies the row onto every date of the period that is not skipped;
    // each row is written at once. Returns how many were written; on a
    // database fault throws DbError with `written` telling how many rows
    // stay written before it.
    int copy(const CopyRequest& r, const Written& written = {}, int* writtenBeforeFault = nullptr);

    // Planner rows not yet transferred for `empNo` (-1: everyone) dated in
    // from..to.
    int pendingPlannerRows(int empNo, const QDate& from, const QDate& to);
    // Takes them into the ledger in one transaction: a day without a ledger
    // row gets one ("APP", Vac = -LPVal); a day with one is changed only
    // with `overwrite`. Returns the rows added or changed.
    int importPlanner(int empNo, const QDate& from, const QDate& to, bool overwrite);

private:
    db::Database& m_db;
};

// The planner's confirmation before taking rows in.
QString plannerQuestion(const std::optional<ListedEmployee>& one, const QDate& from, const QDate& to);

}  // namespace lark::leave
