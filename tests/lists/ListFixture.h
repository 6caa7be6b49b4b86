#pragma once
// A small company for the employee list, birthdays and search tests, on
// either backend. The "as at" date of most cases is 15/03/2024.
//
//  No.  Name     Surname    Locality    Frq  Engaged     Terminated  Born        Set-up
//  101  Maria    Borg       Birkirkara  M    01/01/2020              10/03/1985  2024/3 Clerk, Admin/Office, FT; 2024/6 Senior Clerk
//  102  Joseph   Abela      Mosta       M    01/05/2019              25/03/1970  2024/3 Managing Director (director), Admin/Office, FT
//  103  Rita     Żammit     Birkirkara  M    01/06/2021              04/07/1990  2024/3 Operator, Production/Plant, PT
//  104  Anton    Camilleri  Qormi       M    01/04/2024                          2024/3 (engaged after the as-at date)
//  105  Doris    Vella      Mosta       M    01/01/2018  28/02/2024  12/11/1975  2024/3 (terminated the month before)
//  106  Mark     Grech      Żebbuġ      M    01/01/2018  05/03/2024  01/03/1980  2024/3 (terminated earlier in the month)
//  107  Carmen   Farrugia   Birkirkara  M    01/01/2015  20/03/2023              2024/3 (terminated in March a year before)
//  108  Pawlu    O'Brien    Mosta       W    01/02/2022              15/03/2010  2024/11 Apprentice, Production/Plant, FT; 2025/1
//  109  Josette  Mifsud     Qormi       M    01/01/2020                          none (no set-up for the run)
//  110  Ġorġ     Cassar     birkirkara  W    01/01/2023                          2025/1 Driver (a run of 2025 that began in 2024)
//  111  Percy    Fenech     Zone 50%    M    01/01/2022                          2024/3
//  112  Mabel    Zahra      Zone 500    M    01/01/2022                          2024/3
//  113  Abigail  Spiteri    Marsa       M    01/01/2010  31/12/2020              none
//
// Runs: monthly 2024 runs 1..12 (calendar months); weekly 2024 run 11
// (11/03/2024 - 17/03/2024) and weekly 2025 run 1 (30/12/2024 - 05/01/2025).

#include "core/Money.h"
#include "database/Database.h"
#include "database/SchemaManager.h"

#include <QDate>
#include <QVariant>

#include <memory>

namespace lark::test {

struct FixtureEmployee {
    int empNo;
    const char* name;
    const char* surname;
    const char* locality;
    const char* frq;
    QDate doe;
    QDate dot;
    QDate dob;
};

inline void addEmployee(db::Database& db, const FixtureEmployee& e, const QString& email = {}, const QString& tel = {},
                        const QString& mobile = {}, const QString& empPos = QStringLiteral("Staff"))
{
    db.exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, Locality, Address, Street, "
                           "Country, PostCode, Sex, DOE, DOT, DOB, Email, Tel, Mobile, EmpPos, EmpTerms, ContractExp, "
                           "PermitExp) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
            {e.empNo, QStringLiteral("%1M").arg(e.empNo * 7), QString::fromUtf8(e.name), QString::fromUtf8(e.surname),
             QStringLiteral("Single"), QString::fromLatin1(e.frq), QStringLiteral("A%1").arg(e.empNo),
             QString::fromUtf8(e.locality), QStringLiteral("%1, Triq il-Kbira").arg(e.empNo % 50 + 1),
             QStringLiteral("Triq San Pawl"), QStringLiteral("Malta"), QStringLiteral("BKR %1").arg(1000 + e.empNo),
             e.empNo % 2 ? QStringLiteral("Female") : QStringLiteral("Male"),
             e.doe.isValid() ? QVariant(e.doe) : QVariant(), e.dot.isValid() ? QVariant(e.dot) : QVariant(),
             e.dob.isValid() ? QVariant(e.dob) : QVariant(), email.isEmpty() ? QVariant() : QVariant(email),
             tel.isEmpty() ? QVariant() : QVariant(tel), mobile.isEmpty() ? QVariant() : QVariant(mobile), empPos,
             QStringLiteral("Indefinite"), QVariant(QDate(2026, 12, 31)), QVariant()});
}

inline void addSetup(db::Database& db, int year, int run, int empNo, const QString& pos, int dep, int sec, int type,
                     bool director = false, const QString& status = QStringLiteral("Married"))
{
    db.exec(QStringLiteral("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, Status, DepId, SecId, EmpPos, TypId, "
                           "IsDirector) values (?,?,?,?,?,?,?,?,?)"),
            {year, run, empNo, status, dep, sec, pos, type, QVariant(director)});
}

inline void addRun(db::Database& db, const QString& frq, int year, int run, const QDate& from, const QDate& to)
{
    db.exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Datefrom, Dateto) values (?,?,?,?,?)"),
            {year, run, frq, QVariant(from), QVariant(to)});
}

inline void addSalary(db::Database& db, int empNo, const QDate& from, qint64 units)
{
    db.exec(QStringLiteral("insert into tblSalaries (EmpNo, ASal, EDate) values (?,?,?)"),
            {empNo, db::moneyValue(Money::fromUnits(units)), QVariant(from)});
}

// Fills a new company's payroll database as above.
inline void fillListCompany(db::Database& db)
{
    db.exec(QStringLiteral("update tblCmp set CmpName = ?, Eur_State = ?"), {QStringLiteral("Fixture Trading Ltd"), 2});
    db.exec(QStringLiteral("insert into tblDep (Department, DepAbv) values (?,?)"), {QStringLiteral("Administration"), QStringLiteral("ADM")});
    db.exec(QStringLiteral("insert into tblDep (Department, DepAbv) values (?,?)"), {QStringLiteral("Production"), QStringLiteral("PRD")});
    db.exec(QStringLiteral("insert into tblSection (Section, SecAbv) values (?,?)"), {QStringLiteral("Office"), QStringLiteral("OFF")});
    db.exec(QStringLiteral("insert into tblSection (Section, SecAbv) values (?,?)"), {QStringLiteral("Plant"), QStringLiteral("PLT")});

    for (int m = 1; m <= 12; ++m) {
        const QDate first(2024, m, 1);
        addRun(db, QStringLiteral("M"), 2024, m, first, first.addMonths(1).addDays(-1));
    }
    addRun(db, QStringLiteral("W"), 2024, 11, QDate(2024, 3, 11), QDate(2024, 3, 17));
    addRun(db, QStringLiteral("W"), 2025, 1, QDate(2024, 12, 30), QDate(2025, 1, 5));

    addEmployee(db, {101, "Maria", "Borg", "Birkirkara", "M", {2020, 1, 1}, {}, {1985, 3, 10}},
                QStringLiteral("maria.borg@example.com"), QStringLiteral("21234567"), QStringLiteral("79123456"),
                QStringLiteral("Junior Clerk"));
    addEmployee(db, {102, "Joseph", "Abela", "Mosta", "M", {2019, 5, 1}, {}, {1970, 3, 25}},
                QStringLiteral("joseph@example.com"), QStringLiteral("21000001"));
    addEmployee(db, {103, "Rita", "Żammit", "Birkirkara", "M", {2021, 6, 1}, {}, {1990, 7, 4}},
                QStringLiteral("rita@example.com"), {}, QStringLiteral("99887766"));
    addEmployee(db, {104, "Anton", "Camilleri", "Qormi", "M", {2024, 4, 1}, {}, {}});
    addEmployee(db, {105, "Doris", "Vella", "Mosta", "M", {2018, 1, 1}, {2024, 2, 28}, {1975, 11, 12}});
    addEmployee(db, {106, "Mark", "Grech", "Żebbuġ", "M", {2018, 1, 1}, {2024, 3, 5}, {1980, 3, 1}});
    addEmployee(db, {107, "Carmen", "Farrugia", "Birkirkara", "M", {2015, 1, 1}, {2023, 3, 20}, {}});
    addEmployee(db, {108, "Pawlu", "O'Brien", "Mosta", "W", {2022, 2, 1}, {}, {2010, 3, 15}});
    addEmployee(db, {109, "Josette", "Mifsud", "Qormi", "M", {2020, 1, 1}, {}, {}});
    addEmployee(db, {110, "Ġorġ", "Cassar", "birkirkara", "W", {2023, 1, 1}, {}, {}});
    addEmployee(db, {111, "Percy", "Fenech", "Zone 50%", "M", {2022, 1, 1}, {}, {}});
    addEmployee(db, {112, "Mabel", "Zahra", "Zone 500", "M", {2022, 1, 1}, {}, {}});
    addEmployee(db, {113, "Abigail", "Spiteri", "Marsa", "M", {2010, 1, 1}, {2020, 12, 31}, {}});

    addSetup(db, 2024, 3, 101, QStringLiteral("Clerk"), 1, 1, 1);
    addSetup(db, 2024, 6, 101, QStringLiteral("Senior Clerk"), 1, 1, 1);
    addSetup(db, 2024, 3, 102, QStringLiteral("Managing Director"), 1, 1, 1, true);
    addSetup(db, 2024, 3, 103, QStringLiteral("Operator"), 2, 2, 2, false, QStringLiteral("Single"));
    addSetup(db, 2024, 3, 104, QStringLiteral("Fitter"), 2, 2, 1);
    addSetup(db, 2024, 3, 105, QStringLiteral("Cleaner"), 2, 2, 2);
    addSetup(db, 2024, 3, 106, QStringLiteral("Storeman"), 2, 2, 1);
    addSetup(db, 2024, 3, 107, QStringLiteral("Typist"), 1, 1, 1);
    addSetup(db, 2024, 11, 108, QStringLiteral("Apprentice"), 2, 2, 1);
    addSetup(db, 2025, 1, 108, QStringLiteral("Apprentice"), 2, 2, 1);
    addSetup(db, 2025, 1, 110, QStringLiteral("Driver"), 2, 1, 1);
    addSetup(db, 2024, 3, 111, QStringLiteral("Sales"), 1, 2, 1);
    addSetup(db, 2024, 3, 112, QStringLiteral("Sales"), 1, 2, 1);

    addSalary(db, 101, {2020, 1, 1}, 18000);
    addSalary(db, 101, {2024, 6, 1}, 19500);  // not yet in force on 15/03/2024
    addSalary(db, 102, {2019, 5, 1}, 60000);
    addSalary(db, 103, {2021, 6, 1}, 9000);
    addSalary(db, 108, {2022, 2, 1}, 12000);
}

// Creates the payroll database at `location` and fills it as above.
inline std::unique_ptr<db::Database> makeListCompany(const db::ConnectionSpec& location)
{
    auto d = db::createDatabase(location, db::DatabaseKind::Payroll);
    fillListCompany(*d);
    return d;
}

}  // namespace lark::test
