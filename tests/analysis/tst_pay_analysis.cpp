// The pay analysis: the columns planned from the headings, the rows placed
// by heading code, the totals and the wage summary, the run line, and the
// page model, on both backends.
#include "AnalysisFixture.h"
#include "support/TestDatabases.h"
#include "reports/Export.h"
#include "reports/analysis/PayAnalysis.h"

#include <QGuiApplication>
#include <QTest>

using namespace lark;
using namespace lark::reports;
using namespace lark::reports::analysis;

namespace {

std::vector<AnalysisHeading> templateHeadings()
{
    return {{"BASIC", "Basic Pay", 10}, {"OT", "Overtime", 20},   {"PLV", "Paid Leave", 30},
            {"COM", "Commission", 40},  {"ALLOW", "Allowances", 50}, {"BONUS", "Bonuses", 60},
            {"DEDN", "Deductions", 70}, {"FB", "Fringe Benefits", 80}, {"GROSS", "Gross Pay", 90},
            {"FSS", "FSS Tax", 100},    {"ATAX", "Arrears Tax", 110}, {"NI", "N.I.", 120},
            {"NADD", "Net Additions", 130}, {"NDED", "Net Deductions", 140}, {"NET", "Net Pay", 150}};
}

std::vector<AnalysisHeading> plainHeadings(int n)
{
    std::vector<AnalysisHeading> out;
    for (int i = 0; i < n; ++i)
        out.push_back({QStringLiteral("H%1").arg(i), QStringLiteral("Heading %1").arg(i), n - i});
    return out;
}

QStringList captions(const std::vector<AnalysisColumn>& cols)
{
    QStringList out;
    for (const AnalysisColumn& c : cols)
        out << c.caption;
    return out;
}

int column(const AnalysisData& d, const QString& caption)
{
    for (int i = 0; i < int(d.columns.size()); ++i)
        if (d.columns[i].caption == caption)
            return i;
    return -1;
}

const AnalysisRow* rowOf(const AnalysisData& d, int emp, int run = 0)
{
    for (const AnalysisRow& r : d.rows)
        if (r.empNo == emp && r.runNo == run)
            return &r;
    return nullptr;
}

Money cents(qint64 c) { return Money::fromCents(c); }

AnalysisOptions monthly(AnalysisKind kind, int first = 1, int last = 3)
{
    AnalysisOptions o;
    o.kind = kind;
    o.frequency = QStringLiteral("M");
    o.year = 2024;
    o.firstRun = first;
    o.lastRun = last;
    return o;
}

}  // namespace

class TestPayAnalysis : public QObject {
    Q_OBJECT
    test::TestDatabases m_dbs;

private Q_SLOTS:
    void planColumns_data();
    void planColumns();
    void selectionProblem_data();
    void selectionProblem();
    void department_data() { test::TestDatabases::addBackendRows(); }
    void department();
    void headingProblems_data();
    void headingProblems();
    void sectionAndEmployee_data() { test::TestDatabases::addBackendRows(); }
    void sectionAndEmployee();
    void wageSummary_data();
    void wageSummary();
    void pageModel_data() { test::TestDatabases::addBackendRows(); }
    void pageModel();
};

void TestPayAnalysis::planColumns_data()
{
    QTest::addColumn<std::vector<AnalysisHeading>>("headings");
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("otHours");
    QTest::addColumn<QStringList>("expected");  // captions, or the message's words on failure
    QTest::addColumn<bool>("fails");

    const QStringList full{"Basic Pay", "Overtime", "O/T Hrs.", "Paid Leave", "Commission", "Allowances",
                           "Bonuses", "Deductions", "Fringe Benefits", "Gross Pay", "FSS Tax", "Arrears Tax",
                           "N.I.", "Emplyr N.I.", "Net Additions", "Net Deductions", "Net Pay"};
    QTest::newRow("template, department") << templateHeadings() << QStringList{"BASIC", "NET", "OT"}
                                          << int(AnalysisKind::Department) << true << full << false;
    QStringList noHours = full;
    noHours.removeAll(QStringLiteral("O/T Hrs."));
    QTest::newRow("without overtime hours") << templateHeadings() << QStringList{} << int(AnalysisKind::Department)
                                            << false << noHours << false;
    QStringList section = noHours;
    section.removeAll(QStringLiteral("Emplyr N.I."));
    QTest::newRow("section: amounts only") << templateHeadings() << QStringList{} << int(AnalysisKind::Section) << true
                                           << section << false;
    QTest::newRow("sort order, not table order")
        << std::vector<AnalysisHeading>{{"NET", "Net", 9}, {"BASIC", "Basic", 1}, {"NI", "NI", 5}} << QStringList{"ni"}
        << int(AnalysisKind::Employee) << true << QStringList{"Basic", "NI", "Emplyr N.I.", "Net"} << false;
    QTest::newRow("18 headings fit") << plainHeadings(18) << QStringList{} << int(AnalysisKind::Department) << true
                                     << QStringList{} << false;
    QTest::newRow("19 headings") << plainHeadings(19) << QStringList{} << int(AnalysisKind::Department) << true
                                 << QStringList{"19 columns", "room for 18"} << true;
    QTest::newRow("18 headings, section") << plainHeadings(18) << QStringList{} << int(AnalysisKind::Section) << true
                                          << QStringList{"18 columns", "room for 17"} << true;
    auto seventeen = plainHeadings(16);
    seventeen.push_back({"NI", "N.I.", 0});
    QTest::newRow("17 headings and the employer's column") << seventeen << QStringList{} << int(AnalysisKind::Department)
                                                           << true << QStringList{} << false;
    seventeen.push_back({"OT", "Overtime", -1});
    QTest::newRow("18 headings and two extra columns") << seventeen << QStringList{} << int(AnalysisKind::Department)
                                                       << true << QStringList{"20 columns"} << true;
    QTest::newRow("a code without a heading") << templateHeadings() << QStringList{"BASIC", "XYZ", "NET"}
                                              << int(AnalysisKind::Department) << true << QStringList{"\"XYZ\""} << true;
}

void TestPayAnalysis::planColumns()
{
    QFETCH(std::vector<AnalysisHeading>, headings);
    QFETCH(QStringList, used);
    QFETCH(int, kind);
    QFETCH(bool, otHours);
    QFETCH(QStringList, expected);
    QFETCH(bool, fails);
    try {
        const auto cols = analysis::planColumns(headings, used, AnalysisKind(kind), otHours);
        QVERIFY2(!fails, "the plan was accepted");
        if (!expected.isEmpty())
            QCOMPARE(captions(cols), expected);
        else
            QCOMPARE(int(cols.size()), columnLimit(AnalysisKind(kind)));
    } catch (const AnalysisError& e) {
        QVERIFY2(fails, qPrintable(e.message()));
        for (const QString& words : expected)
            QVERIFY2(e.message().contains(words), qPrintable(e.message()));
    }
}

void TestPayAnalysis::selectionProblem_data()
{
    QTest::addColumn<QString>("frq");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("message");
    QTest::newRow("no frequency") << "" << 2024 << 1 << 2 << "Select Payroll Frequency !";
    QTest::newRow("no year") << "M" << 0 << 1 << 2 << "Select Payroll Year !";
    QTest::newRow("no first run") << "M" << 2024 << 0 << 2 << "Select Payroll Run From!";
    QTest::newRow("no last run") << "W" << 2024 << 1 << 0 << "Select Payroll Run To!";
    QTest::newRow("last before first") << "K" << 2024 << 3 << 2 << "Inavlid Run Selection !";
    QTest::newRow("one run") << "F" << 2024 << 2 << 2 << "";
}

void TestPayAnalysis::selectionProblem()
{
    QFETCH(QString, frq);
    QFETCH(int, year);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, message);
    AnalysisOptions o;
    o.frequency = frq;
    o.year = year;
    o.firstRun = first;
    o.lastRun = last;
    QCOMPARE(analysis::selectionProblem(o), message);
}

void TestPayAnalysis::department()
{
    QFETCH(db::Backend, backend);
    auto db = test::makeAnalysisCompany(m_dbs.fresh(backend));
    const AnalysisData d = loadAnalysis(*db, monthly(AnalysisKind::Department));

    // The weekly employee's lines share the monthly run numbers but not the frequency.
    QCOMPARE(int(d.rows.size()), 2);
    QVERIFY(!rowOf(d, 203));
    const AnalysisRow* anna = rowOf(d, 201);
    const AnalysisRow* ben = rowOf(d, 202);
    QVERIFY(anna && ben);
    QCOMPARE(anna->group, QStringLiteral("Administration"));
    QCOMPARE(ben->group, QStringLiteral("Production"));
    QCOMPARE(anna->empName, QStringLiteral("Anna Borg"));
    // Runs 1 to 3, the third not final, all counted.
    QCOMPARE(anna->values[column(d, "Basic Pay")], cents(300000));
    QCOMPARE(anna->values[column(d, "Overtime")], cents(15000));
    QCOMPARE(anna->values[column(d, "O/T Hrs.")], Money::fromUnits(15));
    QCOMPARE(anna->values[column(d, "FSS Tax")], cents(30000));
    QCOMPARE(anna->values[column(d, "N.I.")], cents(31500));
    QCOMPARE(anna->values[column(d, "Emplyr N.I.")], cents(31500));
    QCOMPARE(anna->values[column(d, "Net Pay")], cents(253500));
    QCOMPARE(anna->nonCashBenefits, cents(2500));  // the cash benefit is not counted
    // Ben has no overtime lines: his tax stays under tax, his NI under NI.
    QCOMPARE(ben->values[column(d, "Overtime")], Money());
    QCOMPARE(ben->values[column(d, "O/T Hrs.")], Money());
    QCOMPARE(ben->values[column(d, "Basic Pay")], cents(240000));
    QCOMPARE(ben->values[column(d, "Gross Pay")], cents(240000));
    QCOMPARE(ben->values[column(d, "FSS Tax")], cents(18000));
    QCOMPARE(ben->values[column(d, "N.I.")], cents(24000));
    QCOMPARE(ben->values[column(d, "Emplyr N.I.")], cents(24000));
    QCOMPARE(ben->values[column(d, "Net Pay")], cents(198000));

    QCOMPARE(d.totals.net, cents(451500));
    QCOMPARE(d.totals.tax, cents(48000));
    QCOMPARE(d.totals.contributions, cents(55500));
    QCOMPARE(d.totals.employerContributions, cents(55500));
    QCOMPARE(d.totals.inlandRevenue(), cents(159000));

    QCOMPARE(runLine(d), QStringLiteral("Monthly - Year: 2024 from Run (No.1) 01/01/2024 to Run (No.3) {Not Final} 31/03/2024"));
    const AnalysisData finals = loadAnalysis(*db, monthly(AnalysisKind::Department, 1, 2));
    QCOMPARE(runLine(finals), QStringLiteral("Monthly - Year: 2024 from Run (No.1) 01/01/2024 to Run (No.2) 29/02/2024"));
    QCOMPARE(finals.totals.net, cents(301000));

    AnalysisOptions production = monthly(AnalysisKind::Department);
    production.depId = 2;
    const AnalysisData p = loadAnalysis(*db, production);
    QCOMPARE(int(p.rows.size()), 1);
    QCOMPARE(p.rows[0].empNo, 202);
    QCOMPARE(p.totals.employerContributions, cents(24000));

    // Nothing in the range: no rows (the caller says "No Data to Print !").
    AnalysisOptions weekly4 = monthly(AnalysisKind::Department, 4, 6);
    QVERIFY(loadAnalysis(*db, weekly4).rows.empty());
}

void TestPayAnalysis::headingProblems_data()
{
    QTest::addColumn<db::Backend>("backend");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("words");
    for (const auto& [name, backend] : {std::pair{"SQLite", db::Backend::SQLite}, std::pair{"PostgreSQL", db::Backend::PostgreSQL}}) {
        if (backend == db::Backend::PostgreSQL && !test::TestDatabases::havePostgres())
            continue;
        QTest::addRow("%s: a field's code missing from the headings", name)
            << backend << "update tblFields set DepAnal = 'XYZ' where FieldCode = 'BASIC'" << "\"XYZ\"";
        QTest::addRow("%s: a heading deleted while its lines remain", name)
            << backend << "delete from tblPayAnalRep where ColCOde = 'FSS'" << "\"FSS\"";
        QTest::addRow("%s: 19 headings", name)
            << backend
            << "insert into tblPayAnalRep (ID, ColCOde, ColDesc, sortorder) values (16, 'X1', 'Extra', 5)"
               ";insert into tblPayAnalRep (ID, ColCOde, ColDesc, sortorder) values (17, 'X2', 'Extra', 6)"
            << "19 columns";
    }
}

void TestPayAnalysis::headingProblems()
{
    QFETCH(db::Backend, backend);
    QFETCH(QString, change);
    QFETCH(QString, words);
    auto db = test::makeAnalysisCompany(m_dbs.fresh(backend));
    for (const QString& sql : change.split(u';'))
        db->exec(sql);
    try {
        loadAnalysis(*db, monthly(AnalysisKind::Department));
        QFAIL("the report was made");
    } catch (const AnalysisError& e) {
        QVERIFY2(e.message().contains(words), qPrintable(e.message()));
    }
}

void TestPayAnalysis::sectionAndEmployee()
{
    QFETCH(db::Backend, backend);
    auto db = test::makeAnalysisCompany(m_dbs.fresh(backend));
    AnalysisOptions s = monthly(AnalysisKind::Section);
    const AnalysisData sec = loadAnalysis(*db, s);
    QCOMPARE(int(sec.rows.size()), 2);
    QCOMPARE(rowOf(sec, 201)->group, QStringLiteral("Office"));
    QCOMPARE(rowOf(sec, 202)->group, QStringLiteral("Plant"));
    QCOMPARE(column(sec, "Emplyr N.I."), -1);
    QCOMPARE(rowOf(sec, 202)->values[column(sec, "Net Pay")], cents(198000));
    QCOMPARE(sec.totals.net, Money());  // no totals kept
    s.secId = 1;
    QCOMPARE(int(loadAnalysis(*db, s).rows.size()), 1);

    AnalysisOptions e = monthly(AnalysisKind::Employee, 2, 3);
    e.empNo = 201;
    const AnalysisData emp = loadAnalysis(*db, e);
    QCOMPARE(emp.employeeName, QStringLiteral("Anna Borg"));
    QCOMPARE(int(emp.rows.size()), 2);
    for (int run : {2, 3}) {
        const AnalysisRow* r = rowOf(emp, 201, run);
        QVERIFY(r);
        QCOMPARE(r->values[column(emp, "Net Pay")], cents(84500));
        QCOMPARE(r->values[column(emp, "Emplyr N.I.")], cents(10500));
        QCOMPARE(r->nonCashBenefits, run == 2 ? cents(2500) : Money());
    }
    QCOMPARE(emp.totals.net, cents(169000));
}

void TestPayAnalysis::wageSummary_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<qint64>("net");
    QTest::addColumn<qint64>("tax");
    QTest::addColumn<qint64>("ni");
    QTest::addColumn<qint64>("eni");
    QTest::addColumn<QString>("netLine");
    QTest::addColumn<QString>("revenueLine");
    QTest::addColumn<QString>("transferLine");
    QTest::newRow("euro") << QStringLiteral("€") << qint64(451500) << qint64(48000) << qint64(55500) << qint64(55500)
                          << QStringLiteral("NET WAGES: € 4515.00") << QStringLiteral("INLAND REVENUE: € 1590.00")
                          << QStringLiteral("Please transfer   € 6105.00  and   € __________ (Health Fund), totalling   € ___________");
    QTest::newRow("lira company") << QStringLiteral("Lm") << qint64(1) << qint64(0) << qint64(0) << qint64(0)
                                  << QStringLiteral("NET WAGES: Lm 0.01") << QStringLiteral("INLAND REVENUE: Lm 0.00")
                                  << QStringLiteral("Please transfer   Lm 0.01  and   Lm __________ (Health Fund), totalling   Lm ___________");
}

void TestPayAnalysis::wageSummary()
{
    QFETCH(QString, symbol);
    QFETCH(qint64, net);
    QFETCH(qint64, tax);
    QFETCH(qint64, ni);
    QFETCH(qint64, eni);
    QFETCH(QString, netLine);
    QFETCH(QString, revenueLine);
    QFETCH(QString, transferLine);
    AnalysisTotals t{cents(net), cents(ni), cents(tax), cents(eni)};
    const QStringList lines = wageSummaryLines(t, symbol);
    QCOMPARE(lines.value(0), netLine);
    QCOMPARE(lines.value(1), revenueLine);
    QCOMPARE(lines.value(2), transferLine);
}

void TestPayAnalysis::pageModel()
{
    QFETCH(db::Backend, backend);
    auto db = test::makeAnalysisCompany(m_dbs.fresh(backend));
    const AnalysisData d = loadAnalysis(*db, monthly(AnalysisKind::Department));
    lists::ListHeading h;
    h.companyName = QStringLiteral("Analysis Trading Ltd");
    h.currencySymbol = QStringLiteral("€");
    const PageModel m = buildAnalysisReport(d, h);
    QCOMPARE(m.findTexts(QStringLiteral("Sub-Totals")).size(), size_t(2));
    QVERIFY(m.findText(QStringLiteral("Grand Totals")));
    QVERIFY(m.findText(QStringLiteral("INLAND REVENUE: € 1590.00")));
    QVERIFY(m.findText(runLine(d)));
    // The detail rows as exported: number, name, the 17 columns, the benefits.
    const TextTable t = detailTable(m);
    QCOMPARE(int(t.rows.size()), 2);
    const QStringList anna = t.rows[0];
    QCOMPARE(anna.value(0), QStringLiteral("201"));
    QCOMPARE(anna.value(1), QStringLiteral("Anna Borg"));
    QCOMPARE(anna.value(2), QStringLiteral("3000.00"));
    QCOMPARE(anna.value(4), QStringLiteral("15.00"));  // overtime hours
    QCOMPARE(anna.last(), QStringLiteral("25.00"));
    QCOMPARE(t.rows[1].last(), QString());  // no benefits: blank
    QCOMPARE(t.header.value(2), QStringLiteral("Basic Pay"));

    AnalysisOptions o = d.options;
    o.showWageSummary = false;
    AnalysisData plain = d;
    plain.options = o;
    QVERIFY(!buildAnalysisReport(plain, h).findText(QStringLiteral("INLAND REVENUE: € 1590.00")));
    o.newPagePerGroup = true;
    plain.options = o;
    QCOMPARE(buildAnalysisReport(plain, h).pageCount(), 2);
}

QTEST_MAIN(TestPayAnalysis)
#include "tst_pay_analysis.moc"
