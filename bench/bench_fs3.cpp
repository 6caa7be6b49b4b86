// The FS3's speed: compiling and storing "All Employees" for a year of
// weekly pay (52 runs) of N people, beside the plain grouped queries that
// sum the same run lines and contributions per person and status; and
// writing and verifying the lodgement files of those statements, beside
// writing the same bytes to two files.
//
//   bench_fs3 [N]    N people (default 1000)
#include "Harness.h"

#include "addins/fs3/Fs3Statement.h"
#include "addins/fs3el/Lodgement.h"
#include "core/Money.h"
#include "database/SchemaManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace lark;

namespace {

// Weekly pay for one year gives 52 runs.
constexpr int kYear = 2026;
constexpr int kWeeks = 52;

// The loop steps forward from 1 January until dayOfWeek is 1 (Monday), then adds a week per run.
// In 2026 run 1 starts 5 January and run 52 starts 28 December, so run 52's Dateto falls in the
// next year.
QDate monday(int run)
{
    QDate d(kYear, 1, 1);
    while (d.dayOfWeek() != 1)
        d = d.addDays(1);
    return d.addDays(7 * (run - 1));
}

// N people on weekly pay: every fifth part-time, every seventh married, every
// eleventh on the parent computation, a week without pay now and then; run set-ups, gross and tax lines and the
// week's contribution, as a finalised year leaves them.
void fillYear(db::Database& db, int people)
{
    // The whole year is written inside one transaction.
    db::Transaction t(db);
    // A company row is added only when tblCmp is empty. The update then sets PENo on every company
    // row.
    if (db.scalar(QStringLiteral("select count(*) from tblCmp")).toInt() == 0)
        db.exec(QStringLiteral("insert into tblCmp (CmpName) values ('Bench Ltd')"));
    db.exec(QStringLiteral("update tblCmp set PENo = '123456'"));
    // Each week gets a final run with Decoy false, dated from that week's Monday to the Sunday six
    // days later.
    for (int r = 1; r <= kWeeks; ++r)
        db.exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) "
                               "values (?, ?, 'W', ?, ?, ?, ?)"),
                {kYear, r, false, true, monday(r), monday(r).addDays(6)});
    db::Query emp = db.query(QStringLiteral(
        "insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, TypId, DOE) "
        "values (?, ?, ?, ?, ?, 'W', ?, ?, ?)"));
    db::Query set = db.query(QStringLiteral(
        "insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, Status, TypId, TaxStat) values (?, ?, ?, ?, ?, ?)"));
    db::Query line = db.query(QStringLiteral(
        "insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values ('W', ?, ?, ?, ?, ?)"));
    db::Query ni = db.query(QStringLiteral(
        "insert into tblRunsNi (EmpNo, RYear, RunNo, Mon, EmpRate, EmployersRate, ASal, Cat, Extra) "
        "values (?, ?, ?, ?, ?, ?, ?, 'A', ?)"));
    for (int e = 1; e <= people; ++e) {
        // Status, type and computation come from divisibility. Employee 35 is married with TypId
        // 2, and employee 77 is married with computation "Parent".
        const QString status = e % 7 == 0 ? QStringLiteral("Married") : QStringLiteral("Single");
        const int typ = e % 5 == 0 ? 2 : 1;
        const QString computation = e % 11 == 0 ? QStringLiteral("Parent") : status;
        // The IDno is the employee number zero-padded to seven digits plus "M", so employee 42
        // gets "0000042M".
        emp.bind(e).bind(QStringLiteral("%1M").arg(e, 7, 10, QLatin1Char('0'))).bind(QStringLiteral("Name%1").arg(e))
            .bind(QStringLiteral("Surname%1").arg(e)).bind(status).bind(QStringLiteral("NI%1").arg(e)).bind(typ)
            .bind(QDate(2015, 1, 1)).exec();
        // Gross and tax stay the same for an employee in every week and cycle with e % 97.
        // Employee 100 gets 20,900 cents gross and 2,090 cents tax.
        const Money gross = Money::fromCents(20000 + (e % 97) * 300);
        const Money tax = Money::fromCents(2000 + (e % 97) * 30);
        for (int r = 1; r <= kWeeks; ++r) {
            // Every week writes one set-up row and exactly two run lines, GROSS and FSS. No other
            // field codes are written.
            set.bind(kYear).bind(r).bind(e).bind(status).bind(typ).bind(computation).exec();
            line.bind(kYear).bind(r).bind(e).bind(QStringLiteral("GROSS")).bind(db::moneyValue(gross)).exec();
            line.bind(kYear).bind(r).bind(e).bind(QStringLiteral("FSS")).bind(db::moneyValue(tax)).exec();
            // The weekly contribution is zero when (e + r) % 23 == 0, for example employee 1 in
            // week 22; otherwise it is 1,850 cents. The same value is bound to both the employee's
            // and the employer's rate.
            const Money week = (e + r) % 23 == 0 ? Money() : Money::fromCents(1850);
            // ASal is bound to gross × 52, and Extra is always false.
            ni.bind(e).bind(kYear).bind(r).bind(monday(r)).bind(db::moneyValue(week)).bind(db::moneyValue(week))
                .bind(db::moneyValue(gross.mul(52))).bind(false).exec();
        }
    }
    t.commit();
}

// The same sums as plain grouped queries: per person and status, the gross,
// tax and benefit lines by class, and the contributions per wage and category.
void groupedQueries(db::Database& db)
{
    // IDno and status are both fixed per employee, so this query returns one row per person. The
    // TFB/EXFB/ATAX column sums only codes that fillYear never writes. The FT and PT split depends
    // on TypeAbv joined from tblEmpType through TypId.
    db::Query q = db.query(QStringLiteral(
        "select te.IDno, tre.Status, max(te.EmpNo) as emp, min(tr.RunNo), max(tr.RunNo), "
        "sum(case when tr.FieldCode = 'GROSS' and tet.TypeAbv like 'FT%' then tr.Amount else 0 end), "
        "sum(case when tr.FieldCode = 'GROSS' and tet.TypeAbv like 'PT%' then tr.Amount else 0 end), "
        "sum(case when tr.FieldCode = 'FSS' and tet.TypeAbv like 'FT%' then tr.Amount else 0 end), "
        "sum(case when tr.FieldCode = 'FSS' and tet.TypeAbv like 'PT%' then tr.Amount else 0 end), "
        "sum(case when tr.FieldCode in ('TFB', 'EXFB', 'ATAX') then tr.Amount else 0 end) "
        "from tblRuns tr left join tblRunsEmpSet tre on tre.EmpNo = tr.EmpNo and tre.RunNo = tr.RunNo "
        "and tre.RunYear = tr.RunYear left join tblEmp te on te.EmpNo = tr.EmpNo "
        "left join tblEmpType tet on tet.TypId = tre.TypId "
        "where tr.RunYear = ? group by te.IDno, tre.Status order by max(te.EmpNo)"));
    q.bind(kYear).exec();
    long rows = 0;
    while (q.next())
        ++rows;
    // Contributions are grouped by person, annual salary, category and employee rate. Any 52
    // consecutive values of e + r hold at least two multiples of 23, so every person has both a
    // 1,850 and a zero week. That gives two rows each, and 3N rows across both queries.
    db::Query n = db.query(QStringLiteral(
        "select t2.IDno, t1.ASal, t1.Cat, sum(t1.EmpRate), sum(t1.EmployersRate), count(*) "
        "from tblRunsNi t1 left join tblEmp t2 on t2.EmpNo = t1.EmpNo "
        "where t1.RYear = ? and t1.Cat <> 'S' group by t2.IDno, t1.ASal, t1.Cat, t1.EmpRate"));
    n.bind(kYear).exec();
    while (n.next())
        ++rows;
    bench::keep(rows);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first argument sets the number of people, and 1000 is used without one. Text that is not
    // a number converts to 0.
    const int people = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    QTemporaryDir dir;
    db::ConnectionSpec location;
    location.database = dir.filePath(QStringLiteral("lark.db"));
    auto db = db::createDatabase(location, db::DatabaseKind::Payroll);
    fillYear(*db, people);
    // The compiler is built once outside the timing, and each round compiles the whole year again.
    // statements keeps the count from the last round.
    fs3::Fs3Compiler compiler(*db);
    std::size_t statements = 0;
    const double compile = bench::timePerItem(
        people, [&] { statements = compiler.compile(kYear, fs3::Fs3Selection::all()).statements.size(); }, 3);
    // The baseline queries read the same database in the same run, divided by the same number of
    // people.
    const double baseline = bench::timePerItem(people, [&] { groupedQueries(*db); }, 3);

    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    fs3el::LodgementOptions options;
    // The predicate answers true for every identifier it is given.
    options.includeWithoutEmoluments = [](const QString&) { return true; };
    QStringList verified;
    fs3el::LodgementResult written;
    // This timing is per statement. Each round writes both files and then verifies them, and
    // verified and written keep the results of the last round.
    const double lodge = bench::timePerItem(
        long(statements),
        [&] {
            written = fs3el::writeLodgement(*db, kYear, out, options);
            verified = fs3el::verify(written.statementsPath, written.contributionsPath, written.memory);
        },
        3);
    // The last round's two files are read back so the baseline writes exactly the same bytes. A
    // file that fails to open leaves its buffer empty.
    QByteArray f3, ss;
    for (auto [path, bytes] : {std::pair{written.statementsPath, &f3}, std::pair{written.contributionsPath, &ss}}) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            *bytes = f.readAll();
    }
    // Each round truncates and rewrites copyF3 and copySS in the temporary directory, with no
    // verification.
    const double copy = bench::timePerItem(
        long(statements),
        [&] {
            for (auto [name, bytes] : {std::pair{"copyF3", &f3}, std::pair{"copySS", &ss}}) {
                QFile f(dir.filePath(QLatin1String(name)));
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    f.write(*bytes);
            }
        },
        3);
    // The line prints the verification messages joined by "; " and the sizes of the two files from
    // the last round.
    std::printf("%d people, 52 weekly runs, %zu statements, lodgement %s (%lld + %lld bytes)\n", people, statements,
                qPrintable(verified.join(QStringLiteral("; "))), (long long)f3.size(), (long long)ss.size());
    bench::report("FS3 compile and store (per person)", compile, "plain grouped queries", baseline);
    bench::report("FS3 lodge and verify (per statement)", lodge, "writing the same bytes", copy);
    return 0;
}
