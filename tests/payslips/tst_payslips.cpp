// The standard payslip read back from its page model: payslips made from
// runs the payroll engine processed on a fixture company (PayslipFixture.h),
// on SQLite and on PostgreSQL. Line amounts, sub-totals, hidden lines,
// run-line texts, year to date across three runs, both currencies, the
// overtime, leave and non-cash benefit parts, the filters, two-up placement,
// "Min. Lines" padding, the export, and a PDF to look at
// (report-output/payslips-*.pdf and .png beside the test).
#include "PayslipFixture.h"
#include "PayslipTestSupport.h"

#include "core/Format.h"
#include "core/General.h"
#include "reports/Render.h"
#include "reports/payslip/PayslipCheck.h"
#include "reports/payslip/PayslipData.h"
#include "reports/payslip/PayslipSettings.h"
#include "reports/payslip/PayslipReport.h"
#include "support/Pdf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <set>
#include <map>

using namespace lark;
using namespace lark::reports;
using namespace lark::reports::payslip;
using lark::test::m;
using lark::test::PayslipFixture;
using lark::test::TestDatabases;
using lark::test::pdfPages;
using lark::test::pdfPictures;

namespace {

QString amountOf(Money m) { return PayslipReport::amountText(m); }

std::vector<int> printedEmployees(const PayslipReport& r)
{
    std::vector<int> out;
    for (const PrintedSlip& s : r.slips())
        out.push_back(s.employee->empNo);
    return out;
}

}  // namespace

class TestPayslips : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_tmp;
    std::map<db::Backend, PayslipFixture> m_fixtures;

    db::Database& company(db::Backend backend)
    {
        auto it = m_fixtures.find(backend);
        if (it == m_fixtures.end())
            it = m_fixtures.emplace(backend, PayslipFixture::make(m_dbs, backend, m_tmp.filePath("larkset.ini"))).first;
        return *it->second.db;
    }
    PayslipFixture& fixture(db::Backend backend)
    {
        company(backend);
        return m_fixtures.at(backend);
    }

    PayslipReport report(db::Backend backend, PayslipOptions options = {}, int state = 2, int run = 3,
                       PayslipRequest request = {})
    {
        request.year = 2026;
        request.runNo = run;
        request.frq = QStringLiteral("M");
        PayslipRun data = loadPayslipRun(company(backend), request, options.firstEmployee(), options.lastEmployee(),
                                         options.leaveWholeYear);
        return PayslipReport(std::move(data), options, PayslipCurrency::forState(state));
    }

    static PayslipOptions onePerPage()
    {
        PayslipOptions o;
        o.onePerPage = true;
        return o;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    // ---- Currencies (no database)

    void currencies_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QString>("secondary");
        QTest::addColumn<QString>("hundred");  // 100.00 in the secondary column
        QTest::addColumn<QString>("note");
        QTest::newRow("0: liri, euro beside")
            << 0 << "Lm" << "€" << "232.94"
            << "Values displayed in Euro are based on the rate of 1 Euro = Lm 0.4293 and are for information purposes only.";
        QTest::newRow("1: euro, liri beside")
            << 1 << "€" << "Lm" << "42.93"
            << "Values displayed in Maltese Lira are based on the rate of 1 MTL = € 2.3294 and are for information "
               "purposes only.";
        // Euro only: no lira values, so no note about the lira.
        QTest::newRow("2: euro only") << 2 << "€" << "" << "" << "";
        QTest::newRow("another state is euro only") << 7 << "€" << "" << "" << "";
    }
    void currencies()
    {
        QFETCH(int, state);
        QFETCH(QString, primary);
        QFETCH(QString, secondary);
        QFETCH(QString, hundred);
        QFETCH(QString, note);
        const PayslipCurrency c = PayslipCurrency::forState(state);
        QCOMPARE(c.primary, primary);
        QCOMPARE(c.secondary, secondary);
        QCOMPARE(c.rateNote(), note);
        QCOMPARE(c.hasSecondary(), !hundred.isEmpty());
        if (c.hasSecondary())
            QCOMPARE(amountOf(c.secondaryOf(m("100.00"))), hundred);
        // The symbols the main window shows give the same state back.
        QCOMPARE(PayslipCurrency::fromSymbols(primary, secondary).state, c.state);
    }

    // A BASIC line shows units and rate only for a reduced-hours employee
    // (type 5) without a salary; overtime never does.
    void rateAndUnits_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("typId");
        QTest::addColumn<QString>("salary");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("rate");
        QTest::newRow("basic, type 5, no salary") << "BASIC" << 5 << "0" << "1040" << "160.00 x" << "€6.50";
        QTest::newRow("basic, type 5, salary") << "BASIC" << 5 << "12000" << "1040" << "" << "";
        QTest::newRow("basic, type 1") << "BASIC" << 1 << "0" << "1040" << "" << "";
        QTest::newRow("overtime") << "OT" << 5 << "0" << "1040" << "" << "";
        QTest::newRow("commission") << "COM" << 1 << "12000" << "1040" << "160.00 x" << "€6.50";
        QTest::newRow("commission, no amount") << "COM" << 1 << "12000" << "0" << "" << "";
    }
    void rateAndUnits()
    {
        QFETCH(QString, code);
        QFETCH(int, typId);
        QFETCH(QString, salary);
        QFETCH(QString, amount);
        QFETCH(QString, units);
        QFETCH(QString, rate);
        PayslipRun run;
        run.year = 2026;
        run.runNo = 3;
        run.frq = "M";
        EmployeeSlip e;
        e.empNo = 9;
        e.typId = typId;
        e.salaryAtStart = m(salary.toLatin1());
        SlipLine l;
        l.code = code;
        l.desc = code;
        l.amount = m(amount.toLatin1());
        l.rate = m("6.5");
        l.units = 160;
        e.lines.push_back(l);
        run.employees.push_back(e);
        const PayslipReport r(std::move(run), {}, PayslipCurrency::forState(2));
        QCOMPARE(r.slips().size(), std::size_t(1));
        const PrintedLine& p = r.slips().front().lines.front();
        QCOMPARE(p.units, units);
        QCOMPARE(p.rate, rate);
        QCOMPARE(p.amount, amountOf(m(amount.toLatin1())));
    }

    // ---- A processed run

    void lineAmountsAndSubTotals_data() { TestDatabases::addBackendRows(); }
    void lineAmountsAndSubTotals()
    {
        QFETCH(db::Backend, backend);
        PayslipFixture& f = fixture(backend);
        const PayslipReport r = report(backend, onePerPage());
        QCOMPARE(printedEmployees(r), (std::vector<int>{1, 2, 3, 4}));
        const PayslipPages pages = r.build();
        QCOMPARE(pages.model.pageCount(), 4);
        QCOMPARE(pages.model.title, QStringLiteral("LARK - Payslips"));

        // Ġużeppi: 1500.00 basic, the fixed 100.00 shift allowance, the
        // 30.00 typed with "Tools allowance" (a line kind that prints the
        // run line's text), gross as their sum, in bold under a rule.
        const auto slip = test::slipTexts(pages, 2);
        QVERIFY(test::find(slip, "Ħal Qormi Bakery Ltd   (Pay Slip)"));
        QVERIFY(test::find(slip, "Year: 2026  Process No. 3 From 01/03/2026 to 31/03/2026"));
        QVERIFY(test::find(slip, "Emp. Ref: 2  -  Ġużeppi Borg  [234567M]"));
        QVERIFY(test::find(slip, "Run NOT FINALISED"));
        QVERIFY(test::find(slip, "(€)"));
        QCOMPARE(test::lineCells(slip, "Basic Pay"), (QStringList{"Basic Pay", "", "", "1500.00", "+"}));
        QCOMPARE(test::lineCells(slip, "Shift Allowance"), (QStringList{"Shift Allowance", "", "", "100.00", "+"}));
        QCOMPARE(test::lineCells(slip, "Tools allowance"), (QStringList{"Tools allowance", "", "", "30.00", "+"}));
        QVERIFY(!test::find(slip, "Other Additions"));
        const Money gross = f.amount(2, 3, "GROSS");
        QCOMPARE(gross, m("1630.00"));
        QCOMPARE(test::lineCells(slip, "GROSS PAY"), (QStringList{"GROSS PAY", "", "", "1630.00", ""}));
        QCOMPARE(test::lineCells(slip, "NET PAY"), (QStringList{"NET PAY", "", "", amountOf(f.amount(2, 3, "NET")), ""}));

        // Sub-total lines are bold and ruled; the others are not.
        const PrintedSlip& giuseppi = r.slips()[1];
        for (const PrintedLine& l : giuseppi.lines)
            QCOMPARE(l.bold, l.code == u"GROSS" || l.code == u"NET");
        const auto& page = pages.model.pages[std::size_t(test::placeOf(pages, 2).page)];
        const auto grossHit = test::find(slip, "GROSS PAY");
        int rules = 0;
        bool boldGross = false;
        for (const Item& item : page.items) {
            if (const LineItem* l = item.line(); l && item.band == BandKind::Detail &&
                                                 qAbs(l->line.y1() - grossHit->rect.top()) < 1)
                ++rules;
            if (const TextItem* t = item.text(); t && t->text == u"GROSS PAY")
                boldGross = t->style.bold;
            if (const TextItem* t = item.text(); t && t->text == u"Basic Pay")
                QVERIFY(!t->style.bold);
        }
        QCOMPARE(rules, 1);
        QVERIFY(boldGross);

        // Every line kind in the order of the layout: FSS and NI lines print
        // (0.00 or not); hidden kinds leave no trace.
        QCOMPARE(test::lineDescriptions(slip), (QStringList{"Basic Pay", "Shift Allowance", "Tools allowance",
                                                           "GROSS PAY", "FSS Tax", "National Insurance", "NET PAY"}));
        // Maria: overtime without rate or units, paid leave.
        const auto maria = test::slipTexts(pages, 1);
        QCOMPARE(test::lineCells(maria, "Overtime"),
                 (QStringList{"Overtime", "", "", amountOf(f.amount(1, 3, "OT2")), "+"}));
        QVERIFY(!f.amount(1, 3, "OT2").isZero());
        QCOMPARE(test::lineCells(maria, "Basic Pay"), (QStringList{"Basic Pay", "", "", "1000.00", "+"}));
    }

    // A hidden zero line leaves no gap; a kind that is not hidden prints 0.00.
    void hiddenLinesLeaveNoGap_data() { TestDatabases::addBackendRows(); }
    void hiddenLinesLeaveNoGap()
    {
        QFETCH(db::Backend, backend);
        const PayslipPages pages = report(backend, onePerPage()).build();
        const auto slip = test::slipTexts(pages, 2);
        const auto basic = test::find(slip, "Basic Pay");
        const auto shift = test::find(slip, "Shift Allowance");
        QVERIFY(basic && shift);
        // Overtime and paid leave (zero, hidden) lie between the two kinds.
        QCOMPARE(shift->rect.top() - basic->rect.top(), 15.0);
        QVERIFY(!test::find(slip, "Overtime"));
        QVERIFY(!test::find(slip, "Paid Leave"));
        // Rita has no salary: her basic pay prints as 0.00.
        const auto rita = test::slipTexts(pages, 3);
        QCOMPARE(test::lineCells(rita, "Basic Pay"), (QStringList{"Basic Pay", "", "", "0.00", "+"}));
    }

    // Year to date after three runs: every run of the year up to this one.
    void yearToDate_data() { TestDatabases::addBackendRows(); }
    void yearToDate()
    {
        QFETCH(db::Backend, backend);
        PayslipFixture& f = fixture(backend);
        const PayslipReport r = report(backend, onePerPage());
        const PrintedSlip& giuseppi = r.slips()[1];
        QCOMPARE(giuseppi.employee->empNo, 2);
        // 3 x (1500 + 100) + 30.
        QCOMPARE(giuseppi.employee->ytd("GROSS"), m("4830.00"));
        const Money net = f.amount(2, 1, "NET") + f.amount(2, 2, "NET") + f.amount(2, 3, "NET");
        QCOMPARE(giuseppi.employee->ytd("NET"), net);
        const Money fss = f.amount(2, 1, "FSS") + f.amount(2, 2, "FSS") + f.amount(2, 3, "FSS");
        const auto slip = test::slipTexts(r.build(), 2);
        QVERIFY(test::find(slip, " Year To Date Totals"));
        QVERIFY(test::find(slip, " -------------------"));
        QVERIFY(test::find(slip, " Gross Pay   :   €  4830.00"));
        QVERIFY(test::find(slip, " FSS Tax     :   €" + PadText(amountOf(fss), u' ', 9, true)));
        QVERIFY(test::find(slip, " Net Pay     :   €" + PadText(amountOf(net), u' ', 9, true)));
        // At run 2 the year holds two runs.
        const PayslipReport second = report(backend, onePerPage(), 2, 2);
        QCOMPARE(second.slips()[1].employee->ytd("GROSS"), m("3200.00"));
        QVERIFY(!test::find(test::slipTexts(second.build(), 2), "Run NOT FINALISED"));  // run 2 is final
    }

    // Year to date counts the runs of every frequency with a run number up to this one.
    void yearToDateCountsEveryFrequency_data() { TestDatabases::addBackendRows(); }
    void yearToDateCountsEveryFrequency()
    {
        QFETCH(db::Backend, backend);
        db::Database& d = company(backend);
        const Money before = report(backend).slips()[1].employee->ytd("GROSS");
        d.exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values (?,?,?,?,?,?)",
               {"W", 2026, 2, 2, "GROSS", db::moneyValue(m("10.00"))});
        d.exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values (?,?,?,?,?,?)",
               {"W", 2026, 5, 2, "GROSS", db::moneyValue(m("20.00"))});
        d.exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values (?,?,?,?,?,?)",
               {"M", 2025, 3, 2, "GROSS", db::moneyValue(m("40.00"))});
        const Money after = report(backend).slips()[1].employee->ytd("GROSS");
        d.exec("delete from tblRuns where Frq = 'W' or RunYear = 2025");
        QCOMPARE(after - before, m("10.00"));
    }

    // Both currencies by the currency state.
    void currencyColumns_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("shift");  // the 100.00 shift allowance beside
        QTest::addColumn<QString>("ytdGross");
        for (db::Backend b : {db::Backend::SQLite, db::Backend::PostgreSQL}) {
            if (b == db::Backend::PostgreSQL && !TestDatabases::havePostgres())
                continue;
            const char* name = b == db::Backend::SQLite ? "sqlite" : "postgres";
            QTest::addRow("%s, state 0", name) << b << 0 << "232.94" << " Gross Pay   :   Lm  4830.00  € 11250.87";
            QTest::addRow("%s, state 1", name) << b << 1 << "42.93" << " Gross Pay   :   €  4830.00  Lm  2073.50";
            QTest::addRow("%s, state 2", name) << b << 2 << "" << " Gross Pay   :   €  4830.00";
        }
    }
    void currencyColumns()
    {
        QFETCH(db::Backend, backend);
        QFETCH(int, state);
        QFETCH(QString, shift);
        QFETCH(QString, ytdGross);
        const PayslipReport r = report(backend, onePerPage(), state);
        const PayslipPages pages = r.build();
        const auto slip = test::slipTexts(pages, 2);
        const PayslipCurrency c = PayslipCurrency::forState(state);
        QVERIFY(test::find(slip, '(' + c.primary + ')'));
        QCOMPARE(bool(test::find(slip, "(Lm)")), state != 2);
        if (state == 2)
            QVERIFY(!std::any_of(slip.begin(), slip.end(),
                                 [](const TextHit& t) { return t.text.startsWith("Values displayed"); }));
        else
            QVERIFY(test::find(slip, c.rateNote()));
        QStringList cells = {"Shift Allowance", "", "", "100.00"};
        if (state != 2)
            cells << shift;
        cells << "+";
        QCOMPARE(test::lineCells(slip, "Shift Allowance"), cells);
        QVERIFY2(test::find(slip, ytdGross), qPrintable(ytdGross));
        // No secondary figure anywhere in state 2.
        if (state == 2)
            for (const TextHit& t : slip)
                QVERIFY2(!t.text.contains("Lm"), qPrintable(t.text));
        // Maria's overtime box has the secondary column unless state 2.
        const auto maria = test::slipTexts(pages, 1);
        const Money ot = fixture(backend).amount(1, 3, "OT2");
        QString otLine = " Overtime x1.5  :   8.00 " + PadText(amountOf(ot), u' ', 8, true);
        if (state != 2)
            otLine += PadText(amountOf(c.secondaryOf(ot)), u' ', 8, true);
        QVERIFY2(test::find(maria, otLine), qPrintable(otLine));
        QVERIFY(test::find(maria, " ---------------     Hrs       " + c.primary + "       " + c.secondary));
    }

    // The overtime box lists every overtime line of the run in field order,
    // the ones not worked with zeros, on every payslip.
    void overtimeBox_data() { TestDatabases::addBackendRows(); }
    void overtimeBox()
    {
        QFETCH(db::Backend, backend);
        const PayslipReport r = report(backend, onePerPage());
        const PrintedSlip& maria = r.slips()[0];
        const QStringList worked = maria.overtimeBox.mid(2);
        QCOMPARE(maria.overtimeBox[0], QStringLiteral(" Overtime B/Down"));
        QCOMPARE(worked.size(), 5);
        QVERIFY(worked[0].startsWith(" Overtime x1.0  :   0.00     0.00"));
        QVERIFY(worked[1].startsWith(" Overtime x1.5  :   8.00 "));
        QVERIFY(worked[4].startsWith(" Overtime x3.0  :   0.00     0.00"));
        const PrintedSlip& other = r.slips()[1];
        QCOMPARE(other.overtimeBox.size(), 7);
        for (const QString& line : other.overtimeBox.mid(2))
            QVERIFY2(line.contains(":   0.00     0.00"), qPrintable(line));
        const PayslipPages pages = r.build();
        QVERIFY(test::find(test::slipTexts(pages, 1), " Overtime B/Down"));
        QVERIFY(test::find(test::slipTexts(pages, 2), " Overtime B/Down"));
        // The boxes stand beside the lines, right of them: the hours first,
        // level with the first lines, the overtime below it.
        const auto slip = test::slipTexts(pages, 1);
        const auto hours = test::find(slip, " Hours This Pay");
        const auto box = test::find(slip, " Overtime B/Down");
        const auto basic = test::find(slip, "Basic Pay");
        const auto net = test::find(slip, "NET PAY");
        QVERIFY(box->rect.left() > test::find(slip, "1000.00")->rect.right());
        QVERIFY(box->rect.top() < net->rect.top());
        QVERIFY(qAbs(hours->rect.top() - basic->rect.top()) < 20);
        QVERIFY(box->rect.top() > hours->rect.bottom());
    }

    // The employer's box prints only for runs whose rates carry the
    // maternity fund: N.I., the fund and their total, with the second
    // currency beside unless euro only.
    void employerBox_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<int>("state");
        for (int state : {1, 2}) {
            QTest::newRow(qPrintable(QString("sqlite, state %1").arg(state))) << db::Backend::SQLite << state;
            if (TestDatabases::havePostgres())
                QTest::newRow(qPrintable(QString("postgres, state %1").arg(state))) << db::Backend::PostgreSQL << state;
        }
    }
    void employerBox()
    {
        QFETCH(db::Backend, backend);
        QFETCH(int, state);
        QVERIFY(report(backend, onePerPage(), state).slips()[0].employerBox.isEmpty());

        db::Database& db = company(backend);
        const int emp = report(backend, onePerPage(), state).slips()[0].employee->empNo;
        db::Transaction tx(db);  // rolled back: the fixture is shared
        // The five Mondays of March 2026, each with the employer's share and
        // the fund as the rates of a maternity year give them.
        db.exec("delete from tblRunsNi where RYear = 2026 and RunNo = 3 and EmpNo = ?", {emp});
        for (int day : {2, 9, 16, 23, 30})
            db.exec("insert into tblRunsNi (EmpNo, RYear, RunNo, Mon, EmpRate, EmployersRate, ASal, Cat, Extra, MatFund) "
                    "values (?, 2026, 3, ?, ?, ?, ?, 'C', ?, ?)",
                    {emp, QDate(2026, 3, day), db::moneyValue(Money::fromCents(2310)),
                     db::moneyValue(Money::fromCents(2310)), db::moneyValue(Money::fromCents(23100)), false,
                     db::moneyValue(Money::fromCents(69))});
        const PayslipReport r = report(backend, onePerPage(), state);
        const PrintedSlip& slip = r.slips()[0];
        const EmployeeSlip& e = *slip.employee;
        QCOMPARE(e.employerNi, Money::fromCents(11550));
        const Money fund = Money::fromCents(345);
        QCOMPARE(e.maternityFund, fund);
        const PayslipCurrency c = PayslipCurrency::forState(state);
        auto line = [&](const char* caption, Money amount) {
            QString l = QString(caption) + c.primary + PadText(amountOf(amount), u' ', 9, true);
            if (state != 2)
                l += "  " + c.secondary + PadText(amountOf(c.secondaryOf(amount)), u' ', 9, true);
            return l;
        };
        QCOMPARE(slip.employerBox,
                 (QStringList{" Employer's Contributions", " ------------------------",
                              line(" N.I.        :   ", e.employerNi), line(" Maternity F.:   ", fund),
                              line(" Total       :   ", e.employerNi + fund)}));
        QVERIFY(test::find(test::slipTexts(r.build(), 1), " Employer's Contributions"));
        // Another employee of the run has no fund: no box.
        QVERIFY(r.slips()[1].employerBox.isEmpty());
    }

    // Leave balances to the period's end (or the year's), taken this pay;
    // sick and special lines on request; annual leave on every payslip.
    void leaveBox_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<bool>("wholeYear");
        QTest::addColumn<bool>("sick");
        QTest::addColumn<bool>("special");
        QTest::addColumn<QStringList>("box");
        for (db::Backend b : {db::Backend::SQLite, db::Backend::PostgreSQL}) {
            if (b == db::Backend::PostgreSQL && !TestDatabases::havePostgres())
                continue;
            const char* name = b == db::Backend::SQLite ? "sqlite" : "postgres";
            QTest::addRow("%s, period", name)
                << b << false << false << false
                << QStringList{"Leave Balances as at 31/03/2026", "VAC LVE Bal : 200.00 ~ Taken This Pay: 8.00"};
            QTest::addRow("%s, whole year, sick, special", name)
                << b << true << true << true
                << QStringList{"Leave Balances as at 31/12/2026", "VAC LVE Bal : 184.00 ~ Taken This Pay: 8.00",
                               "SICK LVE Bal: -4.00 ~ Taken This Pay: 4.00",
                               "SPC LVE Bal : 0.00 ~ Taken This Pay: 0.00"};
        }
    }
    void leaveBox()
    {
        QFETCH(db::Backend, backend);
        QFETCH(bool, wholeYear);
        QFETCH(bool, sick);
        QFETCH(bool, special);
        QFETCH(QStringList, box);
        PayslipOptions o = onePerPage();
        o.leaveWholeYear = wholeYear;
        o.showSickLeave = sick;
        o.showSpecialLeave = special;
        const PayslipReport r = report(backend, o);
        QCOMPARE(r.slips()[0].leaveBox, box);
        // Annual leave on every payslip, with no leave at all or study leave only.
        for (std::size_t i : {std::size_t(1), std::size_t(3)}) {
            QCOMPARE(r.slips()[i].leaveBox.size(), box.size());
            QCOMPARE(r.slips()[i].leaveBox.at(1), QStringLiteral("VAC LVE Bal : 0.00 ~ Taken This Pay: 0.00"));
        }
        const PayslipPages pages = r.build();
        for (const QString& line : box)
            QVERIFY2(test::find(test::slipTexts(pages, 1), line), qPrintable(line));
        QVERIFY(test::findStarting(test::slipTexts(pages, 4), "Leave Balances"));
    }

    // A leave ledger that cannot be read leaves the leave box out, keeps the
    // payslips and says why; nothing is dropped without a word.
    void unreadableLedger_data() { TestDatabases::addBackendRows(); }
    void unreadableLedger()
    {
        QFETCH(db::Backend, backend);
        db::Database& db = company(backend);
        db::Transaction tx(db);  // rolled back: the fixture keeps its ledger
        db.exec(QStringLiteral("alter table tblLveTrans rename to tblLveTransGone"));
        PayslipRequest req;
        req.year = 2026;
        req.runNo = 3;
        req.frq = "M";
        const PayslipRun run = loadPayslipRun(db, req, -1, -1, false);
        QVERIFY(!run.employees.empty());
        QVERIFY(!run.leaveProblem.isEmpty());
        for (const EmployeeSlip& e : run.employees)
            QVERIFY(!e.leave.has_value());
        QVERIFY(leaveLeftOutText(run.leaveProblem).startsWith("The leave ledger could not be read"));
    }

    // A taxable fringe benefit line carries the non-cash part below it.
    void nonCashBenefit_data() { TestDatabases::addBackendRows(); }
    void nonCashBenefit()
    {
        QFETCH(db::Backend, backend);
        const PayslipPages pages = report(backend, onePerPage()).build();
        const auto joe = test::slipTexts(pages, 4);
        QCOMPARE(test::lineCells(joe, "Taxable Fringe Benefits"),
                 (QStringList{"Taxable Fringe Benefits", "", "", "25.00", "+"}));
        const auto line = test::find(joe, "Taxable Fringe Benefits");
        const auto nonCash = test::find(joe, "Non-Cash: 40.00");
        QVERIFY(nonCash);
        QCOMPARE(nonCash->rect.top() - line->rect.top(), 15.0);
        // The next line kind comes after the extra line.
        const QStringList lines = test::lineDescriptions(joe);
        const auto next = test::find(joe, lines[lines.indexOf("Taxable Fringe Benefits") + 1]);
        QCOMPARE(next->rect.top() - line->rect.top(), 30.0);
        QVERIFY(!test::findStarting(test::slipTexts(pages, 1), "Non-Cash"));
    }

    // Who prints.
    void filters_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("printed");
        for (db::Backend b : {db::Backend::SQLite, db::Backend::PostgreSQL}) {
            if (b == db::Backend::PostgreSQL && !TestDatabases::havePostgres())
                continue;
            const char* name = b == db::Backend::SQLite ? "sqlite" : "postgres";
            QTest::addRow("%s: all", name) << b << "" << QList<int>{1, 2, 3, 4};
            QTest::addRow("%s: department 1", name) << b << "dep=1" << QList<int>{1, 3};
            QTest::addRow("%s: section 2", name) << b << "sec=2" << QList<int>{3, 4};
            QTest::addRow("%s: department 2, section 1", name) << b << "dep=2 sec=1" << QList<int>{2};
            QTest::addRow("%s: employees 2 to 3", name) << b << "from=2 to=3" << QList<int>{2, 3};
            QTest::addRow("%s: employees 3 to 2", name) << b << "from=3 to=2" << QList<int>{2, 3};
            QTest::addRow("%s: employee 4", name) << b << "from=4 to=4" << QList<int>{4};
            QTest::addRow("%s: no zero net pay", name) << b << "nozero" << QList<int>{1, 2, 4};
            QTest::addRow("%s: exclude with e-mail", name) << b << "exclude" << QList<int>{2, 3};
            QTest::addRow("%s: e-mail", name) << b << "email" << QList<int>{1, 4};
            QTest::addRow("%s: e-mail, department 2", name) << b << "email dep=2" << QList<int>{4};
        }
    }
    void filters()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, filter);
        QFETCH(QList<int>, printed);
        PayslipOptions o;
        PayslipRequest req;
        for (const QString& word : filter.split(' ', Qt::SkipEmptyParts)) {
            const QString value = word.section('=', 1);
            if (word.startsWith("dep="))
                req.depId = value.toInt();
            else if (word.startsWith("sec="))
                req.secId = value.toInt();
            else if (word.startsWith("from=")) {
                o.allEmployees = false;
                o.empFrom = value.toInt();
            } else if (word.startsWith("to="))
                o.empTo = value.toInt();
            else if (word == "nozero")
                o.printZeroPay = false;
            else if (word == "exclude")
                o.excludeIfEmail = true;
            else if (word == "email")
                o.sendEmail = true;
        }
        const PayslipReport r = report(backend, o, 2, 3, req);
        const std::vector<int> got = printedEmployees(r);
        QCOMPARE(QList<int>(got.begin(), got.end()), printed);
        // Every printed employee is on the pages; the others are not.
        const PayslipPages pages = r.build();
        std::vector<int> onPages;
        for (const auto& sheet : pages.employeesOnPage)
            onPages.insert(onPages.end(), sheet.begin(), sheet.end());
        QCOMPARE(QList<int>(onPages.begin(), onPages.end()), printed);
        for (const SkippedEmployee& s : r.skipped())
            QVERIFY(!test::findStarting(pages.model.texts(), QStringLiteral("Emp. Ref: %1  -").arg(s.empNo)));
    }

    // Two payslips to a sheet, the second in the lower half, a tear line
    // between; or one to a sheet without one.
    void twoUpPlacement_data() { TestDatabases::addBackendRows(); }
    void twoUpPlacement()
    {
        QFETCH(db::Backend, backend);
        const PayslipPages two = report(backend).build();
        QCOMPARE(two.model.pageCount(), 2);
        QCOMPARE(two.employeesOnPage, (std::vector<std::vector<int>>{{1, 2}, {3, 4}}));
        for (int page = 0; page < 2; ++page) {
            const Page& p = two.model.pages[std::size_t(page)];
            const qreal half = p.sizeUnits().height() / 2;
            int tears = 0;
            for (const Item& item : p.items)
                if (item.band == BandKind::TearLine) {
                    ++tears;
                    QCOMPARE(item.line()->line.y1(), half);
                    QCOMPARE(item.line()->line.y2(), half);
                }
            QCOMPARE(tears, 1);
            // Nothing of either payslip crosses the tear line.
            for (const Item& item : p.items)
                if (item.band != BandKind::TearLine)
                    QVERIFY(item.bounds().bottom() <= half + 0.01 || item.bounds().top() >= half - 0.01);
            const int upper = two.employeesOnPage[std::size_t(page)][0];
            const int lower = two.employeesOnPage[std::size_t(page)][1];
            const auto top = test::findStarting(two.model.texts(), QStringLiteral("Emp. Ref: %1  -").arg(upper));
            const auto bottom = test::findStarting(two.model.texts(), QStringLiteral("Emp. Ref: %1  -").arg(lower));
            QCOMPARE(top->page, page);
            QCOMPARE(bottom->page, page);
            QVERIFY(top->rect.bottom() < half);
            QVERIFY(bottom->rect.top() > half);
            // The lower payslip is the upper one moved down by half a sheet.
            QCOMPARE(bottom->rect.top() - top->rect.top(), half);
        }
        const PayslipPages one = report(backend, onePerPage()).build();
        QCOMPARE(one.model.pageCount(), 4);
        for (const Page& p : one.model.pages)
            for (const Item& item : p.items)
                QVERIFY(item.band != BandKind::TearLine);
        // An odd count: the last sheet has one payslip and its tear line.
        PayslipOptions three;
        three.allEmployees = false;
        three.empFrom = 1;
        three.empTo = 3;
        const PayslipPages odd = report(backend, three).build();
        QCOMPARE(odd.employeesOnPage, (std::vector<std::vector<int>>{{1, 2}, {3}}));
    }

    // "Min. Lines": the last line kind ends the body at the same depth on
    // every payslip; a payslip with more lines than that is not padded.
    void minLinesPadding_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<int>("minLines");
        for (db::Backend b : {db::Backend::SQLite, db::Backend::PostgreSQL}) {
            if (b == db::Backend::PostgreSQL && !TestDatabases::havePostgres())
                continue;
            const char* name = b == db::Backend::SQLite ? "sqlite" : "postgres";
            for (int n : {17, 10, 3, 0, -5})
                QTest::addRow("%s, %d", name, n) << b << n;
        }
    }
    void minLinesPadding()
    {
        QFETCH(db::Backend, backend);
        QFETCH(int, minLines);
        PayslipOptions o = onePerPage();
        o.minLines = minLines;
        const PayslipReport r = report(backend, o);
        const PayslipPages pages = r.build();
        std::map<int, qreal> netDepth;  // NET PAY below the employee line
        for (const PrintedSlip& s : r.slips()) {
            const int emp = s.employee->empNo;
            const auto texts = test::slipTexts(pages, emp);
            const auto head = test::findStarting(texts, "Emp. Ref:");
            const auto net = test::find(texts, "NET PAY");
            QVERIFY(head && net);
            netDepth[emp] = net->rect.top() - head->rect.top();
            // The line before NET PAY (National Insurance, or Pre-Paid
            // benefits when there are any).
            const QStringList lines = test::lineDescriptions(texts);
            QCOMPARE(lines.last(), QStringLiteral("NET PAY"));
            const auto previous = test::find(texts, lines[lines.size() - 2]);
            const int before = s.linesPrinted - 1;  // printed ahead of NET PAY
            QCOMPARE(net->rect.top() - previous->rect.top(), 15.0 * (1 + std::max(0, minLines - before)));
        }
        // Payslips with fewer lines than the minimum end at one depth.
        if (minLines >= 10) {
            QCOMPARE(netDepth[1], netDepth[2]);
            QCOMPARE(netDepth[2], netDepth[3]);
        }
    }

    // With the address option the address lines print under the employee.
    void address_data() { TestDatabases::addBackendRows(); }
    void address()
    {
        QFETCH(db::Backend, backend);
        PayslipOptions o = onePerPage();
        o.printAddress = true;
        const auto slip = test::slipTexts(report(backend, o).build(), 2);
        const auto head = test::findStarting(slip, "Emp. Ref: 2");
        const auto street = test::find(slip, "20, Triq il-Kbira");
        QVERIFY(street && test::find(slip, "Tal-Ħandaq") && test::find(slip, "Qormi, QRM 1002"));
        QVERIFY(street->rect.top() > head->rect.top());
        QVERIFY(!test::find(test::slipTexts(report(backend, onePerPage()).build(), 2), "20, Triq il-Kbira"));
    }

    // Comment, signatures and watermark.
    void commentSignaturesWatermark_data() { TestDatabases::addBackendRows(); }
    void commentSignaturesWatermark()
    {
        QFETCH(db::Backend, backend);
        PayslipOptions o = onePerPage();
        o.comment = {"Office closed on 31 March.", "Thank you."};
        o.signatures = {true, false, false, true};
        o.watermark = true;
        const PayslipPages pages = report(backend, o).build();
        const auto slip = test::slipTexts(pages, 1);
        QVERIFY(test::find(slip, "Office closed on 31 March.\nThank you."));
        QVERIFY(test::find(slip, "Processed By (Sign)"));
        QVERIFY(test::find(slip, "Received By (Sign)"));
        QVERIFY(!test::find(slip, "Checked By (Sign)"));
        int images = 0;
        for (const Item& item : pages.model.pages[0].items)
            images += item.image() ? 1 : 0;
        QCOMPARE(images, 1);
        // A comment whose first line is blank does not print.
        o.comment = {"  ", "Thank you."};
        o.watermark = false;
        const PayslipPages plain = report(backend, o).build();
        QVERIFY(!test::findStarting(test::slipTexts(plain, 1), "  \nThank"));
        for (const Item& item : plain.model.pages[0].items)
            QVERIFY(!item.image());
    }

    // The export: one row per printed line, with the employee.
    void exportTable_data() { TestDatabases::addBackendRows(); }
    void exportTable()
    {
        QFETCH(db::Backend, backend);
        const PayslipReport r = report(backend, {}, 0);
        const TextTable t = r.exportTable();
        QCOMPARE(t.header, (QStringList{"EmpNo", "Name", "Surname", "Line", "Description", "Units", "Rate", "Amount (Lm)",
                                        "Amount (€)", "Oper"}));
        int lines = 0;
        for (const PrintedSlip& s : r.slips())
            lines += int(s.lines.size());
        QCOMPARE(int(t.rows.size()), lines);
        const auto it = std::find_if(t.rows.begin(), t.rows.end(),
                                     [](const QStringList& row) { return row[0] == "2" && row[3] == "SA"; });
        QVERIFY(it != t.rows.end());
        QCOMPARE(*it, (QStringList{"2", "Ġużeppi", "Borg", "SA", "Shift Allowance", "", "", "100.00", "232.94", "+"}));
        QVERIFY(toCsv(t).startsWith("EmpNo,Name,Surname,Line,Description,Units,Rate,Amount (Lm),Amount (€),Oper\r\n"));
        const QString text = r.exportText();
        QVERIFY(text.contains("Emp. Ref: 4  -  Joe Mifsud  [456789M]\n"));
        QVERIFY(text.contains("Non-Cash: 40.00\n"));
    }

    // A run that does not exist is reported, not printed empty.
    void missingRun_data() { TestDatabases::addBackendRows(); }
    void missingRun()
    {
        QFETCH(db::Backend, backend);
        PayslipRequest req;
        req.year = 2026;
        req.runNo = 13;
        req.frq = "M";
        try {
            loadPayslipRun(company(backend), req, -1, -1, false);
            QFAIL("no error for a run that does not exist");
        } catch (const db::DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("There is no payroll run 13 of 2026 for the frequency \"M\"."));
        }
        // Run 4 exists but is not processed: nobody to print.
        PayslipRequest april = req;
        april.runNo = 4;
        const PayslipRun run = loadPayslipRun(company(backend), april, -1, -1, false);
        QVERIFY(run.employees.empty());
    }

    // The PDF of the run, and page images to look at.
    void pdf()
    {
        const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath("report-output");
        QDir().mkpath(dir);
        struct Case {
            const char* name;
            int state;
            bool onePerPage;
        };
        for (const Case& c : {Case{"payslips-two-up", 0, false}, Case{"payslips-one-per-page", 2, true}}) {
            PayslipOptions o;
            o.onePerPage = c.onePerPage;
            o.showSickLeave = true;
            o.comment = {"Please check your leave balance with the office."};
            o.signatures = {c.onePerPage, false, false, c.onePerPage};
            o.printAddress = c.onePerPage;
            o.watermark = c.onePerPage;
            const PayslipPages pages = report(db::Backend::SQLite, o, c.state).build();
            const QString path = QDir(dir).filePath(QString::fromLatin1(c.name) + ".pdf");
            QString error;
            QVERIFY2(writePdf(pages.model, path, &error), qPrintable(error));
            QCOMPARE(pdfPages(path), pages.model.pageCount());
            const auto png = pdfPictures(path, QDir(dir).filePath(QString::fromLatin1(c.name)), 70);
            QVERIFY(png.has_value());
            QCOMPARE(*png, 0);
        }
    }

    // ---- The itemised payslip

    // Normal hours from a weekly schedule: working days of the period the
    // employee was employed, public holidays left out. March 2026 has 22
    // weekdays (the 1st is a Sunday), 4 Saturdays and 5 Sundays.
    void standardHours_data()
    {
        QTest::addColumn<double>("weekHours");
        QTest::addColumn<bool>("sat");
        QTest::addColumn<bool>("sun");
        QTest::addColumn<QDate>("engaged");
        QTest::addColumn<QDate>("terminated");
        QTest::addColumn<bool>("holidays");
        QTest::addColumn<double>("hours");
        const QDate none;
        QTest::newRow("40 h, weekdays") << 40.0 << false << false << none << none << false << 176.0;  // 22 x 8
        QTest::newRow("St Joseph and Freedom Day") << 40.0 << false << false << none << none << true << 160.0;
        QTest::newRow("engaged on the 16th") << 40.0 << false << false << QDate(2026, 3, 16) << none << false << 96.0;
        QTest::newRow("engaged before the period") << 40.0 << false << false << QDate(2025, 3, 16) << none << false << 176.0;
        QTest::newRow("left on the 10th") << 40.0 << false << false << none << QDate(2026, 3, 10) << false << 56.0;
        QTest::newRow("left before the period") << 40.0 << false << false << none << QDate(2026, 2, 27) << false << 0.0;
        QTest::newRow("Saturdays too") << 40.0 << true << false << none << none << false << 26 * 6.6667;
        QTest::newRow("every day") << 40.0 << true << true << none << none << false << 31 * 5.7143;
        QTest::newRow("no weekly hours") << 0.0 << false << false << none << none << false << 0.0;
    }
    void standardHours()
    {
        QFETCH(double, weekHours);
        QFETCH(bool, sat);
        QFETCH(bool, sun);
        QFETCH(QDate, engaged);
        QFETCH(QDate, terminated);
        QFETCH(bool, holidays);
        QFETCH(double, hours);
        std::set<QDate> days;
        if (holidays)
            days = {QDate(2026, 3, 19), QDate(2026, 3, 31), QDate(2026, 3, 1) /* a Sunday: not a working day */};
        const double got = payslip::standardHours(weekHours, sat, sun, QDate(2026, 3, 1), QDate(2026, 3, 31), engaged,
                                                  terminated, days);
        QVERIFY2(std::abs(got - hours) < 0.0005, qPrintable(QString::number(got, 'f', 4)));
    }

    // Every item the law lists: the employer's address, the designation, the
    // hours (normal, and overtime by kind), annual leave taken and its
    // balance, and a line that gathers several fields itemised.
    void itemisedItems_data() { TestDatabases::addBackendRows(); }
    void itemisedItems()
    {
        QFETCH(db::Backend, backend);
        PayslipFixture f = PayslipFixture::make(m_dbs, backend, m_tmp.filePath("larkset.ini"));
        db::Database& db = *f.db;
        db.exec("update tblCmp set Address = ?, Street = ?, Location = ?, Postcode = ?",
                {QStringLiteral("12"), QStringLiteral("Triq il-Kbira"), QStringLiteral("Qormi"), QStringLiteral("QRM 1001")});
        db.exec("update tblEmp set EmpPos = ? where EmpNo = 1", {QStringLiteral("Baker")});
        // Joe's hours come from time and attendance: 150 planned.
        db.exec("insert into tbleHrs (RunYear, RunNo, RunFrq, Empno, Planned, eUpdated) values (?,?,?,?,?,?)",
                {2026, 3, QStringLiteral("M"), 4, 150.0, false});
        // The tools allowance prints under the shift allowance's line: the
        // line gathers two fields, which print one by one.
        db.exec("update tblFields set Payslip = ? where FieldCode = ?", {QStringLiteral("SA"), QStringLiteral("PRTA")});
        PayslipOptions o = onePerPage();
        PayslipRequest req;
        req.year = 2026;
        req.runNo = 3;
        req.frq = "M";
        PayslipReport r(loadPayslipRun(db, req, -1, -1, false), o, PayslipCurrency::forState(2));
        QCOMPARE(printedEmployees(r), (std::vector<int>{1, 2, 3, 4}));
        const PrintedSlip& maria = r.slips()[0];
        QCOMPARE(maria.companyLines, QStringList{"12, Triq il-Kbira, Qormi QRM 1001"});
        QCOMPARE(maria.designationLine, QStringLiteral("Designation: Baker"));
        QCOMPARE(r.slips()[1].designationLine, QStringLiteral("Designation: -"));
        // 22 weekdays of 8 hours, less 8 hours' vacation and 4 hours' sick
        // leave in March; 8 hours of overtime at x1.5.
        QCOMPARE(maria.hoursBox, (QStringList{" Hours This Pay", " --------------", " Normal Hours      :   164.00",
                                              " O/T Beyond Normal :     8.00", " Sunday Hours      :     0.00",
                                              " Public Hol. Hours :     0.00"}));
        QCOMPARE(r.slips()[3].hoursBox.at(2), QStringLiteral(" Normal Hours      :   150.00"));
        // Annual leave on every payslip, Joe's (study leave only) too.
        QCOMPARE(r.slips()[3].leaveBox, (QStringList{"Leave Balances as at 31/03/2026",
                                                     "VAC LVE Bal : 0.00 ~ Taken This Pay: 0.00"}));
        std::vector<QString> borgLines;
        for (const PrintedLine& l : r.slips()[1].lines)
            if (l.code == u"SA")
                borgLines.push_back(l.description + u'=' + l.amount);
        QCOMPARE(borgLines, (std::vector<QString>{"Shift Allowance=100.00", "Pre-Tax Addition=30.00"}));
        // The same items on the page.
        const PayslipPages pages = r.build();
        for (const QString& t : {QStringLiteral("Designation: Baker"), QStringLiteral("12, Triq il-Kbira, Qormi QRM 1001")})
            QVERIFY2(test::find(test::slipTexts(pages, 1), t), qPrintable(t));

        // Overtime x1.5 set to count as Sunday hours; a public-holiday field.
        PayslipSettingsRepository settings(db);
        settings.setHoursKind("ot2", HoursKind::Sunday);
        settings.setHoursKind("OT5", HoursKind::PublicHoliday);
        const PayslipRun again = loadPayslipRun(db, req, 1, 1, false);
        QCOMPARE(again.employees.front().hours.sunday, 8.0);
        QCOMPARE(again.employees.front().hours.beyondNormal, 0.0);
        QVERIFY(again.publicHolidayHoursSet);
        QVERIFY(missingItems(again).filter("public-holiday").isEmpty());
    }

    // The check before printing: what the company's data leaves blank.
    void missingItemsCheck_data() { TestDatabases::addBackendRows(); }
    void missingItemsCheck()
    {
        QFETCH(db::Backend, backend);
        PayslipFixture f = PayslipFixture::make(m_dbs, backend, m_tmp.filePath("larkset.ini"));
        db::Database& db = *f.db;
        db.exec("update tblRunsEmpSet set WeekHours = 0 where EmpNo = 3");
        db.exec("update tblEmp set EmpPos = ? where EmpNo = 4", {QStringLiteral("Driver")});
        PayslipRequest req;
        req.year = 2026;
        req.runNo = 3;
        req.frq = "M";
        QCOMPARE(missingItems(loadPayslipRun(db, req, -1, -1, false)),
                 (QStringList{"The employer's address is not filled in (Company: Address, Street, Location, Postcode).",
                              "No designation (Position) for 3 employees: 1 Maria Camilleri, 2 Ġużeppi Borg, 3 Rita Vella.",
                              "No weekly hours for 1 employee, so the normal hours print as 0.00: 3 Rita Vella.",
                              "No pay field counts public-holiday hours: they print as 0.00."}));
        db.exec("update tblCmp set Location = ?", {QStringLiteral("Qormi")});
        db.exec("update tblEmp set EmpPos = ?", {QStringLiteral("Baker")});
        db.exec("update tblRunsEmpSet set WeekHours = 40 where EmpNo = 3");
        PayslipSettingsRepository(db).setHoursKind("PH", HoursKind::PublicHoliday);
        QCOMPARE(missingItems(loadPayslipRun(db, req, -1, -1, false)), QStringList());
    }

    // The company's e-mail settings: defaults, stored, and the key of its
    // secrets made once and kept.
    void mailSettings_data() { TestDatabases::addBackendRows(); }
    void mailSettings()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        PayslipSettingsRepository repo(*db);
        QCOMPARE(repo.mailSettings(), PayslipMailSettings());
        PayslipMailSettings s;
        s.rule = PasswordRule::IdCard;
        const PayslipMailSettings stored = repo.saveMailSettings(s);
        QVERIFY(!stored.secretsKey.isEmpty());
        QCOMPARE(repo.mailSettings(), stored);
        s.rule = PasswordRule::Kept;
        s.secretsKey = "something else";
        QCOMPARE(repo.saveMailSettings(s).secretsKey, stored.secretsKey);
        QCOMPARE(repo.mailSettings().rule, PasswordRule::Kept);
        QCOMPARE(db->scalar("select count(*) from tblPayslipSet").toInt(), 1);
        // Hours kinds: a field of the overtime category set to none counts none.
        QCOMPARE(repo.hoursKinds().of("OT1", "OT"), HoursKind::BeyondNormal);
        QCOMPARE(repo.hoursKinds().of("SUN", "PAY"), HoursKind::Sunday);
        QCOMPARE(repo.hoursKinds().of("SA", "PAY"), HoursKind::None);
        repo.setHoursKind("ot1", HoursKind::None);
        repo.setHoursKind("OT1", HoursKind::None);  // again: still one row
        QCOMPARE(repo.hoursKinds().of("OT1", "OT"), HoursKind::None);
        QCOMPARE(db->scalar("select count(*) from tblPayslipHrs").toInt(), 1);
    }
};

QTEST_MAIN(TestPayslips)
#include "tst_payslips.moc"
