// The printed year-end forms: the FS3 statements (one page each in surname
// order, the spouse's number only on a married statement, the Lm lines of a
// euro company, a long social-security table continued on a further page)
// and the FS7 (the months without a return, the totals and differences).
// Each test also leaves its PDF in the screenshots folder to be looked at.
#include "Fs3Fixture.h"
#include "addins/fs3/Fs3Report.h"
#include "addins/fs7/Fs7Report.h"
#include "database/SchemaManager.h"
#include "reports/Render.h"
#include "support/MoneyLiteral.h"
#include "support/Screenshots.h"
#include "support/TestDatabases.h"

#include <QTest>

using namespace lark;
using lark::test::Fs3Fixture;
using lark::test::TestDatabases;
using lark::test::m;

namespace {

// The texts on the row of `label` (same page, vertical centre within its rectangle), left to right.
QStringList rowOf(const reports::PageModel& model, const QString& label, int page = 0)
{
    // Only the first hit of `label` on the requested page is used, so a label repeated on that
    // page always reads the upper or earlier row as `findTexts` orders them.
    for (const reports::TextHit& hit : model.findTexts(label)) {
        if (hit.page != page)
            continue;
        // The band is the label's own top and bottom, so taller or shifted cells on the same line
        // are picked up only if `textsBetween` counts them as inside it.
        std::vector<reports::TextHit> row = model.textsBetween(page, hit.rect.top(), hit.rect.bottom());
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.rect.left() < b.rect.left(); });
        QStringList out;
        for (const auto& t : row)
            out << t.text;
        return out;
    }
    // No hit on the page gives an empty list, which makes `contains` checks fail rather than
    // crash.
    return {};
}

// The text after `label` on its row: the value of a labelled box.
QString valueAfter(const reports::PageModel& model, const QString& label, int page)
{
    const QStringList row = rowOf(model, label, page);
    // When the label is the last text on its row, `value` returns an empty string instead of
    // reading past the end.
    return row.value(row.indexOf(label) + 1);
}

// The page of the first hit of `text`, or -1 when it is printed nowhere, so a missing text shows
// as -1 in the comparison.
int pageOf(const reports::PageModel& model, const QString& text)
{
    const std::optional<reports::TextHit> hit = model.findText(text);
    return hit ? hit->page : -1;
}

void keepPdf(const reports::PageModel& model, const QString& name)
{
    QString error;
    // A failed write fails the test and reports the writer's own error text.
    QVERIFY2(reports::writePdf(model, test::screenshotFolder() + u'/' + name, &error), qPrintable(error));
}

}  // namespace

// `m_dbs` hands out fresh databases, one per backend row, so each data-driven run starts from an
// empty schema.
class TestFs3Print : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;

private Q_SLOTS:
    void liriValues_data()
    {
        QTest::addColumn<QString>("euro");
        QTest::addColumn<QString>("liri");
        // Each row pairs a euro amount with its expected lira text; the trailing numbers are the
        // exact products at 0.4293, and the expected values are those products taken to whole
        // lira.
        QTest::newRow("cut below a half") << "1000" << "429.00";  // 429.30
        QTest::newRow("a half and more goes up") << "35.00" << "15.00";  // 15.0255
        QTest::newRow("up") << "100" << "43.00";  // 42.93
        QTest::newRow("zero") << "0" << "0.00";
    }
    void liriValues()
    {
        QFETCH(QString, euro);
        QFETCH(QString, liri);
        // `toString(2)` keeps two places, so a whole lira value still prints as "43.00".
        QCOMPARE(fs3::liriValue(*Money::parse(euro)).toString(2), liri);
    }

    // One row per backend, so the whole print path runs against each database kind.
    void printsTheStoredStatements_data() { TestDatabases::addBackendRows(); }
    void printsTheStoredStatements()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        // A fresh database may have no company row, and the update below needs one to change.
        if (db->scalar("select count(*) from tblCmp").toInt() == 0)
            db->exec("insert into tblCmp (CmpName) values ('x')");
        db->exec("update tblCmp set CmpName = 'Fixture Trading Ltd', Address = '12', Street = 'Triq il-Kbira', "
                 "Location = 'Mosta', PENo = '123456', PrincipleNam = 'Anna Zammit', PrinciplePos = 'Director', "
                 "Eur_State = 2");
        Fs3Fixture f(*db);
        // Payroll runs for all 52 weeks of 2026 must exist before any week can be booked.
        f.weeklyRuns(2026, 52);
        // Employee 2 married, 10 single: "Surname10" files before "Surname2".
        f.employee(2, "222B", QDate(2020, 1, 1));
        f.employee(10, "101A", QDate(2020, 1, 1));
        db->exec("update tblEmp set address = 'Flat 4', street = 'Triq San Pawl', Locality = 'Naxxar', "
                 "Country = 'Malta', PostCode = 'NXR 1010' where EmpNo = 2");
        for (int r = 1; r <= 52; ++r) {
            // Week 30 of employee 2 carries an empty amount in the last column, which later yields
            // 51 weeks and 51 x 15.50 = 790.50 on the total line.
            f.week(2, 2026, r, "Married", 1, m("400"), m("40.40"), r == 30 ? Money() : m("15.50"));
            f.week(10, 2026, r, "Single", 1, m("250"), m("20"), m("12.25"));
        }
        // `printedStatements` reads the stored statements, so they must be compiled first.
        fs3::Fs3Compiler(*db).compile(2026, fs3::Fs3Selection::all());

        const std::vector<fs3::PrintedStatement> all = fs3::printedStatements(*db, 2026);
        QCOMPARE(int(all.size()), 2);
        // Statements come in surname text order: "Surname10" sorts before "Surname2" because '1'
        // precedes '2'.
        QCOMPARE(all[0].statement.empNo, 10);
        QCOMPARE(all[1].payee.locality, QStringLiteral("Naxxar"));
        const fs3::PayerDetails payer = fs3::PayerDetails::load(*db);
        const reports::PageModel model = fs3::buildFs3Forms(all, payer);
        keepPdf(model, QStringLiteral("fs3-statements.pdf"));
        QCOMPARE(model.pageCount(), 2);
        QCOMPARE(pageOf(model, "Surname10"), 0);
        QCOMPARE(pageOf(model, "Surname2"), 1);
        // The spouse's number only on the married statement, in capitals.
        QCOMPARE(int(model.findTexts("SP1").size()), 1);
        QCOMPARE(pageOf(model, "SP1"), 1);
        // Address and street, then locality and country, are joined by two spaces on one line.
        QCOMPARE(pageOf(model, "Flat 4  Triq San Pawl"), 1);
        QCOMPARE(pageOf(model, "Naxxar  Malta"), 1);
        // The payer's address is joined with ", "; `pageOf` finds its first print, on page 0.
        QCOMPARE(pageOf(model, "12, Triq il-Kbira, Mosta"), 0);
        // Boxes: 52 x 400 gross; tax 52 x 40.40 = 2100.80, rounded.
        QVERIFY(rowOf(model, "C1", 1).contains("20,800"));
        QVERIFY(rowOf(model, "D1", 1).contains("2,101.00"));
        // The social-security lines and their total: 51 weeks with pay, one without.
        const QStringList total = rowOf(model, "T O T A L", 1);
        // Cells read weeks, employee part, employer part and their sum: 790.50 + 790.50 =
        // 1,581.00.
        QCOMPARE(total, (QStringList{"T O T A L", "51", "790.50", "790.50", "1,581.00"}));
        // Euro company: the euro heads and the Lm values of C4, D4 and E1.
        QVERIFY(model.findText("(\u20ac1 = Lm0.4293)"));
        QCOMPARE(valueAfter(model, "C4 Lm", 1), QStringLiteral("8929.00"));  // 20800 x 0.4293 = 8929.44
        QCOMPARE(valueAfter(model, "D4 Lm", 1), QStringLiteral("902.00"));   // 2101 x 0.4293 = 901.9593
        QCOMPARE(valueAfter(model, "E1 Lm", 1), QStringLiteral("679.00"));   // 1581 x 0.4293 = 678.7233
        QVERIFY(model.findText("Non-Taxable Car Cash Allowance (50% of Allowances up to a maximum of \u20ac1170)"));

        // One employee number prints his statement alone.
        QCOMPARE(int(fs3::printedStatements(*db, 2026, 2, 2).size()), 1);
        QCOMPARE(int(fs3::printedStatements(*db, 2026, 3, 9).size()), 0);

        // Before the euro: Lm heads, no information lines.
        db->exec("update tblCmp set Eur_State = 0");
        // The same compiled statements are reused; only the reloaded payer changes the heads.
        const reports::PageModel lira = fs3::buildFs3Forms(all, fs3::PayerDetails::load(*db));
        QVERIFY(!lira.findText("* These Lm values are for information only:"));
        QVERIFY(lira.findText("Non-Taxable Car Cash Allowance (50% of Allowances up to a maximum of Lm 500)"));
        QVERIFY(!lira.findTexts("Lm").empty());
    }

    void longSocialSecurityTableContinues()
    {
        // A statement built in memory with no database, so only the layout code is exercised.
        fs3::PrintedStatement p;
        p.statement.year = 2026;
        p.statement.surname = QStringLiteral("Borg");
        p.statement.name = QStringLiteral("Mario");
        p.statement.status = QStringLiteral("Single");
        for (int i = 0; i < 40; ++i) {
            fs3::StoredSsLine l;
            // Basic pay rises by one each line, from 100.00 on the first to 139.00 on the
            // fortieth, so those two texts mark where the table starts and ends.
            l.basicPay = m("100") + Money::fromUnits(i);
            l.weeks = 1;
            l.cat = QStringLiteral("A");
            l.employee = l.employer = m("10");
            l.total = m("20");
            p.statement.ssLines.push_back(l);
        }
        const reports::PageModel model = fs3::buildFs3Forms({p}, fs3::PayerDetails());
        keepPdf(model, QStringLiteral("fs3-long.pdf"));
        // Forty lines do not fit one page; the rest carry on under a "(continued)" heading.
        QCOMPARE(model.pageCount(), 2);
        QCOMPARE(pageOf(model, "100.00"), 0);
        QCOMPARE(pageOf(model, "139.00"), 1);
        QCOMPARE(pageOf(model, "FS3 2026 - Mario Borg (continued)"), 1);
        // The total lands on the continuation page: 40 weeks, 40 x 10 = 400.00 each side, 800.00
        // together.
        QCOMPARE(rowOf(model, "T O T A L", 1), (QStringList{"T O T A L", "40", "400.00", "400.00", "800.00"}));
        // Every text must end more than 5 mm above its page's bottom edge, so nothing runs off the
        // paper.
        for (const reports::TextHit& t : model.texts())
            QVERIFY2(t.rect.bottom() < model.pages[std::size_t(t.page)].sizeUnits().height() - reports::mm(5),
                     qPrintable(t.text));
    }

    void plainNumbers_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        // Plain numbers have no thousands separator and no trailing zeros, and a whole amount has
        // no decimal point.
        QTest::newRow("whole") << "12345" << "12345";
        QTest::newRow("one decimal") << "123.50" << "123.5";
        QTest::newRow("four places") << "0.0125" << "0.0125";
        QTest::newRow("zero") << "0" << "0";
        QTest::newRow("negative") << "-2.25" << "-2.25";
    }
    void plainNumbers()
    {
        QFETCH(QString, amount);
        QFETCH(QString, text);
        QCOMPARE(fs7::plainNumber(*Money::parse(amount)), text);
    }

    void printsTheFs7()
    {
        // The figures are set by hand; only the first two months are filled, so the others keep
        // their defaults.
        fs7::Fs7Figures f;
        f.year = 2026;
        f.b1 = 7;
        f.c1 = m("1500");
        f.c2 = m("200");
        f.c4 = m("1700");
        f.d1 = m("190");
        f.d4 = m("190");
        f.e1 = m("104.20");
        f.months[0] = {true, QStringLiteral("R-0001"), QDate(2026, 2, 14), m("100"), m("50")};
        f.months[1] = {true, QStringLiteral("R-0002"), QDate(2026, 3, 13), m("110"), m("50")};
        f.paidTax = m("210");
        f.paidNi = m("100");
        fs3::PayerDetails payer;
        payer.name = QStringLiteral("Fixture Trading Ltd");
        payer.principal = QStringLiteral("Anna Zammit");
        payer.position = QStringLiteral("Director");
        payer.eurState = 2;
        const reports::PageModel model = fs7::buildFs7Form(f, payer, QDate(2027, 1, 20));
        keepPdf(model, QStringLiteral("fs7.pdf"));
        QCOMPARE(model.pageCount(), 1);
        QVERIFY(model.findText("For Year Ended 31 December 2026"));
        QVERIFY(rowOf(model, "Number of FSS FS3's Issued").contains("7"));
        QVERIFY(rowOf(model, "Gross Emoluments (FSS Main or FSS Other applies)").contains("1500"));
        // A filed month shows its receipt, the date as dd/MM/yyyy, then tax and NI with two
        // places.
        QCOMPARE(rowOf(model, "Jan"), (QStringList{"Jan", "R-0001", "14/02/2026", "100.00", "50.00"}));
        // An unfiled month prints empty receipt and date cells and zero amounts.
        QCOMPARE(rowOf(model, "Mar"), (QStringList{"Mar", "", "", "0.00", "0.00"}));
        // Paid totals are the months' sums: 100 + 110 = 210 tax, 50 + 50 = 100 NI.
        QCOMPARE(rowOf(model, "TOTAL PAID JAN - DEC"), (QStringList{"F2", "TOTAL PAID JAN - DEC", "210.00", "100.00"}));
        QCOMPARE(rowOf(model, "TOTAL DUE AS PER ABOVE (D4, E1)"),
                 (QStringList{"F3", "TOTAL DUE AS PER ABOVE (D4, E1)", "190.00", "104.20"}));
        // Paid minus due: 210 - 190 = 20.00 and 100 - 104.20 = -4.20; this row has no box letter,
        // hence the empty first cell.
        QCOMPARE(rowOf(model, "AMOUNT UNDERPAID/OVERPAID"), (QStringList{"", "AMOUNT UNDERPAID/OVERPAID", "20.00", "-4.20"}));
        QVERIFY(model.findText("Anna Zammit"));
        QVERIFY(model.findText("Director"));
        // `eurState` 2 makes the form print in euro.
        QVERIFY(!model.findTexts("\u20ac").empty());
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFs3Print)
#include "tst_fs3_print.moc"
