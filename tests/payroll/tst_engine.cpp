// The per-employee computation: basic pay day by day, overtime, paid leave,
// generic lines, fixed data, statutory bonuses and fringe benefits; and the
// engine against a company database.
#include "database/SchemaManager.h"
#include "payroll/PayrollEngine.h"
#include "payroll/PayrollTestSupport.h"
#include "support/TestDatabases.h"

#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::test::TestDatabases;
using lark::test::field;
using lark::test::lineOf;
using lark::test::m;

namespace {

RunContext monthlyRun(int year, int month)
{
    RunContext c;
    c.frequency = Frequency::Monthly;
    c.frq = "M";
    c.year = year;
    c.runNo = month;
    c.from = QDate(year, month, 1);
    c.to = QDate(year, month, QDate(year, month, 1).daysInMonth());
    int order = 0;
    for (const char* code : {"BASIC", "OT1", "OT2", "OT4", "PLV", "PYD", "COM", "SA", "GBON", "TFB", "NTFB", "EXFB"})
        c.fields.push_back(field(code, order += 10));
    c.fields.push_back(field("GROSS", order += 10, ""));
    c.fields.push_back(field("PRTD", order += 10, "-"));
    c.fields.push_back(field("PPFBV", order += 10, "-"));
    c.fields.push_back(field("NET", order += 10, ""));
    return c;
}

EmployeeInputs employee(Money annual, QDate doe = QDate(2020, 1, 1))
{
    EmployeeInputs in;
    in.empNo = 7;
    in.name = "Maria";
    in.surname = "Camilleri";
    in.doe = doe;
    in.params.typId = 1;
    in.params.weekHours = 40;
    in.params.payBon = true;
    in.salaries.push_back({QDate(2019, 1, 1), annual});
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

BonusCode bonus(const char* code, const char* rate, int payDay = 0)
{
    BonusCode b;
    b.code = QString::fromLatin1(code);
    b.terms.rate = m(rate);
    b.terms.payDay = payDay;
    b.terms.issueDay = 12;
    b.terms.found = true;
    return b;
}

}  // namespace

class TestEngine : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_tmp;

private Q_SLOTS:
    void basicPay_data()
    {
        QTest::addColumn<QDate>("dot");
        QTest::addColumn<QString>("raise");  // from the 16th, empty for none
        QTest::addColumn<QString>("amount");
        QTest::addColumn<double>("units");
        QTest::addColumn<QString>("rate");
        QTest::newRow("whole month, 22 paid days") << QDate() << "" << "1000.00" << 22.0 << "45.4545";
        QTest::newRow("leaves on the 10th, 7 paid days") << QDate(2026, 3, 10) << "" << "318.18" << 7.0 << "45.4545";
        QTest::newRow("leaves after the period") << QDate(2026, 4, 10) << "" << "1000.00" << 22.0 << "45.4545";
        // 10 days at 1000/22 and 12 days at 2000/22.
        QTest::newRow("raise from the 16th") << QDate() << "24000" << "1545.45" << 22.0 << "70.2479";
    }
    void basicPay()
    {
        QFETCH(QDate, dot);
        QFETCH(QString, raise);
        QFETCH(QString, amount);
        QFETCH(double, units);
        QFETCH(QString, rate);
        const RunContext c = monthlyRun(2026, 3);  // March 2026: 22 weekdays
        EmployeeInputs in = employee(m("12000"));
        in.dot = dot;
        if (!raise.isEmpty())
            in.salaries.push_back({QDate(2026, 3, 16), *Money::parse(raise)});
        const EmployeeResult r = computeEmployee(c, in, standardRules());
        const RunLine& basic = lineOf(r, "BASIC");
        QCOMPARE(basic.amount.toString(2), amount);
        QCOMPARE(basic.units, units);
        QCOMPARE(basic.rate.toString(4), rate);
        QCOMPARE(lineOf(r, "GROSS").amount, basic.amount);
        QCOMPARE(lineOf(r, "NET").amount, basic.amount);
    }

    void weeklyWithSaturdays()
    {
        RunContext c = monthlyRun(2026, 3);
        c.frequency = Frequency::Weekly;
        c.frq = "W";
        c.from = QDate(2026, 3, 9);  // Monday
        c.to = QDate(2026, 3, 15);
        EmployeeInputs in = employee(m("10400"));
        in.params.paySat = true;
        const EmployeeResult r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "BASIC").units, 6.0);          // Monday to Saturday
        QCOMPARE(lineOf(r, "BASIC").amount, m("200.00"));  // 10400 / 52, six paid days
    }

    void reducedHoursPaysTypedHours()
    {
        const RunContext c = monthlyRun(2026, 3);
        EmployeeInputs in = employee(Money());
        in.salaries.clear();
        in.params.typId = 5;
        in.previousLines["BASIC"] = typed("BASIC", 20, "5.00", "0");
        const EmployeeResult r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "BASIC").amount, m("100.00"));
        QCOMPARE(lineOf(r, "BASIC").units, 20.0);
    }

    void overtimeRates_data()
    {
        QTest::addColumn<QString>("annual");
        QTest::addColumn<double>("weekHours");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("rate");
        QTest::newRow("no hours count as one") << "5200" << 0.0 << "OT1" << "100.00";
        QTest::newRow("OT1 at the hourly rate") << "20800" << 40.0 << "OT1" << "10.00";
        QTest::newRow("OT2 of 3.333 an hour") << "173.316" << 1.0 << "OT2" << "5.00";
        QTest::newRow("OT2 at time and a half") << "20800" << 40.0 << "OT2" << "15.00";
        QTest::newRow("PYD at the hourly rate") << "20800" << 40.0 << "PYD" << "10.00";
    }
    void overtimeRates()
    {
        QFETCH(QString, annual);
        QFETCH(double, weekHours);
        QFETCH(QString, code);
        QFETCH(QString, rate);
        const RunContext c = monthlyRun(2026, 3);
        EmployeeInputs in = employee(*Money::parse(annual));
        in.params.weekHours = weekHours;
        in.previousLines[code] = typed(qPrintable(code), 2, "0", "0");
        const EmployeeResult r = computeEmployee(c, in, standardRules());
        const RunLine& l = lineOf(r, qPrintable(code));
        QCOMPARE(l.rate.toString(2), rate);
        QCOMPARE(l.amount, l.rate.mul(2).roundCents());
    }

    void genericLines()
    {
        const RunContext c = monthlyRun(2026, 3);
        EmployeeInputs in = employee(m("12000"));
        in.previousLines["SA"] = typed("SA", 0, "0", "25.00");      // an amount typed, no rate
        in.previousLines["COM"] = typed("COM", 3, "2.00", "99.00");  // units x rate replaces it
        in.previousLines["PRTD"] = typed("PRTD", 0, "0", "-2.567");  // a deduction typed with too many places
        in.params.defOtRate = m("7.50");
        in.previousLines["OT4"] = typed("OT4", 2, "1.00", "2.00");   // the default O/T rate wins
        const EmployeeResult r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "SA").amount, m("25.00"));
        QCOMPARE(lineOf(r, "COM").amount, m("6.00"));
        QCOMPARE(lineOf(r, "PRTD").amount, m("-2.56"));
        QCOMPARE(lineOf(r, "OT4").amount, m("15.00"));
        // New lines without a rule of their own start at 0.
        QCOMPARE(lineOf(r, "PYD").amount, Money());
        // Gross counts the earnings; the deduction after GROSS is taken off net.
        QCOMPARE(lineOf(r, "GROSS").amount, m("1000.00") + m("25.00") + m("6.00") + m("15.00"));
        QCOMPARE(lineOf(r, "NET").amount, lineOf(r, "GROSS").amount + m("2.56"));
    }

    void timeAndAttendanceUnits()
    {
        RunContext c = monthlyRun(2026, 3);
        for (FieldDef& f : c.fields)
            if (f.code == "OT1")
                f.fromTimeAndAttendance = true;
        EmployeeInputs in = employee(m("20800"));
        in.hours = std::map<QString, double>{{"ot1", 4.5}};
        EmployeeResult r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "OT1").units, 4.5);
        in.previousLines["OT1"] = typed("OT1", 2, "10.00", "20.00");  // units already there are kept
        r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "OT1").units, 2.0);
        c.forceTimeAndAttendance = true;
        r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "OT1").units, 4.5);
        QCOMPARE(lineOf(r, "OT1").amount, m("45.00"));
    }

    void automaticUnitsArePaidOnTheFirstProcessing()
    {
        RunContext c = monthlyRun(2026, 3);
        for (FieldDef& f : c.fields)
            if (f.code == "OT2") {
                f.fromTimeAndAttendance = true;
                f.timeAndAttendanceAmount = true;
            }
        EmployeeInputs in = employee(m("20800"));
        in.paidLeaveTaken = 8;
        in.hours = std::map<QString, double>{{"ot15", 25.5}};
        const EmployeeResult r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "PLV").amount, m("80.00"));  // new line, leave from the ledger
        // A time-and-attendance amount: one unit at that rate, not the
        // overtime rate.
        QCOMPARE(lineOf(r, "OT2").units, 1.0);
        QCOMPARE(lineOf(r, "OT2").rate, m("25.50"));
        QCOMPARE(lineOf(r, "OT2").amount, m("25.50"));
    }

    void paidLeaveFromTheLedger()
    {
        const RunContext c = monthlyRun(2026, 3);
        EmployeeInputs in = employee(m("20800"));
        in.paidLeaveTaken = 16;
        in.processedAlone = true;
        in.previousLines["PLV"] = typed("PLV", 8, "10.00", "80.00");
        EmployeeResult r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "PLV").amount, m("160.00"));
        QCOMPARE(r.notices, QStringList{"Paid Vac/Sick Leave for Employee No. 7 - Maria Camilleri has been Updated !"});
        in.params.doNotPayLeave = true;
        r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "PLV").amount, Money());
    }

    void fixedData()
    {
        const RunContext c = monthlyRun(2026, 3);
        EmployeeInputs in = employee(m("12000"));
        in.previousLines["SA"] = typed("SA", 0, "0", "10.00");
        in.fixed.push_back({"SA", m("50"), Money(), false});
        EmployeeResult r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "SA").amount, m("60.00"));
        // Processing again: the line holds 60 and the image posted 50.
        in.previousLines["SA"].amount = m("60.00");
        in.fixed[0].posted = m("50");
        r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "SA").amount, m("60.00"));
        // On a line whose rule works the amount out (2 units at 10.00) the
        // fixed amount is added to it, every time.
        in.previousLines["COM"] = typed("COM", 2, "10.00", "70.00");
        in.fixed = {{"COM", m("50"), m("50"), false}};
        r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "COM").amount, m("70.00"));
        // A fixed rate.
        in.fixed = {{"COM", m("3.00"), Money(), true}};
        in.previousLines["COM"] = typed("COM", 4, "1.00", "4.00");
        r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "COM").amount, m("12.00"));
    }

    void statutoryBonuses_data()
    {
        QTest::addColumn<int>("month");      // the monthly run
        QTest::addColumn<QDate>("doe");
        QTest::addColumn<QDate>("dot");
        QTest::addColumn<int>("typId");
        QTest::addColumn<double>("weekHours");
        QTest::addColumn<bool>("disableProRata");
        QTest::addColumn<QString>("expected");  // GBON
        QTest::addColumn<QString>("code");      // issued by the run
        const QDate allYear(2020, 1, 1);
        QTest::newRow("September pays SEP") << 9 << allYear << QDate() << 1 << 40.0 << false << "52.00" << "SEP";
        QTest::newRow("August pays nothing") << 8 << allYear << QDate() << 1 << 40.0 << false << "0.00" << "";
        QTest::newRow("joined 1 July: 92/183") << 9 << QDate(2026, 7, 1) << QDate() << 1 << 40.0 << false << "26.14"
                                               << "SEP";
        // MAR 1 Oct - 15 Feb (138/182 x 52) and JUN 1 Jan - 15 Feb (46/181 x 58).
        QTest::newRow("leaves 15 February") << 2 << allYear << QDate(2026, 2, 15) << 1 << 40.0 << false << "54.17" << "";
        QTest::newRow("part-timer gets hours/40") << 9 << allYear << QDate() << 2 << 20.0 << false << "26.00" << "SEP";
        QTest::newRow("student gets half") << 9 << allYear << QDate() << 3 << 40.0 << false << "26.00" << "SEP";
        QTest::newRow("pro rata disabled") << 9 << allYear << QDate() << 2 << 20.0 << true << "52.00" << "SEP";
        QTest::newRow("joined after the window") << 9 << QDate(2026, 9, 20) << QDate(2026, 9, 25) << 1 << 40.0 << false
                                                 << "3.59" << "SEP";
    }
    void statutoryBonuses()
    {
        QFETCH(int, month);
        QFETCH(QDate, doe);
        QFETCH(QDate, dot);
        QFETCH(int, typId);
        QFETCH(double, weekHours);
        QFETCH(bool, disableProRata);
        QFETCH(QString, expected);
        QFETCH(QString, code);
        RunContext c = monthlyRun(2026, month);
        c.lira = true;
        c.bonusProRataDisabled = disableProRata;
        c.bonuses = {bonus("MAR", "52.00"), bonus("JUN", "58.00"), bonus("SEP", "52.00"), bonus("DEC", "58.00")};
        EmployeeInputs in = employee(m("12000"), doe);
        in.dot = dot;
        in.params.typId = typId;
        in.params.weekHours = weekHours;
        const EmployeeResult r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "GBON").amount.toString(2), expected);
        QCOMPARE(r.bonusCode, code);
    }

    void bonusRules()
    {
        RunContext c = monthlyRun(2026, 9);
        c.lira = true;
        EmployeeInputs in = employee(m("12000"));
        // Already paid this year: nothing, and the run issues nothing.
        c.bonuses = {bonus("SEP", "52.00")};
        c.bonuses[0].paidThisYear = true;
        EmployeeResult r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "GBON").amount, Money());
        QCOMPARE(r.bonusCode, QString());
        // Paid by weekday: 2.00 a Monday, capped at 52.00.
        c.bonuses = {bonus("SEP", "2.00", 2)};
        r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "GBON").amount, m("52.00"));
        // The cap is the set's maximum: 4.66 on each of the 26 Mondays of
        // April to September 2026 is 121.16, the allowance since 2016.
        c.lira = false;
        c.bonuses = {bonus("SEP", "4.66", 2)};
        c.bonuses[0].terms.max = m("121.16");
        r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "GBON").amount, m("121.16"));
        // A set without a maximum, paid by weekday: the euro cap of the
        // liri, 52 / 0.4293.
        c.bonuses[0].terms.max = Money();
        r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "GBON").amount, m("121.13"));
        // Paid pro rata by days without a maximum: the full rate is the most.
        c.bonuses = {bonus("SEP", "121.16")};
        r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "GBON").amount, m("121.16"));
        // No bonus for an employee without PayBon.
        in.params.payBon = false;
        r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "GBON").amount, Money());
        // An issue day the month does not have fails the employee.
        in.params.payBon = true;
        c.bonuses = {bonus("JUN", "58.00")};
        c.bonuses[0].terms.issueDay = 31;
        c.runNo = 6;
        c.from = QDate(2026, 6, 1);
        c.to = QDate(2026, 6, 30);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, computeEmployee(c, in, standardRules()));
    }

    void fringeBenefits_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<bool>("director");
        QTest::addColumn<QString>("tfb");
        QTest::addColumn<QString>("exfb");
        QTest::newRow("half exempt") << "0" << false << "150.00" << "150.00";
        QTest::newRow("room of 100 left") << "400" << false << "200.00" << "100.00";
        QTest::newRow("director") << "0" << true << "300.00" << "0.00";
        QTest::newRow("no room") << "500" << false << "300.00" << "0.00";
    }
    void fringeBenefits()
    {
        QFETCH(QString, earlier);
        QFETCH(bool, director);
        QFETCH(QString, tfb);
        QFETCH(QString, exfb);
        RunContext c = monthlyRun(2026, 3);
        c.lira = true;
        EmployeeInputs in = employee(m("12000"));
        in.exemptedEarlier = *Money::parse(earlier);
        in.params.isDirector = director;
        in.fringe.push_back({"A", "Car", "Cash", m("300"), true});
        const EmployeeResult r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "TFB").amount.toString(2), tfb);
        QCOMPARE(lineOf(r, "EXFB").amount.toString(2), exfb);
    }

    void prePaidAndNonCashBenefits()
    {
        RunContext c = monthlyRun(2026, 3);
        EmployeeInputs in = employee(m("12000"));
        in.fringe.push_back({"B", "Rent paid", "Pre-Paid Cash", m("50"), true});
        in.fringe.push_back({"C", "Phone", "Cash", m("20"), false});
        in.fringe.push_back({"A", "Company car", "Non-Cash", m("100"), true});
        const EmployeeResult r = computeEmployee(c, in, standardRules());
        QCOMPARE(lineOf(r, "TFB").amount, m("50.00"));
        QCOMPARE(lineOf(r, "NTFB").amount, m("20.00"));
        QCOMPARE(lineOf(r, "PPFBV").amount, m("50.00"));
        QCOMPARE(lineOf(r, "GROSS").amount, m("1070.00"));  // non-cash is not pay
        QCOMPARE(lineOf(r, "NET").amount, m("1020.00"));    // pre-paid is not paid again
    }

    // The engine against a company database.
    void processRunStoresEachEmployee_data() { TestDatabases::addBackendRows(); }
    void processRunStoresEachEmployee()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        Settings settings(m_tmp.filePath("larkset.ini"));
        db->exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto) values (?,?,?,?,?)",
                 {"M", 2026, 3, QDate(2026, 3, 1), QDate(2026, 3, 31)});
        auto addEmp = [&](int no, const QDate& doe, const QVariant& dot, const char* frq) {
            db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, DOT, TypId, weekhours, "
                     "TaxStat, PayBon) values (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                     {no, QString("%1M").arg(no), "Name", QString("Surname%1").arg(no), "Single", frq, "N", doe, dot, 1,
                      40.0, "Single", true});
            db->exec("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)",
                     {no, db::moneyValue(m("12000")), QDate(2020, 1, 1)});
        };
        addEmp(1, QDate(2020, 1, 1), QVariant(), "M");
        addEmp(2, QDate(2026, 3, 16), QVariant(), "M");
        addEmp(3, QDate(2020, 1, 1), QDate(2026, 2, 28), "M");  // gone before the run
        addEmp(4, QDate(2020, 1, 1), QVariant(), "W");          // another frequency
        db->exec("insert into tblFixedData (EmpNo, FieldCode, Amount, isRate) values (?,?,?,?)",
                 {1, "SA", db::moneyValue(m("50")), false});

        PayrollEngine engine(*db, settings);
        const RunContext run = engine.loadRun(Frequency::Monthly, 2026, 3);
        QCOMPARE(engine.runEmployees(run), (std::vector<int>{1, 2}));
        int calls = 0;
        PassResult pass = engine.processRun(run, [&](int done, int total) {
            ++calls;
            return done <= total;
        });
        QCOMPARE(pass.processed, 2);
        QCOMPARE(calls, 2);
        QVERIFY(pass.failures.empty());
        auto amount = [&](int emp, const char* code) {
            return Money::fromRaw(
                db->scalar("select Amount from tblRuns where EmpNo = ? and RunYear = 2026 and RunNo = 3 and FieldCode = ?",
                           {emp, code})
                    .toLongLong());
        };
        QCOMPARE(amount(1, "BASIC"), m("1000.00"));
        QCOMPARE(amount(2, "BASIC"), m("545.45"));  // 12 of 22 paid days
        QCOMPARE(amount(1, "SA"), m("50.00"));
        QCOMPARE(db->scalar("select count(*) from tblRunsEmpSet where RunYear = 2026 and RunNo = 3").toInt(), 2);

        // The user types 10 on the fixed line; processing again keeps 60.
        db->exec("update tblRuns set Amount = ? where EmpNo = 1 and FieldCode = 'SA'", {db::moneyValue(m("60"))});
        engine.processEmployee(run, 1);
        engine.processEmployee(run, 1);
        QCOMPARE(amount(1, "SA"), m("60.00"));
        QCOMPARE(db->scalar("select count(*) from tblRuns where EmpNo = 1 and RunNo = 3").toInt(),
                 db->scalar("select count(*) from tblFields").toInt());

        // Retained parameters: a new tax status on the master is not taken
        // unless asked for.
        db->exec("update tblEmp set TaxStat = 'Married' where EmpNo = 1");
        engine.processEmployee(run, 1);
        QCOMPARE(db->scalar("select TaxStat from tblRunsEmpSet where EmpNo = 1").toString(), QStringLiteral("Single"));
        ProcessOptions fresh;
        fresh.retainOriginalParams = false;
        engine.processEmployee(engine.loadRun(Frequency::Monthly, 2026, 3, fresh), 1);
        QCOMPARE(db->scalar("select TaxStat from tblRunsEmpSet where EmpNo = 1").toString(), QStringLiteral("Married"));

        // An employee whose processing fails leaves nothing half-written.
        db->exec("update tblBonuses set IssueDay = 31 where BonCode = 'MAR'");  // 31 March exists: fine
        db->exec("update tblBonuses set IssueDay = 31 where BonCode = 'JUN'");  // 31 June does not
        db->exec("update tblPayrun set Datefrom = ?, Dateto = ?", {QDate(2026, 6, 1), QDate(2026, 6, 30)});
        const RunContext june = engine.loadRun(Frequency::Monthly, 2026, 3);
        const int before = db->scalar("select count(*) from tblRunsNi").toInt() +
                           db->scalar("select count(*) from tblRuns").toInt();
        QVERIFY_THROWS_EXCEPTION(db::DbError, engine.processEmployee(june, 2));
        pass = engine.processRun(june);
        QCOMPARE(pass.failures.size(), std::size_t(2));
        QVERIFY(pass.failures[0].second.contains("issue day 31"));
        QCOMPARE(db->scalar("select count(*) from tblRunsNi").toInt() + db->scalar("select count(*) from tblRuns").toInt(),
                 before);
    }
};

QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
