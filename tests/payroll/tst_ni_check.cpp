// A year of runs on a company database with the published 2009 rates loaded
// from the default-rate files: the tax withheld over the year is the tax of
// the published tables, the NI is the published weekly contribution of each
// Monday; and the NI break-down check over the final runs finds nothing,
// then finds and repairs what is deleted, exactly.
#include "payroll/DefaultRateFiles.h"
#include "payroll/NiCheck.h"
#include "payroll/PayrollCalendar.h"
#include "payroll/PayrollEngine.h"
#include "payroll/PayrollTestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::payroll;
using lark::test::m;
using lark::test::TestDatabases;

namespace {

// The published resident tables of basis year 2009 (cc-advocates.com), as
// printed: from, rate, amount subtracted. Written here, not read from the
// files the engine loads.
Money publishedTax2009(const QString& type, Money income)
{
    struct Row {
        const char* from;
        const char* rate;
        const char* subtract;
    };
    static const Row single[] = {{"0", "0", "0"}, {"8501", "0.15", "1275"}, {"14501", "0.25", "2725"},
                                 {"19501", "0.35", "4675"}};
    static const Row married[] = {{"0", "0", "0"}, {"11901", "0.15", "1785"}, {"21201", "0.25", "3905"},
                                  {"28701", "0.35", "6775"}};
    const Row* rows = type == u"Married" ? married : single;
    const Row* in = &rows[0];
    for (int i = 0; i < 4; ++i)
        if (income >= m(rows[i].from))
            in = &rows[i];
    return (income.mul(m(in->rate)) - m(in->subtract)).roundUnits();
}

// The published Class 1 table of 2009 (cfr.gov.mt SSC1-2009) for an adult
// full-timer: the weekly contribution of a basic weekly wage.
Money publishedWeeklyNi2009(Money annual)
{
    const Money weekly = annual.div(52).roundCents();
    if (weekly <= m("146.47"))
        return m("14.65");                                    // B
    if (weekly <= m("323.32"))
        return weekly.mul(m("0.10")).roundCents();           // C, 10 %
    return m("32.33");                                        // D
}

struct Emp {
    int no;
    const char* taxStat;
    const char* annual;  // empty: paid by the hour
    int typId = 1;
    bool payNi = true;
};

const std::vector<Emp> kStaff = {
    {1, "Single", "6000"},   {2, "Single", "12000"},       {3, "Single", "18000"},
    {4, "Single", "30000"},  {5, "Married", "24000"},      {6, "Single", "14814.84"},
    {7, "Married", "10800"}, {8, "Single", "6000", 2},     {9, "Single", "12000", 1, false},
};

class Company {
public:
    Company(TestDatabases& dbs, db::Backend backend, const QString& ini)
        : db(lark::test::freshCompany(dbs, backend)), settings(ini)
    {
    }
    std::unique_ptr<db::Database> db;
    Settings settings;

    void loadPublishedRates()
    {
        const QString folder = QDir(installedRatesFolder()).filePath("2009");
        QString error;
        for (const char* type : {"Single", "Married"}) {
            const auto text = readRateFile(QDir(folder).filePath(taxDefaultsFileName(type)), &error);
            QVERIFY2(text, qPrintable(error));
            const auto parsed = parseTaxDefaults(*text, type);
            QVERIFY2(parsed.ok(), qPrintable(parsed.error));
            TaxBandRepository(*db).replaceSet(type, parsed.value->eDate, parsed.value->bands);
        }
        const auto text = readRateFile(QDir(folder).filePath(niDefaultsFileName(false)), &error);
        QVERIFY2(text, qPrintable(error));
        const auto parsed = parseNiDefaults(*text);
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        NiRateRepository(*db).replaceDate(parsed.value->eDate, parsed.value->rows);
    }

    void hire()
    {
        for (const Emp& e : kStaff) {
            db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOB, DOE, TypId, weekhours, "
                     "TaxStat, TaxRate, PayBon, PayNI, PayTax) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                     {e.no, QString("%1M").arg(e.no), "Name", QString("Surname%1").arg(e.no), e.taxStat, "M", "N",
                      QDate(1975, 4, 1), QDate(2000, 1, 1), e.typId, 40.0, e.taxStat, 15, false, e.payNi, true});
            db->exec("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)",
                     {e.no, db::moneyValue(m(e.annual)), QDate(2000, 1, 1)});
        }
        // A four-weekly employee paid by the hour.
        db->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOB, DOE, TypId, weekhours, "
                 "TaxStat, PayBon, PayNI, PayTax) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                 {20, "20M", "Name", "Hourly", "Single", "K", "N", QDate(1975, 4, 1), QDate(2000, 1, 1), 1, 40.0,
                  "Single", false, true, true});
    }

    // Processes and finalises runs 1..last of a frequency, one after another.
    void processYear(Frequency f, int last, const std::function<void(int)>& beforeRun = {})
    {
        PayrollEngine engine(*db, settings);
        PayrunRepository runs(*db);
        for (int n = 1; n <= last; ++n) {
            if (beforeRun)
                beforeRun(n);
            const RunContext ctx = engine.loadRun(f, 2009, n);
            const PassResult pass = engine.processRun(ctx);
            QVERIFY2(pass.failures.empty(), pass.failures.empty() ? "" : qPrintable(pass.failures[0].second));
            QVERIFY(runs.markProcessed(f, 2009, n, QString()));
            QVERIFY(runs.finalise(runs.find(f, 2009, n)->runId));
        }
    }

    void build()
    {
        for (int month = 1; month <= 12; ++month)
            db->exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto) values (?,?,?,?,?)",
                     {"M", 2009, month, QDate(2009, month, 1), QDate(2009, month, QDate(2009, month, 1).daysInMonth())});
        for (int n = 1; n <= 3; ++n)
            db->exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto) values (?,?,?,?,?)",
                     {"K", 2009, n, QDate(2009, 1, 4).addDays(28 * (n - 1)), QDate(2009, 1, 31).addDays(28 * (n - 1))});
        loadPublishedRates();
        hire();
        processYear(Frequency::Monthly, 12);
        // Each four-weekly run pays 1,200.00 typed on PRTA: 15,600.00 a year for NI.
        processYear(Frequency::FourWeekly, 3, [&](int n) {
            db->exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Fieldorder, Amount, Hrs, Rate) "
                     "values ('K', 2009, ?, 20, 'PRTA', 120, ?, 0, 0)",
                     {n, db::moneyValue(m("1200"))});
        });
    }

    Money sum(const QString& sql, const QVariantList& values = {})
    {
        return Money::fromRaw(db->scalar(sql, values).toLongLong());
    }

    // The whole break-down, one text per row, in a stable order.
    QStringList breakdown()
    {
        db::Query q = db->query("select EmpNo, RYear, RunNo, Mon, EmpRate, EmployersRate, ASal, Cat, Extra from tblRunsNi "
                                "order by EmpNo, Mon");
        q.exec();
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2/%3 %4 %5 %6 %7 %8 %9")
                       .arg(q.text("EmpNo"), q.text("RYear"), q.text("RunNo"), q.date("Mon").toString(Qt::ISODate),
                            q.money("EmpRate").toString(2), q.money("EmployersRate").toString(2),
                            q.money("ASal").toString(2), q.text("Cat"),
                            q.boolean("Extra") ? QStringLiteral("extra") : QStringLiteral("-"));
        return out;
    }
};

}  // namespace

class TestNiCheck : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_tmp;

private Q_SLOTS:
    void publishedRates_data() { TestDatabases::addBackendRows(); }
    void publishedRates()
    {
        QFETCH(db::Backend, backend);
        Company c(m_dbs, backend, m_tmp.filePath("larkset.ini"));
        c.build();
        if (QTest::currentTestFailed())
            return;
        for (const Emp& e : kStaff) {
            const Money income = c.sum("select sum(Amount) from tblRuns where EmpNo = ? and FieldCode = 'GROSS'", {e.no});
            QCOMPARE(income, m(e.annual));  // pay is the salary, to the cent
            const Money tax = c.sum("select sum(Amount) from tblRuns where EmpNo = ? and FieldCode = 'FSS'", {e.no});
            const Money expectedTax = e.typId == 2 ? income.mulDiv(15, 100).roundUnits()
                                                   : publishedTax2009(QString::fromLatin1(e.taxStat), income);
            QVERIFY2(tax == expectedTax, qPrintable(QStringLiteral("employee %1: %2 withheld, %3 due")
                                                        .arg(e.no)
                                                        .arg(tax.toString(2), expectedTax.toString(2))));
            // 2009 has 52 Mondays, 5 January to 28 December.
            const int rows = c.db->scalar("select count(*) from tblRunsNi where EmpNo = ?", {e.no}).toInt();
            const Money ni = c.sum("select sum(Amount) from tblRuns where EmpNo = ? and FieldCode = 'NI'", {e.no});
            if (!e.payNi) {
                QCOMPARE(rows, 0);
                QCOMPARE(ni, Money());
                continue;
            }
            QCOMPARE(rows, 52);
            QCOMPARE(ni, publishedWeeklyNi2009(m(e.annual)).mul(52));
            QCOMPARE(c.sum("select sum(EmployersRate) from tblRunsNi where EmpNo = ?", {e.no}),
                     publishedWeeklyNi2009(m(e.annual)).mul(52));
        }
        // The figures are those of the tables, not just of the engine.
        QCOMPARE(publishedTax2009("Single", m("12000")), m("525"));
        QCOMPARE(publishedTax2009("Married", m("24000")), m("2095"));
        QCOMPARE(publishedWeeklyNi2009(m("12000")), m("23.08"));
        // The four-weekly employee: 1,200.00 a run, 15,600.00 a year: C at
        // 30.00 on each of the 12 Mondays from 5 January to 23 March.
        QCOMPARE(c.db->scalar("select count(*) from tblRunsNi where EmpNo = 20").toInt(), 12);
        QCOMPARE(c.sum("select sum(EmpRate) from tblRunsNi where EmpNo = 20"), m("360.00"));
        QCOMPARE(c.sum("select sum(ASal) from tblRunsNi where EmpNo = 20"), m("15600").mul(12));
    }

    void breakdownCheck_data() { TestDatabases::addBackendRows(); }
    void breakdownCheck()
    {
        QFETCH(db::Backend, backend);
        Company c(m_dbs, backend, m_tmp.filePath("larkset.ini"));
        c.build();
        if (QTest::currentTestFailed())
            return;
        NiBreakdownCheck check(*c.db, c.settings);
        QStringList seen;
        NiCheckResult r = check.run(2009, Frequency::Monthly, false, [&](const QString& s) { seen << s; });
        QCOMPARE(r.list, QStringList());
        QCOMPARE(r.status, QStringLiteral(" Scan Complete. No Errors Found !"));
        QCOMPARE(seen.size(), 12);
        QCOMPARE(seen.first(), QStringLiteral("Checking Year 2009 Run No 1"));
        QCOMPARE(check.run(2009, Frequency::FourWeekly, false).status, QStringLiteral(" Scan Complete. No Errors Found !"));
        // Another year, or a frequency without final runs: nothing to check.
        QCOMPARE(check.run(2008, Frequency::Monthly, false).status, QStringLiteral(" Scan Complete. No Errors Found !"));

        const QStringList whole = c.breakdown();
        // Employee 2's break-down of March goes, and one Monday of employee
        // 6 in July, and the hourly employee's second four-weekly run.
        c.db->exec("delete from tblRunsNi where EmpNo = 2 and RYear = 2009 and RunNo = 3");
        c.db->exec("delete from tblRunsNi where EmpNo = 6 and Mon = ?", {QDate(2009, 7, 13)});
        c.db->exec("delete from tblRunsNi where EmpNo = 20 and RunNo = 2");
        r = check.run(2009, Frequency::Monthly, false);
        QCOMPARE(r.list, (QStringList{"Checking Year 2009 Run No 3   -  2 - 02/03/2009 - C - 23.08",
                                      "Checking Year 2009 Run No 3   -  2 - 09/03/2009 - C - 23.08",
                                      "Checking Year 2009 Run No 3   -  2 - 16/03/2009 - C - 23.08",
                                      "Checking Year 2009 Run No 3   -  2 - 23/03/2009 - C - 23.08",
                                      "Checking Year 2009 Run No 3   -  2 - 30/03/2009 - C - 23.08",
                                      "Checking Year 2009 Run No 7   -  6 - 13/07/2009 - C - 28.49"}));
        QCOMPARE(r.missing, 6);
        QCOMPARE(r.repaired, 0);
        QCOMPARE(r.status, QStringLiteral(" Scan Complete. << Errors Found ! >>"));
        QCOMPARE(int(c.breakdown().size()), int(whole.size()) - 10);

        // Repair, then check again: nothing; the rows are back as they were.
        r = check.run(2009, Frequency::Monthly, true);
        QCOMPARE(r.repaired, 6);
        r = check.run(2009, Frequency::FourWeekly, true);
        QCOMPARE(r.missing, 4);
        QCOMPARE(r.repaired, 4);
        QCOMPARE(check.run(2009, Frequency::Monthly, false).list, QStringList());
        QCOMPARE(check.run(2009, Frequency::FourWeekly, false).list, QStringList());
        QCOMPARE(c.breakdown(), whole);

        // Rows that would not add up to what the run deducted are listed
        // and left alone: the rates changed after the run.
        c.db->exec("delete from tblRunsNi where EmpNo = 4 and RunNo = 5");
        c.db->exec("update tblNIRate set NID = ?", {db::moneyValue(m("40.00"))});
        r = check.run(2009, Frequency::Monthly, true);
        QCOMPARE(r.missing, 4);  // the four Mondays of May
        QCOMPARE(r.repaired, 0);
        QCOMPARE(r.mismatched, 1);
        QCOMPARE(r.list.mid(4), (QStringList{"New Calculation does not Match Run Data !", ""}));
        QVERIFY(r.list[0].endsWith(" - D - 40.00"));
        c.db->exec("update tblNIRate set NID = ?", {db::moneyValue(m("32.33"))});
        QCOMPARE(check.run(2009, Frequency::Monthly, true).repaired, 4);
        QCOMPARE(c.breakdown(), whole);

        // A Monday without NI shows "-" in the list and comes back with its
        // category and nothing paid.
        c.db->exec("insert into tblNoPayMon (EmpNo, Mon, Reason) values (1, ?, 'N/a')", {QDate(2009, 11, 2)});
        c.db->exec("update tblPayrun set Final = ? where FRQ = 'M' and RunNo = 11", {false});
        {
            PayrollEngine engine(*c.db, c.settings);
            engine.processEmployee(engine.loadRun(Frequency::Monthly, 2009, 11), 1);
        }
        c.db->exec("update tblPayrun set Final = ? where FRQ = 'M' and RunNo = 11", {true});
        c.db->exec("delete from tblRunsNi where EmpNo = 1 and RunNo = 11");
        r = check.run(2009, Frequency::Monthly, true);
        QCOMPARE(r.list.first(), QStringLiteral("Checking Year 2009 Run No 11   -  1 - 02/11/2009 - - - 0.00"));
        QCOMPARE(r.repaired, 5);
        QCOMPARE(c.db->scalar("select Cat from tblRunsNi where EmpNo = 1 and Mon = ?", {QDate(2009, 11, 2)}).toString(),
                 QStringLiteral("B"));

        // An employee who pays no NI gives no errors; one whose master is
        // gone stops the check.
        QVERIFY(c.db->scalar("select count(*) from tblRunsEmpSet where EmpNo = 9").toInt() > 0);
        c.db->exec("delete from tblEmp where EmpNo = 9");
        r = check.run(2009, Frequency::Monthly, false);
        QVERIFY(r.aborted);
        QCOMPARE(r.abortMessage, QStringLiteral("Emp: 9 not found ! Aborting !"));
        QCOMPARE(r.status, QStringLiteral(" Scan Complete. << Errors Found ! >>"));
    }
};

QTEST_GUILESS_MAIN(TestNiCheck)
#include "tst_ni_check.moc"
