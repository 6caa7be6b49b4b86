// The ledger's rules that need no database: signs on posting and on
// display, the period's edges and the move of To into From's year.
#include "leave/Ledger.h"
#include "leave/PublicHolidays.h"
#include "leave/Reset.h"

#include <QSet>
#include <QTest>

#include <algorithm>

using namespace lark::leave;

class TestLeaveRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Malta's fourteen holidays; Good Friday from Easter (2019's list of the
    // year gives Friday 19 April).
    void malteseHolidays_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("goodFriday");
        QTest::newRow("2019") << 2019 << QDate(2019, 4, 19);
        QTest::newRow("2024, Easter in March") << 2024 << QDate(2024, 3, 29);
        QTest::newRow("2025") << 2025 << QDate(2025, 4, 18);
        QTest::newRow("2026") << 2026 << QDate(2026, 4, 3);
    }
    void malteseHolidays()
    {
        QFETCH(int, year);
        QFETCH(QDate, goodFriday);
        const std::vector<PublicHoliday> days = maltesePublicHolidays(year);
        QCOMPARE(int(days.size()), 14);
        QSet<QDate> dates;
        for (const PublicHoliday& h : days) {
            QCOMPARE(h.date.year(), year);
            dates.insert(h.date);
        }
        QCOMPARE(dates.size(), 14);
        QVERIFY(std::is_sorted(days.begin(), days.end(),
                               [](const PublicHoliday& a, const PublicHoliday& b) { return a.date < b.date; }));
        QVERIFY(dates.contains(goodFriday));
        QCOMPARE(goodFriday.dayOfWeek(), 5);
        for (const QDate& fixed : {QDate(year, 3, 31), QDate(year, 6, 7), QDate(year, 9, 21), QDate(year, 12, 13)})
            QVERIFY(dates.contains(fixed));
    }

    void signs_data()
    {
        QTest::addColumn<QString>("oper");
        QTest::addColumn<double>("typed");
        QTest::addColumn<QString>("storedOp");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("APP typed +8") << "APP" << 8.0 << "APP" << -8.0 << "8.00";
        QTest::newRow("APP typed -8") << "APP" << -8.0 << "APP" << -8.0 << "8.00";
        QTest::newRow("ENT typed -2") << "ENT" << -2.0 << "ENT" << -2.0 << "-2.00";
        QTest::newRow("ENT typed +24") << "ENT" << 24.0 << "ENT" << 24.0 << "24.00";
        QTest::newRow("no type is APP") << "" << 4.0 << "APP" << -4.0 << "4.00";
        QTest::newRow("lower case app") << "app" << 1.5 << "APP" << -1.5 << "1.50";
        // A reset of a negative balance carries a positive amount: posting it
        // again (lock, unlock) must not turn it round.
        QTest::newRow("RST positive kept") << "RST" << 3.0 << "RST" << 3.0 << "-3.00";
        QTest::newRow("RST negative kept") << "RST" << -5.0 << "RST" << -5.0 << "5.00";
        QTest::newRow("rounded to four places") << "ENT" << 1.23456 << "ENT" << 1.2346 << "1.23";
    }
    void signs()
    {
        QFETCH(QString, oper);
        QFETCH(double, typed);
        QFETCH(QString, storedOp);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        Amounts a{};
        a[0] = typed;
        a[9] = typed;
        QCOMPARE(storedOper(oper), storedOp);
        const Amounts s = storedAmounts(oper, a);
        QCOMPARE(s[0], stored);
        QCOMPARE(s[9], stored);
        QCOMPARE(s[1], 0.0);
        QCOMPARE(formatAmount(shownAmounts(storedOp, s)[0]), shown);
        // Posting a stored row again changes nothing.
        QCOMPARE(storedAmounts(storedOp, s), s);
    }

    void periodEdges_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("on From") << QDate(2025, 3, 1) << true;
        QTest::newRow("on To") << QDate(2025, 3, 31) << true;
        QTest::newRow("day before From") << QDate(2025, 2, 28) << false;
        QTest::newRow("day after To") << QDate(2025, 4, 1) << false;
        QTest::newRow("no date") << QDate() << false;
    }
    void periodEdges()
    {
        QFETCH(QDate, date);
        QFETCH(bool, allowed);
        QCOMPARE(postingDateAllowed(date, QDate(2025, 3, 1), QDate(2025, 3, 31)), allowed);
    }

    void toIntoFromYear_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QDate>("moved");
        QTest::newRow("same year stays") << QDate(2025, 1, 1) << QDate(2025, 12, 31) << QDate(2025, 12, 31);
        QTest::newRow("next year moves back") << QDate(2025, 1, 1) << QDate(2026, 3, 15) << QDate(2025, 3, 15);
        QTest::newRow("earlier year moves on") << QDate(2025, 6, 1) << QDate(2024, 12, 31) << QDate(2025, 12, 31);
        QTest::newRow("29 February into a common year") << QDate(2025, 1, 1) << QDate(2024, 2, 29) << QDate(2025, 2, 28);
        QTest::newRow("29 February into a leap year") << QDate(2028, 1, 1) << QDate(2027, 2, 28) << QDate(2028, 2, 28);
        QTest::newRow("29 February stays in its year") << QDate(2028, 1, 1) << QDate(2028, 2, 29) << QDate(2028, 2, 29);
    }
    void toIntoFromYear()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QDate, moved);
        QCOMPARE(toDateInYearOf(from, to), moved);
    }

    void resetRows_data()
    {
        QTest::addColumn<double>("vacBalance");
        QTest::addColumn<double>("sickBalance");
        QTest::addColumn<bool>("resetVacation");
        QTest::addColumn<double>("vacRow");
        QTest::addColumn<double>("sickRow");
        QTest::newRow("all, positive") << 40.0 << 16.0 << true << -40.0 << -16.0;
        QTest::newRow("vacation kept") << 40.0 << 16.0 << false << 0.0 << -16.0;
        QTest::newRow("negative balances") << -8.0 << -4.5 << true << 8.0 << 4.5;
        QTest::newRow("zero") << 0.0 << 0.0 << true << 0.0 << 0.0;
    }
    void resetRows()
    {
        QFETCH(double, vacBalance);
        QFETCH(double, sickBalance);
        QFETCH(bool, resetVacation);
        QFETCH(double, vacRow);
        QFETCH(double, sickRow);
        Amounts b{};
        b[0] = vacBalance;
        b[1] = sickBalance;
        const Posting p = resetRow(7, QDate(2025, 12, 31), b, resetVacation);
        QCOMPARE(p.oper, QStringLiteral("RST"));
        QCOMPARE(p.amounts[0], vacRow);
        QCOMPARE(p.amounts[1], sickRow);
        QVERIFY(!p.locked && !p.thirdParty);
    }

    void texts()
    {
        QCOMPARE(resetWarnings(false, QDate(2025, 12, 31)),
                 QStringList{"This option will reset leave balances (EXCEPT VACATION LEAVE BALANCES) to 0(ZERO) as "
                             "on 31/12/2025\r\rAre You Sure ?"});
        Posting outside;
        outside.extId = 12;
        QCOMPARE(deleteQuestions(outside, true),
                 QStringList{"This Option will permanently DELETE the current leave record !\r\rLeave Record is "
                             "originating from an External Application. It is not recommended to Delete from LARK "
                             "!\r\rAre You Sure ?"});
        QCOMPARE(deleteQuestions(outside, false).size(), 1);
        QCOMPARE(deleteQuestions(Posting{}, true).size(), 1);
        QCOMPARE(deleteQuestions(Posting{}, false).size(), 0);
        QCOMPARE(leaveTypeIndex(QStringLiteral("bereavement")), std::optional<int>(6));
        QCOMPARE(leaveTypeIndex(QStringLiteral("bereavment")), std::optional<int>(6));  // as once spelled
        QCOMPARE(leaveTypeIndex(QStringLiteral("Marriage")), std::optional<int>(5));
        QCOMPARE(leaveTypeIndex(QStringLiteral("HalfSick")), std::optional<int>(2));
        QCOMPARE(leaveTypeIndex(QStringLiteral("Holiday")), std::optional<int>());
    }
};

QTEST_GUILESS_MAIN(TestLeaveRules)
#include "tst_leave_rules.moc"
