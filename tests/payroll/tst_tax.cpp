// Income tax (FSS) and arrears tax: the calculation on its own, as tables of
// cases on the published 2009 bands, and the lines the engine makes with
// the whole payroll's rules.
#include "payroll/EmploymentType.h"
#include "payroll/NiRules.h"
#include "payroll/PayrollTestSupport.h"
#include "payroll/TaxRules.h"

#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::test::d;
using lark::test::field;
using lark::test::lineOf;
using lark::test::m;

namespace {

TaxBand band(int id, const char* type, const char* eDate, const char* from, const char* to, const char* rate,
             const char* rebate)
{
    TaxBand b;
    b.id = id;
    b.bandType = QString::fromLatin1(type);
    b.eDate = d(eDate);
    b.fromAmt = m(from);
    b.toAmt = m(to);
    b.rate = m(rate);
    b.rebate = m(rebate);
    return b;
}

// Resident rates of basis year 2009 (cc-advocates.com; data/rates/2009).
std::vector<TaxBand> bands2009()
{
    return {band(1, "Single", "01/01/2009", "0", "8500", "0", "0"),
            band(2, "Single", "01/01/2009", "8501", "14500", "0.15", "1275"),
            band(3, "Single", "01/01/2009", "14501", "19500", "0.25", "2725"),
            band(4, "Single", "01/01/2009", "19501", "99999999", "0.35", "4675"),
            band(5, "Married", "01/01/2009", "0", "11900", "0", "0"),
            band(6, "Married", "01/01/2009", "11901", "21200", "0.15", "1785"),
            band(7, "Married", "01/01/2009", "21201", "28700", "0.25", "3905"),
            band(8, "Married", "01/01/2009", "28701", "99999999", "0.35", "6775")};
}

// A monthly run n of 12 in 2009, band method, "Single".
FssInputs monthly(int n, const char* gross)
{
    FssInputs in;
    in.payTax = true;
    in.typId = 1;
    in.taxStat = "Single";
    in.doe = d("01/01/2005");
    in.grossTotal = m(gross);
    in.year = 2009;
    in.runNo = n;
    in.runsInYear = 12;
    in.from = QDate(2009, n, 1);
    in.to = QDate(2009, n, QDate(2009, n, 1).daysInMonth());
    return in;
}

// Runs 1..last of a year, each with the gross given for it; returns the
// tax withheld by each run, carrying the year to date as the engine does.
std::vector<Money> year(FssInputs base, const std::vector<const char*>& grossByRun, const std::vector<TaxBand>& bands)
{
    std::vector<Money> withheld;
    Money grossToDate, taxToDate;
    for (int n = 1; n <= int(grossByRun.size()); ++n) {
        FssInputs in = base;
        in.runNo = n;
        in.from = QDate(2009, n, 1);
        in.to = QDate(2009, n, QDate(2009, n, 1).daysInMonth());
        in.grossTotal = m(grossByRun[size_t(n - 1)]);
        in.grossEarlier = grossToDate;
        in.taxEarlier = taxToDate;
        const rFSSData r = computeFss(in, bands);
        withheld.push_back(r.fssDue);
        grossToDate += in.grossTotal;
        taxToDate += r.fssDue;
    }
    return withheld;
}

Money total(const std::vector<Money>& v)
{
    Money t;
    for (Money x : v)
        t += x;
    return t;
}

RunContext monthlyRun(int year, int month)
{
    RunContext c;
    c.frequency = Frequency::Monthly;
    c.frq = "M";
    c.year = year;
    c.runNo = month;
    c.runsInYear = 12;
    c.from = QDate(year, month, 1);
    c.to = QDate(year, month, QDate(year, month, 1).daysInMonth());
    c.fields = {field("BASIC", 10), field("PRTA", 20),    field("GROSS", 30, ""), field("FSS", 40, "-"),
                field("ATAX", 50, "-"), field("NI", 60, "-"), field("NET", 70, "")};
    c.taxBands = bands2009();
    return c;
}

}  // namespace

class TestTax : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One run's tax on the band method, from the year to date given.
    void bandMethod_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("grossEarlier");
        QTest::addColumn<QString>("taxEarlier");
        QTest::addColumn<QString>("exemption");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("annualTax");
        QTest::addColumn<QString>("dueToDate");
        QTest::addColumn<QString>("due");
        // 1,000.00 a month projects to 12,000.00: 12,000 x 15 % - 1,275 =
        // 525.00 a year; a quarter of it is 131.25, to units 131; runs 1
        // and 2 withheld 44 each.
        QTest::newRow("run 3 of 12") << 3 << "1000" << "2000" << "88" << "0" << "12000.00" << "525.00" << "131"
                                     << "43";
        QTest::newRow("run 1 of 12") << 1 << "1000" << "0" << "0" << "0" << "12000.00" << "525.00" << "44" << "44";
        // 525 / 12 x 2 = 87.50, to units 88 (a half goes up).
        QTest::newRow("run 2 of 12") << 2 << "1000" << "1000" << "44" << "0" << "12000.00" << "525.00" << "88" << "44";
        // The last run takes the actual income: 11 x 1,000 + 3,000 =
        // 14,000.00, tax 825; 825 - 11 x 44 ... withheld 481.
        QTest::newRow("run 12 on actual income") << 12 << "3000" << "11000" << "481" << "0" << "14000.00" << "825.00"
                                                 << "825" << "344";
        // The exemption comes off the cumulative tax: 30,000.00 a year is
        // 5,825.00 of tax, 485.42 a month, to units 485; less 100.
        QTest::newRow("exemption, first run") << 1 << "2500" << "0" << "0" << "100" << "30000.00" << "5825.00" << "485"
                                              << "385";
        // Second run: 970.83 -> 971 to date, 385 paid, 100 exempt: 486, as
        // without the exemption (971 - 485).
        QTest::newRow("exemption, second run") << 2 << "2500" << "2500" << "385" << "100" << "30000.00" << "5825.00"
                                               << "971" << "486";
        // Income projected from two runs of different pay:
        // (900 + 1,100.01) / 2 x 12 = 12,000.06.
        QTest::newRow("projection to cents") << 2 << "1100.01" << "900" << "0" << "0" << "12000.06" << "525.009"
                                             << "88" << "88";
        // Income in the 0 % band: nothing due.
        QTest::newRow("tax-free band") << 6 << "700" << "3500" << "0" << "0" << "8400.00" << "0.00" << "0" << "0";
        // The top band: 60,000 x 35 % - 4,675 = 16,325; half of it by run 6.
        QTest::newRow("top band") << 6 << "5000" << "25000" << "6802" << "0" << "60000.00" << "16325.00" << "8163"
                                  << "1361";
    }
    void bandMethod()
    {
        QFETCH(int, n);
        QFETCH(QString, gross);
        QFETCH(QString, grossEarlier);
        QFETCH(QString, taxEarlier);
        QFETCH(QString, exemption);
        QFETCH(QString, income);
        QFETCH(QString, annualTax);
        QFETCH(QString, dueToDate);
        QFETCH(QString, due);
        FssInputs in = monthly(n, qPrintable(gross));
        in.grossEarlier = *Money::parse(grossEarlier);
        in.taxEarlier = *Money::parse(taxEarlier);
        in.fssExemption = *Money::parse(exemption);
        const rFSSData r = computeFss(in, bands2009());
        QCOMPARE(r.fssType, QStringLiteral("Single"));
        QVERIFY(!r.isFixedRate());
        QCOMPARE(r.estAnnualIncome, *Money::parse(income));
        QCOMPARE(r.estAnnualTax, *Money::parse(annualTax));
        QCOMPARE(r.fssDueToDate, *Money::parse(dueToDate));
        QCOMPARE(r.fssDue, *Money::parse(due));
        QCOMPARE(r.runGross, in.grossTotal);
        QCOMPARE(r.prevRunsGross, in.grossEarlier);
        QCOMPARE(r.fssPaidToDate, in.taxEarlier);
        QCOMPARE(r.fssExemptAmt, in.fssExemption);
    }

    // A whole year run by run, as the engine carries it.
    void wholeYear_data()
    {
        QTest::addColumn<QString>("taxStat");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<QString>("annualTax");  // income x rate - rebate, to units
        QTest::newRow("single, 15 % band") << "Single" << "1000" << "525";
        QTest::newRow("single, 25 % band") << "Single" << "1500" << "1775";  // 18,000 x 25 % - 2,725
        QTest::newRow("single, 35 % band") << "Single" << "2500" << "5825";
        QTest::newRow("married, 25 % band") << "Married" << "2000" << "2095";  // 24,000 x 25 % - 3,905
        QTest::newRow("single, tax-free") << "Single" << "700" << "0";
        // 12 x 1,234.57 = 14,814.84: 3,703.71 - 2,725 = 978.71 -> 979.
        QTest::newRow("single, cents") << "Single" << "1234.57" << "979";
    }
    void wholeYear()
    {
        QFETCH(QString, taxStat);
        QFETCH(QString, monthly);
        QFETCH(QString, annualTax);
        FssInputs base = ::monthly(1, "0");
        base.taxStat = taxStat;
        const QByteArray g = monthly.toLatin1();
        const std::vector<Money> withheld = year(base, std::vector<const char*>(12, g.constData()), bands2009());
        QCOMPARE(total(withheld), *Money::parse(annualTax));
        for (Money x : withheld)
            QVERIFY(!x.isNegative());
    }

    // The last run: one who earned more in December pays the difference.
    void lastRunPaysTheDifference()
    {
        std::vector<const char*> gross(11, "1000");
        gross.push_back("3000");
        FssInputs base = monthly(1, "0");
        const std::vector<Money> withheld = year(base, gross, bands2009());
        QCOMPARE(total(withheld), m("825"));  // 14,000 x 15 % - 1,275
        QCOMPARE(withheld.back(), m("825") - total({withheld.begin(), withheld.end() - 1}));
        QVERIFY(withheld.back() > withheld.front());
    }

    // The last run looks the band up on the period's first day; the others
    // on its last day.
    void bandDate()
    {
        std::vector<TaxBand> bands = bands2009();
        // A new single set from 15 December 2009: 20 % on everything.
        bands.push_back(band(9, "Single", "15/12/2009", "0", "99999999", "0.20", "0"));
        bands.push_back(band(10, "Married", "15/12/2009", "0", "99999999", "0.20", "0"));
        FssInputs last = monthly(12, "1000");
        last.grossEarlier = m("11000");
        const rFSSData r12 = computeFss(last, bands);
        QCOMPARE(r12.rate, m("0.15"));  // in force on 1 December
        // A new set from 15 November is used by November's run (30/11).
        bands.push_back(band(11, "Single", "15/11/2009", "0", "99999999", "0.30", "0"));
        FssInputs nov = monthly(11, "1000");
        nov.grossEarlier = m("10000");
        const rFSSData r11 = computeFss(nov, bands);
        QCOMPARE(r11.rate, m("0.30"));
        QCOMPARE(r11.rebate, Money());
        // The set in force is chosen over the whole table: a date on which
        // only the married bands were renewed leaves single incomes without
        // a band.
        std::vector<TaxBand> married = bands2009();
        married.push_back(band(12, "Married", "01/06/2009", "0", "99999999", "0.20", "0"));
        const rFSSData r = computeFss(monthly(7, "1000"), married);
        QVERIFY(!r.bandFound);
        QCOMPARE(r.fssDue, Money());
    }

    void previousEmployment_data()
    {
        QTest::addColumn<QDate>("doe");
        QTest::addColumn<QString>("prevGross");
        QTest::addColumn<QString>("prevTax");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("paidToDate");
        QTest::addColumn<QString>("due");
        // Joined in June 2009 with 5,000.00 earned and 600.40 withheld
        // elsewhere; run 7 of 12 pays 2,000.00 after 2,000.00 in run 6:
        // (5,000 + 2,000 + 2,000) / 7 x 12 = 15,428.57 -> 25 %: 1,132.14;
        // 7/12 of it is 660.42 -> 660; 600 + 0 already paid: 60 due.
        QTest::newRow("joined in the run year") << QDate(2009, 6, 1) << "5000" << "600.40" << "15428.57" << "600"
                                                << "60";
        // Joined in 2008: the previous employment counts for nothing:
        // 4,000 / 7 x 12 = 6,857.14, tax-free.
        QTest::newRow("joined in an earlier year") << QDate(2008, 6, 1) << "0" << "0" << "6857.14" << "0" << "0";
    }
    void previousEmployment()
    {
        QFETCH(QDate, doe);
        QFETCH(QString, prevGross);
        QFETCH(QString, prevTax);
        QFETCH(QString, income);
        QFETCH(QString, paidToDate);
        QFETCH(QString, due);
        FssInputs in = monthly(7, "2000");
        in.doe = doe;
        in.prevEmol = m("5000");
        in.prevTax = m("600.40");
        in.grossEarlier = m("2000");
        const rFSSData r = computeFss(in, bands2009());
        QCOMPARE(r.prevEmpGross, *Money::parse(prevGross));
        QCOMPARE(r.prevEmpFss, Money::parse(prevTax)->roundUnits());
        QCOMPARE(r.estAnnualIncome, *Money::parse(income));
        QCOMPARE(r.fssPaidToDate, *Money::parse(paidToDate));
        QCOMPARE(r.prevRunsGross, m("2000") + r.prevEmpGross);
        QCOMPARE(r.fssDue, *Money::parse(due));
    }

    // The groups the rules test, by the ids of tblEmpType; ids outside the
    // table belong to none.
    void employmentTypes_data()
    {
        QTest::addColumn<int>("typId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fullTime");
        QTest::addColumn<bool>("partTime");
        QTest::addColumn<bool>("student");
        QTest::addColumn<bool>("reduced");
        QTest::newRow("1") << 1 << "Full-Time" << true << false << false << false;
        QTest::newRow("2") << 2 << "Part-Time" << false << true << false << false;
        QTest::newRow("3") << 3 << "Full-Time Student" << true << false << true << false;
        QTest::newRow("4") << 4 << "Part-Time Student" << false << true << true << false;
        QTest::newRow("5") << 5 << "Full-Time (Reduced)" << true << false << false << true;
        QTest::newRow("0") << 0 << "0" << false << false << false << false;
        QTest::newRow("6") << 6 << "6" << false << false << false << false;
    }
    void employmentTypes()
    {
        QFETCH(int, typId);
        QFETCH(QString, name);
        QFETCH(bool, fullTime);
        QFETCH(bool, partTime);
        QFETCH(bool, student);
        QFETCH(bool, reduced);
        QCOMPARE(employmentTypeName(typId), name);
        QCOMPARE(isFullTime(typId), fullTime);
        QCOMPARE(isPartTime(typId), partTime);
        QCOMPARE(isStudent(typId), student);
        QCOMPARE(isReducedHours(typId), reduced);
        QCOMPARE(paysFixedRateTax(typId, false), partTime);
        QVERIFY(paysFixedRateTax(typId, true));
    }

    void fixedRate_data()
    {
        QTest::addColumn<int>("typId");
        QTest::addColumn<bool>("enforce");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("grossEarlier");
        QTest::addColumn<QString>("taxEarlier");
        QTest::addColumn<QString>("due");
        // 333.33 x 15 % = 49.9995 -> 50.
        QTest::newRow("15 % of 333.33") << 2 << false << 15 << 3 << false << "333.33" << "666.66" << "100" << "50";
        QTest::newRow("part-time student") << 4 << false << 10 << 3 << false << "404.99" << "0" << "0" << "40";
        QTest::newRow("full-timer with EnforcePTT") << 1 << true << 15 << 3 << false << "1000" << "0" << "0" << "150";
        // Leaving in run 7: (2,700 + 300) x 15 % = 450, 400 paid, 50 due.
        QTest::newRow("leaver in run 7") << 2 << false << 15 << 7 << true << "300" << "2700" << "400" << "50";
        QTest::newRow("same run, not leaving") << 2 << false << 15 << 7 << false << "300" << "2700" << "400" << "45";
        // The last run trues the year up: 12 x 333.33 x 15 % = 599.99 ->
        // 600, 11 x 50 = 550 paid: 50.
        QTest::newRow("last run true-up") << 2 << false << 15 << 12 << false << "333.33" << "3666.63" << "550" << "50";
        // Over-withheld before: the true-up never refunds.
        QTest::newRow("true-up never refunds") << 2 << false << 15 << 12 << false << "100" << "1100" << "400" << "0";
    }
    void fixedRate()
    {
        QFETCH(int, typId);
        QFETCH(bool, enforce);
        QFETCH(int, rate);
        QFETCH(int, n);
        QFETCH(bool, leaves);
        QFETCH(QString, gross);
        QFETCH(QString, grossEarlier);
        QFETCH(QString, taxEarlier);
        QFETCH(QString, due);
        FssInputs in = monthly(n, qPrintable(gross));
        in.typId = typId;
        in.enforcePtt = enforce;
        in.taxRate = rate;
        in.leavesInRun = leaves;
        in.grossEarlier = *Money::parse(grossEarlier);
        in.taxEarlier = *Money::parse(taxEarlier);
        // Previous employment and an exemption play no part at a fixed rate.
        in.doe = QDate(2009, 1, 1);
        in.prevEmol = m("9999");
        in.prevTax = m("999");
        in.fssExemption = m("50");
        const rFSSData r = computeFss(in, bands2009());
        QVERIFY(r.isFixedRate());
        QCOMPARE(r.fssType, QStringLiteral("Fixed Rate"));
        QCOMPARE(r.rate, Money::fromUnits(rate).div(100));
        QCOMPARE(r.rebate, Money());
        QCOMPARE(r.fssDue, *Money::parse(due));
    }

    void capsAndFloors()
    {
        // 700 worked out on a gross of 1,000.00 is cut to half of it.
        const std::vector<TaxBand> flat{band(1, "Single", "01/01/2009", "0", "99999999", "0.35", "0")};
        FssInputs in = monthly(12, "1000");
        in.grossEarlier = m("1000");
        rFSSData r = computeFss(in, flat);
        QCOMPARE(r.fssDueToDate, m("700"));
        QCOMPARE(r.fssDue, m("500"));
        // Half of 1,001.00 is 500.50, to units 501.
        in.grossTotal = m("1001");
        QCOMPARE(computeFss(in, flat).fssDue, m("501"));
        // No band for the income: rate and rebate 0, nothing due, and what
        // was withheld before is not refunded.
        const std::vector<TaxBand> low{band(1, "Single", "01/01/2009", "0", "8500", "0.10", "0")};
        FssInputs high = monthly(3, "1000");
        high.taxEarlier = m("100");
        high.grossEarlier = m("2000");
        r = computeFss(high, low);
        QVERIFY(!r.bandFound);
        QCOMPARE(r.rate, Money());
        QCOMPARE(r.rebate, Money());
        QCOMPARE(r.fssDueToDate, Money());
        QCOMPARE(r.fssDue, Money());
        // No tax at all.
        FssInputs none = monthly(3, "1000");
        none.payTax = false;
        r = computeFss(none, bands2009());
        QCOMPARE(r.fssDue, Money());
        QCOMPARE(r.fssType, QString());
    }

    void nonCashFringeBenefits()
    {
        // This run's taxable non-cash benefits add to its gross; the
        // earlier runs' add to the income of the year to date.
        FssInputs in = monthly(3, "900");
        in.nonCashThisRun = m("100");
        in.nonCashEarlier = m("200");
        in.grossEarlier = m("1800");
        const rFSSData r = computeFss(in, bands2009());
        QCOMPARE(r.runGross, m("1000"));
        QCOMPARE(r.nonCashFbToDate, m("200"));
        QCOMPARE(r.estAnnualIncome, m("12000"));
        // Which benefits count: taxable, non-cash, categories A to C.
        std::vector<FringeBenefit> fb{{"A", "Car", "Non-Cash", m("100"), true},
                                      {"B", "House", "Non-Cash", m("50"), true},
                                      {"C", "Phone", "Non-Cash", m("5"), false},
                                      {"A", "Allowance", "Cash", m("40"), true},
                                      {"D", "Other", "Non-Cash", m("7"), true}};
        QCOMPARE(taxableNonCash(fb), m("150"));
    }

    void arrearsTaxAmount_data()
    {
        QTest::addColumn<QString>("gross");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("10 % and 5.50") << "1000" << 10 << "5.50" << "105.50";
        // 1,234.56 x 7 % = 86.4192 -> 86.42 -> 86.
        QTest::newRow("to cents, then units") << "1234.56" << 7 << "0" << "86.00";
        // 10.50 x 5 % = 0.525 -> 0.53 -> 1.
        QTest::newRow("a half goes up") << "10.50" << 5 << "0" << "1.00";
        QTest::newRow("amount only") << "1000" << 0 << "12.34" << "12.34";
    }
    void arrearsTaxAmount()
    {
        QFETCH(QString, gross);
        QFETCH(int, rate);
        QFETCH(QString, amount);
        QFETCH(QString, expected);
        QCOMPARE(arrearsTax(*Money::parse(gross), rate, *Money::parse(amount)).toString(2), expected);
    }

    // The lines of the engine with the whole payroll's rules.
    void engineLines()
    {
        RunContext c = monthlyRun(2009, 3);
        EmployeeInputs in;
        in.empNo = 7;
        in.dob = QDate(1980, 5, 5);
        in.doe = QDate(2005, 1, 1);
        in.params.typId = 1;
        in.params.taxStat = "Single";
        in.params.payTax = true;
        in.params.weekHours = 40;
        in.params.arrearsTaxRate = 10;
        in.params.arrearsTaxAmt = m("5.50");
        in.salaries.push_back({QDate(2005, 1, 1), m("12000")});
        in.grossEarlier = m("2000");
        in.taxEarlier = m("88");
        EmployeeResult r = computeEmployee(c, in, payrollRules(), &defaultNiMaker());
        QCOMPARE(lineOf(r, "GROSS").amount, m("1000.00"));
        QCOMPARE(lineOf(r, "FSS").amount, m("43.00"));
        QCOMPARE(lineOf(r, "ATAX").amount, m("105.50"));
        QCOMPARE(lineOf(r, "NI").amount, Money());  // PayNI is not set
        QCOMPARE(lineOf(r, "NET").amount, m("1000.00") - m("43.00") - m("105.50"));
        // Without PayTax: no FSS, but arrears tax all the same.
        in.params.payTax = false;
        r = computeEmployee(c, in, payrollRules(), &defaultNiMaker());
        QCOMPARE(lineOf(r, "FSS").amount, Money());
        QCOMPARE(lineOf(r, "ATAX").amount, m("105.50"));
        // The window's calculation from the engine's state agrees with the
        // line: the same inputs give the same figure.
        in.params.payTax = true;
        Work w(c, in);
        w.grossTotal = m("1000");
        const rFSSData fromWork = computeFss(fssInputs(w), c.taxBands);
        QCOMPARE(fromWork.fssDue, m("43"));
        // A leaver at a fixed rate is trued up in his last run.
        in.params.typId = 2;
        in.params.taxRate = 15;
        in.dot = QDate(2009, 3, 31);
        in.grossEarlier = m("2000");
        in.taxEarlier = m("250");
        r = computeEmployee(c, in, payrollRules(), &defaultNiMaker());
        QCOMPARE(lineOf(r, "FSS").amount, m("200"));  // 3,000 x 15 % = 450, 250 paid
    }

    void informationText()
    {
        FssInputs in = monthly(7, "2000");
        in.doe = QDate(2009, 6, 1);
        in.prevEmol = m("5000");
        in.prevTax = m("600.40");
        in.grossEarlier = m("2000");
        in.fssExemption = m("10");
        const rFSSData r = computeFss(in, bands2009());
        const QStringList expected{
            "(A) Previous Employment Gross Pay (This Year)....: 5000.00",
            "",
            "(B) Previous Runs Gross Pay .....................: 2000.00",
            "(C) Non-Cash Fringe Benefits (To Date) ..........: 0.00",
            "(D) Gross Pay for this Run ......................: 2000.00",
            "----------------------------------------------------------- ",
            "(E) Estimated Annual Income .....................: 15428.57 { ((A+B+C+D) / 7) x 12 }",
            "----------------------------------------------------------- ",
            "",
            "(F) FSS Type ....................................: Single",
            "(G) FSS Tax Rate ................................: 25%",
            "(H) FSS Tax Rebate ..............................: 2725.00",
            "----------------------------------------------------------- ",
            "(I) Estimated Annual FSS Tax ....................: 1132.14 { (E x G) - H }",
            "----------------------------------------------------------- ",
            "",
            "(J) Total FSS Tax DUE TO DATE ...................: 660.00 { (I / 12) x 7 }",
            "(K) Previous Employment FSS .....................: 600.00",
            "(L) FSS Exemption Amount ........................: 10.00",
            "(M) Total FSS PAID TO DATE ......................: 0.00",
            "----------------------------------------------------------- ",
            "(N) Total FSS DUE THIS PERIOD ...................: 50.00 { J - K - L - M }",
            "=========================================================== ",
        };
        QCOMPARE(fssInfoLines(r, 7, 12), expected);

        FssInputs pt = monthly(3, "333.33");
        pt.typId = 2;
        pt.taxRate = 15;
        const QStringList fixed{
            "(A) Gross Pay for this Run ......................: 333.33",
            "(B) FSS Type ....................................: Fixed Rate",
            "(C) FSS Tax Rate ................................: 15%",
            "",
            "-------------------------------------------------------- ",
            "(D) Total FSS DUE THIS PERIOD ...................: 50.00 { A x C }",
            "-------------------------------------------------------- ",
        };
        QCOMPARE(fssInfoLines(computeFss(pt, bands2009()), 3, 12), fixed);
    }
};

QTEST_GUILESS_MAIN(TestTax)
#include "tst_tax.moc"
