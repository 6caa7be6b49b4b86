#pragma once
// A small company with processed monthly runs, made by the payroll engine,
// for the payslip tests:
//
//   Departments 1 Production, 2 Sales; sections 1 Bakery, 2 Shop.
//   1 Maria Camilleri    12000 a year, dept 1 sect 1, e-mail maria.camilleri@example.com,
//                        8 overtime hours at x1.5 and leave in March (run 3)
//   2 Ġużeppi Borg       18000, dept 2 sect 1, no e-mail, a fixed shift
//                        allowance of 100.00 every run, "Tools allowance" 30.00 in run 3
//   3 Rita Vella         no salary, no tax or NI (net pay 0), dept 1 sect 2, e-mail "a@b.mt" (too short to use)
//   4 Joe Mifsud         9600, dept 2 sect 2, e-mail "jo@b.mt", fringe benefits
//                        (25.00 taxable cash, 40.00 taxable non-cash), study leave only
//
// The monthly calendar of 2026; runs 1, 2 and 3 (January to March) are processed; runs 1 and 2
// are final. Everybody else pays tax and NI (amounts as the rate tables in the
// database give: none when they are empty); no statutory bonus is paid.

#include "core/Money.h"
#include "core/Settings.h"
#include "database/Database.h"
#include "database/SchemaManager.h"
#include "payroll/PayrollEngine.h"
#include "support/MoneyLiteral.h"
#include "support/TestDatabases.h"

#include <QDate>
#include <QTest>

#include <memory>

namespace lark::test {

struct PayslipFixture {
    std::unique_ptr<db::Database> db;

    // The company on `backend`, with runs 1..3 processed; `settingsPath` is
    // the larkset.ini the engine reads.
    static PayslipFixture make(TestDatabases& dbs, db::Backend backend, const QString& settingsPath, int eurState = 2)
    {
        PayslipFixture f;
        f.db = db::createDatabase(dbs.fresh(backend), db::DatabaseKind::Payroll);
        populate(*f.db, settingsPath, eurState);
        return f;
    }

    // The company's rows and runs in a new company database `d`.
    static void populate(db::Database& d, const QString& settingsPath, int eurState = 2)
    {
        d.exec("update tblCmp set CmpName = ?, Eur_State = ?", {QStringLiteral("Ħal Qormi Bakery Ltd"), eurState});
        for (const char* dep : {"Production", "Sales"})
            d.exec("insert into tblDep (Department, DepAbv) values (?, ?)", {dep, QString::fromLatin1(dep).left(4)});
        for (const char* sec : {"Bakery", "Shop"})
            d.exec("insert into tblSection (Section, SecAbv) values (?, ?)", {sec, QString::fromLatin1(sec).left(4)});
        for (int month = 1; month <= 12; ++month) {  // the year's calendar
            const QDate from(2026, month, 1);
            d.exec("insert into tblPayrun (FRQ, RYear, RunNo, Datefrom, Dateto, Final, Decoy) values (?,?,?,?,?,?,?)",
                   {"M", 2026, month, from, from.addMonths(1).addDays(-1), false, month <= 3});
        }
        struct Emp {
            int no;
            const char* name;
            const char* surname;
            const char* id;
            const char* email;
            int dep, sec;
            const char* salary;
            bool paysTaxAndNi;
        };
        const Emp emps[] = {
            {1, "Maria", "Camilleri", "123456M", "maria.camilleri@example.com", 1, 1, "12000", true},
            {2, "Ġużeppi", "Borg", "234567M", "", 2, 1, "18000", true},
            {3, "Rita", "Vella", "345678M", "a@b.mt", 1, 2, "0", false},
            {4, "Joe", "Mifsud", "456789M", "jo@b.mt", 2, 2, "9600", true},
        };
        for (const Emp& e : emps) {
            d.exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, DOB, TypId, weekhours, "
                   "TaxStat, PayTax, PayNI, PayBon, Email, DepId, SecId, address, street, Locality, PostCode) "
                   "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                   {e.no, QString::fromLatin1(e.id), QString::fromUtf8(e.name), QString::fromUtf8(e.surname), "Single",
                    "M", QStringLiteral("N%1").arg(e.no), QDate(2020, 1, 1), QDate(1985, 5, e.no), 1, 40.0, "Single",
                    e.paysTaxAndNi, e.paysTaxAndNi, false,
                    QString::fromLatin1(e.email), e.dep, e.sec, QStringLiteral("%1, Triq il-Kbira").arg(e.no * 10),
                    QStringLiteral("Tal-Ħandaq"), QStringLiteral("Qormi"), QStringLiteral("QRM 100%1").arg(e.no)});
            d.exec("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)",
                   {e.no, db::moneyValue(m(e.salary)), QDate(2020, 1, 1)});
        }
        d.exec("insert into tblFixedData (EmpNo, FieldCode, Amount, isRate) values (?,?,?,?)",
               {2, "SA", db::moneyValue(m("100")), false});
        // Fringe benefits of employee 4, every run.
        const char* fbv = "insert into tblFBV (EmpNo, FbCat, FbDesc, Amount, Taxable, PayType, Recurs, FbYear, FbRunNo) "
                          "values (?,?,?,?,?,?,?,0,0)";
        d.exec(fbv, {4, "B", "Fuel card", db::moneyValue(m("25")), true, "Cash", true});
        d.exec(fbv, {4, "B", "Company car", db::moneyValue(m("40")), true, "Non-Cash", true});
        // Leave: Maria's entitlement, March leave and a posting after March;
        // Joe's study leave only.
        auto leave = [&d](int emp, const char* oper, const QDate& day, double vac, double sick, double study) {
            d.exec("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac, Sick, Special, Study) values (?,?,?,?,?,?,?)",
                   {emp, oper, day, vac, sick, 0.0, study});
        };
        leave(1, "ENT", QDate(2026, 1, 1), 200, 0, 0);
        leave(1, "ENT", QDate(2026, 3, 1), 8, 0, 0);  // an entitlement in the period: not "taken"
        leave(1, "LVE", QDate(2026, 3, 10), -8, 0, 0);
        leave(1, "LVE", QDate(2026, 3, 12), 0, -4, 0);
        leave(1, "LVE", QDate(2026, 4, 15), -16, 0, 0);
        leave(4, "ENT", QDate(2026, 1, 1), 0, 0, 16);

        // A company given no tax bands gets one of 2026 at 0 % (and no N.I.
        // rates): the payslips' figures are the lines a person can follow by
        // hand, with no tax.
        if (d.scalar("select count(*) from tblTaxBands").toInt() == 0)
            d.exec("insert into tblTaxBands (BandType, EDate, FromAmt, ToAmt, Rate, Rebate) values (?,?,?,?,?,?)",
                   {"Single", QDate(2026, 1, 1), db::moneyValue(Money()), db::moneyValue(m("99999999")),
                    db::moneyValue(Money()), db::moneyValue(Money())});

        Settings settings(settingsPath);
        payroll::PayrollEngine engine(d, settings);
        for (int run = 1; run <= 3; ++run) {
            const payroll::RunContext ctx = engine.loadRun(payroll::Frequency::Monthly, 2026, run);
            const payroll::PassResult pass = engine.processRun(ctx);
            if (!pass.failures.empty())
                qFatal("processing run %d failed for employee %d: %s", run, pass.failures.front().first,
                       qPrintable(pass.failures.front().second));
            if (run == 3) {
                // The clerk's changes on the March run: Maria's overtime and
                // Ġużeppi's tools allowance, each employee processed again.
                d.exec("update tblRuns set Hrs = 8 where EmpNo = 1 and RunYear = 2026 and RunNo = 3 and FieldCode = 'OT2'");
                engine.processEmployee(ctx, 1);
                d.exec("update tblRuns set Amount = ?, myText = ? where EmpNo = 2 and RunYear = 2026 and RunNo = 3 "
                       "and FieldCode = 'PRTA'",
                       {db::moneyValue(m("30")), QStringLiteral("Tools allowance")});
                engine.processEmployee(ctx, 2);
            }
        }
        // January and February are final once worked out.
        d.exec("update tblPayrun set Final = ? where FRQ = 'M' and RYear = 2026 and RunNo <= 2", {true});
    }

    // One run line's amount as the engine stored it.
    Money amount(int emp, int run, const char* field) const
    {
        return Money::fromRaw(db->scalar("select Amount from tblRuns where EmpNo = ? and RunYear = 2026 and RunNo = ? "
                                         "and FieldCode = ?",
                                         {emp, run, QString::fromLatin1(field)})
                                  .toLongLong());
    }
};

}  // namespace lark::test
