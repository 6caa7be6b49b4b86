// The employee search and the employee list over a company of 10,000
// employees (SQLite, and PostgreSQL too when LARK_TEST_PG names a server):
//
// - search latency per keystroke: a name and a surname typed one letter at a
//   time into the search window (each keystroke runs the search, reads the
//   rows the grid shows first and paints), beside the caller's bare
//   statement read whole; the logic alone; and the same typing with indexes
//   on (Name, EmpNo) and (Surname, EmpNo), which the schema does not have,
//   to see whether they would help;
// - the employee list of 1,000 employees: read, laid out and written to PDF,
//   beside the same texts drawn by hand onto a PDF and the raw select of the
//   same rows.
#include "Harness.h"

#include "core/Format.h"
#include "database/SchemaManager.h"
#include "reports/Render.h"
#include "reports/lists/EmpList.h"
#include "search/forms/SearchWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace lark;
using namespace lark::reports;
using namespace lark::reports::lists;

namespace {

// Employee numbers run from 1000 to 10999.
constexpr int kEmployees = 10000;
// This is the as-at date for the search and the list. It falls inside the March 2024 run that fill
// sets up.
const QDate kAsAt(2024, 3, 15);

// 10,000 employees with set-ups for March 2024; one in twenty terminated
// (none of department 1, which has exactly 1,000 employees).
void fill(db::Database& db)
{
    // These names include non-ASCII letters and are bound through fromUtf8. There are 16 first
    // names, 20 surnames and 10 places.
    static const char* const first[] = {"Maria", "Joseph", "Rita", "Anton", "Doris", "Mark", "Carmen", "Pawlu",
                                        "Josette", "Ġorġ", "Mabel", "Percy", "Ħelena", "Żaren", "Marija", "Charles"};
    static const char* const last[] = {"Borg", "Camilleri", "Farrugia", "Vella", "Żammit", "Galea", "Grech", "Micallef",
                                       "Mifsud", "Ellul", "Azzopardi", "Cassar", "Debono", "Abela", "Zahra", "Spiteri",
                                       "Fenech", "Attard", "Bonello", "Pace"};
    static const char* const places[] = {"Birkirkara", "Mosta", "Qormi", "Żebbuġ", "Sliema", "Ħamrun", "Rabat",
                                         "Żejtun", "Naxxar", "Marsa"};
    // The whole fill is one transaction.
    db::Transaction tx(db);
    for (int d = 1; d <= 10; ++d)
        db.exec(QStringLiteral("insert into tblDep (Department, DepAbv) values (?, ?)"),
                {QStringLiteral("Department %1").arg(d), QStringLiteral("D%1").arg(d)});
    db.exec(QStringLiteral("insert into tblSection (Section, SecAbv) values (?, ?)"), {QStringLiteral("Main"), QStringLiteral("MN")});
    // This is pay run 3 of 2024, for March. Every set-up row below refers to it.
    db.exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Datefrom, Dateto) values (?,?,?,?,?)"),
            {2024, 3, QStringLiteral("M"), QDate(2024, 3, 1), QDate(2024, 3, 31)});
    db::Query emp = db.query(QStringLiteral(
        "insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, Locality, Address, Street, PostCode, "
        "Tel, Mobile, Email, Sex, DOE, DOT, DOB, EmpPos) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    db::Query set = db.query(QStringLiteral("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, Status, DepId, SecId, "
                                            "EmpPos, TypId, IsDirector) values (?,?,?,?,?,?,?,?,?)"));
    db::Query sal = db.query(QStringLiteral("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)"));
    // When i % 20 == 7, i % 10 is 7 too, so each terminated employee falls in department 8.
    // Department 1 gets i % 10 == 0: exactly 1,000 employees, none terminated.
    for (int i = 0; i < kEmployees; ++i) {
        const int no = 1000 + i;
        const bool gone = i % 20 == 7;
        // First names cycle through all 16 every 16 rows, since 7 shares no factor with 16. For
        // example, i = 0 gives Maria Borg and i = 1 gives Pawlu Vella. Employees who are not
        // terminated get an invalid QDate as DOT.
        emp.bind(no)
            .bind(QStringLiteral("%1M").arg(no))
            .bind(QString::fromUtf8(first[(i * 7) % 16]))
            .bind(QString::fromUtf8(last[(i * 3 + i / 16) % 20]))
            .bind(QStringLiteral("Single"))
            .bind(QStringLiteral("M"))
            .bind(QStringLiteral("A%1").arg(no))
            .bind(QString::fromUtf8(places[i % 10]))
            .bind(QStringLiteral("%1, Triq il-Kbira").arg(i % 90 + 1))
            .bind(QStringLiteral("Triq San Pawl"))
            .bind(QStringLiteral("BKR %1").arg(1000 + i % 9000))
            .bind(QStringLiteral("21%1").arg(100000 + i))
            .bind(QStringLiteral("79%1").arg(100000 + i))
            .bind(QStringLiteral("employee%1@example.com").arg(no))
            .bind(i % 2 ? QStringLiteral("Female") : QStringLiteral("Male"))
            .bind(QDate(2010, 1, 1).addDays(i % 4000))
            .bind(gone ? QDate(2023, 1, 1).addDays(i % 300) : QDate())
            .bind(QDate(1960, 1, 1).addDays((i * 37) % 15000))
            .bind(QStringLiteral("Clerk"))
            .exec();
        // Each set-up row puts the employee in department i % 10 + 1, section 1 and type 1, not a
        // director.
        set.bind(2024).bind(3).bind(no).bind(QStringLiteral("Single")).bind(i % 10 + 1).bind(1).bind(QStringLiteral("Clerk"))
            .bind(1).bind(false).exec();
        sal.bind(no).bind(Money::fromUnits(12000 + i % 30000)).bind(QDate(2010, 1, 1)).exec();
    }
    tx.commit();
}

// The window, SearchQuery and the bare read all run this one statement.
const QString kSelect = QString::fromLatin1(search::kEmployeeSelect);

// The letters typed: a name in the first column, then a surname.
struct Typing {
    // This is the search column index given to setSearchColumn and to SearchQuery.
    int column;
    QString word;
};
// "maria" is typed into column 0 and "camilleri" into column 1.
const Typing kTyping[] = {{0, QStringLiteral("maria")}, {1, QStringLiteral("camilleri")}};
// For the two words this gives (5 + 1) + (9 + 1) = 16. Every search figure is divided by this
// count.
int keystrokes()
{
    int n = 0;
    for (const Typing& t : kTyping)
        n += int(t.word.size()) + 1;  // each letter, and clearing the box
    return n;
}

// For each word, the column is set and the prefixes are typed one at a time: m, ma, mar... Events
// are flushed after each one, so the search and the grid's paint fall inside the timing. Clearing
// the box is timed as a keystroke too.
double searchPerKeystroke(search::SearchWindow& w, QLineEdit& box, int rounds)
{
    return bench::timePerItem(
        keystrokes(),
        [&] {
            for (const Typing& t : kTyping) {
                w.setSearchColumn(t.column);
                for (qsizetype k = 1; k <= t.word.size(); ++k) {
                    box.setText(t.word.left(k));  // immediate search: runs now
                    QCoreApplication::processEvents();
                }
                box.clear();
                QCoreApplication::processEvents();
            }
        },
        rounds);
}

// The bare statement read whole, per "keystroke".
double bareRead(db::Database& db, int rounds)
{
    // Only one item is counted per round, so the figure is the cost of reading the whole
    // statement. That is what each keystroke is compared against.
    return bench::timePerItem(
        1,
        [&] {
            db::Query q = db.query(kSelect);
            q.exec();
            int n = 0;
            while (q.next()) {
                // Only the first nine columns of each row are taken out.
                for (int c = 0; c < 9; ++c)
                    bench::keep(q.value(c));
                ++n;
            }
            bench::keep(n);
        },
        rounds);
}

// The order is: window typing, logic alone, every row, then the same typing with the two indexes.
// The indexes are dropped at the end, so listBench sees the schema unchanged.
void searchBench(db::Database& db, const char* backend)
{
    search::SearchWindow w;
    // If prepare fails, nothing is measured for this backend.
    if (!w.prepare(db, kSelect, QStringLiteral("empno"))) {
        std::fprintf(stderr, "search: the statement was refused\n");
        return;
    }
    w.show();
    // The box is found by its object name inside the window.
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("edtSearchText"));
    const double bare = bareRead(db, 5);
    const double typed = searchPerKeystroke(w, *box, 3);
    char name[80];
    std::snprintf(name, sizeof name, "search per keystroke (%s)", backend);
    bench::report(name, typed, "bare statement read whole", bare);

    // The logic alone (no grid): the search run and its first 100 rows read.
    w.hide();
    // This uses the same statement and key column as the window, with no grid.
    search::SearchQuery q(db, kSelect, QStringLiteral("empno"));
    auto first = [&](int column, const QString& text) {
        search::SearchRows rows;
        // open runs the search, and fetch reads at most the first 100 matches into rows.
        q.open(column, text, false, kAsAt)->fetch(100, rows);
        bench::keep(rows);
    };
    const double logic = bench::timePerItem(
        keystrokes(),
        [&] {
            for (const Typing& t : kTyping) {
                for (qsizetype k = 1; k <= t.word.size(); ++k)
                    first(t.column, t.word.left(k));
                // The empty text stands for clearing the box, matching the count in keystrokes().
                first(t.column, QString());
            }
        },
        3);
    std::snprintf(name, sizeof name, "search logic, first rows (%s)", backend);
    bench::report(name, logic, "bare statement read whole", bare);
    // This repeats the same keystrokes through run instead of open and fetch, under the every-row
    // label.
    const double everyRow = bench::timePerItem(
        keystrokes(),
        [&] {
            for (const Typing& t : kTyping) {
                for (qsizetype k = 1; k <= t.word.size(); ++k)
                    bench::keep(q.run(t.column, t.word.left(k), false, kAsAt));
                bench::keep(q.run(t.column, QString(), false, kAsAt));
            }
        },
        3);
    std::snprintf(name, sizeof name, "search logic, every row read (%s)", backend);
    bench::report(name, everyRow, "bare statement read whole", bare);

    // With indexes on the searched columns (not in the schema: measured here
    // to see whether they would pay).
    // (Name, EmpNo) matches the search's order (column, then key), so the
    // first rows come off the index without sorting every match.
    db.exec(QStringLiteral("create index bench_name on tblEmp (Name, EmpNo)"));
    db.exec(QStringLiteral("create index bench_surname on tblEmp (Surname, EmpNo)"));
    // The new indexes need fresh statistics. SQLite takes a bare analyze, and PostgreSQL is given
    // the table.
    db.exec(db.backend() == db::Backend::SQLite ? QStringLiteral("analyze") : QStringLiteral("analyze tblEmp"));
    // The window is shown again, so the indexed typing repaints as in the first measurement.
    w.show();
    const double indexed = searchPerKeystroke(w, *box, 3);
    w.hide();
    std::snprintf(name, sizeof name, "  with indexes (Name, EmpNo), (Surname, EmpNo) (%s)", backend);
    // The baseline here is the unindexed typing, so the ratio shows what the indexes add or save.
    bench::report(name, indexed, "search per keystroke, no index", typed);
    // The indexes are dropped so the list bench measures the schema as shipped.
    db.exec(QStringLiteral("drop index bench_name"));
    db.exec(QStringLiteral("drop index bench_surname"));
    // The 30 ms target is only printed; main still returns 0.
    std::printf("search latency per keystroke over %d employees (%s): %.2f ms (target under 30 ms); "
                "bare statement %.2f ms; with indexes %.2f ms\n",
                kEmployees, backend, typed / 1e6, bare / 1e6, indexed / 1e6);
}

// The list's texts drawn without the engine: the same landscape page and
// columns, a page break by hand.
QByteArray byHand(const std::vector<EmpListRow>& rows)
{
    // The PDF is written to memory at 1,200 dots per inch. The painter is scaled up by 1200 / 96,
    // and the font size is scaled down by the same factor so the text comes out at 8.5 points.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setResolution(1200);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter p(&writer);
    const qreal scale = 1200.0 / 96.0;
    p.scale(scale, scale);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8.5 * 96.0 / 1200.0);
    font.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(font);
    // bottom leaves 22 units above the lower margin.
    const qreal left = mm(12), top = mm(10), bottom = 793.7 - mm(10) - 22;
    // These are eleven column offsets from left, each paired with the width at the same index. The
    // second column holds name and surname together.
    const qreal lefts[] = {0, 43, 230, 417, 514, 601, 698, 785, 850, 921, 986};
    const qreal widths[] = {36, 180, 180, 90, 80, 90, 80, 58, 64, 58, 58};
    qreal y = top;
    auto header = [&] {
        p.drawText(QRectF(left, y, 400, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Employees List"));
        y += 40;
    };
    header();
    for (const EmpListRow& r : rows) {
        // A new page starts when the next 15-unit row would pass bottom. The header is redrawn,
        // and it moves y down 40.
        if (y + 15 > bottom) {
            writer.newPage();
            y = top;
            header();
        }
        const QString texts[] = {QString::number(r.empNo), r.name + u' ' + r.surname, r.empPos, r.department,
                                 r.section, r.type, r.empTerms, Format::date(r.doe), Format::date(r.contractExp),
                                 Format::date(r.permitExp), Format::date(r.dot)};
        for (int c = 0; c < 11; ++c)
            p.drawText(QRectF(left + lefts[c], y, widths[c], 15), Qt::AlignLeft | Qt::AlignVCenter, texts[c]);
        y += 15;
    }
    // The painter is ended before the buffer is read, so the PDF is complete.
    p.end();
    return out.data();
}

QByteArray toPdf(const PageModel& model)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString error;
    // A failed write is reported on stderr, and whatever bytes reached the buffer are still
    // returned.
    if (!writePdf(model, out, &error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return out.data();
}

void listBench(db::Database& db, const char* backend)
{
    // These options select department 1's list as at kAsAt.
    EmpListOptions o;
    o.asAt = kAsAt;
    o.depId = 1;  // 1,000 employees
    o.layout = EmpListLayout::List;
    ListHeading h;
    h.companyName = QStringLiteral("Benchmark Ltd");
    h.printedOn = kAsAt;
    const std::vector<EmpListRow> rows = loadEmpList(db, o);
    // This row count is the item count, so every list figure is per row.
    const long n = long(rows.size());
    int pages = 0;
    std::size_t bytes = 0, handBytes = 0;
    // Each slot starts huge, so the first round's time always replaces it. After that the slot
    // keeps the fastest of the five alternating rounds.
    double hand = 1e300, whole = 1e300, load = 1e300, raw = 1e300;
    auto best = [n](double& slot, const std::function<void()>& work) {
        slot = std::min(slot, bench::timePerItem(n, work, 1));
    };
    for (int round = 0; round < 5; ++round) {
        best(hand, [&] { handBytes = std::size_t(byHand(rows).size()); });
        best(whole, [&] {
            // The whole figure reloads the rows each round. The hand-drawn baseline reuses rows
            // loaded once.
            const PageModel m = buildEmpListReport(loadEmpList(db, o), o, h);
            pages = m.pageCount();
            bytes = std::size_t(toPdf(m).size());
        });
        best(load, [&] { bench::keep(loadEmpList(db, o)); });
        best(raw, [&] {
            // This plain join reads only the first column of each joined row in department 1.
            db::Query q = db.query(QStringLiteral("select * from tblEmp te join tblRunsEmpSet ts on ts.EmpNo = te.EmpNo "
                                                  "where ts.DepId = ?"));
            q.bind(1).exec();
            while (q.next())
                bench::keep(q.value(0));
        });
    }
    char name[80];
    std::snprintf(name, sizeof name, "employee list: read + PDF (%s)", backend);
    bench::report(name, whole, "texts drawn by hand to PDF", hand);
    std::snprintf(name, sizeof name, "employee list: read only (%s)", backend);
    bench::report(name, load, "plain join of the same rows", raw);
    // Multiplying the per-row figure by n and dividing by 1e6 gives the whole list's time in
    // milliseconds.
    std::printf("%ld-row employee list (%s): %d pages, %zu bytes of PDF (by hand %zu); whole %.1f ms, by hand %.1f ms\n",
                n, backend, pages, bytes, handBytes, whole * double(n) / 1e6, hand * double(n) / 1e6);
}

}  // namespace

int main(int argc, char** argv)
{
    // If no platform is set, the offscreen one is used, so the windows and fonts work without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;

    db::ConnectionSpec lite;
    lite.database = dir.filePath(QStringLiteral("bench.db"));
    {
        // The scope closes the SQLite database before the PostgreSQL run starts.
        auto db = db::createDatabase(lite, db::DatabaseKind::Payroll);
        fill(*db);
        searchBench(*db, "SQLite");
        listBench(*db, "SQLite");
    }

    const QString pg = qEnvironmentVariable("LARK_TEST_PG");
    if (!pg.isEmpty()) {
        db::ConnectionSpec admin = db::ConnectionSpec::fromPgConnInfo(pg);
        // The process id in the database name keeps runs that happen at the same time apart.
        const QString name = QStringLiteral("lark_bench_search_%1").arg(QCoreApplication::applicationPid());
        {
            // The admin connection is closed at the end of this scope, before the new database is
            // used.
            auto a = db::Database::open(admin);
            a->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
        }
        db::ConnectionSpec location = admin;
        location.database = name;
        {
            auto db = db::createDatabase(location, db::DatabaseKind::Payroll);
            fill(*db);
            // Fresh statistics are gathered after the bulk fill, so the planner sees 10,000
            // employees.
            db->exec(QStringLiteral("analyze"));
            searchBench(*db, "PostgreSQL");
            listBench(*db, "PostgreSQL");
        }
        auto a = db::Database::open(admin);
        // FORCE ends any connections still open, so the drop does not fail on them.
        a->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }
    return 0;
}
