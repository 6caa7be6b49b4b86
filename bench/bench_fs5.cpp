// The FS5's speed: compiling and storing one month of a generated company
// of 2,000 employees over the four frequencies (January's runs processed and
// finalised), beside the same sums done by one plain aggregate query per box
// on the same database in the same run.
//
//   bench_fs5 [N]    a company of N employees (default 2000)
#include "Harness.h"

#include "addins/fs5/Fs5Return.h"
#include "apps/DemoCompany.h"
#include "core/Settings.h"
#include "database/SchemaManager.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/PayrollEngine.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace lark;
using namespace lark::payroll;

namespace {

// kYear is the year used both to generate the demo company and to compile the January return.
constexpr int kYear = 2026;

// One aggregate query per box, each over the four frequencies' ranges.
void boxByBox(db::Database& db, const fs5::Fs5Ranges& r)
{
    // This builds "((t1.Frq = ? and t1.RunNo between ? and ?) or ...)" with one clause per
    // frequency. chop(4) removes the trailing " or ". rangeValues holds the matching code, first
    // run and last run triples in kFrequencies order.
    QString ranges = QStringLiteral("(");
    QVariantList rangeValues;
    for (Frequency f : kFrequencies) {
        ranges += QStringLiteral("(t1.Frq = ? and t1.RunNo between ? and ?) or ");
        rangeValues << frequencyCode(f) << r.of(f).from << r.of(f).to;
    }
    ranges.chop(4);
    ranges += u')';
    // All box queries share this from, join and where text. Its first placeholder is the year,
    // followed by the range placeholders.
    const QString lines = QStringLiteral("from tblRuns t1 left join tblRunsEmpSet t2 on t2.EmpNo = t1.EmpNo and "
                                         "t2.RunYear = t1.RunYear and t2.RunNo = t1.RunNo left join tblEmpType t3 on "
                                         "t3.TypId = t2.TypId where t1.RunYear = ? and ") + ranges;
    // Parameters are passed as the year, then the range triples, then the box's own values. That
    // is the order in which the placeholders appear in the built text.
    auto sum = [&](const QString& expr, const QString& where, const QVariantList& values) {
        QVariantList all{kYear};
        all << rangeValues << values;
        return db.scalar(QStringLiteral("select ") + expr + u' ' + lines + QStringLiteral(" and ") + where, all);
    };
    // GROSS lines count positive and every other code counts negative. Under the GROSS/TFB filters
    // used below, TFB amounts are subtracted from gross.
    const QString signedGross = QStringLiteral("sum(case when t1.FieldCode = 'GROSS' then t1.Amount else -t1.Amount end)");
    // This counts distinct employees with a gross line for TypId 1, 3 or 5. The next query does
    // the same for TypId 2 or 4.
    bench::keep(sum(QStringLiteral("count(distinct t1.EmpNo)"), QStringLiteral("t1.FieldCode = 'GROSS' and t2.TypId in (1, 3, 5)"), {}));
    bench::keep(sum(QStringLiteral("count(distinct t1.EmpNo)"), QStringLiteral("t1.FieldCode = 'GROSS' and t2.TypId in (2, 4)"), {}));
    bench::keep(sum(signedGross, QStringLiteral("t1.FieldCode in ('GROSS', 'TFB') and t3.TypeAbv like ?"), {"FT%"}));  // C1
    bench::keep(sum(signedGross, QStringLiteral("t1.FieldCode in ('GROSS', 'TFB') and t3.TypeAbv like ?"), {"PT%"}));  // C2
    bench::keep(sum(QStringLiteral("sum(t1.Amount)"), QStringLiteral("t1.FieldCode = 'TFB'"), {}));                   // C3, cash
    // This query is built separately because its joins and year column differ. It still appends
    // the same range text and passes the year first, then rangeValues.
    bench::keep(db.scalar(QStringLiteral("select sum(t1.Amount) from tblRunsFBV t1 join tblRunsEmpSet t2 on "
                                         "t2.EmpNo = t1.EmpNo and t2.RunYear = t1.RYear and t2.RunNo = t1.RunNo "
                                         "where t1.PayType = 'Non-Cash' and t1.Taxable = 1 and t1.RYear = ? and "
                                         "t2.TypId in (1, 2, 3, 4) and ") +
                              ranges,
                          QVariantList{kYear} + rangeValues));                                                       // C3, non-cash
    bench::keep(sum(QStringLiteral("sum(t1.Amount)"), QStringLiteral("t1.FieldCode = 'FSS' and t3.TypeAbv like ?"), {"FT%"}));  // D1
    bench::keep(sum(QStringLiteral("sum(t1.Amount)"), QStringLiteral("t1.FieldCode = 'FSS' and t3.TypeAbv like ?"), {"PT%"}));  // D2
    bench::keep(sum(QStringLiteral("sum(t1.Amount)"), QStringLiteral("t1.FieldCode = 'ATAX'"), {}));                             // D3
    // D5 is selected by contribution month between 1 and 31 January instead of by run ranges, and
    // category S is excluded.
    bench::keep(db.scalar(QStringLiteral("select sum(EmpRate + EmployersRate) from tblRunsNi where Mon between ? and ? "
                                         "and Cat <> 'S'"),
                          {QDate(kYear, 1, 1), QDate(kYear, 1, 31)}));                                               // D5
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first argument sets the number of employees, and 2000 is used without one. Text that is
    // not a number converts to 0.
    const int employees = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    QTemporaryDir dir;
    db::ConnectionSpec location;
    location.database = dir.filePath(QStringLiteral("lark.db"));
    auto db = db::createDatabase(location, db::DatabaseKind::Payroll);
    demo::DemoOptions o;
    o.employees = employees;
    o.year = kYear;
    demo::fillDemoCompany(*db, o);
    Settings settings(dir.filePath(QStringLiteral("larkset.ini")));
    PayrollEngine engine(*db, settings);
    PayrunRepository runs(*db);
    fs5::Fs5Compiler compiler(*db);
    // These are the January run numbers for each frequency. Each run in them is loaded, processed,
    // marked processed and then finalised through the id that find returns, in that order.
    const fs5::Fs5Ranges ranges = compiler.recommendedRanges(kYear, 1);
    long lines = 0;
    for (Frequency f : kFrequencies) {
        for (int n = ranges.of(f).from; n <= ranges.of(f).to; ++n) {
            engine.processRun(engine.loadRun(f, kYear, n));
            runs.markProcessed(f, kYear, n, std::nullopt);
            runs.finalise(runs.find(f, kYear, n)->runId);
        }
    }
    // The count covers every run line in the database after processing, and is only printed.
    lines = db->scalar(QStringLiteral("select count(*) from tblRuns")).toLongLong();
    QStringList warnings;
    // Each timing covers one whole month, so the item count is 1 and the best of five rounds is
    // reported. warnings keeps the list from the last round.
    const double compile = bench::timePerItem(1, [&] { warnings = fs5::compileMonth(*db, kYear, 1).warnings; }, 5);
    const double baseline = bench::timePerItem(1, [&] { boxByBox(*db, ranges); }, 5);
    std::printf("%d employees, %ld run lines, January ranges M %d-%d F %d-%d W %d-%d K %d-%d, %lld warnings\n",
                employees, lines, ranges.range[0].from, ranges.range[0].to, ranges.range[1].from, ranges.range[1].to,
                ranges.range[2].from, ranges.range[2].to, ranges.range[3].from, ranges.range[3].to,
                (long long)warnings.size());
    bench::report("FS5 compile and store (one month)", compile, "one aggregate query per box", baseline);
    return 0;
}
