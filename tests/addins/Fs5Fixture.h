#pragma once
// Small FS5 fixtures: payroll rows written straight into a fresh company
// database, so each box's amount is known by construction.

#include "core/Money.h"
#include "database/Database.h"

#include <QDate>
#include <QString>

namespace lark::test {

class Fs5Fixture {
public:
    explicit Fs5Fixture(db::Database& db) : m_db(db) {}

    void run(const char* frq, int year, int runNo, const QDate& from, bool final)
    {
        m_db.exec("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) values (?, ?, ?, ?, ?, ?, ?)",
                  {year, runNo, frq, true, final, from, from.addDays(6)});
    }
    void employee(int empNo, const char* frq, int typId, const QDate& engaged, int depId = 0)
    {
        m_db.exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, TypId, DOE, DepId) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {empNo, QStringLiteral("ID%1").arg(empNo), QStringLiteral("Name%1").arg(empNo),
                   QStringLiteral("Surname%1").arg(empNo), "Single", frq, QStringLiteral("NI%1").arg(empNo), typId,
                   engaged, depId ? QVariant(depId) : QVariant()});
    }
    void setUp(int empNo, int year, int runNo, int typId, int depId = 0)
    {
        m_db.exec("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, TypId, DepId) values (?, ?, ?, ?, ?)",
                  {year, runNo, empNo, typId, depId ? QVariant(depId) : QVariant()});
    }
    void line(const char* frq, int year, int runNo, int empNo, const char* code, Money amount)
    {
        m_db.exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values (?, ?, ?, ?, ?, ?)",
                  {frq, year, runNo, empNo, code, db::moneyValue(amount)});
    }
    void benefit(const char* frq, int year, int runNo, int empNo, const char* payType, bool taxable, Money amount)
    {
        m_db.exec("insert into tblRunsFBV (EmpNo, RYear, RunNo, FbCat, Amount, Taxable, PayType, Frq) "
                  "values (?, ?, ?, 'A', ?, ?, ?, ?)",
                  {empNo, year, runNo, db::moneyValue(amount), taxable, payType, frq});
    }
    void ni(int empNo, int year, int runNo, const QDate& monday, const char* cat, Money employee, Money employer,
            Money maternity = Money())
    {
        m_db.exec("insert into tblRunsNi (EmpNo, RYear, RunNo, Mon, EmpRate, EmployersRate, Cat, Extra, MatFund) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {empNo, year, runNo, monday, db::moneyValue(employee), db::moneyValue(employer), cat, false,
                   db::moneyValue(maternity)});
    }

private:
    db::Database& m_db;
};

}  // namespace lark::test
