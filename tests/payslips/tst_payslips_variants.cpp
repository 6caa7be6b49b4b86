// The customers' payslip layouts on the standard payslip, read back from the
// page model of the fixture company's March run (PayslipFixture.h), on
// SQLite and on PostgreSQL: the header (company lines, social security
// number, rate note, method of payment), the units and rate columns, the
// run-line texts, the overtime and year-to-date boxes, the employee
// filters, and the Lombard cheque at each page's foot (its own figures on
// every page, void without a printed "NET" line or beyond the words).
// A PDF of each layout is written beside the test (report-output/).
#include "PayslipFixture.h"
#include "PayslipTestSupport.h"

#include "core/General.h"
#include "reports/Render.h"
#include "reports/payslip/PayslipData.h"
#include "reports/payslip/PayslipReport.h"
#include "support/Pdf.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace lark;
using namespace lark::reports;
using namespace lark::reports::payslip;
using lark::test::m;
using lark::test::PayslipFixture;
using lark::test::TestDatabases;
using lark::test::pdfPictures;

Q_DECLARE_METATYPE(lark::reports::payslip::PayslipVariant)

namespace {

const char* backendName(db::Backend b) { return b == db::Backend::SQLite ? "sqlite" : "postgres"; }

std::vector<db::Backend> backends()
{
    std::vector<db::Backend> out{db::Backend::SQLite};
    if (TestDatabases::havePostgres())
        out.push_back(db::Backend::PostgreSQL);
    return out;
}

const char* variantRowName(PayslipVariant v)
{
    switch (v) {
    case PayslipVariant::Standard: return "standard";
    case PayslipVariant::Oakridge: return "oakridge";
    case PayslipVariant::Brennan: return "brennan";
    case PayslipVariant::Lombard: return "lombard";
    }
    return "?";
}

// A commission line (10 units at 2.50) added to an employee's payslip in its
// place among the line kinds.
void addCommission(PayslipRun& run, int empNo)
{
    for (EmployeeSlip& e : run.employees)
        if (e.empNo == empNo) {
            SlipLine l;
            l.code = QStringLiteral("COM");
            l.desc = QStringLiteral("Commission");
            l.sortOrder = 60;
            l.oper = QStringLiteral("+");
            l.units = 10;
            l.rate = m("2.50");
            l.amount = m("25.00");
            const auto at = std::find_if(e.lines.begin(), e.lines.end(), [](const SlipLine& x) { return x.sortOrder > 60; });
            e.lines.insert(at, l);
        }
}

// The texts of one band kind on one sheet.
std::vector<TextHit> bandTexts(const PayslipPages& p, int page, BandKind band)
{
    std::vector<TextHit> out;
    for (const TextHit& t : p.model.texts())
        if (t.page == page && t.band == band)
            out.push_back(t);
    return out;
}

QStringList textsOf(const std::vector<TextHit>& hits)
{
    QStringList out;
    for (const TextHit& t : hits)
        if (!t.text.isEmpty())
            out << t.text;
    return out;
}

}  // namespace

class TestPayslipsVariants : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_tmp;
    std::map<db::Backend, PayslipFixture> m_fixtures;

    PayslipFixture& fixture(db::Backend backend)
    {
        auto it = m_fixtures.find(backend);
        if (it == m_fixtures.end()) {
            it = m_fixtures.emplace(backend, PayslipFixture::make(m_dbs, backend, m_tmp.filePath("larkset.ini"))).first;
            it->second.db->exec("update tblCmp set Address = ?, Street = ?, Location = ?, Postcode = ?, PENo = ?, VATNO = ?",
                                {QStringLiteral("12"), QStringLiteral("Triq il-Forn"), QStringLiteral("Qormi"),
                                 QStringLiteral("QRM 1000"), QStringLiteral("P 4711"), QStringLiteral("MT 1234-5678")});
        }
        return it->second;
    }

    PayslipRun load(db::Backend backend, const PayslipOptions& options)
    {
        PayslipRequest request;
        request.year = 2026;
        request.runNo = 3;
        request.frq = QStringLiteral("M");
        return loadPayslipRun(*fixture(backend).db, request, options.firstEmployee(), options.lastEmployee(),
                              options.leaveWholeYear);
    }

    static PayslipOptions onePerPage()
    {
        PayslipOptions o;
        o.onePerPage = true;
        o.payDate = QDate(2026, 3, 27);
        return o;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_tmp.isValid()); }

    // ---- The header: company lines, employee line, rate note, method of payment

    void header_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<PayslipVariant>("variant");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("employeeLine");
        QTest::addColumn<QStringList>("companyLines");
        QTest::addColumn<QString>("note");  // "" for none
        QTest::addColumn<bool>("paymentMethod");
        const QString maria = QStringLiteral("Emp. Ref: 1  -  Maria Camilleri  [123456M]");
        const QStringList oakridgeLines = {"12, Triq il-Forn", "Qormi   QRM 1000", "PE No.: P 4711   VAT No.: MT 1234-5678"};
        const QString euroNote = QStringLiteral("Values displayed in Euro are based on the rate of 1 Euro = Lm 0.4293 and "
                                                "are for information purposes only.");
        const QString liraNote = QStringLiteral("Values displayed in Maltese Lira are based on the rate of 1 MTL = € "
                                                "2.3294 and are for information purposes only.");
        for (db::Backend b : backends()) {
            const char* n = backendName(b);
            QTest::addRow("%s: standard, state 0", n) << b << PayslipVariant::Standard << 0 << maria << QStringList()
                                                      << euroNote << false;
            QTest::addRow("%s: oakridge, state 1", n) << b << PayslipVariant::Oakridge << 1 << maria + "  [N1]"
                                                      << oakridgeLines << liraNote << true;
            QTest::addRow("%s: brennan, state 0", n) << b << PayslipVariant::Brennan << 0 << maria << QStringList()
                                                     << "1 Euro = Lm 0.429300" << false;
            QTest::addRow("%s: brennan, state 1", n) << b << PayslipVariant::Brennan << 1 << maria << QStringList()
                                                     << "1 Euro = Lm 0.429300" << false;
            QTest::addRow("%s: lombard, state 1", n) << b << PayslipVariant::Lombard << 1 << maria << QStringList()
                                                     << "" << false;
            // Euro only: no lira values, no lira note on any layout.
            QTest::addRow("%s: standard, state 2", n) << b << PayslipVariant::Standard << 2 << maria << QStringList()
                                                      << "" << false;
            QTest::addRow("%s: oakridge, state 2", n) << b << PayslipVariant::Oakridge << 2 << maria + "  [N1]"
                                                      << oakridgeLines << "" << true;
            QTest::addRow("%s: brennan, state 2", n) << b << PayslipVariant::Brennan << 2 << maria << QStringList()
                                                     << "" << false;
        }
    }
    void header()
    {
        QFETCH(db::Backend, backend);
        QFETCH(PayslipVariant, variant);
        QFETCH(int, state);
        QFETCH(QString, employeeLine);
        QFETCH(QStringList, companyLines);
        QFETCH(QString, note);
        QFETCH(bool, paymentMethod);
        const PayslipReport r(load(backend, onePerPage()), onePerPage(), PayslipCurrency::forState(state), 1.0, variant);
        QCOMPARE(r.rateNote(), note);
        const PayslipPages pages = r.build();
        const auto slip = test::slipTexts(pages, 1);
        QVERIFY(test::find(slip, employeeLine));
        // Company lines between the company's name and the process line, in order.
        const auto name = test::find(slip, QStringLiteral("Ħal Qormi Bakery Ltd   (Pay Slip)"));
        const auto process = test::findStarting(slip, QStringLiteral("Year: 2026  Process No. 3 From "));
        QVERIFY(name && process);
        qreal above = name->rect.top();
        for (const QString& line : companyLines) {
            const auto hit = test::find(slip, line);
            QVERIFY2(hit, qPrintable(line));
            QVERIFY(hit->rect.top() > above && hit->rect.top() < process->rect.top());
            above = hit->rect.top();
        }
        QCOMPARE(bool(test::findStarting(slip, QStringLiteral("PE No.: "))), !companyLines.isEmpty());
        // No other rate note than the layout's.
        const auto anyNote = std::count_if(slip.begin(), slip.end(), [](const TextHit& t) {
            return t.text.startsWith(QStringLiteral("Values displayed")) || t.text.startsWith(QStringLiteral("1 Euro = "));
        });
        QCOMPARE(int(anyNote), note.isEmpty() ? 0 : 1);
        if (!note.isEmpty())
            QVERIFY(test::find(slip, note));
        QCOMPARE(bool(test::findStarting(slip, QStringLiteral("Method of Payment: [ ]Direct Credit /  [ ] Cheque"))),
                 paymentMethod);
    }

    // ---- The lines: units and rate columns, run-line texts

    void lines_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<PayslipVariant>("variant");
        QTest::addColumn<int>("emp");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("cells");  // description, units, rate, amount, operator (state 2)
        for (db::Backend b : backends()) {
            const char* n = backendName(b);
            using V = PayslipVariant;
            // Basic pay: no rate or units on the standard layouts (a salaried
            // employee); Brennan shows a month of the weekly hours: 40 x 52 / 12.
            QTest::addRow("%s: standard, basic", n) << b << V::Standard << 1 << "Basic Pay"
                                                    << QStringList{"Basic Pay", "", "", "1000.00", "+"};
            QTest::addRow("%s: brennan, basic", n) << b << V::Brennan << 1 << "Basic Pay"
                                                   << QStringList{"Basic Pay", "173.33", "", "1000.00", "+"};
            QTest::addRow("%s: lombard, basic", n) << b << V::Lombard << 1 << "Basic Pay"
                                                   << QStringList{"Basic Pay", "", "", "1000.00", "+"};
            // Overtime: never units on Brennan's either.
            QTest::addRow("%s: brennan, overtime", n) << b << V::Brennan << 1 << "Overtime"
                                                      << QStringList{"Overtime", "", "", "69.28", "+"};
            // Commission: units and rate as the layout shows them.
            QTest::addRow("%s: standard, commission", n) << b << V::Standard << 1 << "Commission"
                                                         << QStringList{"Commission", "10.00 x", "€2.50", "25.00", "+"};
            QTest::addRow("%s: oakridge, commission", n) << b << V::Oakridge << 1 << "Commission"
                                                         << QStringList{"Commission", "10.00 x", "€2.50", "25.00", "+"};
            QTest::addRow("%s: brennan, commission", n) << b << V::Brennan << 1 << "Commission"
                                                        << QStringList{"Commission", "10.00", "", "25.00", "+"};
            QTest::addRow("%s: lombard, commission", n) << b << V::Lombard << 1 << "Commission"
                                                        << QStringList{"Commission", "", "10.00 x 2.500", "25.00", "+"};
            // The text typed on the run line replaces the description on the standard payslip only.
            QTest::addRow("%s: standard, run-line text", n) << b << V::Standard << 2 << "Tools allowance"
                                                            << QStringList{"Tools allowance", "", "", "30.00", "+"};
            for (V v : {V::Oakridge, V::Brennan, V::Lombard})
                QTest::addRow("%s: %s, no run-line text", n, variantRowName(v))
                    << b << v << 2 << "Other Additions" << QStringList{"Other Additions", "", "", "30.00", "+"};
        }
    }
    void lines()
    {
        QFETCH(db::Backend, backend);
        QFETCH(PayslipVariant, variant);
        QFETCH(int, emp);
        QFETCH(QString, description);
        QFETCH(QStringList, cells);
        PayslipRun run = load(backend, onePerPage());
        addCommission(run, 1);
        const PayslipReport r(std::move(run), onePerPage(), PayslipCurrency::forState(2), 1.0, variant);
        const auto slip = test::slipTexts(r.build(), emp);
        QCOMPARE(test::lineCells(slip, description), cells);
    }

    // ---- The boxes beside the lines

    void boxes_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<PayslipVariant>("variant");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("overtimeHead");
        QTest::addColumn<QString>("overtimeLine");  // Maria's 8 hours at time and a half; %1 the rate
        QTest::addColumn<QString>("grossLine");
        for (db::Backend b : backends()) {
            const char* n = backendName(b);
            using V = PayslipVariant;
            QTest::addRow("%s: standard, state 1", n)
                << b << V::Standard << 1 << QStringList{" Overtime B/Down", " ---------------     Hrs       €       Lm"}
                << " Overtime x1.5  :   8.00    69.28   29.74" << " Gross Pay   :   €  3069.28  Lm  1317.63";
            QTest::addRow("%s: brennan, state 1", n)
                << b << V::Brennan << 1 << QStringList{" Extra Time B/Down", " ---------------   Hrs  Rate     €    Lm"}
                << " Overtime x1.5:   8.00 %1    69.28   29.74" << " Gross Pay   :   €  3069.28  Lm  1317.63";
            QTest::addRow("%s: brennan, state 2", n)
                << b << V::Brennan << 2 << QStringList{" Extra Time B/Down", " ---------------   Hrs  Rate     €    "}
                << " Overtime x1.5:   8.00 %1    69.28" << " Gross Pay   :   €  3069.28";
            QTest::addRow("%s: lombard, state 1", n)
                << b << V::Lombard << 1 << QStringList{" Overtime B/Down", " ---------------   Hrs       "}
                << " Overtime x1.5:   8.00   69.28" << " Gross Pay   :    3069.28";
        }
    }
    void boxes()
    {
        QFETCH(db::Backend, backend);
        QFETCH(PayslipVariant, variant);
        QFETCH(int, state);
        QFETCH(QStringList, overtimeHead);
        QFETCH(QString, overtimeLine);
        QFETCH(QString, grossLine);
        const Money rate = Money::fromRaw(fixture(backend)
                                              .db->scalar("select Rate from tblRuns where EmpNo = 1 and RunYear = 2026 "
                                                          "and RunNo = 3 and FieldCode = 'OT2'")
                                              .toLongLong());
        if (overtimeLine.contains("%1"))
            overtimeLine = overtimeLine.arg(PadText(PayslipReport::amountText(rate), u' ', 5, true));
        const PayslipReport r(load(backend, onePerPage()), onePerPage(), PayslipCurrency::forState(state), 1.0, variant);
        QCOMPARE(r.slips().front().employee->empNo, 1);
        const PrintedSlip& s = r.slips().front();
        QCOMPARE(s.overtimeBox.mid(0, 2), overtimeHead);
        QVERIFY2(s.overtimeBox.contains(overtimeLine), qPrintable(s.overtimeBox.join(u'|')));
        QVERIFY2(s.yearToDateBox.contains(grossLine), qPrintable(s.yearToDateBox.join(u'|')));
        // And on the page.
        const auto slip = test::slipTexts(r.build(), 1);
        QVERIFY(test::find(slip, overtimeLine));
        QVERIFY(test::find(slip, grossLine));
    }

    // ---- Who prints: Brennan and Lombard keep the net pay rule only

    void filters_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<PayslipVariant>("variant");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("printed");
        for (db::Backend b : backends()) {
            const char* n = backendName(b);
            using V = PayslipVariant;
            QTest::addRow("%s: standard, e-mail", n) << b << V::Standard << "email" << QList<int>{1, 4};
            QTest::addRow("%s: oakridge, e-mail", n) << b << V::Oakridge << "email" << QList<int>{1, 4};
            QTest::addRow("%s: oakridge, exclude", n) << b << V::Oakridge << "exclude" << QList<int>{2};
            QTest::addRow("%s: brennan, e-mail", n) << b << V::Brennan << "email" << QList<int>{1, 2, 4};
            QTest::addRow("%s: brennan, exclude", n) << b << V::Brennan << "exclude" << QList<int>{1, 2, 4};
            QTest::addRow("%s: lombard, e-mail", n) << b << V::Lombard << "email" << QList<int>{1, 2, 4};
            QTest::addRow("%s: lombard, zero net pay allowed", n) << b << V::Lombard << "zero" << QList<int>{1, 2, 3, 4};
        }
    }
    void filters()
    {
        QFETCH(db::Backend, backend);
        QFETCH(PayslipVariant, variant);
        QFETCH(QString, filter);
        QFETCH(QList<int>, printed);
        PayslipOptions o;
        o.printZeroPay = filter == "zero";
        o.sendEmail = filter == "email";
        o.excludeIfEmail = filter == "exclude";
        const PayslipReport r(load(backend, o), o, PayslipCurrency::forState(2), 1.0, variant);
        QList<int> got;
        for (const PrintedSlip& s : r.slips())
            got << s.employee->empNo;
        QCOMPARE(got, printed);
        QCOMPARE(r.options().sendEmail, o.sendEmail && variant != PayslipVariant::Lombard);
    }

    // ---- The Lombard cheque: each page's own, void without a NET line or words

    void lombardCheque_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("change");  // to Ġużeppi's (employee 2) NET line: "", "drop", or an amount
        QTest::addColumn<QStringList>("cheque2");  // the texts of his cheque, "VOID" alone when void
        for (db::Backend b : backends()) {
            const char* n = backendName(b);
            QTest::addRow("%s: as processed", n) << b << "" << QStringList();  // his own figures (worked out below)
            QTest::addRow("%s: 1234.56", n) << b << "1234.56"
                                            << QStringList{"27-Mar-2026", "Ġużeppi Borg", "€ 1234.56", "One", "Two",
                                                           "Three", "Four", "56"};
            QTest::addRow("%s: no NET line", n) << b << "drop" << QStringList{"VOID"};
            QTest::addRow("%s: a million", n) << b << "1000000.00" << QStringList{"VOID"};
            QTest::addRow("%s: below zero", n) << b << "-12.00" << QStringList{"VOID"};
        }
    }
    void lombardCheque()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, change);
        QFETCH(QStringList, cheque2);
        PayslipOptions asked = onePerPage();
        asked.onePerPage = false;  // forced on
        asked.printZeroPay = false;
        PayslipRun run = load(backend, asked);
        for (EmployeeSlip& e : run.employees)
            if (e.empNo == 2) {
                const auto net = std::find_if(e.lines.begin(), e.lines.end(), [](const SlipLine& l) { return l.code == "NET"; });
                QVERIFY(net != e.lines.end());
                if (cheque2.isEmpty()) {  // as processed: his own net pay, box by box
                    const PayslipCheque c = payslipCheque(net->amount, "€", QDate(2026, 3, 27), "Ġużeppi", "Borg");
                    QVERIFY(!c.isVoid);
                    cheque2 = QStringList{c.date, c.payee, c.figures, c.thousands, c.hundreds, c.tens, c.units, c.cents};
                } else if (change == "drop") {
                    e.lines.erase(net);
                } else {
                    net->amount = m(qPrintable(change));
                }
            }
        const PayslipReport r(std::move(run), asked, PayslipCurrency::forState(2), 1.0, PayslipVariant::Lombard);
        const PayslipPages pages = r.build();
        // One payslip a sheet, below the blank head.
        QCOMPARE(pages.model.pageCount(), 3);
        for (int page = 0; page < 3; ++page) {
            QCOMPARE(pages.employeesOnPage[std::size_t(page)].size(), std::size_t(1));
            QVERIFY(bandTexts(pages, page, BandKind::PageHeader).empty());
        }
        const QStringList captions = {"Date", "Pay", "Thousands", "Hundreds", "Tens", "Units", "Cents", "Authorised Signature"};
        auto chequeOn = [&](int emp) {
            QStringList texts = textsOf(bandTexts(pages, test::placeOf(pages, emp).page, BandKind::PageFooter));
            for (const QString& c : captions)
                texts.removeAll(c);
            return texts;
        };
        // Maria's cheque on her page whatever happens to his.
        // (The fixture's rate tables are empty: no tax or NI, net pay = gross.)
        QCOMPARE(chequeOn(1), (QStringList{"27-Mar-2026", "Maria Camilleri", "€ 1069.28", "One", "Zero", "Six", "Nine", "28"}));
        QCOMPARE(chequeOn(2), cheque2);
        const PrintedSlip& his = r.slips()[1];
        QCOMPARE(his.employee->empNo, 2);
        QVERIFY(his.cheque);
        QCOMPARE(his.cheque->isVoid, cheque2 == QStringList{"VOID"});
    }

    // A payslip that runs over a sheet: the cheque is on the sheet of its
    // "NET" line; the sheet before it carries a void one.
    void lombardChequeOnLastSheet_data() { TestDatabases::addBackendRows(); }
    void lombardChequeOnLastSheet()
    {
        QFETCH(db::Backend, backend);
        PayslipOptions asked = onePerPage();
        asked.allEmployees = false;
        asked.empFrom = asked.empTo = 1;
        PayslipRun run = load(backend, asked);
        QCOMPARE(run.employees.size(), std::size_t(1));
        // Forty more lines before the NET line push it onto a second sheet.
        auto& lines = run.employees.front().lines;
        const auto net = std::find_if(lines.begin(), lines.end(), [](const SlipLine& l) { return l.code == "NET"; });
        std::vector<SlipLine> extra(40);
        for (int i = 0; i < 40; ++i) {
            extra[std::size_t(i)].code = QStringLiteral("X%1").arg(i);
            extra[std::size_t(i)].desc = QStringLiteral("Extra %1").arg(i);
            extra[std::size_t(i)].sortOrder = 205;
            extra[std::size_t(i)].amount = m("1.00");
        }
        lines.insert(net, extra.begin(), extra.end());
        const PayslipReport r(std::move(run), asked, PayslipCurrency::forState(2), 1.0, PayslipVariant::Lombard);
        const PayslipPages pages = r.build();
        QCOMPARE(pages.model.pageCount(), 2);
        QVERIFY(textsOf(bandTexts(pages, 0, BandKind::PageFooter)).contains("VOID"));
        QVERIFY(!textsOf(bandTexts(pages, 0, BandKind::PageFooter)).contains("€ 1069.28"));
        QVERIFY(textsOf(bandTexts(pages, 1, BandKind::PageFooter)).contains("€ 1069.28"));
        QVERIFY(!textsOf(bandTexts(pages, 1, BandKind::PageFooter)).contains("VOID"));
    }

    // ---- A PDF of each layout to look at

    void pdf()
    {
        const QString dir = QDir(QCoreApplication::applicationDirPath()).filePath("report-output");
        QDir().mkpath(dir);
        for (PayslipVariant v : {PayslipVariant::Oakridge, PayslipVariant::Brennan, PayslipVariant::Lombard}) {
            PayslipOptions o = onePerPage();
            o.onePerPage = false;
            o.comment = {"Thank you for your work this month."};
            PayslipRun run = load(db::Backend::SQLite, o);
            addCommission(run, 1);
            const PayslipPages pages = PayslipReport(std::move(run), o, PayslipCurrency::forState(1), 1.0, v).build();
            const QString base = QDir(dir).filePath(QStringLiteral("payslips-") + variantName(v));
            QString error;
            QVERIFY2(writePdf(pages.model, base + ".pdf", &error), qPrintable(error));
            const auto png = pdfPictures(base + ".pdf", base, 60, 1);
            QVERIFY(png.has_value());
            QCOMPARE(*png, 0);
        }
    }
};

QTEST_MAIN(TestPayslipsVariants)
#include "tst_payslips_variants.moc"
