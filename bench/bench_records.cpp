// Moving from one employee to the next in the employee window, in a company
// of 5,000 employees, beside the bare read of the same employee rows in the
// same run.
#include "Harness.h"

#include "database/SchemaManager.h"
#include "records/Employee.h"
#include "records/Personnel.h"
#include "records/forms/EmployeeWindow.h"

#include <QApplication>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>

using namespace lark;
using namespace lark::records;

namespace {

// The walk and the baseline both cover only the first kSteps of these employees; the other 4,000
// are there so the table has the size of a real company.
constexpr int kEmployees = 5000;
// One timed item in both figures is one employee, so the window's move and the bare read are
// compared per employee. A full walk should end on employee 1,000.
constexpr int kSteps = 1000;

// All inserts run in one transaction. Each employee gets a record written through the repository,
// a later salary row dated 2023 and one general note. Twelve monthly 2024 pay runs follow.
void fill(db::Database& db)
{
    EmployeeRepository repo(db);
    PersonnelRepository hr(db);
    db::Transaction tx(db);
    for (int n = 1; n <= kEmployees; ++n) {
        EmployeeRecord r;
        r.empNo = n;
        // For n = 42 this gives "00042" + (42 % 90 + 10 = 52) + "M", which is "0004252M".
        r.idNo = QStringLiteral("%1%2M").arg(n, 5, 10, QLatin1Char('0')).arg(n % 90 + 10);
        r.name = QStringLiteral("Name%1").arg(n);
        // Only 977 surnames are used, so employees n and n + 977 share one.
        r.surname = QStringLiteral("Surname%1").arg(n % 977);
        r.status = QStringLiteral("Single");
        r.niNo = QStringLiteral("NI%1").arg(n);
        // Every employee whose number divides by 3 is weekly; the rest are monthly.
        r.frq = n % 3 ? QStringLiteral("M") : QStringLiteral("W");
        r.typId = n % 5 + 1;
        r.doe = QDate(2015, 1, 5).addDays(n % 2000);
        r.weekHours = 40;
        r.aSal = Money::fromUnits(12000 + n);
        repo.insert(r, {});
        db.exec(QStringLiteral("insert into tblSalaries (EmpNo, ASal, EDate) values (?, ?, ?)"),
                {n, db::moneyValue(Money::fromUnits(13000 + n)), QDate(2023, 1, 1)});
        Note note;
        note.empNo = n;
        note.type = QStringLiteral("General Notes");
        note.nDate = QDate(2024, 1, 1);
        note.lines[0] = QStringLiteral("Note of %1").arg(n);
        hr.saveNote(note);
    }
    // Runs 1 to 5 are final and 6 to 12 are not. Run 2, for example, spans 2024-02-01 to
    // 2024-02-29.
    for (int run = 1; run <= 12; ++run)
        db.exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Final, Datefrom, Dateto) values (2024, ?, 'M', ?, ?, ?)"),
                {run, run < 6, QDate(2024, run, 1), QDate(2024, run, 1).addMonths(1).addDays(-1)});
    tx.commit();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    db::ConnectionSpec location;
    location.database = dir.filePath(QStringLiteral("bench.db"));
    auto db = db::createDatabase(location, db::DatabaseKind::Payroll);
    fill(*db);

    // Baseline: the employee row read and every column taken out, by number.
    const double baseline = bench::timePerItem(kSteps, [&] {
        // The statement is prepared once and rebound for each employee, so the baseline pays no
        // per-row prepare.
        db::Query q = db->query(QStringLiteral("select * from tblEmp where EmpNo = ?"));
        for (int n = 1; n <= kSteps; ++n) {
            q.bind(n).exec();
            const int columns = q.raw().record().count();
            while (q.next())
                for (int c = 0; c < columns; ++c)
                    bench::keep(q.value(c));
        }
    });

    // Employee 1 is opened, shown and its events flushed before any timing, so the first paint is
    // not counted.
    EmployeeWindow w(*db, false, false);
    w.prepare(EmpMode::Edit, 1);
    w.show();
    QApplication::processEvents();
    // Each round visits employees 1 to kSteps: navFirst, then kSteps - 1 moves. Events are flushed
    // once at the end. A walk that stops early is reported on stderr, but its time is still used.
    auto walk = [&] {
        w.navFirst();
        for (int i = 1; i < kSteps; ++i)
            w.navNext();
        QApplication::processEvents();
        if (w.currentEmpNo() != kSteps)
            std::fprintf(stderr, "walk ended at %d\n", w.currentEmpNo());
    };
    const double window = bench::timePerItem(kSteps, walk, 3);
    bench::report("employee window: next employee", window, "bare row read", baseline);

    // The same with the notes page on screen (its tree is rebuilt on every move).
    auto* pages = w.findChild<QTabWidget*>(QStringLiteral("pcEmps"));
    pages->setCurrentWidget(w.findChild<QWidget*>(QStringLiteral("tsNotes")));
    const double withNotes = bench::timePerItem(kSteps, walk, 3);
    bench::report("employee window: next, notes page", withNotes, "bare row read", baseline);

    // The figures are divided by 1e6 to print milliseconds. Only the plain walk decides the exit
    // code: 1 once a move takes 20 ms or more.
    std::printf("next employee: %.2f ms (notes page %.2f ms); target under 20 ms, %d employees\n", window / 1e6,
                withNotes / 1e6, kEmployees);
    return window / 1e6 < 20 ? 0 : 1;
}
