// The leave reports: the leave text of a row, and what the balances and
// who-is-on-leave reports put on their pages for a small ledger.
#include "database/SchemaManager.h"
#include "reports/leave/LeaveReports.h"
#include "support/TestDatabases.h"

#include <QTest>

using namespace lark;
using namespace lark::reports::leave;
using lark::test::TestDatabases;

namespace {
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
        QTest::newRow("order") << QList<double>{0, 0, 0, -1, -2, -3} << "[ 3.00 Marraige, 1.00 Special, 2.00 Study ]";
        QTest::newRow("bereavement and other") << QList<double>{0, 0, 0, 0, 0, 0, -8, 0, 0, -0.5}
                                               << "[ 8.00 Bereavment, 0.50 Other ]";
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
        QVERIFY(balances.contains(QStringLiteral("** Entitlement between 01/01/2025 and 31/12/2025")));

        // Entitlements and resets are not leave.
        const auto onLeave = loadOnLeave(*d, from, to);
        QCOMPARE(int(onLeave.size()), 1);
        const QStringList texts = pageTexts(buildOnLeaveByDateReport(QStringLiteral("Demo Ltd"), onLeave, from, to, to));
        QVERIFY(texts.contains(QStringLiteral("Employees having Leave on 04/03/2025")));
        QVERIFY(texts.contains(QStringLiteral("[ 8.00 Vacation, 4.00 Sick ]")));
        QVERIFY(texts.contains(QStringLiteral("Number of Employees having Leave on 04/03/2025 : 1")));
        QVERIFY(texts.contains(QStringLiteral("*** End Of Report ***")));
    }
};

QTEST_MAIN(TestLeaveReports)
#include "tst_leave_reports.moc"
