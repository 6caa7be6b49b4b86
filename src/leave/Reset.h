#pragma once
// The end-of-year leave reset: for each employee, one "RST" row on the reset
// date carrying the negated balance of every type (vacation left alone when
// it is not reset), so the balances on that date become zero. The rows of a
// reset are computed and written together in one transaction: a reset for all
// employees stands or falls as a whole.

#include "leave/Ledger.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <unordered_map>
#include <vector>

namespace lark::leave {

struct ResetEmployee {
    ListedEmployee employee;
    Amounts balance{};  // on the reset date, its postings included
};

// The reset row of one employee.
Posting resetRow(int empNo, const QDate& date, const Amounts& balance, bool resetVacation);

// The questions the reset asks before it starts, in order (the two
// warnings carry the reset date as dd/mm/yyyy).
QString resetModeQuestion();
QString resetStartQuestion();
QString resetVacationQuestion();
QStringList resetWarnings(bool resetVacation, const QDate& date);
// The one-by-one question for an employee.
QString resetEmployeeQuestion(const ResetEmployee& e);

class LeaveReset {
public:
    explicit LeaveReset(db::Database& db) : m_db(db) {}

    // The employees named (in the order given) with their balances on `date`,
    // read in one pass over the ledger.
    std::vector<ResetEmployee> balances(const std::vector<ListedEmployee>& employees, const QDate& date);

    // Resets the employees named on `date`: under the bulk-posting lock and
    // in one transaction, reads each one's balances and writes his reset row
    // (the negated balances, vacation kept when `resetVacation` is false).
    // `afterRow` is called after each row written (progress; an exception
    // from it abandons the whole reset). Returns the rows written. Throws
    // db::LockBusy while another clerk resets or posts in bulk, DbError
    // (nothing stored) on failure.
    int write(const std::vector<int>& empNos, const QDate& date, bool resetVacation,
              const std::function<void(int written)>& afterRow = {});

    // Resets every employee given. Returns the number of rows written.
    int resetAll(const std::vector<ListedEmployee>& employees, const QDate& date, bool resetVacation,
                 const std::function<void(int written)>& afterRow = {});

private:
    std::unordered_map<int, Amounts> balancesOn(const QDate& date);

    db::Database& m_db;
};

}  // namespace lark::leave
