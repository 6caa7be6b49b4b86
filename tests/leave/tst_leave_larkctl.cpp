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

    // A company made by larkctl with one employee, No. 5.
    db::ConnectionSpec companyOfOne(Larkctl& ctl, db::Backend backend)
    {
        LarkctlResult r;
        const db::ConnectionSpec location = ctl.createCompany(QStringLiteral("Leave Test Ltd"), backend, m_dbs, r);
        if (r.code != 0)
            qFatal("company create: %s", qPrintable(r.err));
        auto d = db::openDatabase(location, db::DatabaseKind::Payroll);
        d->exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE) "
                               "values (5, 'I5', 'Maria', 'Borg', 'Active', 'M', 'N5', ?)"),
                {QVariant::fromValue(QDate(2020, 1, 1))});
        return location;
    }

private Q_SLOTS:
    void postStatementReset_data() { TestDatabases::addBackendRows(); }
    void postStatementReset()
    {
        QFETCH(db::Backend, backend);
        QTemporaryDir dir;
        Larkctl ctl(dir.path(), QStringLiteral("LVE"));
        LarkctlResult r;
        companyOfOne(ctl, backend);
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

    // Two clerks starting the same bulk work at once: the second waits for
    // nothing and is refused while the first holds the ledger, or runs after
    // it; either way nothing is done twice.
    void twoAtOnceNeverDouble_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QStringList>("command");
        const QStringList reset{"leave", "reset", "--year", "2025", "--yes"};
        const QStringList copy{"leave", "copy", "--all", "--from", "02/03/2025", "--to", "06/03/2025",
                               "--type", "Vac", "--amount", "8"};
        for (const auto& [name, backend] : TestDatabases::backends()) {
            QTest::newRow(qPrintable(name + " reset")) << backend << reset;
            QTest::newRow(qPrintable(name + " copy")) << backend << copy;
        }
    }
    void twoAtOnceNeverDouble()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QStringList, command);
        QTemporaryDir dir;
        Larkctl ctl(dir.path(), QStringLiteral("LVE"));
        LarkctlResult r;
        const db::ConnectionSpec location = ctl.createCompany(QStringLiteral("Leave Test Ltd"), backend, m_dbs, r);
        QCOMPARE(r.code, 0);
        constexpr int kEmployees = 2000;
        {
            auto d = db::openDatabase(location, db::DatabaseKind::Payroll);
            db::Transaction tx(*d);
            for (int n = 1; n <= kEmployees; ++n) {
                d->exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE) "
                                       "values (?, ?, 'Maria', 'Borg', 'Active', 'M', ?, ?)"),
                        {n, QStringLiteral("I%1").arg(n), QStringLiteral("N%1").arg(n), QVariant::fromValue(QDate(2020, 1, 1))});
                d->exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac, Sick, HalfSick, Special, "
                                       "Study, Marraige, Beriev, Injury, Unpaid, Other, RunYear, RunNo, Third_Party, "
                                       "Locked, ext_id) values (?, 'ENT', ?, 40, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ?, ?, 0)"),
                        {n, QVariant::fromValue(QDate(2025, 1, 1)), false, false});
            }
            tx.commit();
        }
        auto first = ctl.startCompany(command);
        auto second = ctl.startCompany(command);
        const LarkctlResult a = Larkctl::finish(*first);
        const LarkctlResult b = Larkctl::finish(*second);
        QVERIFY(a.finished && b.finished);
        QVERIFY2(a.code == 0 || b.code == 0, qPrintable(a.err + b.err));
        for (const LarkctlResult& one : {a, b})
            if (one.code != 0)
                QVERIFY2(one.err.contains(QStringLiteral("Leave is being posted in bulk or reset by")), qPrintable(one.err));

        auto d = db::openDatabase(location, db::DatabaseKind::Payroll);
        if (command.at(1) == u"reset") {
            // Every balance on the reset date is nought, none below.
            QCOMPARE(d->scalar(QStringLiteral("select count(*) from (select EmpNo, sum(Vac) as v, sum(Sick) as s from "
                                              "tblLveTrans where LeaveDate <= ? group by EmpNo) b where v <> 0 or s <> 0"),
                               {QVariant::fromValue(QDate(2025, 12, 31))})
                         .toInt(),
                     0);
        } else {
            // One row an employee and day, five days for each.
            QCOMPARE(d->scalar(QStringLiteral("select count(*) from (select EmpNo, LeaveDate from tblLveTrans "
                                              "group by EmpNo, LeaveDate having count(*) > 1) t"))
                         .toInt(),
                     0);
            QCOMPARE(d->scalar(QStringLiteral("select count(*) from tblLveTrans where Oper = 'APP'")).toInt(),
                     5 * kEmployees);
        }
    }

    // Amounts and dates the ledger cannot keep, and a copy without end, are
    // refused with a message and write nothing.
    void badInputWritesNothing_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QStringList post{"leave", "post", "5", "--type", "Vac"};
        for (const auto& [name, backend] : TestDatabases::backends()) {
            const auto row = [&](const char* tag) -> QTestData& { return QTest::newRow(qPrintable(name + ' ' + tag)) << backend; };
            for (const char* amount : {"1e308", "inf", "-inf", "NaN", "99999999999"})
                row(amount) << post + QStringList{"--date", "01/03/2025", "--amount", amount}
                            << QStringLiteral("Invalid Vacation amount");
            for (const char* date : {"01/01/0001", "31/12/9999", "31/12/1899"})
                row(date) << post + QStringList{"--date", date, "--amount", "8"} << QString();
            row("copy to 2099") << QStringList{"leave", "copy", "5", "--from", "01/03/2025", "--to", "31/12/2099",
                                               "--type", "Vac", "--amount", "8"}
                                << QStringLiteral("at most one year");
            row("copy of inf") << QStringList{"leave", "copy", "5", "--from", "01/03/2025", "--to", "02/03/2025",
                                              "--type", "Vac", "--amount", "inf"}
                               << QStringLiteral("Invalid Vacation amount");
        }
    }
    void badInputWritesNothing()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QTemporaryDir dir;
        Larkctl ctl(dir.path(), QStringLiteral("LVE"));
        LarkctlResult r;
        const db::ConnectionSpec location = companyOfOne(ctl, backend);
        r = ctl.company(args);
        QVERIFY2(r.code != 0, qPrintable(r.out));
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        auto d = db::openDatabase(location, db::DatabaseKind::Payroll);
        QCOMPARE(d->scalar(QStringLiteral("select count(*) from tblLveTrans")).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLeaveLarkctl)
#include "tst_leave_larkctl.moc"
