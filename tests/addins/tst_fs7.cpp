// The FS7: the year's statements against the stored monthly returns.
#include "addins/fs7/Fs7Reconciliation.h"
#include "database/SchemaManager.h"
#include "support/MoneyLiteral.h"
#include "support/TestDatabases.h"

#include <QTest>

using namespace lark;
using namespace lark::fs7;
using lark::test::TestDatabases;
using lark::test::m;

class TestFs7 : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;

private Q_SLOTS:
    void floorOfUnits_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("floor");
        QTest::newRow("positive fraction") << "10.99" << "10.00";
        QTest::newRow("whole") << "10" << "10.00";
        QTest::newRow("negative fraction goes down") << "-10.01" << "-11.00";
    }
    void floorOfUnits()
    {
        QFETCH(QString, amount);
        QFETCH(QString, floor);
        QCOMPARE(floorUnits(*Money::parse(amount)).toString(2), floor);
    }

    void reconcilesTheYear_data() { TestDatabases::addBackendRows(); }
    void reconcilesTheYear()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        auto v = [](const char* t) { return db::moneyValue(m(t)); };
        db->exec("insert into tblfs3 (EmpNo, RYear, Status, GrossFT, GrossPT, Totfbv, Taxft, Taxpt, Atax) values "
                 "(1, 2026, 'Single', ?, ?, ?, ?, ?, ?), (2, 2026, 'Single', ?, 0, 0, ?, 0, 0), "
                 "(3, 2025, 'Single', ?, 0, 0, ?, 0, 0)",
                 {v("1000.75"), v("200"), v("30.5"), v("150"), v("20"), v("5"), v("500"), v("40"), v("9999"),
                  v("999")});
        const int id1 = db->scalar("select Id from tblfs3 where EmpNo = 1").toInt();
        db->exec("insert into tblfs3ss (Fs3id, Empni, Employerni) values (?, ?, ?)", {id1, v("52.10"), v("52.10")});
        db->exec("insert into tblfs5 (Yr, Mt, TotalTax, NI, TotNiTax, Recno) values "
                 "(2026, 1, ?, ?, ?, 'R1'), (2026, 2, ?, ?, ?, 'R2'), (2025, 3, ?, ?, ?, 'X')",
                 {v("100"), v("50"), v("150"), v("110"), v("50"), v("160"), v("1"), v("1"), v("2")});
        const Fs7Figures f = reconcile(*db, 2026);
        QCOMPARE(f.csvLines(), (QStringList{"B1,2", "C1,1500.00", "C2,200.00", "C3,30.00", "C4,1730.00",
                                            "D1,190.00", "D2,20.00", "D3,5.00", "D4,215.00", "E1,104.20",
                                            "Paid,310.00", "Due,319.20", "Difference,-9.20"}));
        QCOMPARE(f.taxDifference(), m("-5"));
        QCOMPARE(f.niDifference(), m("-4.20"));
        QVERIFY(f.months[0].stored);
        QCOMPARE(f.months[1].receiptNo, QStringLiteral("R2"));
        QVERIFY(!f.months[2].stored);  // never compiled: empty and nothing
        QVERIFY(f.months[2].tax.isZero());
    }
};

QTEST_GUILESS_MAIN(TestFs7)
#include "tst_fs7.moc"
