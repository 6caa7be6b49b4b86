// The attendance product's client as the suite drives it: the argument
// lists of the add and update calls, the badge padding, and the simulator
// that stands in for the product (log-on, calls refused before it, the
// employees it keeps, the attendance it computes).
#include "attendance/TimeSpaceSimulator.h"
#include "Backends.h"

#include <QTest>

using namespace lark;
using namespace lark::attendance;
using lark::test::TestDatabases;

namespace {

// The simulator's database is created with this log-on; the tests log on with it or with variants
// of it.
constexpr const char* kUser = "tsadmin";
constexpr const char* kPassword = "s3cret!";

// An employee with every field set and a badge that is already padded.
TimeSpaceEmployee maria()
{
    TimeSpaceEmployee e;
    e.surname = "Camilleri";
    e.name = "Maria";
    e.email = "maria@example.mt";
    e.section = "Kitchen";
    e.department = "Hotel";
    e.companyName = "Harbour Ltd";
    e.badge = "000042";
    e.position = "Cook";
    e.dateOfBirth = QDate(1980, 5, 17);
    e.empNo = 42;
    e.mobile = "79000001";
    e.telephone = "21000001";
    e.country = "Malta";
    e.locality = "Qormi";
    e.address = "12, Triq il-Kbira";
    return e;
}

}  // namespace

class TestTimeSpaceClient : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

    // Each call gives a fresh database with the product's tables and the log-on above, with no
    // log-on made yet.
    std::unique_ptr<TimeSpaceSimulator> simulator(db::Backend backend)
    {
        const db::ConnectionSpec location = m_dbs.fresh(backend);
        TimeSpaceSimulator::createDatabase(location, kUser, kPassword);
        return std::make_unique<TimeSpaceSimulator>(location);
    }

private Q_SLOTS:
    // Every value in its place: the constants, the add/update flag and the
    // employee number as text.
    void argumentList_data()
    {
        QTest::addColumn<bool>("update");
        QTest::addColumn<QVariantList>("expected");
        // The full list has 21 values: surname, name, 3, 0, 0 and email; then the flag at 6 (1 for
        // add, 0 for update); then 0, section at 8, department, company at 10, badge at 11,
        // position, date of birth at 13, "42" at 14, 0, mobile, telephone, country, locality, and
        // address at 20.
        const QVariantList common{"Camilleri", "Maria", 3, 0, 0, "maria@example.mt"};
        const QVariantList rest{0,      "Kitchen", "Hotel",    "Harbour Ltd", "000042", "Cook",
                                QDate(1980, 5, 17), "42", 0, "79000001",    "21000001", "Malta",
                                "Qormi", "12, Triq il-Kbira"};
        QTest::newRow("add") << false << (common + QVariantList{1} + rest);
        QTest::newRow("update") << true << (common + QVariantList{0} + rest);
    }
    void argumentList()
    {
        QFETCH(bool, update);
        QFETCH(QVariantList, expected);
        // employeeArguments passes the badge as it is set in the employee and does not pad it.
        const QVariantList got = employeeArguments(maria(), update);
        QCOMPARE(got.size(), kEmployeeArgumentCount);
        QCOMPARE(got, expected);
        QCOMPARE(got.at(kArgumentBadge).toString(), QStringLiteral("000042"));
        // The employee number goes over as a string, not an int.
        QCOMPARE(got.at(kArgumentEmpNo).typeId(), QMetaType::QString);
    }

    void badgePadding_data()
    {
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("registered");
        // Badges are padded on the left with zeros to six characters, and longer ones stay as they
        // are. For example, "0042" has four characters and gains two zeros, and "A9" is padded
        // like digits.
        QTest::newRow("two digits") << "42" << "000042";
        QTest::newRow("one digit") << "7" << "000007";
        QTest::newRow("five") << "12345" << "012345";
        QTest::newRow("six unchanged") << "123456" << "123456";
        QTest::newRow("seven unchanged") << "1234567" << "1234567";
        QTest::newRow("leading zero kept") << "0042" << "000042";
        QTest::newRow("letters padded too") << "A9" << "0000A9";
    }
    void badgePadding()
    {
        QFETCH(QString, badge);
        QFETCH(QString, registered);
        QCOMPARE(paddedBadge(badge), registered);
    }

    void logOn_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("connected");
        struct Case {
            const char* name;
            const char* user;
            const char* password;
            bool connected;
        };
        // The password must match in case as well; an unknown user or empty texts are refused.
        const Case cases[] = {{"right", kUser, kPassword, true},
                              {"wrong password", kUser, "s3cret", false},
                              {"password in another case", kUser, "S3CRET!", false},
                              {"unknown user", "nobody", kPassword, false},
                              {"empty", "", "", false}};
        for (const auto& [backendName, backend] : test::backendsOfRun())
            for (const Case& c : cases)
                test::newRow(backendName + '/' + c.name) << backend << QString::fromUtf8(c.user)
                                                          << QString::fromUtf8(c.password) << c.connected;
    }
    void logOn()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, connected);
        auto ts = simulator(backend);
        QCOMPARE(ts->backendName(), QStringLiteral("Time & Space simulator"));
        // A new simulator is not connected until a log-on is accepted.
        QVERIFY(!ts->connected());
        ts->logOn(user, password);
        QCOMPARE(ts->connected(), connected);
        // A refused log-on after an accepted one disconnects.
        ts->logOn(kUser, "wrong");
        QVERIFY(!ts->connected());
    }

    // Without an accepted log-on every call of the control is refused and
    // leaves nothing behind.
    void callsRefusedBeforeLogOn_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("triedWrongPassword");
        for (const auto& [backendName, backend] : test::backendsOfRun())
            for (const char* call : {"add", "update", "compute"})
                for (bool tried : {false, true})
                    test::newRow(backendName + '/' + call + (tried ? "/after refused log-on" : "/no log-on"))
                        << backend << QString::fromLatin1(call) << tried;
    }
    void callsRefusedBeforeLogOn()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, call);
        QFETCH(bool, triedWrongPassword);
        auto ts = simulator(backend);
        // The badge is registered first, so a refusal cannot be put down to a missing badge.
        ts->database().exec("insert into Badges (BDGNO) values ('000042')");
        if (triedWrongPassword)
            ts->logOn(kUser, "wrong");
        const QVariantList args = employeeArguments(maria(), call == u"update");
        QVERIFY_THROWS_EXCEPTION(AttendanceError, [&] {
            if (call == u"add")
                ts->addEmployee(args);
            else if (call == u"update")
                ts->updateEmployee(args);
            else
                ts->computeAttendance(1001, QDate(2026, 1, 1), QDate(2026, 1, 31));
        }());
        // The refused call added no user and recorded no call.
        QCOMPARE(ts->database().scalar("select count(*) from users").toInt(), 0);
        QVERIFY(ts->calls().empty());
    }

    // Add needs the badge registered and a new employee; update needs him
    // there; each call is kept with its arguments as handed over.
    void addAndUpdate_data() { TestDatabases::addBackendRows(); }
    void addAndUpdate()
    {
        QFETCH(db::Backend, backend);
        auto ts = simulator(backend);
        ts->logOn(kUser, kPassword);
        QVERIFY(ts->connected());
        const QVariantList add = employeeArguments(maria(), false);
        // Add is refused while badge 000042 is unregistered. Update is refused for an employee who
        // is not there. Twenty values, one fewer than the 21 expected, are refused as well.
        QVERIFY_THROWS_EXCEPTION(AttendanceError, ts->addEmployee(add));  // badge not registered
        QVERIFY_THROWS_EXCEPTION(AttendanceError, ts->updateEmployee(employeeArguments(maria(), true)));  // not there
        QVERIFY_THROWS_EXCEPTION(AttendanceError, ts->addEmployee(add.mid(0, 20)));  // one value short
        ts->database().exec("insert into Badges (BDGNO) values ('000042')");
        ts->addEmployee(add);
        QVERIFY_THROWS_EXCEPTION(AttendanceError, ts->addEmployee(add));  // twice
        TimeSpaceEmployee renamed = maria();
        renamed.surname = "Borg";
        // The update is accepted with the unpadded badge "42", and the users row is found by id
        // 42, the employee number.
        renamed.badge = "42";
        ts->updateEmployee(employeeArguments(renamed, true));
        QCOMPARE(ts->database().scalar("select surname from users where id = 42").toString(), QStringLiteral("Borg"));
        const auto calls = ts->calls();
        QCOMPARE(calls.size(), size_t(2));
        QCOMPARE(calls[0].kind, QStringLiteral("ADD"));
        QCOMPARE(calls[0].arguments.at(kArgumentBadge).toString(), QStringLiteral("000042"));
        QCOMPARE(calls[0].arguments.at(6).toInt(), 1);
        // The date of birth at 13 reads back from the kept call as ISO text.
        QCOMPARE(calls[0].arguments.at(13).toString(), QStringLiteral("1980-05-17"));
        QCOMPARE(calls[1].kind, QStringLiteral("UPD"));
        QCOMPARE(calls[1].arguments.at(kArgumentBadge).toString(), QStringLiteral("42"));
        QCOMPARE(calls[1].arguments.at(6).toInt(), 0);
    }

    // The totals per category of the absences within the range, both ends
    // included; another employee's and those outside are not counted.
    void computeAttendance_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("expected");  // categid, minutes, ...
        for (const auto& [backendName, backend] : test::backendsOfRun()) {
            // Category 1 is ANL: 480 on 1 March plus 240 on 10 March. Category 2 is SCK: 90 on 31
            // March. The 60 on 28 February and employee 1002's 480 are not counted.
            test::newRow(backendName + "/month") << backend << QDate(2026, 3, 1) << QDate(2026, 3, 31)
                                                 << QList<int>{1, 480 + 240, 2, 90};
            test::newRow(backendName + "/first day only") << backend << QDate(2026, 3, 1) << QDate(2026, 3, 1)
                                                          << QList<int>{1, 480};
            test::newRow(backendName + "/last day only") << backend << QDate(2026, 3, 31) << QDate(2026, 3, 31)
                                                         << QList<int>{2, 90};
            test::newRow(backendName + "/nothing") << backend << QDate(2026, 4, 1) << QDate(2026, 4, 30)
                                                   << QList<int>{};
        }
    }
    void computeAttendance()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, expected);
        auto ts = simulator(backend);
        // Absences are recorded before the log-on; only computeAttendance needs one.
        ts->recordAbsence(1001, QDateTime(QDate(2026, 3, 1), QTime(8, 0)), "ANL", 480);
        ts->recordAbsence(1001, QDateTime(QDate(2026, 3, 10), QTime(13, 0)), "ANL", 240);
        ts->recordAbsence(1001, QDateTime(QDate(2026, 3, 31), QTime(9, 0)), "SCK", 90);
        ts->recordAbsence(1001, QDateTime(QDate(2026, 2, 28), QTime(9, 0)), "SCK", 60);  // before
        ts->recordAbsence(1002, QDateTime(QDate(2026, 3, 5), QTime(9, 0)), "ANL", 480);  // another employee
        ts->logOn(kUser, kPassword);
        ts->computeAttendance(1001, from, to);
        QList<int> got;
        // The totals are flattened as category id then minutes, in the order categoryTotals gives
        // them.
        for (const CategoryTotal& t : ts->categoryTotals())
            got << t.categoryId << t.minutes;
        QCOMPARE(got, expected);
    }
};

// Runs the test without a GUI application.
QTEST_GUILESS_MAIN(TestTimeSpaceClient)
#include "tst_timespace_client.moc"
