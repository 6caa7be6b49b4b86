// National Insurance: the NI of one Monday by category at each edge, the
// lines the engine makes while basic pay walks the days, the rebuild from
// gross pay, and a whole run against a company database.
#include "payroll/NiRules.h"
#include "payroll/PayrollEngine.h"
#include "payroll/PayrollTestSupport.h"
#include "payroll/TaxRules.h"

#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::test::d;
using lark::test::field;
using lark::test::lineOf;
using lark::test::m;
using lark::test::TestDatabases;

namespace {

// Class 1 contributions of 2009 (cfr.gov.mt SSC1-2009; data/rates/2009):
// minimum wage 146.47, ceiling 323.32 a week.
NiRate rates2009()
{
    NiRate r;
    r.id = 1;
    r.eDate = QDate(2009, 1, 1);
    r.minWage = m("146.47");
    r.maxWage = m("323.32");
    r.nia = r.niae = m("6.62");
    r.nib = r.nibe = m("14.65");
    r.nic = r.nice = m("0.10");
    r.nid = r.nide = m("32.33");
    r.nie = r.niee = m("0.10");
    r.nieMax = r.nieeMax = m("4.38");
    r.nif = r.nife = m("0.10");
    r.nifMax = r.nifeMax = m("7.94");
    return r;
}

const QDate kMonday(2009, 3, 16);
const QDate kAdult(1980, 1, 1);
const QDate kSixteen(1993, 1, 1);

RunContext run(Frequency f, const QDate& from, const QDate& to, int runNo = 3)
{
    RunContext c;
    c.frequency = f;
    c.frq = frequencyCode(f);
    c.year = 2009;
    c.runNo = runNo;
    c.runsInYear = 12;
    c.from = from;
    c.to = to;
    c.fields = {field("BASIC", 10), field("PRTA", 20),  field("GBON", 30),    field("GROSS", 40, ""),
                field("FSS", 50, "-"), field("NI", 60, "-"), field("NET", 70, "")};
    c.niRates = {rates2009()};
    return c;
}

RunContext march() { return run(Frequency::Monthly, QDate(2009, 3, 1), QDate(2009, 3, 31)); }

EmployeeInputs employee(const char* annual)
{
    EmployeeInputs in;
    in.empNo = 7;
    in.name = "Joe";
    in.surname = "Borg";
    in.dob = kAdult;
    in.doe = QDate(2005, 1, 1);
    in.params.typId = 1;
    in.params.payNi = true;
    in.params.weekHours = 40;
    if (qstrlen(annual))
        in.salaries.push_back({QDate(2005, 1, 1), m(annual)});
    return in;
}

RunLine typed(const char* code, double units, const char* rate, const char* amount)
{
    RunLine l;
    l.trId = 99;
    l.fieldCode = QString::fromLatin1(code);
    l.units = units;
    l.rate = m(rate);
    l.amount = m(amount);
    return l;
}

EmployeeResult compute(const RunContext& c, const EmployeeInputs& in)
{
    return computeEmployee(c, in, payrollRules(), &defaultNiMaker());
}

Money sumEmployee(const std::vector<NiLine>& rows)
{
    Money t;
    for (const NiLine& l : rows)
        t += l.employee;
    return t;
}

QStringList categories(const std::vector<NiLine>& rows)
{
    QStringList out;
    for (const NiLine& l : rows)
        out << l.category;
    return out;
}

}  // namespace

class TestNi : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_tmp;

private Q_SLOTS:
    // The NI of one Monday: each category at its edges (2009 rates).
    void oneMonday_data()
    {
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<int>("typId");
        QTest::addColumn<bool>("payNi");
        QTest::addColumn<bool>("enforceNic");
        QTest::addColumn<QString>("niRate");
        QTest::addColumn<QString>("annual");
        QTest::addColumn<bool>("noNi");
        QTest::addColumn<QString>("cat");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("employer");
        // Minimum 146.47 x 52 = 7,616.44; ceiling 323.32 x 52 = 16,812.64.
        QTest::newRow("A at the minimum") << kSixteen << 1 << true << false << "0" << "7616.44" << false << "A"
                                          << "6.62" << "6.62";
        QTest::newRow("under 18, a cent more: C") << kSixteen << 1 << true << false << "0" << "7616.45" << false
                                                  << "C" << "14.65" << "14.65";
        QTest::newRow("B at the minimum") << kAdult << 1 << true << false << "0" << "7616.44" << false << "B"
                                          << "14.65" << "14.65";
        QTest::newRow("B, a cent more: C") << kAdult << 1 << true << false << "0" << "7616.45" << false << "C"
                                           << "14.65" << "14.65";
        QTest::newRow("nothing earned: B") << kAdult << 1 << true << false << "0" << "0" << false << "B" << "14.65"
                                           << "14.65";
        // 12,000 / 52 = 230.77; 10 % = 23.077 -> 23.08.
        QTest::newRow("C") << kAdult << 1 << true << false << "0" << "12000" << false << "C" << "23.08" << "23.08";
        QTest::newRow("C at the ceiling") << kAdult << 1 << true << false << "0" << "16812.64" << false << "C"
                                          << "32.33" << "32.33";
        QTest::newRow("D above the ceiling") << kAdult << 1 << true << false << "0" << "16812.65" << false << "D"
                                             << "32.33" << "32.33";
        QTest::newRow("D under 18") << kSixteen << 1 << true << false << "0" << "20000" << false << "D" << "32.33"
                                    << "32.33";
        // Students: 10 % of the weekly wage up to the category's maximum.
        QTest::newRow("E capped") << kSixteen << 3 << true << false << "0" << "5200" << false << "E" << "4.38"
                                  << "4.38";
        QTest::newRow("E below the cap") << kSixteen << 4 << true << false << "0" << "1560" << false << "E" << "3.00"
                                         << "3.00";
        QTest::newRow("E at the minimum wage") << kSixteen << 3 << true << false << "0" << "7616.44" << false << "E"
                                               << "4.38" << "4.38";
        QTest::newRow("F capped") << kAdult << 4 << true << false << "0" << "5200" << false << "F" << "7.94"
                                  << "7.94";
        QTest::newRow("F below the cap") << kAdult << 3 << true << false << "0" << "3120" << false << "F" << "6.00"
                                         << "6.00";
        QTest::newRow("F above the ceiling") << kAdult << 3 << true << false << "0" << "20000" << false << "F"
                                             << "7.94" << "7.94";
        // Reduced hours (type 5) on the minimum with EnforceNIC: 10 % of
        // 100.00, the employer part stays NIBE.
        QTest::newRow("reduced hours, EnforceNIC") << kAdult << 5 << true << true << "0" << "5200" << false << "B"
                                                   << "10.00" << "14.65";
        QTest::newRow("reduced hours without it") << kAdult << 5 << true << false << "0" << "5200" << false << "B"
                                                  << "14.65" << "14.65";
        QTest::newRow("EnforceNIC above the minimum") << kAdult << 5 << true << true << "0" << "12000" << false << "C"
                                                      << "23.08" << "23.08";
        QTest::newRow("EnforceNIC on a full-timer") << kAdult << 1 << true << true << "0" << "5200" << false << "B"
                                                    << "14.65" << "14.65";
        QTest::newRow("S whatever the wage") << kAdult << 1 << true << false << "5.00" << "30000" << false << "S"
                                             << "5.00" << "0.00";
        QTest::newRow("S for a student") << kSixteen << 3 << true << false << "5.004" << "1000" << false << "S"
                                         << "5.00" << "0.00";
        QTest::newRow("Monday without NI") << kAdult << 1 << true << false << "0" << "12000" << true << "C" << "0.00"
                                           << "0.00";
        QTest::newRow("Monday without NI, S") << kAdult << 1 << true << false << "5" << "12000" << true << "S"
                                              << "0.00" << "0.00";
        QTest::newRow("does not pay NI") << kAdult << 1 << false << false << "0" << "12000" << false << "" << "0.00"
                                         << "0.00";
        QTest::newRow("65 or over") << QDate(1940, 1, 1) << 1 << true << false << "0" << "12000" << false << ""
                                    << "0.00" << "0.00";
    }
    void oneMonday()
    {
        QFETCH(QDate, dob);
        QFETCH(int, typId);
        QFETCH(bool, payNi);
        QFETCH(bool, enforceNic);
        QFETCH(QString, niRate);
        QFETCH(QString, annual);
        QFETCH(bool, noNi);
        QFETCH(QString, cat);
        QFETCH(QString, employee);
        QFETCH(QString, employer);
        NiPerson p;
        p.dob = dob;
        p.typId = typId;
        p.payNi = payNi;
        p.enforceNic = enforceNic;
        p.niRate = *Money::parse(niRate);
        const NiLine l = niOfMonday(rates2009(), p, kMonday, *Money::parse(annual), noNi);
        QCOMPARE(l.monday, kMonday);
        QCOMPARE(l.annualWage, *Money::parse(annual));
        QCOMPARE(l.category, cat);
        QCOMPARE(l.employee.toString(2), employee);
        QCOMPARE(l.employer.toString(2), employer);
        QVERIFY(!l.extra);
    }

    // The student of the example: 17, 100.00 a week, NIC 10 %, NIEmax 6.00.
    void studentCappedAtSix()
    {
        NiRate r = rates2009();
        r.nieMax = m("6.00");
        r.nieeMax = m("6.00");
        NiPerson p;
        p.dob = QDate(1991, 6, 1);
        p.typId = 3;
        p.payNi = true;
        const NiLine l = niOfMonday(r, p, kMonday, m("5200"), false);
        QCOMPARE(l.category, QStringLiteral("E"));
        QCOMPARE(l.employee, m("6.00"));
        QCOMPARE(l.employer, m("6.00"));
    }

    // The break-down check shows a Monday without NI as "-", and rates
    // reduced-hours employees as the engine does unless told otherwise.
    void options()
    {
        NiPerson p;
        p.dob = kAdult;
        p.typId = 5;
        p.payNi = true;
        p.enforceNic = true;
        NiOptions o;
        o.reducedHoursRule = false;
        QCOMPARE(niOfMonday(rates2009(), p, kMonday, m("5200"), false, o).employee, m("14.65"));
        o.noNiCategory = "-";
        const NiLine l = niOfMonday(rates2009(), p, kMonday, m("5200"), true, o);
        QCOMPARE(l.category, QStringLiteral("-"));
        QCOMPARE(l.employee, Money());
        QCOMPARE(l.employer, Money());
    }

    // Age by the calendar: 18 (65) from the 18th (65th) birthday, so the
    // Monday before it is still rated under 18 (under 65).
    void ageEdges_data()
    {
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<QString>("cat");  // on 5,000.00 a year
        QTest::newRow("16th birthday on a Monday") << QDate(1993, 3, 16) << kMonday << "A";
        QTest::newRow("18th birthday on a Monday") << QDate(1991, 3, 16) << kMonday << "B";
        // Turns 18 on Wednesday 11 March 2009: the next Monday is rated 18 or over.
        QTest::newRow("18 on a Wednesday, next Monday") << QDate(1991, 3, 11) << kMonday << "B";
        QTest::newRow("18 on a Wednesday, Monday before") << QDate(1991, 3, 11) << QDate(2009, 3, 9) << "A";
        QTest::newRow("18 tomorrow") << kMonday.addYears(-18).addDays(1) << kMonday << "A";
        QTest::newRow("65 tomorrow") << kMonday.addYears(-65).addDays(1) << kMonday << "B";
        QTest::newRow("65th birthday on a Monday") << kMonday.addYears(-65) << kMonday << "";
        // Born 29 February 1944: 65 on Saturday 28 February 2009.
        QTest::newRow("29 February, Monday before the 65th") << QDate(1944, 2, 29) << QDate(2009, 2, 23) << "B";
        QTest::newRow("29 February, Monday after the 65th") << QDate(1944, 2, 29) << QDate(2009, 3, 2) << "";
        // Born 29 February 1992: 18 on Sunday 28 February 2010.
        QTest::newRow("29 February, Monday after the 18th") << QDate(1992, 2, 29) << QDate(2010, 3, 1) << "B";
        QTest::newRow("29 February, Monday before the 18th") << QDate(1992, 2, 29) << QDate(2010, 2, 22) << "A";
    }
    void ageEdges()
    {
        QFETCH(QDate, dob);
        QFETCH(QDate, monday);
        QFETCH(QString, cat);
        NiPerson p;
        p.dob = dob;
        p.payNi = true;
        QCOMPARE(niOfMonday(rates2009(), p, monday, m("5000"), false).category, cat);
    }

    void rateInForce()
    {
        NiRate later = rates2009();
        later.id = 2;
        later.eDate = QDate(2009, 3, 16);
        later.nic = m("0.20");
        NiRate sameDay = later;
        sameDay.id = 3;
        sameDay.nic = m("0.30");
        const std::vector<NiRate> all{rates2009(), later, sameDay};
        QCOMPARE(niRateOn(all, QDate(2009, 3, 15)).id, 1);
        QCOMPARE(niRateOn(all, QDate(2009, 3, 16)).id, 2);  // of one date, the first entered
        QCOMPARE(niRateOn(all, QDate(2008, 12, 29)).id, 0);  // none: zeros
        // In a run: Mondays from the 16th at 20 %.
        RunContext c = march();
        c.niRates = all;
        const EmployeeResult r = compute(c, employee("12000"));
        QCOMPARE(r.ni.size(), std::size_t(5));
        QCOMPARE(r.ni[1].employee, m("23.08"));
        QCOMPARE(r.ni[2].employee, m("46.15"));  // 230.77 x 20 % = 46.154
        QCOMPARE(lineOf(r, "NI").amount, m("184.61"));  // 2 x 23.08 + 3 x 46.15
    }

    // The lines made while basic pay walks the days.
    void mondaysOfTheRun()
    {
        // March 2009 has five Mondays: 2, 9, 16, 23, 30.
        EmployeeResult r = compute(march(), employee("12000"));
        QCOMPARE(r.ni.size(), std::size_t(5));
        QCOMPARE(r.ni[0].monday, QDate(2009, 3, 2));
        QCOMPARE(r.ni[4].monday, QDate(2009, 3, 30));
        for (const NiLine& l : r.ni) {
            QCOMPARE(l.category, QStringLiteral("C"));
            QCOMPARE(l.employee, m("23.08"));
            QCOMPARE(l.employer, m("23.08"));
            QCOMPARE(l.annualWage, m("12000"));
            QVERIFY(!l.extra);
        }
        QCOMPARE(lineOf(r, "NI").amount, m("115.40"));
        QCOMPARE(lineOf(r, "NET").amount, m("1000.00") - m("115.40"));

        // A raise from the 16th rates the later Mondays on the new salary.
        EmployeeInputs in = employee("12000");
        in.salaries.push_back({QDate(2009, 3, 16), m("20000")});
        r = compute(march(), in);
        QCOMPARE(categories(r.ni), (QStringList{"C", "C", "D", "D", "D"}));
        QCOMPARE(lineOf(r, "NI").amount, m("143.15"));  // 2 x 23.08 + 3 x 32.33

        // Engaged on the 10th: the Mondays from then on.
        in = employee("12000");
        in.doe = QDate(2009, 3, 10);
        r = compute(march(), in);
        QCOMPARE(r.ni.size(), std::size_t(3));
        QCOMPARE(r.ni[0].monday, QDate(2009, 3, 16));
    }

    void extraMondays()
    {
        EmployeeInputs in = employee("12000");
        in.salaries = {{QDate(2005, 1, 1), m("6000")}, {QDate(2009, 2, 1), m("12000")}};
        in.extraNiMondays = {QDate(2009, 1, 5), QDate(2009, 2, 2)};
        const EmployeeResult r = compute(march(), in);
        QCOMPARE(r.ni.size(), std::size_t(7));
        // The extra Mondays come first, on the salary of their own date.
        QCOMPARE(r.ni[0].monday, QDate(2009, 1, 5));
        QVERIFY(r.ni[0].extra);
        QCOMPARE(r.ni[0].category, QStringLiteral("B"));  // 6,000 a year
        QCOMPARE(r.ni[0].annualWage, m("6000"));
        QCOMPARE(r.ni[1].monday, QDate(2009, 2, 2));
        QCOMPARE(r.ni[1].employee, m("23.08"));
        QVERIFY(r.ni[1].extra);
        QVERIFY(!r.ni[2].extra);
        QCOMPARE(lineOf(r, "NI").amount, m("14.65") + m("23.08").mul(6));
    }

    void mondayWithoutNi()
    {
        EmployeeInputs in = employee("12000");
        in.noNiMondays = {QDate(2009, 3, 9)};
        const EmployeeResult r = compute(march(), in);
        QCOMPARE(r.ni.size(), std::size_t(5));  // still on the break-down
        QCOMPARE(r.ni[1].category, QStringLiteral("C"));
        QCOMPARE(r.ni[1].employee, Money());
        QCOMPARE(r.ni[1].employer, Money());
        QCOMPARE(lineOf(r, "NI").amount, m("92.32"));
    }

    void sixtyFiveWithinTheRun()
    {
        // 65 on Wednesday 18 March 2009: contributions are due for every
        // Monday before the birthday.
        EmployeeInputs in = employee("12000");
        in.dob = QDate(1944, 3, 18);
        const EmployeeResult r = compute(march(), in);
        QCOMPARE(r.ni.size(), std::size_t(3));  // 2, 9 and 16 March
        QCOMPARE(r.ni.back().monday, QDate(2009, 3, 16));
        QCOMPARE(lineOf(r, "NI").amount, m("69.24"));
    }

    void noNiAtAll()
    {
        EmployeeInputs in = employee("12000");
        in.params.payNi = false;
        in.dob = QDate();  // not needed when he pays no NI
        const EmployeeResult r = compute(march(), in);
        QVERIFY(r.ni.empty());
        QCOMPARE(lineOf(r, "NI").amount, Money());
    }

    void fixedS()
    {
        EmployeeInputs in = employee("30000");
        in.params.niRate = m("5.00");
        const EmployeeResult r = compute(march(), in);
        QCOMPARE(categories(r.ni), QStringList(5, "S"));
        QCOMPARE(sumEmployee(r.ni), m("25.00"));
        QCOMPARE(r.ni[0].employer, Money());
        QCOMPARE(lineOf(r, "NI").amount, m("25.00"));
    }

    void missingDateOfBirth()
    {
        EmployeeInputs in = employee("12000");
        in.dob = QDate();
        try {
            compute(march(), in);
            QFAIL("an employee who pays NI without a date of birth was processed");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("Employee No. 7 has no Date of Birth: his N.I. cannot be worked out !"));
        }
    }

    void atMost53Lines()
    {
        EmployeeInputs in = employee("12000");
        for (int k = 0; k < 48; ++k)
            in.extraNiMondays.push_back(QDate(2008, 1, 7).addDays(7 * k));
        EmployeeResult r = compute(march(), in);  // 48 + 5 = 53 lines
        QCOMPARE(r.ni.size(), std::size_t(53));
        in.extraNiMondays.push_back(QDate(2008, 12, 8));
        try {
            compute(march(), in);
            QFAIL("a 54th NI line was accepted");
        } catch (const std::length_error& e) {
            QVERIFY(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Employee No. 7 has more than 53 N.I. lines")));
        }
    }

    // Hourly-paid and reduced-hours employees: the lines again from gross
    // pay, Monday lines only.
    void rebuildFromGross_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("pay");  // typed on PRTA
        QTest::addColumn<QString>("annual");
        QTest::addColumn<int>("mondays");
        QTest::addColumn<QString>("cat");
        QTest::addColumn<QString>("each");
        QTest::newRow("weekly 400.00") << int(Frequency::Weekly) << QDate(2009, 3, 15) << QDate(2009, 3, 21) << "400"
                                       << "20800.00" << 1 << "D" << "32.33";
        QTest::newRow("4-weekly 1,200.00") << int(Frequency::FourWeekly) << QDate(2009, 3, 1) << QDate(2009, 3, 28)
                                           << "1200" << "15600.00" << 4 << "C" << "30.00";
        QTest::newRow("fortnightly 500.00") << int(Frequency::Fortnightly) << QDate(2009, 3, 8) << QDate(2009, 3, 21)
                                            << "500" << "13000.00" << 2 << "C" << "25.00";
        QTest::newRow("monthly 1,000.00") << int(Frequency::Monthly) << QDate(2009, 3, 1) << QDate(2009, 3, 31)
                                          << "1000" << "12000.00" << 5 << "C" << "23.08";
        QTest::newRow("nothing paid") << int(Frequency::Weekly) << QDate(2009, 3, 15) << QDate(2009, 3, 21) << "0"
                                      << "0.00" << 1 << "B" << "14.65";
    }
    void rebuildFromGross()
    {
        QFETCH(int, frequency);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, pay);
        QFETCH(QString, annual);
        QFETCH(int, mondays);
        QFETCH(QString, cat);
        QFETCH(QString, each);
        const RunContext c = run(Frequency(frequency), from, to);
        EmployeeInputs in = employee("");
        in.previousLines["PRTA"] = typed("PRTA", 0, "0", qPrintable(pay));
        // An extra Monday is not made again in the rebuild.
        in.extraNiMondays = {QDate(2009, 2, 2)};
        const EmployeeResult r = compute(c, in);
        QCOMPARE(lineOf(r, "BASIC").amount, Money());
        QCOMPARE(int(r.ni.size()), mondays);
        for (const NiLine& l : r.ni) {
            QCOMPARE(l.annualWage.toString(2), annual);
            QCOMPARE(l.category, cat);
            QCOMPARE(l.employee.toString(2), each);
            QVERIFY(!l.extra);
            QCOMPARE(l.monday.dayOfWeek(), int(Qt::Monday));
        }
        QCOMPARE(lineOf(r, "NI").amount, Money::parse(each)->mul(mondays));
    }

    // The statutory bonus stays out of the rebuild's wage when PAYNIONBON
    // is off and GBON comes before NI.
    void bonusExcludedFromNi()
    {
        RunContext c = run(Frequency::Monthly, QDate(2009, 9, 1), QDate(2009, 9, 30), 9);
        c.lira = true;
        BonusCode sep;
        sep.code = "SEP";
        sep.terms.rate = m("52.00");
        sep.terms.issueDay = 12;
        sep.terms.found = true;
        c.bonuses = {sep};
        EmployeeInputs in = employee("");
        in.params.payBon = true;
        in.previousLines["PRTA"] = typed("PRTA", 0, "0", "1000");
        c.payNiOnBonus = false;
        EmployeeResult r = compute(c, in);
        QCOMPARE(lineOf(r, "GBON").amount, m("52.00"));
        QCOMPARE(lineOf(r, "GROSS").amount, m("1052.00"));
        QCOMPARE(r.ni[0].annualWage, m("12000"));  // (1,052 - 52) x 12
        QCOMPARE(r.ni[0].employee, m("23.08"));
        c.payNiOnBonus = true;
        r = compute(c, in);
        QCOMPARE(r.ni[0].annualWage, m("12624"));  // 1,052 x 12; 242.77 a week
        QCOMPARE(r.ni[0].employee, m("24.28"));
    }

    void reducedHoursByTheHour()
    {
        // Type 5 without salary, 20 hours typed at 5.00: 100.00 a month,
        // 1,200.00 a year, on the minimum; EnforceNIC: 10 % of 23.08.
        EmployeeInputs in = employee("");
        in.params.typId = 5;
        in.params.enforceNic = true;
        in.previousLines["BASIC"] = typed("BASIC", 20, "5.00", "0");
        const EmployeeResult r = compute(march(), in);
        QCOMPARE(lineOf(r, "BASIC").amount, m("100.00"));
        QCOMPARE(r.ni.size(), std::size_t(5));
        QCOMPARE(r.ni[0].annualWage, m("1200"));
        QCOMPARE(r.ni[0].category, QStringLiteral("B"));
        QCOMPARE(r.ni[0].employee, m("2.31"));
        QCOMPARE(r.ni[0].employer, m("14.65"));
        QCOMPARE(lineOf(r, "NI").amount, m("11.55"));
    }

    // What the break-down check rebuilds from a stored run is what the
    // engine made.
    void storedRunGivesTheSameLines()
    {
        const RunContext c = march();
        std::vector<EmployeeInputs> cases;
        EmployeeInputs salaried = employee("12000");
        salaried.extraNiMondays = {QDate(2009, 2, 2)};
        salaried.noNiMondays = {QDate(2009, 3, 23)};
        cases.push_back(salaried);
        EmployeeInputs hourly = employee("");
        hourly.previousLines["PRTA"] = typed("PRTA", 0, "0", "1500");
        cases.push_back(hourly);
        EmployeeInputs reduced = employee("");
        reduced.params.typId = 5;
        reduced.params.enforceNic = true;
        reduced.previousLines["BASIC"] = typed("BASIC", 20, "5.00", "0");
        cases.push_back(reduced);
        for (const EmployeeInputs& in : cases) {
            const EmployeeResult r = compute(c, in);
            EmployeeInputs stored = in;
            for (const RunLine& l : r.lines)
                stored.previousLines[l.fieldCode] = l;
            QCOMPARE(niLinesOfStoredRun(c, stored), r.ni);
        }
    }

    // A whole run against a company database, on both backends: the
    // default engine works out tax and NI and writes the break-down.
    void wholeRun_data() { TestDatabases::addBackendRows(); }
    void wholeRun()
    {
        QFETCH(db::Backend, backend);
        auto db = lark::test::freshCompany(m_dbs, backend);
        Settings settings(m_tmp.filePath("larkset.ini"));
        for (int month = 1; month <= 12; ++month)
            db->exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto) values (?,?,?,?,?)",
                     {"M", 2009, month, QDate(2009, month, 1), QDate(2009, month, QDate(2009, month, 1).daysInMonth())});
        NiRateRepository(*db).add(rates2009());
        TaxBandRepository bands(*db);
        for (const auto& [from, to, rate, rebate] :
             std::vector<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"0", "8500", "0", "0"}, {"8501", "14500", "0.15", "1275"}, {"14501", "19500", "0.25", "2725"},
                 {"19501", "99999999", "0.35", "4675"}})
            bands.add({0, "Single", QDate(2009, 1, 1), m(from), m(to), m(rate), m(rebate)});
        auto addEmp = [&](int no, const QVariant& dob, int typ, const char* annual, const char* niRate) {
            db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOB, DOE, TypId, weekhours, "
                     "TaxStat, TaxRate, PayBon, PayNI, PayTax, NiRate) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                     {no, QString("%1M").arg(no), "Name", QString("Surname%1").arg(no), "Single", "M", "N", dob,
                      QDate(2005, 1, 1), typ, 40.0, "Single", 15, false, true, true, db::moneyValue(m(niRate))});
            if (qstrlen(annual))
                db->exec("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)",
                         {no, db::moneyValue(m(annual)), QDate(2005, 1, 1)});
        };
        addEmp(1, QDate(1980, 1, 1), 1, "12000", "0");
        addEmp(2, QDate(1992, 6, 1), 3, "5200", "0");  // a student of 16
        addEmp(3, QDate(1980, 1, 1), 2, "", "0");      // paid by the hour, part-time
        addEmp(4, QDate(1980, 1, 1), 1, "30000", "5.00");
        addEmp(5, QVariant(), 1, "12000", "0");        // no date of birth
        db->exec("insert into tblExtraNi (empno, mon, RunYear, RunNo, Reason) values (?,?,?,?,?)",
                 {1, QDate(2009, 2, 2), 2009, 3, "Unpaid week"});
        db->exec("insert into tblNoPayMon (EmpNo, Mon, Reason) values (?,?,?)", {1, QDate(2009, 3, 9), "N/a"});

        PayrollEngine engine(*db, settings);  // the whole payroll by default
        for (int month = 1; month <= 3; ++month) {
            const RunContext ctx = engine.loadRun(Frequency::Monthly, 2009, month);
            QCOMPARE(ctx.niRates.size(), std::size_t(1));
            QCOMPARE(ctx.taxBands.size(), std::size_t(4));
            if (month == 3)  // hours typed on the run's PRTA line
                db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Fieldorder, Amount, Hrs, Rate) "
                         "values ('M', 2009, 3, 3, 'PRTA', 120, ?, 0, 0)",
                         {db::moneyValue(m("1000"))});
            const PassResult pass = engine.processRun(ctx);
            QCOMPARE(pass.processed, 4);
            QCOMPARE(pass.failures.size(), std::size_t(1));
            QCOMPARE(pass.failures[0].first, 5);
            QVERIFY(pass.failures[0].second.contains("no Date of Birth"));
        }
        auto amount = [&](int emp, const char* code) {
            return Money::fromRaw(db->scalar("select Amount from tblRuns where EmpNo = ? and RunYear = 2009 and "
                                             "RunNo = 3 and FieldCode = ?",
                                             {emp, code})
                                      .toLongLong());
        };
        // Employee 1: 1,000.00 a month, runs 1 and 2 withheld 44 each.
        QCOMPARE(amount(1, "GROSS"), m("1000.00"));
        QCOMPARE(amount(1, "FSS"), m("43.00"));
        // NI: the extra Monday of February and five Mondays, one without NI.
        QCOMPARE(amount(1, "NI"), m("115.40"));
        db::Query q = db->query("select Mon, EmpRate, EmployersRate, ASal, Cat, Extra from tblRunsNi "
                                "where EmpNo = 1 and RYear = 2009 and RunNo = 3 order by Id");
        q.exec();
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(q.date("Mon").toString(Qt::ISODate), q.money("EmpRate").toString(2),
                             q.money("EmployersRate").toString(2), q.money("ASal").toString(2), q.text("Cat"),
                             q.boolean("Extra") ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(rows, (QStringList{"2009-02-02 23.08 23.08 12000.00 C 1", "2009-03-02 23.08 23.08 12000.00 C 0",
                                    "2009-03-09 0.00 0.00 12000.00 C 0", "2009-03-16 23.08 23.08 12000.00 C 0",
                                    "2009-03-23 23.08 23.08 12000.00 C 0", "2009-03-30 23.08 23.08 12000.00 C 0"}));
        // The student: E, 10 % of 100.00 capped at 4.38.
        QCOMPARE(amount(2, "NI"), m("21.90"));
        QCOMPARE(db->scalar("select count(*) from tblRunsNi where EmpNo = 2 and RunNo = 3 and Cat = 'E'").toInt(), 5);
        // The hourly part-timer: 1,000.00 typed, 12,000.00 a year for NI; 15 % tax.
        QCOMPARE(amount(3, "GROSS"), m("1000.00"));
        QCOMPARE(amount(3, "NI"), m("115.40"));
        QCOMPARE(amount(3, "FSS"), m("150.00"));
        QCOMPARE(db->scalar("select count(*) from tblRunsNi where EmpNo = 3 and RunNo = 3 and ASal = ?",
                            {db::moneyValue(m("12000"))})
                     .toInt(),
                 5);
        // Fixed S.
        QCOMPARE(amount(4, "NI"), m("25.00"));
        QCOMPARE(db->scalar("select sum(EmployersRate) from tblRunsNi where EmpNo = 4 and RunNo = 3").toLongLong(), 0);
        // Nothing of the employee without a date of birth.
        QCOMPARE(db->scalar("select count(*) from tblRuns where EmpNo = 5").toInt(), 0);
        QCOMPARE(db->scalar("select count(*) from tblRunsNi where EmpNo = 5").toInt(), 0);

        // The tax window's calculation from the database agrees with the line.
        for (int emp : {1, 3, 4}) {
            const FssCalculation calc = loadFssCalculation(*db, Frequency::Monthly, 2009, 3, emp);
            QCOMPARE(calc.data.fssDue, amount(emp, "FSS"));
            QCOMPARE(calc.inputs.grossTotal, amount(emp, "GROSS"));
        }
        const FssCalculation one = loadFssCalculation(*db, Frequency::Monthly, 2009, 3, 1);
        QCOMPARE(one.data.prevRunsGross, m("2000"));
        QCOMPARE(one.data.fssPaidToDate, m("88"));
        QCOMPARE(one.data.estAnnualIncome, m("12000"));
        QCOMPARE(one.inputs.runsInYear, 12);

        // The stored break-down as larkctl prints it.
        QCOMPARE(niBreakdownCsv(readNiBreakdown(*db, 1, 2009, 3)),
                 (QStringList{"Mon,Cat,EmpRate,EmployersRate,ASal,Extra", "02/02/2009,C,23.08,23.08,12000.00,1",
                              "02/03/2009,C,23.08,23.08,12000.00,0", "09/03/2009,C,0.00,0.00,12000.00,0",
                              "16/03/2009,C,23.08,23.08,12000.00,0", "23/03/2009,C,23.08,23.08,12000.00,0",
                              "30/03/2009,C,23.08,23.08,12000.00,0"}));

        // Processing the employee again gives the same break-down, not a second one.
        engine.processEmployee(engine.loadRun(Frequency::Monthly, 2009, 3), 1);
        QCOMPARE(db->scalar("select count(*) from tblRunsNi where EmpNo = 1 and RunNo = 3").toInt(), 6);

        // A break-down row that cannot be written fails the employee, with
        // the reason; nothing of his processing is written.
        if (backend == db::Backend::SQLite) {
            db->exec("CREATE TRIGGER refuse_ni BEFORE INSERT ON tblRunsNi WHEN NEW.EmpNo = 4 "
                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        } else {
            db->exec("CREATE FUNCTION refuse_ni() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'disk full'; END $$ "
                     "LANGUAGE plpgsql");
            db->exec("CREATE TRIGGER refuse_ni BEFORE INSERT ON tblRunsNi FOR EACH ROW WHEN (NEW.empno = 4) "
                     "EXECUTE FUNCTION refuse_ni()");
        }
        db->exec("update tblSalaries set ASal = ? where EmpNo = 4", {db::moneyValue(m("36000"))});
        try {
            engine.processEmployee(engine.loadRun(Frequency::Monthly, 2009, 3), 4);
            QFAIL("a break-down that could not be written was taken");
        } catch (const db::DbError& e) {
            QVERIFY2(e.message().startsWith("Error Filing NI BreakDown !\r\r"), qPrintable(e.message()));
            QVERIFY(e.message().contains("disk full"));
        }
        QCOMPARE(amount(4, "GROSS"), m("2500.00"));  // the lines of before stay
        QCOMPARE(db->scalar("select count(*) from tblRunsNi where EmpNo = 4 and RunNo = 3").toInt(), 5);
    }
};

QTEST_GUILESS_MAIN(TestNi)
#include "tst_ni.moc"
