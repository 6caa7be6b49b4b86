// The leave commands of larkctl, as a script runs them: posting with the
// sign rules, the statement CSV, and the reset with and without --yes.
#include "database/SchemaManager.h"
#include "support/Larkctl.h"
#include "support/TestDatabases.h"

#include <QTest>

using namespace lark;
using lark::test::Larkctl;
using lark::test::LarkctlResult;
using lark::test::TestDatabases;

class TestLeaveLarkctl : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

private Q_SLOTS:
    void postStatementReset_data() { TestDatabases::addBackendRows(); }
    void postStatementReset()
    {
        QFETCH(db::Backend, backend);
        QTemporaryDir dir;
        Larkctl ctl(dir.path(), QStringLiteral("LVE"));
        LarkctlResult r;
        const db::ConnectionSpec location = ctl.createCompany(QStringLiteral("Leave Test Ltd"), backend, m_dbs, r);
        QCOMPARE(r.code, 0);
        {
            auto d = db::openDatabase(location, db::DatabaseKind::Payroll);
            d->exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE) "
                                   "values (5, 'I5', 'Maria', 'Borg', 'Active', 'M', 'N5', ?)"),
                    {QVariant::fromValue(QDate(2020, 1, 1))});
        }
        auto post = [&](const QStringList& a) { return ctl.company(QStringList{"leave", "post", "5"} + a); };
        QCOMPARE(post({"--date", "01/01/2025", "--type", "Vac", "--amount", "40", "--oper", "ENT"}).code, 0);
        QCOMPARE(post({"--date", "01/03/2025", "--type", "Vac", "--amount", "8"}).code, 0);
        QCOMPARE(post({"--date", "02/03/2025", "--type", "Vac", "--amount", "-8"}).code, 0);
        QCOMPARE(post({"--date", "03/03/2025", "--type", "Sick", "--amount", "-2", "--oper", "ENT"}).code, 0);
        r = post({"--date", "03/03/2025", "--type", "Holiday", "--amount", "1"});
        QCOMPARE(r.code, 2);
        r = post({"--date", "03/03/2025", "--type", "Vac", "--amount", "eight"});
        QCOMPARE(r.code, 2);

        r = ctl.company({"leave", "statement", "5", "--from", "01/03/2025", "--to", "31/03/2025"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out,
                 QStringLiteral("Date,Oper,Vac,Sick,HalfSick,Special,Study,Marraige,Beriev,Injury,Unpaid,Other\n"
                                "Balance b/f,,40.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00\n"
                                "01/03/2025,APP,-8.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00\n"
                                "02/03/2025,APP,-8.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00\n"
                                "03/03/2025,ENT,0.00,-2.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00\n"
                                "Balance,,24.00,-2.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00\n"));

        // Without --yes the reset refuses with its warning and writes nothing.
        r = ctl.company({"leave", "reset", "--year", "2025", "--keep-vacation"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("EXCEPT VACATION LEAVE BALANCES"), qPrintable(r.err));
        r = ctl.company({"leave", "reset", "--year", "2025", "--keep-vacation", "--yes"});
        QCOMPARE(r.code, 0);
        r = ctl.company({"leave", "statement", "5", "--from", "01/12/2025", "--to", "31/12/2025"});
        QVERIFY2(r.out.contains("31/12/2025,RST,0.00,2.00,"), qPrintable(r.out));
        QVERIFY2(r.out.endsWith("Balance,,24.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00\n"), qPrintable(r.out));
    }
};

QTEST_GUILESS_MAIN(TestLeaveLarkctl)
#include "tst_leave_larkctl.moc"
