#include "core/Format.h"
#include "core/Money.h"
#include "support/MoneyLiteral.h"

#include <QTest>

using lark::Money;
using lark::test::m;

Q_DECLARE_METATYPE(Money)

class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("plain") << "1234.56" << true << qint64(12345600);
        QTest::newRow("four places") << "0.0001" << true << qint64(1);
        QTest::newRow("negative") << "-2.567" << true << qint64(-25670);
        QTest::newRow("plus, spaces") << "  +7 " << true << qint64(70000);
        QTest::newRow("grouping") << "1,234,567.5" << true << qint64(12345675000);
        QTest::newRow("point only fraction") << ".5" << true << qint64(5000);
        QTest::newRow("trailing point") << "5." << true << qint64(50000);
        QTest::newRow("extra zeros exact") << "1.230000" << true << qint64(12300);
        QTest::newRow("fifth decimal") << "1.00001" << false << qint64(0);
        QTest::newRow("bad grouping") << "12,34" << false << qint64(0);
        QTest::newRow("grouping too long") << "1234,567" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("double point") << "1.2.3" << false << qint64(0);
        QTest::newRow("largest") << "922337203685477.5807" << true << qint64(INT64_MAX);
        QTest::newRow("smallest") << "-922337203685477.5807" << true << qint64(-INT64_MAX);
        QTest::newRow("over the top") << "922337203685477.5808" << false << qint64(0);
        QTest::newRow("far over") << "99999999999999999999999" << false << qint64(0);
        QTest::newRow("arabic digits") << "\u0661" << false << qint64(0);
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, raw);
        auto v = Money::parse(text);
        QCOMPARE(v.has_value(), ok);
        if (ok)
            QCOMPARE(v->raw(), raw);
    }

    void format_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<int>("places");
        QTest::addColumn<QString>("text");
        QTest::newRow("cents") << qint64(12345600) << 2 << "1234.56";
        QTest::newRow("four") << qint64(1) << 4 << "0.0001";
        QTest::newRow("half up shown") << qint64(25650) << 2 << "2.57";
        QTest::newRow("negative half shown") << qint64(-25650) << 2 << "-2.57";
        QTest::newRow("negative to zero") << qint64(-40) << 2 << "0.00";
        QTest::newRow("units") << qint64(105000) << 0 << "11";
        QTest::newRow("max") << qint64(INT64_MAX) << 4 << "922337203685477.5807";
        QTest::newRow("min") << qint64(-INT64_MAX) << 4 << "-922337203685477.5807";
    }
    void format()
    {
        QFETCH(qint64, raw);
        QFETCH(int, places);
        QFETCH(QString, text);
        QCOMPARE(Money::fromRaw(raw).toString(places), text);
    }

    void roundTripText()
    {
        for (const char* t : {"0.0000", "1.0001", "-0.0001", "123456789.1234", "-922337203685477.5807"}) {
            const QString text = QString::fromLatin1(t);
            QCOMPARE(Money::parse(text)->toString(4), text);
        }
    }

    void grouping()
    {
        QCOMPARE(lark::Format::amount(m("1234567.891"), 2, true), QStringLiteral("1,234,567.89"));
        QCOMPARE(lark::Format::amount(m("-123456"), 2, true), QStringLiteral("-123,456.00"));
        QCOMPARE(lark::Format::amount(m("999"), 0, true), QStringLiteral("999"));
    }

    void roundCents_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("2.565") << "2.565" << "2.57";
        QTest::newRow("2.5649") << "2.5649" << "2.56";
        QTest::newRow("-2.567") << "-2.567" << "-2.56";
        QTest::newRow("-2.565") << "-2.565" << "-2.56";
        QTest::newRow("-0.005") << "-0.005" << "0.00";
        QTest::newRow("0.005") << "0.005" << "0.01";
        QTest::newRow("just below 32-bit cents") << "21474836.475" << "21474836.48";
        QTest::newRow("above 32-bit cents") << "21474836.485" << "21474836.49";
        QTest::newRow("far above") << "98765432109.8765" << "98765432109.88";
        QTest::newRow("huge negative") << "-98765432109.8765" << "-98765432109.87";
    }
    void roundCents()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(Money::parse(in)->roundCents().toString(2), out);
        QCOMPARE(Money::parse(in)->roundCents().raw() % 100, qint64(0));
    }

    void roundUnits_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("10.5") << "10.5" << "11";
        QTest::newRow("10.4999") << "10.4999" << "10";
        QTest::newRow("-10.7") << "-10.7" << "-10";
        QTest::newRow("-10.5") << "-10.5" << "-10";
        QTest::newRow("0.5") << "0.5" << "1";
        QTest::newRow("large") << "3000000000.5" << "3000000001";
    }
    void roundUnits()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(Money::parse(in)->roundUnits().toString(0), out);
        QCOMPARE(Money::parse(in)->toUnits(), out.toLongLong());
    }

    void products_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("product");
        // 0.0001 x 0.5 = 0.00005: half-to-even gives 0.0000, 0.0003 x 0.5 -> 0.0002
        QTest::newRow("half to even down") << "0.0001" << "0.5" << "0.0000";
        QTest::newRow("half to even up") << "0.0003" << "0.5" << "0.0002";
        QTest::newRow("negative half") << "-0.0003" << "0.5" << "-0.0002";
        QTest::newRow("rate") << "1234.56" << "0.4293" << "529.9966";
        QTest::newRow("exact") << "12.5" << "8" << "100.0000";
        QTest::newRow("large times small") << "900000000000.0000" << "0.0001" << "90000000.0000";
    }
    void products()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(QString, product);
        QCOMPARE(Money::parse(a)->mul(*Money::parse(b)).toString(4), product);
    }

    void quotients()
    {
        QCOMPARE(m("1").div(m("3")).toString(4), QStringLiteral("0.3333"));
        QCOMPARE(m("2").div(m("3")).toString(4), QStringLiteral("0.6667"));
        QCOMPARE(m("0.0001").div(2).toString(4), QStringLiteral("0.0000"));  // 0.00005 -> even
        QCOMPARE(m("0.0003").div(2).toString(4), QStringLiteral("0.0002"));  // 0.00015 -> even
        QCOMPARE(m("100").div(m("0.4293")).toString(4), QStringLiteral("232.9373"));
        QCOMPARE(m("1000").mulDiv(7, 30).toString(4), QStringLiteral("233.3333"));
        QCOMPARE(m("-1000").mulDiv(7, 30).toString(4), QStringLiteral("-233.3333"));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, m("1").div(Money()));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, m("1").div(0));
        QVERIFY_THROWS_EXCEPTION(std::domain_error, m("1").mulDiv(1, 0));
    }

    void overflowThrows()
    {
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::max() + Money::fromRaw(1));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::min() - Money::fromRaw(1));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::max().mul(2));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::max().mul(m("1.0001")));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, Money::fromUnits(INT64_MAX / 100));
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, -Money::fromRaw(INT64_MIN));
        // The extremes themselves are fine and negate safely.
        QCOMPARE((-Money::max()).raw(), -INT64_MAX);
        QCOMPARE(Money::max().mul(m("1")), Money::max());
        QCOMPARE((Money::max() - Money::max()).raw(), qint64(0));
    }

    void sumOfSmallestIsExact()
    {
        Money sum;
        for (int i = 0; i < 10000; ++i)
            sum += Money::fromRaw(1);
        QCOMPARE(sum, Money::fromUnits(1));
    }

    void comparison()
    {
        QVERIFY(m("-0.0001") < Money());
        QVERIFY(m("1.5") > m("1.4999"));
        QCOMPARE(m("2.50"), m("2.5"));
        QCOMPARE(Money::fromCents(-256), m("-2.56"));
    }
};

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
