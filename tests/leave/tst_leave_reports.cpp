// The leave reports: the leave text of a row, and what the balances, leave
// taken, negative balances and who-is-on-leave reports read and put on
// their pages for a small ledger.
#include "database/SchemaManager.h"
#include "reports/leave/LeaveReports.h"
#include "support/TestDatabases.h"

#include <QTest>

#include <memory>
#include <utility>
#include <vector>

using namespace lark;
using namespace lark::reports::leave;
using lark::test::TestDatabases;

namespace {
// Two departments; Rita (1) and Joe (2) in Sales, Anna (3) in Works, Paul
// (4) left at the end of 2024. Dates of the ledger are in 2025.
std::unique_ptr<db::Database> smallCompany(TestDatabases& dbs, db::Backend backend)
{
    auto d = db::createDatabase(dbs.fresh(backend), db::DatabaseKind::Payroll);
    d->exec(QStringLiteral("insert into tblDep (DepId, Department, DepAbv) values (1, 'Sales', 'SAL')"));
    d->exec(QStringLiteral("insert into tblDep (DepId, Department, DepAbv) values (2, 'Works', 'WRK')"));
    const struct {
        int no;
        const char* name;
        int dep;
        QDate dot;
    } emps[] = {{1, "Rita", 1, {}}, {2, "Joe", 1, {}}, {3, "Anna", 2, {}}, {4, "Paul", 2, QDate(2024, 12, 31)}};
    for (const auto& e : emps)
        d->exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, DOT, DepId) "
                               "values (?, 'I', ?, 'Vella', 'Active', 'M', 'N', ?, ?, ?)"),
                {e.no, QString::fromLatin1(e.name), QVariant::fromValue(QDate(2020, 1, 1)),
                 e.dot.isValid() ? QVariant::fromValue(e.dot) : QVariant(), e.dep});
    return d;
}

void addRow(db::Database& d, int emp, const char* oper, const QDate& date, const Amounts& a)
{
    QVariantList values{emp, QString::fromLatin1(oper), QVariant::fromValue(date)};
    for (double v : a)
        values << v;
    d.exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac, Sick, HalfSick, Special, Study, "
                          "Marraige, Beriev, Injury, Unpaid, Other) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           values);
}

Amounts vacSick(double vac, double sick, double halfSick = 0)
{
    Amounts a{};
    a[0] = vac;
    a[1] = sick;
    a[2] = halfSick;
    return a;
}

// The backends as data rows name them.
std::vector<std::pair<QByteArray, db::Backend>> backends()
{
    std::vector<std::pair<QByteArray, db::Backend>> list{{"sqlite", db::Backend::SQLite}};
    if (TestDatabases::havePostgres())
        list.emplace_back("postgres", db::Backend::PostgreSQL);
    return list;
}

QStringList pageTexts(const reports::PageModel& m)
{
    QStringList texts;
    for (const reports::TextHit& t : m.texts())
        texts << t.text;
    return texts;
}
}  // namespace

class TestLeaveReports : public QObject {
    Q_OBJECT
    TestDatabases m_dbs;

private Q_SLOTS:
    void leaveText_data()
    {
        QTest::addColumn<QList<double>>("stored");
        QTest::addColumn<QString>("text");
        QTest::newRow("vacation and sick") << QList<double>{-8, -4} << "[ 8.00 Vacation, 4.00 Sick ]";
        // Marriage comes before special and study in the text.
        QTest::newRow("order") << QList<double>{0, 0, 0, -1, -2, -3} << "[ 3.00 Marriage, 1.00 Special, 2.00 Study ]";
        QTest::newRow("bereavement and other") << QList<double>{0, 0, 0, 0, 0, 0, -8, 0, 0, -0.5}
                                               << "[ 8.00 Bereavement, 0.50 Other ]";
    }
    void leaveText()
    {
        QFETCH(QList<double>, stored);
        QFETCH(QString, text);
        Amounts a{};
        for (int i = 0; i < stored.size(); ++i)
            a[std::size_t(i)] = stored[i];
        QCOMPARE(reports::leave::leaveText(a), text);
    }

    void balancesAndOnLeave_data() { TestDatabases::addBackendRows(); }
    void balancesAndOnLeave()
    {
        QFETCH(db::Backend, backend);
        auto d = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        auto emp = [&](int n, const QVariant& dot) {
            d->exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, DOE, DOT, DepId) "
                                   "values (?, 'I', ?, 'Vella', 'Active', 'M', 'N', ?, ?, 1)"),
                    {n, QStringLiteral("E%1").arg(n), QVariant::fromValue(QDate(2020, 1, 1)), dot});
        };
        emp(1, QVariant());
        emp(2, QVariant::fromValue(QDate(2025, 6, 30)));  // left mid-year
        auto row = [&](int n, const char* oper, const QDate& date, double vac, double sick) {
            d->exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, Vac, Sick) values (?, ?, ?, ?, ?)"),
                    {n, QString::fromLatin1(oper), QVariant::fromValue(date), vac, sick});
        };
        row(1, "ENT", QDate(2024, 12, 31), 10, 0);  // brought forward
        row(1, "ENT", QDate(2025, 1, 1), 40, 16);
        row(1, "APP", QDate(2025, 3, 4), -8, -4);
        row(2, "ENT", QDate(2025, 1, 1), 20, 0);
        row(2, "RST", QDate(2025, 3, 4), -20, 0);
        const QDate from(2025, 1, 1), to(2025, 12, 31);

        const auto current = loadLeaveBalances(*d, from, to, -1, false, QDate(2025, 12, 1));
        QCOMPARE(int(current.size()), 1);
        QCOMPARE(current[0].balance[0], 42.0);
        QCOMPARE(current[0].available[0], 50.0);  // 10 b/f + 40 entitled
        QCOMPARE(current[0].available[1], 16.0);
        QCOMPARE(int(loadLeaveBalances(*d, from, to, -1, true, QDate(2025, 12, 1)).size()), 2);
        QVERIFY(loadLeaveBalances(*d, from, to, 9, true, QDate(2025, 12, 1)).empty());

        const QStringList balances = pageTexts(buildLeaveBalancesReport(
            QStringLiteral("Demo Ltd"), current, from, to, QStringLiteral(" [All Departments]"), to));
        QVERIFY(balances.contains(QStringLiteral("As At 31/12/2025 [All Departments]")));
        QVERIFY(balances.contains(QStringLiteral("* (grey) Available: the balance brought forward to 01/01/2025 plus the "
                                                 "entitlement, before the leave taken between 01/01/2025 and 31/12/2025.")));

        // Entitlements and resets are not leave.
        const auto onLeave = loadOnLeave(*d, from, to);
        QCOMPARE(int(onLeave.size()), 1);
        const QStringList texts = pageTexts(buildOnLeaveByDateReport(QStringLiteral("Demo Ltd"), onLeave, from, to, to));
        QVERIFY(texts.contains(QStringLiteral("Employees having Leave on 04/03/2025")));
        QVERIFY(texts.contains(QStringLiteral("[ 8.00 Vacation, 4.00 Sick ]")));
        QVERIFY(texts.contains(QStringLiteral("Number of Employees having Leave on 04/03/2025 : 1")));
        QVERIFY(texts.contains(QStringLiteral("*** End Of Report ***")));
    }

    // Leave taken: every row that is not an entitlement, dated in the
    // period (both ends included), for the department chosen.
    void leaveTaken_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("department");
        QTest::addColumn<QList<int>>("employees");
        QTest::addColumn<QList<double>>("vacation");  // taken, per employee listed
        for (const auto& [n, b] : backends()) {
            QTest::newRow((n + " whole year, all").constData()) << b << QDate(2025, 1, 1) << QDate(2025, 12, 31) << -1
                                                  << QList<int>{1, 2, 3} << QList<double>{12, 20, 3};
            // The rows dated 04/03 (on From) and 10/03 (on To) count; 03/03 and 11/03 do not.
            QTest::newRow((n + " edges").constData()) << b << QDate(2025, 3, 4) << QDate(2025, 3, 10) << -1 << QList<int>{1, 3}
                                        << QList<double>{8, 3};
            QTest::newRow((n + " Sales").constData()) << b << QDate(2025, 1, 1) << QDate(2025, 12, 31) << 1 << QList<int>{1, 2}
                                        << QList<double>{12, 20};
            QTest::newRow((n + " Works").constData()) << b << QDate(2025, 1, 1) << QDate(2025, 12, 31) << 2 << QList<int>{3}
                                        << QList<double>{3};
            QTest::newRow((n + " nothing").constData()) << b << QDate(2026, 1, 1) << QDate(2026, 12, 31) << -1 << QList<int>{}
                                          << QList<double>{};
        }
    }
    void leaveTaken()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, department);
        QFETCH(QList<int>, employees);
        QFETCH(QList<double>, vacation);
        auto d = smallCompany(m_dbs, backend);
        addRow(*d, 1, "ENT", QDate(2025, 1, 1), vacSick(40, 16));  // entitlements are not leave taken
        addRow(*d, 1, "APP", QDate(2025, 3, 3), vacSick(-4, 0));
        addRow(*d, 1, "APP", QDate(2025, 3, 4), vacSick(-8, -4));
        addRow(*d, 1, "APP", QDate(2025, 3, 11), vacSick(0, -2));
        addRow(*d, 2, "RST", QDate(2025, 12, 31), vacSick(-20, 0));  // a reset adds the balance it cleared
        addRow(*d, 3, "APP", QDate(2025, 3, 10), vacSick(-3, 0));
        const auto lines = reports::leave::loadLeaveTaken(*d, from, to, department);
        QList<int> listed;
        QList<double> taken;
        for (const TakenLine& l : lines) {
            listed << l.empNo;
            taken << l.taken[0];
        }
        QCOMPARE(listed, employees);
        QCOMPARE(taken, vacation);
    }

    void leaveTakenPages_data() { TestDatabases::addBackendRows(); }
    void leaveTakenPages()
    {
        QFETCH(db::Backend, backend);
        auto d = smallCompany(m_dbs, backend);
        addRow(*d, 1, "APP", QDate(2025, 3, 4), vacSick(-8, -4));
        addRow(*d, 2, "APP", QDate(2025, 3, 5), vacSick(-2, 0));
        addRow(*d, 3, "APP", QDate(2025, 3, 6), vacSick(-1.5, -1));
        const QDate from(2025, 1, 1), to(2025, 12, 31);
        const auto lines = loadLeaveTaken(*d, from, to, -1);
        const Amounts grand = totalTaken(lines);
        QCOMPARE(grand[0], 11.5);
        QCOMPARE(grand[1], 5.0);
        QCOMPARE(departmentSuffix(*d, 2), QStringLiteral(" [Department: Works]"));
        const QStringList texts = pageTexts(
            buildLeaveTakenReport(QStringLiteral("Demo Ltd"), lines, from, to, departmentSuffix(*d, -1), to));
        QVERIFY(texts.contains(QStringLiteral("From 01/01/2025 To 31/12/2025 [All Departments]")));
        QVERIFY(texts.contains(QStringLiteral("Department: Sales")));
        QVERIFY(texts.contains(QStringLiteral("Department: Works")));
        QVERIFY(texts.contains(QStringLiteral("Grand Totals")));
        // Sales' footer sums its two employees: 10.00 vacation; the grand total 11.50.
        QVERIFY(texts.contains(QStringLiteral("10.00")));
        QVERIFY(texts.contains(QStringLiteral("11.50")));
        QVERIFY(texts.indexOf(QStringLiteral("Department: Sales")) < texts.indexOf(QStringLiteral("Department: Works")));
    }

    void negativeBalanceText_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("text");
        QTest::newRow("positive") << 5.0 << "-";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("negative") << -2.5 << "-2.50";
    }
    void negativeBalanceText()
    {
        QFETCH(double, balance);
        QFETCH(QString, text);
        QCOMPARE(reports::leave::negativeBalanceText(balance), text);
    }

    // Who is listed: at least one of vacation, sick and half-sick below 0
    // up to To, employed in To's year, in the department chosen.
    void negativeBalances_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("department");
        QTest::addColumn<QList<int>>("employees");
        for (const auto& [n, b] : backends()) {
            QTest::newRow((n + " year end").constData()) << b << QDate(2025, 12, 31) << -1 << QList<int>{1, 3};
            // Before Anna's leave of 01/06 only Rita's half-sick is negative.
            QTest::newRow((n + " May").constData()) << b << QDate(2025, 5, 31) << -1 << QList<int>{1};
            QTest::newRow((n + " Works").constData()) << b << QDate(2025, 12, 31) << 2 << QList<int>{3};
            // Paul left in 2024: listed for 2024 only.
            QTest::newRow((n + " 2024").constData()) << b << QDate(2024, 12, 31) << -1 << QList<int>{4};
        }
    }
    void negativeBalances()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QDate, to);
        QFETCH(int, department);
        QFETCH(QList<int>, employees);
        auto d = smallCompany(m_dbs, backend);
        addRow(*d, 1, "ENT", QDate(2025, 1, 1), vacSick(40, 16));
        addRow(*d, 1, "APP", QDate(2025, 2, 1), vacSick(0, 0, -4));  // only half-sick below 0
        addRow(*d, 2, "ENT", QDate(2025, 1, 1), vacSick(8, 0));
        addRow(*d, 2, "APP", QDate(2025, 2, 1), vacSick(-8, 0));  // exactly 0 is not negative
        addRow(*d, 3, "APP", QDate(2025, 6, 1), vacSick(-0.5, 0));
        addRow(*d, 4, "APP", QDate(2024, 6, 1), vacSick(-1, 0));
        const auto lines = loadNegativeBalances(*d, to, department);
        QList<int> listed;
        for (const NegativeLine& l : lines)
            listed << l.empNo;
        QCOMPARE(listed, employees);
        if (to == QDate(2025, 12, 31) && department == -1) {
            const QStringList texts = pageTexts(
                buildNegativeBalancesReport(QStringLiteral("Demo Ltd"), lines, to, departmentSuffix(*d, -1), to));
            QVERIFY(texts.contains(QStringLiteral("As At 31/12/2025 [All Departments]")));
            // Rita: vacation 40 and sick 16 show "-", half-sick -4.00.
            // Anna: vacation -0.50, sick and half-sick 0.00 (not above 0).
            QCOMPARE(texts.count(QStringLiteral("-")), 2);
            QVERIFY(texts.contains(QStringLiteral("-4.00")));
            QVERIFY(texts.contains(QStringLiteral("-0.50")));
        }
    }

    void onLeaveByEmployee_data() { TestDatabases::addBackendRows(); }
    void onLeaveByEmployee()
    {
        QFETCH(db::Backend, backend);
        auto d = smallCompany(m_dbs, backend);
        addRow(*d, 3, "APP", QDate(2025, 3, 5), vacSick(-8, 0));
        addRow(*d, 1, "APP", QDate(2025, 3, 6), vacSick(0, -4));
        addRow(*d, 3, "APP", QDate(2025, 3, 4), vacSick(-4, 0));
        addRow(*d, 3, "ENT", QDate(2025, 3, 4), vacSick(10, 0));
        const QDate from(2025, 3, 1), to(2025, 3, 31);
        const auto lines = loadOnLeaveByEmployee(*d, from, to);
        QCOMPARE(int(lines.size()), 3);
        QCOMPARE(lines[0].empNo, 1);
        QCOMPARE(lines[1].date, QDate(2025, 3, 4));  // Anna's rows in date order
        QCOMPARE(lines[2].date, QDate(2025, 3, 5));
        const QStringList texts =
            pageTexts(buildOnLeaveByEmployeeReport(QStringLiteral("Demo Ltd"), lines, from, to, to));
        QVERIFY(texts.contains(QStringLiteral("Who is on leave ? - Report grouped by Employee")));
        QVERIFY(texts.contains(QStringLiteral("Number of Leave Days for Rita Vella : 1")));
        QVERIFY(texts.contains(QStringLiteral("Number of Leave Days for Anna Vella : 2")));
        QVERIFY(texts.contains(QStringLiteral("[ 4.00 Vacation ]")));
        QVERIFY(texts.contains(QStringLiteral("*** End Of Report ***")));
        QVERIFY(loadOnLeaveByEmployee(*d, QDate(2025, 4, 1), QDate(2025, 4, 30)).empty());
    }
};

QTEST_MAIN(TestLeaveReports)
#include "tst_leave_reports.moc"
