#pragma once
// The end-of-year leave reset: for each employee, one "RST" row on the reset
// date carrying the negated balance of every type (vacation left alone when
// it is not reset), so the balances on that date become zero. The rows of a
// reset are computed first and written together in one transaction: a reset
// for all employees stands or falls as a whole.

#include "leave/Ledger.h"

#include <QDate>
#include <QStringList>

#include <functional>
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

    // Writes the rows in one transaction; `afterRow` is called after each row
    // written (progress; an exception from it abandons the whole reset).
    // Throws DbError (nothing stored) on failure.
    void write(const std::vector<Posting>& rows, const std::function<void(int written)>& afterRow = {});

    // Resets every employee given: balances, rows, one transaction. Returns
    // the number of rows written.
    int resetAll(const std::vector<ListedEmployee>& employees, const QDate& date, bool resetVacation,
                 const std::function<void(int written)>& afterRow = {});

private:
    db::Database& m_db;
};

}  // namespace lark::leave
