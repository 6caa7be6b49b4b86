#pragma once
// A small FS3 year: runs, employees, their run set-ups, lines and weekly
// contributions written straight into a fresh company database.

#include "core/Money.h"
#include "database/Database.h"

#include <QDate>
#include <QString>

namespace lark::test {

class Fs3Fixture {
public:
    // The company's seeded employee types: 1 full-time (FT), 2 part-time (PT).
    explicit Fs3Fixture(db::Database& db) : m_db(db) {}

    // Weekly runs 1..n of `year`, run r starting on the r-th Monday.
    void weeklyRuns(int year, int n)
    {
        QDate monday(year, 1, 1);
        while (monday.dayOfWeek() != 1)
            monday = monday.addDays(1);
        for (int r = 1; r <= n; ++r)
            m_db.exec("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) "
                      "values (?, ?, 'W', ?, ?, ?, ?)",
                      {year, r, false, true, monday.addDays(7 * (r - 1)), monday.addDays(7 * (r - 1) + 6)});
    }
    static QDate monday(int year, int run)
    {
        QDate d(year, 1, 1);
        while (d.dayOfWeek() != 1)
            d = d.addDays(1);
        return d.addDays(7 * (run - 1));
    }
    void employee(int empNo, const QString& idNo, const QDate& engaged, const QDate& left = {})
    {
        m_db.exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, TypId, DOE, DOT, HID) "
                  "values (?, ?, ?, ?, 'Married', 'W', ?, 1, ?, ?, 'SP1')",
                  {empNo, idNo, QStringLiteral("Name%1").arg(empNo), QStringLiteral("Surname%1").arg(empNo),
                   QStringLiteral("NI%1").arg(empNo), engaged, left.isValid() ? QVariant(left) : QVariant()});
    }
    // A week's pay: set-up, gross and tax lines, and the week's contribution.
    void week(int empNo, int year, int run, const char* status, int typId, Money gross, Money tax, Money ni,
              Money asal = Money::fromUnits(5200))
    {
        m_db.exec("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, Status, TypId) values (?, ?, ?, ?, ?)",
                  {year, run, empNo, status, typId});
        line(empNo, year, run, "GROSS", gross);
        line(empNo, year, run, "FSS", tax);
        m_db.exec("insert into tblRunsNi (EmpNo, RYear, RunNo, Mon, EmpRate, EmployersRate, ASal, Cat, Extra) "
                  "values (?, ?, ?, ?, ?, ?, ?, 'A', ?)",
                  {empNo, year, run, monday(year, run), db::moneyValue(ni), db::moneyValue(ni), db::moneyValue(asal),
                   false});
    }
    void line(int empNo, int year, int run, const char* code, Money amount)
    {
        m_db.exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values ('W', ?, ?, ?, ?, ?)",
                  {year, run, empNo, code, db::moneyValue(amount)});
    }

private:
    db::Database& m_db;
};

}  // namespace lark::test
