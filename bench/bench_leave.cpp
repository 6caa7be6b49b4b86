// The leave ledger at size: the statement of one employee with 5,000 ledger
// rows (what the leave window reads on each refresh) beside the plain read
// of the same rows, and the year-end reset of 1,000 employees with 50 rows
// each beside one UPDATE over the same ledger and beside one INSERT ...
// SELECT that writes the same reset rows. Each figure is per row read or per
// employee reset, measured in the same run.
#include "Harness.h"

#include "database/SchemaManager.h"
#include "leave/Ledger.h"
#include "leave/Reset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace lark;
using namespace lark::leave;

namespace {

constexpr int kStatementRows = 5000;
constexpr int kEmployees = 1000;
constexpr int kRowsEach = 50;
const QDate kFirst(2010, 1, 1);

void addEmployee(db::Database& db, int n)
{
    db.exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE) "
                           "values (?, ?, ?, 'Vella', 'Active', 'M', ?, ?)"),
            {n, QStringLiteral("I%1").arg(n), QStringLiteral("Name%1").arg(n), QStringLiteral("N%1").arg(n),
             QVariant::fromValue(QDate(2005, 1, 1))});
}

void addRows(db::Database& db, int empNo, int rows, int daysApart)
{
    db::Query q = db.query(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac, Sick, Special) "
                                          "values (?, ?, ?, ?, ?, ?)"));
    for (int i = 0; i < rows; ++i) {
        const bool entitlement = i % 10 == 0;
        q.bind(empNo)
            .bind(entitlement ? kEntitlement : kApplied)
            .bind(kFirst.addDays(qint64(i) * daysApart))
            .bind(entitlement ? 40.0 : -4.0)
            .bind(entitlement ? 16.0 : -(i % 3))
            .bind(i % 7 == 0 ? -1.5 : 0.0)
            .exec();
    }
}

// Best of five timings of `work`, each after `prepare` (not timed), per item.
double bestOf(long items, const std::function<void()>& prepare, const std::function<void()>& work)
{
    double best = 1e300;
    for (int r = 0; r < 5; ++r) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / double(items));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    db::ConnectionSpec location;
    location.database = dir.filePath(QStringLiteral("bench.db"));
    auto db = db::createDatabase(location, db::DatabaseKind::Payroll);
    {
        db::Transaction tx(*db);
        addEmployee(*db, 1);
        addRows(*db, 1, kStatementRows, 1);
        for (int n = 2; n <= kEmployees + 1; ++n) {
            addEmployee(*db, n);
            addRows(*db, n, kRowsEach, 7);
        }
        tx.commit();
    }
    LeaveLedger ledger(*db);
    const QDate last = kFirst.addDays(kStatementRows - 1);

    // The statement over every row of the employee: brought forward, rows, balance.
    const double statement = bench::timePerItem(kStatementRows, [&] {
        const Statement s = ledger.statement(1, kFirst, last);
        bench::keep(s);
    });
    // Baseline: the same rows read plainly, every column taken out.
    const double plainRead = bench::timePerItem(kStatementRows, [&] {
        db::Query q = db->query(QStringLiteral("select * from tblLveTrans where EmpNo = ? and LeaveDate between ? and ? "
                                               "order by LeaveDate"));
        q.bind(1).bind(kFirst).bind(last).exec();
        const int columns = q.raw().record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                bench::keep(q.value(c));
    });
    bench::report("leave statement, 5,000 rows", statement, "plain select of the rows", plainRead);

    // The year-end reset of every employee but the first, on the last day of
    // their rows; the reset rows of the previous round are removed first.
    std::vector<ListedEmployee> employees;
    for (const ListedEmployee& e : ledger.employees(kFirst, QDate(2010, 12, 31)))
        if (e.empNo > 1)
            employees.push_back(e);
    const QDate resetDate = kFirst.addDays(qint64(kRowsEach) * 7);
    auto clear = [&] { db->exec(QStringLiteral("delete from tblLveTrans where Oper = 'RST'")); };
    const double reset = bestOf(kEmployees, clear, [&] {
        LeaveReset(*db).resetAll(employees, resetDate, true);
    });
    // Baselines: one UPDATE over the same employees' rows, and one INSERT ...
    // SELECT writing the same reset rows in a single statement.
    const double update = bestOf(kEmployees, {}, [&] {
        db->exec(QStringLiteral("update tblLveTrans set Locked = 1 - Locked where EmpNo > 1 and LeaveDate <= ?"),
                 {QVariant::fromValue(resetDate)});
    });
    QStringList negated;
    for (const LeaveTypeInfo& t : leaveTypes())
        negated << QStringLiteral("-coalesce(sum(%1), 0)").arg(QLatin1String(t.field));
    const double insertSelect = bestOf(kEmployees, clear, [&] {
        db->exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac, Sick, HalfSick, Special, Study, "
                                "Marraige, Beriev, Injury, Unpaid, Other) select EmpNo, 'RST', ?, %1 "
                                "from tblLveTrans where EmpNo > 1 and LeaveDate <= ? group by EmpNo")
                     .arg(negated.join(QStringLiteral(", "))),
                 {QVariant::fromValue(resetDate), QVariant::fromValue(resetDate)});
    });
    bench::report("year-end reset, 1,000 employees", reset, "one UPDATE of their rows", update);
    bench::report("year-end reset, 1,000 employees", reset, "one INSERT ... SELECT", insertSelect);
    const int written = db->scalar(QStringLiteral("select count(*) from tblLveTrans where Oper = 'RST'")).toInt();
    std::printf("reset rows written per round: %d\n", written);
    return 0;
}
