#pragma once
// An employee's fringe benefits (tblFBV) as the fringe-benefit window edits
// them, and the copies a run made of them (tblRunsFBV).

#include "core/Money.h"
#include "database/Database.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace lark::payroll {

struct FringeBenefitRow {
    qint64 id = 0;  // 0: not saved yet
    int empNo = 0;
    QString category;  // FbCat
    QString desc;
    Money amount;
    bool taxable = false;
    QString payType = QStringLiteral("Cash");
    bool recurs = false;
    int fbYear = 0;
    int fbRunNo = 0;
    bool changed = false;
};

// The first run of the frequency that is not final, in year and run order:
// {year, run}, or nullopt.
std::optional<std::pair<int, int>> currentRunOf(db::Database& db, const QString& frq);

struct FringeEmployee {
    QString name;  // "Name Surname"
    QString frq;
};

// Thrown by save() when a one-off benefit needs the current run and the
// frequency has none open.
struct NoOpenRun {};

class FringeBenefitRepository {
public:
    explicit FringeBenefitRepository(db::Database& db) : m_db(db) {}

    // The categories as (code, description), by code.
    std::vector<std::pair<QString, QString>> categories();
    std::optional<FringeEmployee> employee(int empNo);
    std::vector<FringeBenefitRow> rows(int empNo);
    // What a run copied for the employee (the break-down).
    std::vector<FringeBenefitRow> runRows(int empNo, int year, int runNo);

    // Removes `deleted` and writes the changed rows in one transaction. The
    // year and run of what is written: a recurring benefit 0 and 0; a
    // one-off keeps the run it was given, a new one takes the current run
    // of `frq` (NoOpenRun when there is none; nothing written). New rows get
    // their id and every row is marked unchanged. Throws DbError with
    // nothing changed.
    void save(std::vector<FringeBenefitRow>& rows, const std::vector<qint64>& deleted, const QString& frq);

private:
    db::Database& m_db;
};

}  // namespace lark::payroll
