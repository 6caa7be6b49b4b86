#pragma once
// An employee's fixed payroll data (tblFixedData): the amounts and rates
// added to his pay fields in every run, as the fixed-data window edits them.

#include "core/Money.h"
#include "database/Database.h"

#include <QString>

#include <utility>
#include <vector>

namespace lark::payroll {

struct FixedDataRow {
    qint64 id = 0;  // 0: not saved yet
    int empNo = 0;
    QString fieldCode;
    Money amount;
    bool isRate = false;
};

class FixedDataRepository {
public:
    explicit FixedDataRepository(db::Database& db) : m_db(db) {}

    // The fields fixed data may go to (those the payroll does not work out),
    // as (code, description), by code.
    std::vector<std::pair<QString, QString>> fields();
    // The employee's rows, in the order they were added.
    std::vector<FixedDataRow> rows(int empNo);
    // Removes `deleted` and writes `rows` (new ones get their id) in one
    // transaction; throws DbError with nothing changed.
    void save(std::vector<FixedDataRow>& rows, const std::vector<qint64>& deleted);

private:
    db::Database& m_db;
};

}  // namespace lark::payroll
