// The FS5: which runs make a month, the boxes, the run checks, the stored
// row, the window's flow and the printed form.
#include "Fs5Fixture.h"
#include "addins/fs5/Fs5Report.h"
#include "addins/fs5/Fs5Return.h"
#include "addins/fs5/forms/Fs5Window.h"
#include "core/Prompter.h"
#include "database/SchemaManager.h"
#include "support/MoneyLiteral.h"
#include "support/TestDatabases.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace lark;
using namespace lark::fs5;
using lark::test::Fs5Fixture;
using lark::test::TestDatabases;
using lark::test::m;

Q_DECLARE_METATYPE(lark::payroll::Frequency)

namespace {

QDate d(const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

std::vector<RunStart> starts(const QStringList& isoDates)
{
    std::vector<RunStart> out;
    int n = 0;
    for (const QString& s : isoDates)
        out.push_back({++n, QDate::fromString(s, Qt::ISODate)});
    return out;
}

QStringList monthTexts(const std::vector<YearMonth>& months)
{
    QStringList out;
    for (const YearMonth& ym : months)
        out << QStringLiteral("%1-%2").arg(ym.year).arg(ym.month, 2, 10, QLatin1Char('0'));
    return out;
}

}  // namespace

class TestFs5 : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;

    std::unique_ptr<db::Database> fresh(db::Backend backend)
    {
        return db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
    }

    // March 2026: a monthly run 3 and the weekly runs 9 to 13 (Mondays 2 to
    // 30 March), with a run on each side of the month.
    static void buildMarch(Fs5Fixture& f)
    {
        for (int r = 2; r <= 4; ++r)
            f.run("M", 2026, r, QDate(2026, r, 1), true);
        for (int r = 8; r <= 14; ++r)
            f.run("W", 2026, r, d("2026-01-05").addDays(7 * (r - 1)), true);
        f.employee(1, "M", 1, d("2020-01-01"), 1);
        f.employee(2, "M", 3, d("2020-01-01"), 1);
        f.employee(3, "W", 2, d("2020-01-01"), 2);
        f.employee(4, "M", 5, d("2020-01-01"), 2);
        for (int e : {1, 2, 4})
            for (int r = 2; r <= 3; ++r)
                f.setUp(e, 2026, r, e == 1 ? 1 : e == 2 ? 3 : 5, e == 4 ? 2 : 1);
        for (int r = 8; r <= 14; ++r)
            f.setUp(3, 2026, r, 2, 2);
        // Employee 1, full-time: a cash benefit of 200 paid through TFB.
        f.line("M", 2026, 3, 1, "GROSS", m("3000"));
        f.line("M", 2026, 3, 1, "TFB", m("200"));
        f.line("M", 2026, 3, 1, "FSS", m("450.55"));
        f.line("M", 2026, 3, 1, "ATAX", m("25"));
        f.line("M", 2026, 2, 1, "GROSS", m("9999"));  // February: not in the return
        // Employee 2, full-time student: non-cash benefits.
        f.line("M", 2026, 3, 2, "GROSS", m("1500"));
        f.line("M", 2026, 3, 2, "FSS", m("100"));
        f.benefit("M", 2026, 3, 2, "Non-Cash", true, m("80"));
        f.benefit("M", 2026, 3, 2, "Non-Cash", false, m("30"));  // not taxable
        f.benefit("M", 2026, 3, 2, "Cash", true, m("50"));       // cash: counted by its run line
        // Employee 3, part-time weekly.
        for (int r = 9; r <= 13; ++r) {
            f.line("W", 2026, r, 3, "GROSS", m("100"));
            f.line("W", 2026, r, 3, "FSS", m("10"));
            f.line("W", 2026, r, 3, "TFB", m("5"));
        }
        f.line("W", 2026, 9, 3, "ATAX", m("1"));
        f.line("W", 2026, 8, 3, "GROSS", m("100"));   // February's week
        f.line("W", 2026, 14, 3, "GROSS", m("100"));  // April's week
        f.benefit("W", 2026, 10, 3, "Non-Cash", true, m("7"));
        // Employee 4, full-time (reduced).
        f.line("M", 2026, 3, 4, "GROSS", m("1000"));
        // Contributions: category S and other months left out.
        // The maternity fund contributions of March go to D5a, and into D6.
        f.ni(1, 2026, 3, d("2026-03-02"), "A", m("60"), m("60"), m("1.80"));
        f.ni(2, 2026, 3, d("2026-03-02"), "S", m("20"), m("20"));
        f.ni(3, 2026, 9, d("2026-03-09"), "B", m("5"), m("5"), m("0.15"));
        f.ni(1, 2026, 4, d("2026-04-06"), "A", m("60"), m("60"), m("1.80"));
        f.ni(1, 2026, 2, d("2026-02-23"), "A", m("60"), m("60"), m("1.80"));
    }

private Q_SLOTS:
    void runsBelongToTheMonthOfTheirMonday_data()
    {
        QTest::addColumn<payroll::Frequency>("frequency");
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<QStringList>("months");
        using F = payroll::Frequency;
        QTest::newRow("weekly, Monday starts") << F::Weekly << QStringList{"2026-01-26", "2026-02-02", "2026-03-30"}
                                               << QStringList{"2026-01", "2026-02", "2026-03"};
        QTest::newRow("weekly, Sunday starts take the next day's month")
            << F::Weekly << QStringList{"2026-01-04", "2026-03-01", "2026-05-31"}
            << QStringList{"2026-01", "2026-03", "2026-06"};
        QTest::newRow("fortnightly, mid-week starts follow the run before")
            << F::Fortnightly << QStringList{"2026-01-26", "2026-02-11", "2026-02-25", "2026-03-02"}
            << QStringList{"2026-01", "2026-01", "2026-01", "2026-03"};
        QTest::newRow("first run of the year mid-week: its next Monday")
            << F::Weekly << QStringList{"2026-01-29", "2026-02-05"} << QStringList{"2026-02", "2026-02"};
        QTest::newRow("first run starting in December on a Wednesday")
            << F::Fortnightly << QStringList{"2025-12-31", "2026-01-14"} << QStringList{"2026-01", "2026-01"};
        QTest::newRow("first run starting in December on a Monday")
            << F::Weekly << QStringList{"2025-12-29", "2026-01-05"} << QStringList{"2025-12", "2026-01"};
        QTest::newRow("four-weekly: the Monday of its first seven days")
            << F::FourWeekly << QStringList{"2026-01-29", "2026-02-23", "2026-03-31", "2026-04-26"}
            << QStringList{"2026-02", "2026-02", "2026-04", "2026-04"};
    }
    void runsBelongToTheMonthOfTheirMonday()
    {
        QFETCH(payroll::Frequency, frequency);
        QFETCH(QStringList, starts);
        QFETCH(QStringList, months);
        QCOMPARE(monthTexts(runMonths(frequency, ::starts(starts))), months);
    }

    void aMonthsRangeIsItsFirstToLastRun_data()
    {
        QTest::addColumn<payroll::Frequency>("frequency");
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        using F = payroll::Frequency;
        const QStringList weeksFromDecember{"2025-12-29", "2026-01-05", "2026-01-12", "2026-01-19",
                                            "2026-01-26", "2026-02-02", "2026-02-09"};
        QTest::newRow("January takes run 1 that starts in December") << F::Weekly << weeksFromDecember << 1 << 1 << 5;
        QTest::newRow("February") << F::Weekly << weeksFromDecember << 2 << 6 << 7;
        QTest::newRow("no run in the month") << F::Weekly << weeksFromDecember << 3 << 0 << 0;
        QTest::newRow("January with no run at all stays 0 to 0") << F::FourWeekly << QStringList{} << 1 << 0 << 0;
        QTest::newRow("monthly: the month's number") << F::Monthly << QStringList{} << 7 << 7 << 7;
    }
    void aMonthsRangeIsItsFirstToLastRun()
    {
        QFETCH(payroll::Frequency, frequency);
        QFETCH(QStringList, starts);
        QFETCH(int, month);
        QFETCH(int, from);
        QFETCH(int, to);
        QCOMPARE(monthRange(frequency, ::starts(starts), 2026, month), (RunRange{from, to}));
    }

    void theRangeBoxesMustBeWholeNumbers_data()
    {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("message");
        QTest::newRow("whole numbers") << QStringList{"3", "3", "0", "0", " 9", "13 ", "1", "1"} << true << QString();
        QTest::newRow("a letter") << QStringList{"3", "3", "0", "x", "9", "13", "1", "1"} << false
                                  << QStringLiteral("Invalid Period Selected !\r\r'x' is not a valid integer value");
        QTest::newRow("a fraction") << QStringList{"3", "3.5", "0", "0", "9", "13", "1", "1"} << false
                                    << QStringLiteral("Invalid Period Selected !\r\r'3.5' is not a valid integer value");
        QTest::newRow("empty") << QStringList{"3", "3", "0", "0", "", "13", "1", "1"} << false
                               << QStringLiteral("Invalid Period Selected !\r\r'' is not a valid integer value");
        QTest::newRow("from above to") << QStringList{"3", "3", "0", "0", "13", "9", "1", "1"} << false
                                       << QStringLiteral("Invalid Period Selected !\r\rWeekly: run 13 to run 9 is not a range of runs.");
    }
    void theRangeBoxesMustBeWholeNumbers()
    {
        QFETCH(QStringList, boxes);
        QFETCH(bool, valid);
        QFETCH(QString, message);
        QString error;
        const std::optional<Fs5Ranges> r = parseRanges(boxes, &error);
        QCOMPARE(r.has_value(), valid);
        QCOMPARE(error, message);
        if (valid)
            QCOMPARE(r->of(payroll::Frequency::Weekly), (RunRange{9, 13}));
    }

    void theBoxesAreTheMonthsSums_data()
    {
        TestDatabases::addBackendRows();
    }
    void theBoxesAreTheMonthsSums()
    {
        QFETCH(db::Backend, backend);
        auto db = fresh(backend);
        Fs5Fixture f(*db);
        buildMarch(f);
        const Fs5Compilation c = compileMonth(*db, 2026, 3);
        QCOMPARE(c.ranges.of(payroll::Frequency::Monthly), (RunRange{3, 3}));
        QCOMPARE(c.ranges.of(payroll::Frequency::Weekly), (RunRange{9, 13}));
        QCOMPARE(c.warnings, QStringList());
        // C1: full-time gross less the cash benefit; C3: cash and non-cash
        // taxable benefits; D5: every category but S, of March only.
        QCOMPARE(c.figures.csvLines(),
                 (QStringList{"C1,5300.00", "C2,475.00", "C3,312.00", "C4,6087.00", "D1,550.55", "D2,50.00",
                              "D3,26.00", "D4,626.55", "D5,130.00", "D5a,1.95", "D6,758.50", "FT,3", "PT,1"}));
        const std::optional<Fs5Stored> s = Fs5Compiler(*db).stored(2026, 3);
        QVERIFY(s);
        QCOMPARE(s->figures.csvLines(), c.figures.csvLines());
    }

    void theRunChecksWarn_data()
    {
        QTest::addColumn<int>("situation");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("monthly run missing") << 0 << QStringList{"Warning Monthly Payroll, Run No.3 does not exist !"};
        QTest::newRow("monthly run not final") << 1 << QStringList{"Warning Monthly Payroll, Run No.3 has not been finalised !"};
        QTest::newRow("weekly employees, no weekly run in the month")
            << 2 << QStringList{"Warning Weekly Payroll, Run No.0 does not exist !"};
        QTest::newRow("the only employee left before the month") << 3 << QStringList{};
        QTest::newRow("fortnightly run of the range missing")
            << 4 << QStringList{"Warning F/Nighly Payroll, Run No.6 does not exist !"};
    }
    void theRunChecksWarn()
    {
        QFETCH(int, situation);
        QFETCH(QStringList, warnings);
        auto db = fresh(db::Backend::SQLite);
        Fs5Fixture f(*db);
        switch (situation) {
        case 0:
            f.employee(1, "M", 1, d("2020-01-01"));
            break;
        case 1:
            f.employee(1, "M", 1, d("2020-01-01"));
            f.run("M", 2026, 3, d("2026-03-01"), false);
            break;
        case 2:
            f.employee(1, "W", 1, d("2020-01-01"));
            f.run("W", 2026, 1, d("2026-01-05"), true);
            break;
        case 3:
            f.employee(1, "M", 1, d("2020-01-01"));
            db->exec("update tblEmp set DOT = ? where EmpNo = 1", {d("2026-02-28")});
            break;
        case 4:
            f.employee(1, "F", 1, d("2020-01-01"));
            f.run("F", 2026, 5, d("2026-03-02"), true);
            f.run("F", 2026, 7, d("2026-03-30"), true);
            break;
        }
        Fs5Compiler compiler(*db);
        const Fs5Ranges ranges = situation == 4 ? Fs5Ranges{{RunRange{3, 3}, RunRange{5, 7}, RunRange{}, RunRange{}}}
                                                : compiler.recommendedRanges(2026, 3);
        QCOMPARE(compiler.checkRuns(2026, 3, ranges), warnings);
    }

    void aRecompileReplacesTheRowAndKeepsThePayment_data() { TestDatabases::addBackendRows(); }
    void aRecompileReplacesTheRowAndKeepsThePayment()
    {
        QFETCH(db::Backend, backend);
        auto db = fresh(backend);
        Fs5Fixture f(*db);
        buildMarch(f);
        compileMonth(*db, 2026, 3);
        Fs5Compiler compiler(*db);
        const Fs5Payment typed{"R-77", d("2026-04-10"), "CHQ123", d("2026-04-09")};
        QVERIFY(compiler.savePayment(2026, 3, typed));
        f.line("M", 2026, 3, 4, "FSS", m("99.45"));
        const Fs5Compilation again = compileMonth(*db, 2026, 3);
        QCOMPARE(db->scalar("select count(*) from tblfs5 where Yr = 2026 and Mt = 3").toInt(), 1);
        const std::optional<Fs5Stored> s = compiler.stored(2026, 3);
        QCOMPARE(s->figures.d1, m("650.00"));
        QCOMPARE(s->payment.receiptNo, typed.receiptNo);
        QCOMPARE(s->payment.receiptDate, typed.receiptDate);
        QCOMPARE(s->payment.chequeNo, typed.chequeNo);
        QCOMPARE(s->payment.paymentDate, typed.paymentDate);
    }

    void anInvalidRangeWritesNothing()
    {
        auto db = fresh(db::Backend::SQLite);
        Fs5Fixture f(*db);
        buildMarch(f);
        compileMonth(*db, 2026, 3);
        f.line("M", 2026, 3, 4, "FSS", m("99.45"));  // a re-compile would change D1
        const Settings settings(m_dbs.dir() + "/larkset.ini");
        Fs5Window w(*db, settings);
        w.askRanges = [](const Fs5Ranges&, bool) { return QStringList{"3", "3", "0", "0", "9", "1O", "0", "0"}; };
        ScriptedPrompter p;
        ScopedPrompter scope(p);
        p.answer(Answer::Yes);  // "FS5 already compiled.  Re-Compile ?"
        w.findChild<QComboBox*>("cbYear")->setCurrentText("2026");
        w.findChild<QComboBox*>("cbMonth")->setCurrentIndex(2);
        w.monthChosen();
        QCOMPARE(p.texts(), (QStringList{"FS5 already compiled.  Re-Compile ?",
                                         "Invalid Period Selected !\r\r'1O' is not a valid integer value"}));
        QCOMPARE(db->scalar("select count(*) from tblfs5").toInt(), 1);
        QCOMPARE(Fs5Compiler(*db).stored(2026, 3)->figures.d1, m("550.55"));
        QCOMPARE(w.findChild<QLineEdit*>("edtTaxft")->text(), QStringLiteral("550.55"));
    }

    void decliningARecompileStillMarksTheDraft()
    {
        auto db = fresh(db::Backend::SQLite);
        Fs5Fixture f(*db);
        buildMarch(f);
        compileMonth(*db, 2026, 3);
        db->exec("update tblPayrun set Final = ? where FRQ = 'W' and RunNo = 11", {false});
        const Settings settings(m_dbs.dir() + "/larkset.ini");
        Fs5Window w(*db, settings);
        std::vector<reports::PageModel> reportsShown;
        w.showReport = [&](reports::PageModel model) { reportsShown.push_back(std::move(model)); };
        ScriptedPrompter p;
        ScopedPrompter scope(p);
        p.answer(Answer::No);
        w.findChild<QComboBox*>("cbYear")->setCurrentText("2026");
        w.findChild<QComboBox*>("cbMonth")->setCurrentIndex(2);
        w.monthChosen();
        QVERIFY(w.warned());
        w.print();
        QCOMPARE(int(reportsShown.size()), 2);
        QVERIFY(reportsShown[0].findText("*** DRAFT ***"));
        QVERIFY(reportsShown[1].findText("FS5 Totals"));
    }

    void theFormPrintsItsBoxes_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("whole");
        QTest::addColumn<QString>("decimals");
        QTest::newRow("rounds half up") << "12345.50" << "12,346" << "12,345.50";
        QTest::newRow("below half") << "999.4999" << "999" << "999.50";
        QTest::newRow("zero") << "0" << "0" << "0.00";
        QTest::newRow("millions") << "1234567.891" << "1,234,568" << "1,234,567.89";
    }
    void theFormPrintsItsBoxes()
    {
        QFETCH(QString, amount);
        QFETCH(QString, whole);
        QFETCH(QString, decimals);
        const Money v = *Money::parse(amount);
        QCOMPARE(wholeUnits(v), whole);
        QCOMPARE(twoDecimals(v), decimals);
        Fs5Stored s;
        s.figures.year = 2026;
        s.figures.month = 3;
        s.figures.c1 = v;
        s.figures.d1 = v;
        s.figures.d3 = v;
        Payer payer;
        payer.name = "ACME Ltd";
        payer.eurState = 2;
        const reports::PageModel form = buildFs5Form(s, payer, false);
        QCOMPARE(form.pageCount(), 1);
        QVERIFY(!form.findText("*** DRAFT ***"));
        QVERIFY(form.findText("03/2026"));
        QVERIFY(form.findText("Gross Emoluments (FSS Main or FSS Other applies)"));
        QVERIFY(form.findText("Total Due to inland Revenue"));
        // C1 and D3 in whole units, D1 with two decimals.
        QVERIFY(form.findText(whole));
        QVERIFY(form.findText(decimals));
        QVERIFY(form.findText("euro"));
    }
};

QTEST_MAIN(TestFs5)
#include "tst_fs5.moc"
