// Keeping the attendance product's employees in step with the payroll's,
// on the simulator: the settings and where the passwords live, badge
// registration, Push / Update / Push ALL with their messages, and the
// one client that serves them all.
#include "attendance/AttendancePush.h"
#include "attendance/TimeSpaceSimulator.h"
#include "core/General.h"
#include "core/IniFile.h"
#include "database/SchemaManager.h"
#include "Backends.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lark;
using namespace lark::attendance;
using lark::test::TestDatabases;

namespace {

// This is the log-on the simulator's database is created with; Site::service uses it unless it is
// given another password.
constexpr const char* kUser = "tsadmin";
constexpr const char* kPassword = "s3cret!";

// The simulator, counting the clients made and the log-ons asked of them.
struct Counts {
    // Raised once in each CountingClient constructor; logOns is raised on each logOn call. The
    // tests use the two counts to check that one service makes a single client and logs on once
    // for all its calls.
    int clients = 0;
    int logOns = 0;
};

// Passes every TimeSpaceClient call through to a TimeSpaceSimulator on the given location,
// counting as it goes. m_counts is a reference into the Site, so the Site must outlive the client.
class CountingClient : public TimeSpaceClient {
public:
    CountingClient(const db::ConnectionSpec& location, Counts& counts) : m_sim(location), m_counts(counts)
    {
        ++m_counts.clients;
    }
    QString backendName() const override { return m_sim.backendName(); }
    void logOn(const QString& user, const QString& password) override
    {
        ++m_counts.logOns;
        m_sim.logOn(user, password);
    }
    bool connected() const override { return m_sim.connected(); }
    void addEmployee(const QVariantList& a) override { m_sim.addEmployee(a); }
    void updateEmployee(const QVariantList& a) override { m_sim.updateEmployee(a); }
    void computeAttendance(int u, const QDate& f, const QDate& t) override { m_sim.computeAttendance(u, f, t); }
    std::vector<CategoryTotal> categoryTotals() const override { return m_sim.categoryTotals(); }
    db::Database& database() override { return m_sim.database(); }
    void closeDatabase() override { m_sim.closeDatabase(); }

private:
    TimeSpaceSimulator m_sim;
    Counts& m_counts;
};

// Every field is derived from empNo. For example, 7 gives IDno "7M", Name7, Surname7, NI7, DOB
// 1990-01-08 (7 % 28 + 1 = 8), and address "7, Flat 2". A null badge or an invalid dot binds SQL
// null, but an empty or blank string is stored as it is.
void addEmployee(db::Database& pay, int empNo, const QString& badge, const QDate& dot = {})
{
    pay.exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOB, DOT, BadgeNo, "
                            "address, street) values (?, ?, ?, ?, 'Single', 'M', ?, ?, ?, ?, ?, ?)"),
             {empNo, QStringLiteral("%1M").arg(empNo), QStringLiteral("Name%1").arg(empNo),
              QStringLiteral("Surname%1").arg(empNo), QStringLiteral("NI%1").arg(empNo), QDate(1990, 1, empNo % 28 + 1),
              dot.isValid() ? QVariant(dot) : QVariant(), badge.isNull() ? QVariant() : QVariant(badge),
              QStringLiteral("%1, Flat 2").arg(empNo), QStringLiteral("Triq il-Baħar")});
}

// A company and the product's database, on one backend.
struct Site {
    // The payroll database is owned here. timeSpace is the product's location, and counts is
    // shared by every client the service makes.
    std::unique_ptr<db::Database> pay;
    db::ConnectionSpec timeSpace;
    Counts counts;
    // The log-on carries kUser and the given password, and leaves the database user and password
    // empty. The factory captures this, so the Site must stay where it is while the service lives.
    std::unique_ptr<AttendancePush> service(const QString& password = QString::fromLatin1(kPassword))
    {
        TimeSpaceSettings login{QString::fromLatin1(kUser), password, {}, {}};
        return std::make_unique<AttendancePush>(*pay, login, [this] {
            return std::make_unique<CountingClient>(timeSpace, counts);
        });
    }
    // Opens a new connection to the product each time, so the rows the service wrote are read back
    // through a separate handle.
    std::unique_ptr<db::Database> product() { return db::openDatabase(timeSpace, db::DatabaseKind::TimeSpace); }
};

// Runs sql and collects the first column of every row as text, in the order the query returns
// them.
QStringList column(db::Database& d, const char* sql)
{
    QStringList out;
    db::Query q(d, QString::fromLatin1(sql));
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

}  // namespace

class TestAttendancePush : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;
    QTemporaryDir m_tmp;
    // Raised by each call to file(), so every path under m_tmp is new. For example, a test gets
    // "1-larkset.ini" and then "2-secrets.ini".
    int m_files = 0;

    Site site(db::Backend backend)
    {
        Site s;
        // The payroll is created with its schema; the product gets a second fresh database on the
        // same backend.
        s.pay = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        s.timeSpace = m_dbs.fresh(backend);
        TimeSpaceSimulator::createDatabase(s.timeSpace, kUser, kPassword);
        return s;
    }
    QString file(const QString& name, const QByteArray& text = {})
    {
        const QString path = m_tmp.filePath(QStringLiteral("%1-%2").arg(++m_files).arg(name));
        // A null text only names the path and writes nothing, as for secrets.ini. An empty but
        // non-null text, as in the "none" row, writes an empty file.
        if (!text.isNull()) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(path));
            f.write(text);
        }
        return path;
    }

private Q_SLOTS:
    // Push ALL takes those with a badge not terminated on or before 01/04/2007.
    void pushAllTakes_data()
    {
        // The rows pin the boundary. 01/04/2007 and earlier are left out, 02/04/2007 is taken, and
        // a badge of spaces counts as none.
        QTest::addColumn<QDate>("dot");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("taken");
        QTest::newRow("not terminated") << QDate() << "42" << true;
        QTest::newRow("terminated 01/04/2007") << QDate(2007, 4, 1) << "42" << false;
        QTest::newRow("terminated 02/04/2007") << QDate(2007, 4, 2) << "42" << true;
        QTest::newRow("terminated 31/03/2007") << QDate(2007, 3, 31) << "42" << false;
        QTest::newRow("no badge") << QDate() << "" << false;
        QTest::newRow("blank badge") << QDate() << "   " << false;
    }
    void pushAllTakes()
    {
        QFETCH(QDate, dot);
        QFETCH(QString, badge);
        QFETCH(bool, taken);
        // pushAllTakes is checked alone, without a database.
        QCOMPARE(attendance::pushAllTakes(dot, badge), taken);
    }

    // Push registers the padded badge and adds with it; Update registers the
    // padded badge but hands over the badge as stored, with the flag 0.
    void pushAndUpdate_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("registered");
        for (const auto& [name, backend] : test::backendsOfRun()) {
            // "42" is padded with zeros to six characters for registration, while a six-digit
            // badge is registered unchanged.
            test::newRow(name + "/short badge") << backend << "42" << "000042";
            test::newRow(name + "/six digits") << backend << "123456" << "123456";
            // A typed badge is a value, never SQL.
            test::newRow(name + "/quote in badge") << backend << "1' or 'a'='a" << "1' or 'a'='a";
        }
    }
    // The Kitchen section is added and given to employee 7 through the newest SecId, so argument 8
    // carries its name.
    void pushAndUpdate()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, badge);
        QFETCH(QString, registered);
        Site s = site(backend);
        addEmployee(*s.pay, 7, badge);
        s.pay->exec("insert into tblSection (Section, SecAbv) values ('Kitchen', 'KIT')");
        s.pay->exec("update tblEmp set SecId = (select max(SecId) from tblSection) where EmpNo = 7");
        auto service = s.service();
        service->push(7);
        service->update(7);
        auto ts = s.product();
        QCOMPARE(column(*ts, "select BDGNO from Badges"), QStringList{registered});
        // A second simulator on the same location sees the service's two calls, so the calls are
        // kept with the product's database rather than in one simulator object.
        TimeSpaceSimulator sim(s.timeSpace);
        const auto calls = sim.calls();
        QCOMPARE(calls.size(), size_t(2));
        QCOMPARE(calls[0].kind, QStringLiteral("ADD"));
        // ADD carries the padded badge it registered, while UPD carries the badge as stored in
        // tblEmp, as the row's third column shows.
        QCOMPARE(calls[0].arguments.at(kArgumentBadge).toString(), registered);
        QCOMPARE(calls[1].kind, QStringLiteral("UPD"));
        QCOMPARE(calls[1].arguments.at(kArgumentBadge).toString(), badge);
        const QVariantList& a = calls[0].arguments;
        QCOMPARE(a.at(0).toString(), QStringLiteral("Surname7"));
        QCOMPARE(a.at(1).toString(), QStringLiteral("Name7"));
        QCOMPARE(a.at(8).toString(), QStringLiteral("Kitchen"));
        // Argument 10 is the company name read from tblCmp.
        QCOMPARE(a.at(10).toString(), s.pay->scalar("select CmpName from tblCmp").toString());
        QCOMPARE(a.at(kArgumentEmpNo).toString(), QStringLiteral("7"));
        // Argument 20 joins tblEmp's address and street with ", ".
        QCOMPARE(a.at(20).toString(), QStringLiteral("7, Flat 2, Triq il-Baħar"));
        QCOMPARE(s.counts.clients, 1);  // one client, one log-on, for both
        QCOMPARE(s.counts.logOns, 1);
    }

    // The messages, as the user reads them; a refused log-on changes nothing.
    void failures_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");  // the start of it
        QTest::addColumn<int>("badges");       // registered afterwards
        for (const auto& [name, backend] : test::backendsOfRun()) {
            // A refused log-on registers nothing, so no badge is left.
            test::newRow(name + "/wrong password") << backend << "wrong password"
                                                    << "Cannot Connect to Time && Space Database !" << 0;
            // The first push registered badge 000042, so one badge remains. The expected text is
            // the service's header, two carriage returns, then the product's own reason.
            test::newRow(name + "/add twice") << backend << "add twice"
                                               << "Error Adding Employee No. 7 - Name7 Surname7 to Time && Space "
                                                  "Database !\r\rAdd employee: employee 7 already exists."
                                               << 1;
            // The badge is registered before the product refuses the update, which leaves one
            // badge.
            test::newRow(name + "/update unknown") << backend << "update unknown"
                                                    << "Error Updating Employee No. 7 - Name7 Surname7 to Time && Space "
                                                       "Database !\r\rUpdate employee: employee 7 does not exist."
                                                    << 1;
            // The badge count of 0 is not checked for this row, because the Badges table is
            // renamed (see the condition further down).
            test::newRow(name + "/badge table missing") << backend << "no badge table"
                                                   << "Error Adding Badge No to Time && Space Database !\r\r" << 0;
        }
    }
    void failures()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, what);
        QFETCH(QString, message);
        QFETCH(int, badges);
        Site s = site(backend);
        addEmployee(*s.pay, 7, QStringLiteral("42"));
        // Only the "wrong password" row logs on with a wrong password.
        auto service = s.service(what == u"wrong password" ? QStringLiteral("wrong") : QString::fromLatin1(kPassword));
        if (what == u"add twice")
            service->push(7);
        if (what == u"no badge table") {
            // Logged on by a first push; then the product's database loses
            // its badges and refuses the next registration.
            addEmployee(*s.pay, 6, QStringLiteral("6"));
            service->push(6);
            s.product()->exec("alter table Badges rename to BadgesGone");
        }
        try {
            if (what == u"update unknown")
                service->update(7);
            else
                service->push(7);
            // Reached only if the call did not throw.
            QFAIL("no failure");
        } catch (const AttendanceError& e) {
            QVERIFY2(e.message().startsWith(message), qPrintable(e.message()));
            // Only the refused log-on throws NotConnected. The other failures throw an
            // AttendanceError that is not a NotConnected.
            QCOMPARE(dynamic_cast<const NotConnected*>(&e) != nullptr, what == u"wrong password");
        }
        // Badges no longer exists in the "no badge table" row, so the count is skipped there.
        if (what != u"no badge table") {
            auto ts = s.product();
            QCOMPARE(ts->scalar("select count(*) from Badges").toInt(), badges);
        }
    }

    // Push ALL in employee order: the terminated and those without a badge
    // are left out, a failure is told and the loop goes on.
    void pushAll_data() { TestDatabases::addBackendRows(); }
    // Taken: 1, 3 (ended 02/04/2007) and 8. Left out: 2 (ended 01/04/2007), 4 (null badge) and 6
    // (blank badge). Employee 5 is pushed beforehand, so Push ALL gets pushed 3, skipped 3, errors
    // 1.
    void pushAll()
    {
        QFETCH(db::Backend, backend);
        Site s = site(backend);
        addEmployee(*s.pay, 1, "1");
        addEmployee(*s.pay, 2, "2", QDate(2007, 4, 1));
        addEmployee(*s.pay, 3, "3", QDate(2007, 4, 2));
        addEmployee(*s.pay, 4, QString());
        addEmployee(*s.pay, 5, "5");
        addEmployee(*s.pay, 6, "  ");
        addEmployee(*s.pay, 8, "123456");
        auto service = s.service();
        service->push(5);  // already there: Push ALL fails for him and goes on
        QStringList told;
        // The callback gets each failure message as it happens, and the same texts end up in
        // r.errors.
        const PushAllReport r = service->pushAll([&](const QString& m) { told << m; });
        QCOMPARE(r.pushed, 3);
        QCOMPARE(r.skipped, 3);
        QCOMPARE(r.errors.size(), 1);
        QCOMPARE(told, r.errors);
        QVERIFY(r.errors[0].startsWith("Error Adding Employee No. 5 - Name5 Surname5 to Time && Space Database !\r\r"));
        auto ts = s.product();
        // Employee 5 is there from the single push before Push ALL.
        QCOMPARE(column(*ts, "select id from users order by id"), (QStringList{"1", "3", "5", "8"}));
        QCOMPARE(column(*ts, "select BDGNO from Badges order by BDGNO"),
                 (QStringList{"000001", "000003", "000005", "123456"}));
        // The push of 5 and Push ALL share one client and one log-on.
        QCOMPARE(s.counts.clients, 1);
        QCOMPARE(s.counts.logOns, 1);

        // The bar is told before each of the four taken and at the end; stopped
        // after the first, Push ALL sends no more.
        auto again = s.service();
        // The four taken are 1, 3, 5 and 8. The callback returns done < 1: true at (0, 4), so the
        // first one is sent, then false at (1, 4), which stops the run.
        QList<QPair<int, int>> seen;
        const PushAllReport stopped = again->pushAll({}, [&](int done, int total) {
            seen << qMakePair(done, total);
            return done < 1;
        });
        QVERIFY(stopped.stopped);
        QCOMPARE(stopped.pushed + int(stopped.errors.size()), 1);
        QCOMPARE(seen, (QList<QPair<int, int>>{{0, 4}, {1, 4}}));
        QList<QPair<int, int>> whole;
        // A callback that always returns true lets all four through, and the bar runs from 0 to 4
        // of 4.
        const PushAllReport all = again->pushAll({}, [&](int done, int total) {
            whole << qMakePair(done, total);
            return true;
        });
        QVERIFY(!all.stopped);
        QCOMPARE(whole, (QList<QPair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));

        // A refused log-on ends Push ALL before anything is sent.
        auto refused = s.service("wrong");
        // Called with no arguments, Push ALL fails at the log-on with NotConnected.
        QVERIFY_THROWS_EXCEPTION(NotConnected, refused->pushAll());
    }

    // Settings: user names in larkset.ini, passwords in the secret store;
    // the scrambled passwords of an older installation move there once.
    void settings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("appPassword");
        QTest::addColumn<QString>("dbPassword");
        // head names the users but holds no passwords, so a new installation loads empty
        // passwords.
        const QByteArray head = "[Attend]\nType=Spica\nAppUser=tsadmin\nDBUser=sa\n";
        QTest::newRow("new installation") << head << "" << "";
        // Both passwords are written scrambled with ScrambleText. Loading them should hand back
        // the plain texts and leave them in the secret store.
        QTest::newRow("both scrambled") << head + "AppPass=" + ScrambleText("app pw").toUtf8() + "\nDBPass=" +
                                               ScrambleText("db pw").toUtf8() + "\n"
                                        << "app pw" << "db pw";
        // Only AppPass is present, so the database password stays empty. A second section follows
        // [Attend].
        QTest::newRow("application password only")
            << head + "AppPass=" + ScrambleText("only").toUtf8() + "\n[Other]\nKeep=1\n" << "only" << "";
    }
    void settings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, appPassword);
        QFETCH(QString, dbPassword);
        Settings settings(file("larkset.ini", ini));
        SecretStore secrets(file("secrets.ini"));
        QVERIFY(timeSpaceEnabled(settings));
        // This first load moves any scrambled passwords into the store and removes their keys from
        // larkset.ini.
        const TimeSpaceSettings loaded = loadTimeSpaceSettings(settings, secrets);
        // The order of the fields is application user, application password, database user,
        // database password.
        QCOMPARE(loaded, (TimeSpaceSettings{"tsadmin", appPassword, "sa", dbPassword}));
        QCOMPARE(secrets.read(kAppPasswordSecret), appPassword);
        QCOMPARE(secrets.read(kDbPasswordSecret), dbPassword);
        IniFile after(settings.path());
        QVERIFY(!after.hasKey("Attend", "AppPass"));
        QVERIFY(!after.hasKey("Attend", "DBPass"));
        QCOMPARE(after.readString("Attend", "Type"), QStringLiteral("Spica"));
        QCOMPARE(loadTimeSpaceSettings(settings, secrets), loaded);  // once moved, read from the store

        const TimeSpaceSettings typed{"clerk", "Pa$$ word", "dbclerk", "db#2"};
        // Saving writes the user names into larkset.ini and the passwords into the store.
        saveTimeSpaceSettings(settings, secrets, typed);
        QCOMPARE(loadTimeSpaceSettings(settings, secrets), typed);
        QFile f(settings.path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("AppUser=clerk"));
        QVERIFY(text.contains("DBUser=dbclerk"));
        // Neither the plain nor the scrambled form of either password may appear in larkset.ini.
        for (const QString& secret : {typed.appPassword, typed.dbPassword})
            QVERIFY2(!text.contains(secret.toUtf8()) && !text.contains(ScrambleText(secret).toUtf8()), text.constData());
    }

    void enabled_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("enabled");
        // Type is compared without regard to case. Any other type, or a file without [Attend],
        // leaves the link off.
        QTest::newRow("spica") << QByteArray("[Attend]\nType=spica\n") << true;
        QTest::newRow("SPICA") << QByteArray("[Attend]\nType=SPICA\n") << true;
        QTest::newRow("other") << QByteArray("[Attend]\nType=tandemo\n") << false;
        QTest::newRow("none") << QByteArray("") << false;
    }
    void enabled()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, enabled);
        QCOMPARE(timeSpaceEnabled(Settings(file("larkset.ini", ini))), enabled);
    }
};

QTEST_GUILESS_MAIN(TestAttendancePush)
#include "tst_attendance_push.moc"
