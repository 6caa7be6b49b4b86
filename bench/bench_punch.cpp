// Punch cards at size, each figure beside a baseline measured in the same run:
// - a 31-day card with four clockings a day built from a clockings table of
//   100,000 rows (the import, the fill and the card's rows written), beside
//   the plain indexed query that reads the same employee's clockings;
// - "Print All Punch Cards" for 500 employees x 31 days to a PDF (reading the
//   rows, laying out the report, writing the file), beside drawing the same
//   texts straight onto a PDF with QPainter.
#include "Harness.h"

#include "attendance/Clockings.h"
#include "database/SchemaManager.h"
#include "punch/PunchCard.h"
#include "reports/punch/PunchReport.h"
#include "reports/Render.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace lark;
using namespace lark::punch;

namespace {

constexpr int kClockEmployees = 806;  // x 31 days x 4 = 99,944 clockings + a few
constexpr int kReportEmployees = 500;
const QDate kFrom(2025, 3, 1);
const QDate kTo(2025, 3, 31);

void addEmployee(db::Database& d, int n)
{
    d.exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, weekhours) "
                          "values (?, ?, ?, 'Vella', 'Single', 'M', ?, ?, 40)"),
           {n, QStringLiteral("I%1").arg(n), QStringLiteral("Name%1").arg(n), QStringLiteral("N%1").arg(n),
            QVariant::fromValue(QDate(2020, 1, 1))});
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;

    // The clockings database: 4 clockings a day, 31 days, for each employee.
    db::ConnectionSpec clocksAt;
    clocksAt.database = dir.filePath(QStringLiteral("clocks.db"));
    auto clocks = attendance::createClockings(clocksAt);
    {
        db::Transaction tx(*clocks);
        db::Query e = clocks->query(QStringLiteral("insert into TblEmp (IdCardNo) values (?)"));
        db::Query c = clocks->query(
            QStringLiteral("insert into tblClocks (empno, trDate, trTime, InOut, EventDesc) values (?, ?, ?, ?, ?)"));
        const char* const times[] = {"08:02", "12:01", "12:58", "17:04"};
        for (int n = 1; n <= kClockEmployees; ++n) {
            e.bind(QString::number(n)).exec();
            const QString ref = attendance::clockingsEmployeeRef(n, n);
            for (QDate d = kFrom; d <= kTo; d = d.addDays(1))
                for (int k = 0; k < 4; ++k)
                    c.bind(ref).bind(d).bind(QString::fromLatin1(times[k])).bind(k % 2 ? "OUT" : "IN").bind("Normal").exec();
        }
        tx.commit();
    }
    const int clockRows = clocks->scalar(QStringLiteral("select count(*) from tblClocks")).toInt();

    db::ConnectionSpec payAt;
    payAt.database = dir.filePath(QStringLiteral("lark.db"));
    auto pay = db::createDatabase(payAt, db::DatabaseKind::Payroll);
    {
        db::Transaction tx(*pay);
        for (int n = 1; n <= kReportEmployees; ++n)
            addEmployee(*pay, n);
        tx.commit();
    }

    const int emp = kClockEmployees / 2;
    PunchCards cards(*pay);
    ClockingsDatabase source(*clocks);
    const double build = bench::timePerItem(1, [&] { cards.resetFromClockings(emp, kFrom, kTo, 1, source); });
    const double query = bench::timePerItem(1, [&] {
        db::Query q = clocks->query(QStringLiteral("select trDate, trTime, InOut, EventDesc from tblClocks "
                                                   "where empno = ? and trDate between ? and ? order by trDate, trTime"));
        q.bind(attendance::clockingsEmployeeRef(emp, emp)).bind(kFrom).bind(kTo).exec();
        int n = 0;
        while (q.next())
            ++n;
        bench::keep(n);
    });
    std::printf("clockings table: %d rows; card: %d rows\n", clockRows, int(cards.card(emp, kFrom, kTo).size()));
    bench::report("build a 31-day card (per card)", build, "indexed clockings query", query);

    // Every employee's card: the clocked days (two spans) and the fill.
    {
        db::Transaction tx(*pay);
        db::Query ins = pay->query(QStringLiteral(
            "insert into tblPunch (EmpNo, pcDate, pcTimeIn, pcTimeOut, pcRndTimeIn, pcRndTimeOut, pcTime, pcType, "
            "pcUpdated, pcManual) values (?, ?, ?, ?, ?, ?, ?, 'Timing', ?, ?)"));
        for (int n = 1; n <= kReportEmployees; ++n)
            for (QDate d = kFrom; d <= kTo; d = d.addDays(1)) {
                ins.bind(n).bind(d).bind("08:02").bind("12:01").bind("08:00").bind("12:00").bind(4.0).bind(n % 3 == 0).bind(false).exec();
                ins.bind(n).bind(d).bind("12:58").bind("17:04").bind("13:00").bind("17:00").bind(4.0).bind(true).bind(false).exec();
            }
        tx.commit();
    }
    const QString pdf = dir.filePath(QStringLiteral("cards.pdf"));
    int pages = 0;
    const double print = bench::timePerItem(kReportEmployees, [&] {
        const std::vector<CardLine> lines = loadPunchCardLines(*pay, kFrom, kTo, -1);
        const reports::PageModel model = buildPunchCardReport(QStringLiteral("Bench Ltd"), lines, {}, kFrom, kTo, kTo);
        pages = model.pageCount();
        if (!reports::writePdf(model, pdf))
            std::abort();
    }, 3);
    // The baseline: the same texts, one line each, drawn straight on a PDF.
    const std::vector<CardLine> lines = loadPunchCardLines(*pay, kFrom, kTo, -1);
    const double direct = bench::timePerItem(kReportEmployees, [&] {
        QPdfWriter writer(dir.filePath(QStringLiteral("direct.pdf")));
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&writer);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(8.5);
        p.setFont(f);
        const int lineHeight = writer.height() / 70;
        int y = 0;
        int last = -1;
        for (const CardLine& l : lines) {
            if (l.row.empNo != last || y > writer.height() - 2 * lineHeight) {
                if (last != -1)
                    writer.newPage();
                y = lineHeight;
                last = l.row.empNo;
            }
            const QString texts[] = {dayText(l.row.date), l.row.date.toString(QStringLiteral("dd/MM/yyyy")),
                                     l.row.timeIn, l.row.timeOut, l.row.rndTimeIn, l.row.rndTimeOut,
                                     hoursText(l.row.hours), l.row.type};
            int x = 0;
            for (const QString& t : texts) {
                p.drawText(x, y, t);
                x += writer.width() / 9;
            }
            y += lineHeight;
        }
    }, 3);
    std::printf("punch cards: %d employees, %d rows, %d pages\n", kReportEmployees, int(lines.size()), pages);
    bench::report("print all punch cards (per card)", print, "same texts drawn directly", direct);
    return 0;
}
