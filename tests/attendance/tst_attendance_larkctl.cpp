// "larkctl --company C attendance push [--emp E] [--yes]" on the simulator:
// one employee, then all (refused without --yes with the question's text),
// a failure reported on standard error with exit code 1 while the others
// are pushed, a refused log-on, and a site where Time & Space is not in use.
#include "attendance/AttendancePush.h"
#include "attendance/TimeSpaceSimulator.h"
#include "database/SchemaManager.h"
#include "support/Larkctl.h"

#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::attendance;
using lark::test::Larkctl;
using lark::test::LarkctlResult;
using lark::test::TestDatabases;

// Drives the larkctl command against a company made afresh for each backend row, and checks the
// exit code, standard output and standard error of every run; m_dbs hands out the databases.
class TestAttendanceLarkctl : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

private Q_SLOTS:
    void push_data() { TestDatabases::addBackendRows(); }
    void push()
    {
        QFETCH(db::Backend, backend);
        QTemporaryDir dir;
        Larkctl ctl(dir.path(), QStringLiteral("TAS"));
        LarkctlResult r;
        // createCompany reports through r, so its code must be 0 before the company's payroll
        // database is filled.
        const db::ConnectionSpec company = ctl.createCompany(QStringLiteral("Harbour Ltd"), backend, m_dbs, r);
        QCOMPARE(r.code, 0);
        {
            // The block ends the payroll handle's life before the command is run.
            auto pay = db::openDatabase(company, db::DatabaseKind::Payroll);
            // Four employees: 1 has a badge and no termination date, 2 ended on 01/04/2007, 3
            // ended on 02/04/2007, and 4 has an empty badge. An invalid date is bound as a null
            // DOT, and IDno is the number as text.
            for (const auto& [emp, badge, dot] : {std::tuple{1, "11", QDate()}, std::tuple{2, "22", QDate(2007, 4, 1)},
                                                  std::tuple{3, "33", QDate(2007, 4, 2)}, std::tuple{4, "", QDate()}})
                pay->exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOT, BadgeNo) "
                          "values (?, ?, 'Maria', 'Borg', 'Single', 'M', 'N', ?, ?)",
                          {emp, QString::number(emp), dot.isValid() ? QVariant(dot) : QVariant(), badge});
        }
        // A second fresh database is made the product's, with the log-on tsadmin / s3cret!. It is
        // registered under kTimeSpaceSource in datasources.ini in the config directory, where the
        // command looks it up.
        const db::ConnectionSpec product = m_dbs.fresh(backend);
        TimeSpaceSimulator::createDatabase(product, "tsadmin", "s3cret!");
        db::DataSourceRegistry(ctl.cfg() + "/lark/datasources.ini").write({kTimeSpaceSource, product});

        // Not in use here: refused.
        r = ctl.company({"attendance", "push", "--emp", "1"});
        // At this point larkset.ini has no [Attend] Type, so the command refuses, and its message
        // names that setting.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("[Attend] Type"), qPrintable(r.err));

        // The user name goes into the home's larkset.ini and the password into the secret store.
        // Type spica is what turns the link on.
        Settings settings(ctl.home() + "/larkset.ini");
        settings.set(Keys::AttendType, "spica");
        settings.set(Keys::AttendAppUser, "tsadmin");
        SecretStore secrets(ctl.cfg() + "/lark/secrets.ini");
        QVERIFY(secrets.write(kAppPasswordSecret, "wrong"));
        r = ctl.company({"attendance", "push", "--emp", "1"});
        QCOMPARE(r.code, 1);
        // The message is matched as the command prints it, with the ampersand doubled.
        QVERIFY2(r.err.contains("Cannot Connect to Time && Space Database !"), qPrintable(r.err));

        QVERIFY(secrets.write(kAppPasswordSecret, "s3cret!"));
        r = ctl.company({"attendance", "push", "--emp", "1"});
        // With the right password, only employee 1 is sent, and the output names the simulator as
        // the backend.
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains("Time & Space simulator") && r.out.contains("Pushed employee 1"), qPrintable(r.out));

        r = ctl.company({"attendance", "push"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("This option will INSERT all employees into Time && Space !\n\nAre you sure ?"),
                 qPrintable(r.err));

        // All: 1 is there already (told, exit 1), 3 is pushed; 2 and 4 are left out.
        r = ctl.company({"attendance", "push", "--yes"});
        // Exit code 1 comes from employee 1, who is already there from the push above. "Pushed 1"
        // is employee 3, and "left out 2" are employees 2 and 4.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("Error Adding Employee No. 1 - Maria Borg to Time && Space Database !"), qPrintable(r.err));
        QVERIFY2(r.out.contains("Pushed 1, left out 2"), qPrintable(r.out));
        auto ts = db::openDatabase(product, db::DatabaseKind::TimeSpace);
        // The product then holds employees 1 and 3 only.
        QCOMPARE(ts->scalar("select count(*) from users").toInt(), 2);
        QCOMPARE(ts->scalar("select count(*) from users where id = 3").toInt(), 1);
    }
};

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(TestAttendanceLarkctl)
#include "tst_attendance_larkctl.moc"
