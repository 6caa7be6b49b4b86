/*
 * Builds a small three-employee payroll company in a database for the pay analysis tests.
 * makeAnalysisCompany creates a payroll schema at the given location and passes it to
 * fillAnalysisCompany. That function writes, in order, the company details, departments, sections,
 * pay runs, employees, their per-run settings, pay lines, employer NI and benefit rows. Each pay
 * line goes through addAnalysisLine. The employees' DepId and SecId values of 1 and 2 line up with
 * the department and section rows only if the fresh tables number their rows from 1 in insertion
 * order.
 */
#pragma once
// A small company for the pay analysis tests, on either backend, with the
// template's pay fields and analysis headings.
//
//  No.  Name          Frq  Department      Section  Runs (2024)
//  201  Anna Borg     M    Administration  Office   M 1..3: BASIC 1000, OT1 50.00 (5 hrs), GROSS 1050,
//                                                   FSS 100, NI 105, NET 845; employer NI 105 a run;
//                                                   non-cash benefit 25.00 in run 2
//  202  Ben Vella     M    Production      Plant    M 1..3: BASIC 800, GROSS 800, FSS 60, NI 80, NET 660
//                                                   (no overtime lines); employer NI 80 a run
//  203  Carl Zammit   W    Production      Plant    W 1..3: BASIC 300, NET 300 (a weekly employee:
//                                                   his run numbers are those of the monthly runs)
//
// Monthly runs 1 and 2 are final, run 3 is not.

#include "core/Money.h"
#include "database/Database.h"
#include "database/SchemaManager.h"

#include <QDate>
#include <QVariant>

#include <memory>

namespace lark::test {

// Writes one 2024 pay line. The amount is given in cents and stored through Money and
// db::moneyValue, so 5000 is 50.00. Hours default to 0 for lines that carry none.
inline void addAnalysisLine(db::Database& db, const QString& frq, int run, int emp, const QString& field, qint64 cents,
                            double hrs = 0)
{
    db.exec(QStringLiteral("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount, Hrs) values (?,?,?,?,?,?,?)"),
            {frq, 2024, run, emp, field, db::moneyValue(Money::fromCents(cents)), hrs});
}

// Expects an empty payroll schema: running it twice would add each run, employee and line again.
inline void fillAnalysisCompany(db::Database& db)
{
    // The update has no where clause, so it changes every company row.
    db.exec(QStringLiteral("update tblCmp set CmpName = ?, Eur_State = ?"), {QStringLiteral("Analysis Trading Ltd"), 2});
    db.exec(QStringLiteral("insert into tblDep (Department, DepAbv) values ('Administration', 'ADM')"));
    db.exec(QStringLiteral("insert into tblDep (Department, DepAbv) values ('Production', 'PRD')"));
    db.exec(QStringLiteral("insert into tblSection (Section, SecAbv) values ('Office', 'OFF')"));
    db.exec(QStringLiteral("insert into tblSection (Section, SecAbv) values ('Plant', 'PLT')"));
    // Creates monthly and weekly run m together. Only monthly run 3 is left not final (m < 3). The
    // monthly period ends the day before the next month starts, so run 2 ends on 29/02/2024.
    // Weekly run m starts 7 × (m − 1) days after 01/01: run 3 covers 15/01 to 21/01.
    for (int m = 1; m <= 3; ++m) {
        const QDate first(2024, m, 1);
        db.exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) values (?,?,?,?,?,?,?)"),
                {2024, m, QStringLiteral("M"), true, m < 3, QVariant(first), QVariant(first.addMonths(1).addDays(-1))});
        db.exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) values (?,?,?,?,?,?,?)"),
                {2024, m, QStringLiteral("W"), true, true, QVariant(QDate(2024, 1, 1).addDays(7 * (m - 1))),
                 QVariant(QDate(2024, 1, 7).addDays(7 * (m - 1)))});
    }
    // One employee: number, names, pay frequency, and the DepId and SecId it is filed under.
    struct E {
        int no;
        const char* name;
        const char* surname;
        const char* frq;
        int dep, sec;
    };
    // IDno and NINo are made from the number, e.g. "201M" and "N201".
    for (const E& e : {E{201, "Anna", "Borg", "M", 1, 1}, E{202, "Ben", "Vella", "M", 2, 2}, E{203, "Carl", "Zammit", "W", 2, 2}}) {
        db.exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DepId, SecId, DOE) "
                               "values (?,?,?,?,?,?,?,?,?,?)"),
                {e.no, QStringLiteral("%1M").arg(e.no), QString::fromLatin1(e.name), QString::fromLatin1(e.surname),
                 QStringLiteral("Single"), QString::fromLatin1(e.frq), QStringLiteral("N%1").arg(e.no), e.dep, e.sec,
                 QVariant(QDate(2020, 1, 1))});
        // tblRunsEmpSet has no frequency column. Every employee, weekly 203 included, gets
        // settings for runs 1 to 3 under the same run numbers.
        for (int run = 1; run <= 3; ++run)
            db.exec(QStringLiteral("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, Status, TaxStat, DepId, SecId) "
                                   "values (?,?,?,?,?,?,?)"),
                    {2024, run, e.no, QStringLiteral("Single"), QStringLiteral("Single"), e.dep, e.sec});
    }
    const QString M = QStringLiteral("M");
    // The amounts add up per run. For 201, GROSS 105000 = BASIC 100000 + OT1 5000, and NET 84500 =
    // 105000 − FSS 10000 − NI 10500. For 202, NET 66000 = 80000 − 6000 − 8000.
    for (int run = 1; run <= 3; ++run) {
        addAnalysisLine(db, M, run, 201, QStringLiteral("BASIC"), 100000);
        addAnalysisLine(db, M, run, 201, QStringLiteral("OT1"), 5000, 5.0);
        addAnalysisLine(db, M, run, 201, QStringLiteral("GROSS"), 105000);
        addAnalysisLine(db, M, run, 201, QStringLiteral("FSS"), 10000);
        addAnalysisLine(db, M, run, 201, QStringLiteral("NI"), 10500);
        addAnalysisLine(db, M, run, 201, QStringLiteral("NET"), 84500);
        addAnalysisLine(db, M, run, 202, QStringLiteral("BASIC"), 80000);
        addAnalysisLine(db, M, run, 202, QStringLiteral("GROSS"), 80000);
        addAnalysisLine(db, M, run, 202, QStringLiteral("FSS"), 6000);
        addAnalysisLine(db, M, run, 202, QStringLiteral("NI"), 8000);
        addAnalysisLine(db, M, run, 202, QStringLiteral("NET"), 66000);
        // Weekly 203 has only BASIC and NET lines, with no GROSS, tax or NI.
        addAnalysisLine(db, QStringLiteral("W"), run, 203, QStringLiteral("BASIC"), 30000);
        addAnalysisLine(db, QStringLiteral("W"), run, 203, QStringLiteral("NET"), 30000);
        // Employer NI is written only for the two monthly employees, once per run.
        for (auto [emp, cents] : {std::pair{201, 10500}, std::pair{202, 8000}})
            db.exec(QStringLiteral("insert into tblRunsNi (EmpNo, RYear, RunNo, EmployersRate) values (?,?,?,?)"),
                    {emp, 2024, run, db::moneyValue(Money::fromCents(cents))});
    }
    // Both benefit rows fall in run 2: a non-cash 25.00 and a cash 99.00.
    db.exec(QStringLiteral("insert into tblRunsFBV (EmpNo, RYear, RunNo, FbCat, Amount, PayType) values (?,?,?,?,?,?)"),
            {201, 2024, 2, QStringLiteral("A"), db::moneyValue(Money::fromCents(2500)), QStringLiteral("Non-Cash")});
    db.exec(QStringLiteral("insert into tblRunsFBV (EmpNo, RYear, RunNo, FbCat, Amount, PayType) values (?,?,?,?,?,?)"),
            {201, 2024, 2, QStringLiteral("B"), db::moneyValue(Money::fromCents(9900)), QStringLiteral("Cash")});
}

// The caller owns the returned database, which is already filled.
inline std::unique_ptr<db::Database> makeAnalysisCompany(const db::ConnectionSpec& location)
{
    auto d = db::createDatabase(location, db::DatabaseKind::Payroll);
    fillAnalysisCompany(*d);
    return d;
}

}  // namespace lark::test
