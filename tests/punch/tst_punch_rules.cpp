// The punch card's rules without a database: time and hours rounding, one
// row's processing (spans over midnight, night shifts), pairing clockings,
// the 31-day limit and the expected hours of a run.
#include "punch/PunchRules.h"

#include <QTest>

#include <cmath>

using namespace lark::punch;

class TestPunchRules : public QObject {
    Q_OBJECT
private slots:
    void timeRounding_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("rounded");
        QTest::newRow("nearest 15 down") << kNearest << 15 << "08:07" << "08:00";
        QTest::newRow("nearest 15 up") << kNearest << 15 << "08:08" << "08:15";
        QTest::newRow("nearest 10 half up") << kNearest << 10 << "08:05" << "08:10";
        QTest::newRow("next 1 unchanged") << kNext << 1 << "08:07" << "08:07";
        QTest::newRow("next 15 up") << kNext << 15 << "08:01" << "08:15";
        QTest::newRow("next 15 on step") << kNext << 15 << "08:15" << "08:15";
        QTest::newRow("previous 15") << kPrevious << 15 << "08:14" << "08:00";
        QTest::newRow("step 0 as 1") << kNearest << 0 << "08:07" << "08:07";
        QTest::newRow("next past midnight shows 00:00") << kNext << 15 << "23:53" << "00:00";
    }
    void timeRounding()
    {
        QFETCH(QString, mode);
        QFETCH(int, step);
        QFETCH(QString, time);
        QFETCH(QString, rounded);
        QCOMPARE(formatTime(roundTime(mode, step, parseTime(time).value())), rounded);
    }

    void hoursRounding_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("step");
        QTest::addColumn<double>("hours");
        QTest::addColumn<double>("rounded");
        QTest::newRow("nearest minute") << kNearest << 1 << 7.9997 << 8.0;
        QTest::newRow("nearest quarter down") << kNearest << 15 << 8.12 << 8.0;
        QTest::newRow("nearest quarter half up") << kNearest << 15 << 8.125 << 8.25;
        QTest::newRow("previous quarter") << kPrevious << 15 << 8.49 << 8.25;
        QTest::newRow("next quarter") << kNext << 15 << 8.01 << 8.25;
        QTest::newRow("next on the step") << kNext << 30 << 7.5 << 7.5;
        QTest::newRow("step 0 as a minute") << kNearest << 0 << 1.0083 << 1.0;
        QTest::newRow("unknown mode") << "Whatever" << 15 << 8.0 << 0.0;
    }
    void hoursRounding()
    {
        QFETCH(QString, mode);
        QFETCH(int, step);
        QFETCH(double, hours);
        QFETCH(double, rounded);
        QCOMPARE(roundHours(mode, step, hours), rounded);
    }

    // One row through processing, rounded to the minute (Nearest, 1).
    void processing_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::addColumn<bool>("nights");
        QTest::addColumn<int>("hoursStep");
        QTest::addColumn<double>("before");  // the row's hours before
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("rndIn");
        QTest::addColumn<QString>("rndOut");
        QTest::newRow("day span") << kTiming << "08:00" << "12:30" << false << 1 << 0.0 << 4.5 << "08:00" << "12:30";
        QTest::newRow("to midnight, minute") << kTiming << "16:00" << "00:00" << false << 1 << 0.0 << 8.0 << "16:00"
                                             << "00:00";
        QTest::newRow("lone night IN") << kTiming << "22:00" << "" << true << 1 << 0.0 << 2.0 << "22:00" << "00:00";
        QTest::newRow("lone morning OUT") << kTiming << "" << "06:00" << true << 1 << 0.0 << 6.0 << "00:00" << "06:00";
        QTest::newRow("lone IN without nights") << kTiming << "22:00" << "" << false << 1 << 5.0 << 0.0 << "22:00" << "";
        QTest::newRow("empty timing row") << kTiming << "" << "" << true << 1 << 3.0 << 0.0 << "" << "";
        QTest::newRow("both at midnight") << kTiming << "00:00" << "00:00" << false << 1 << 0.0 << 0.0 << "00:00"
                                          << "00:00";
        QTest::newRow("away keeps its hours") << kAway << "" << "" << false << 1 << 4.0 << 4.0 << "" << "";
        QTest::newRow("away of eight hours") << kAway << "00:00" << "08:00" << false << 1 << 0.0 << 8.0 << "00:00"
                                             << "08:00";
    }
    void processing()
    {
        QFETCH(QString, type);
        QFETCH(QString, in);
        QFETCH(QString, out);
        QFETCH(bool, nights);
        QFETCH(int, hoursStep);
        QFETCH(double, before);
        QFETCH(double, hours);
        QFETCH(QString, rndIn);
        QFETCH(QString, rndOut);
        Rounding r;
        r.nights = nights;
        r.hoursStep = hoursStep;
        std::vector<PunchRow> rows(1);
        rows[0].type = type;
        rows[0].timeIn = in;
        rows[0].timeOut = out;
        rows[0].hours = before;
        processCard(rows, r);
        QCOMPARE(rows[0].hours, hours);
        QCOMPARE(rows[0].rndTimeIn, rndIn);
        QCOMPARE(rows[0].rndTimeOut, rndOut);
    }

    // Before hours rounding a span to midnight ends at 23:59:59.
    void spanToMidnight()
    {
        PunchRow row;
        row.timeIn = QStringLiteral("16:00");
        row.timeOut = QStringLiteral("00:00");
        QCOMPARE(spanHours(row, Rounding()), std::optional<double>(7.9997));
    }

    // A hand-typed rounded time wins over the raw one.
    void roundedTimeTypedByHand()
    {
        PunchRow row;
        row.timeIn = QStringLiteral("07:52");
        row.rndTimeIn = QStringLiteral("07:30");
        row.timeOut = QStringLiteral("12:00");
        Rounding r;
        r.hoursStep = 1;
        processRow(row, r);
        QCOMPARE(row.hours, 4.5);
    }

    void pairing_data()
    {
        QTest::addColumn<QStringList>("clockings");  // "d hh:nn IN|OUT desc", d = day of the month
        QTest::addColumn<QStringList>("rows");       // "d in-out type"
        QTest::newRow("a day's two spans")
            << QStringList{"1 08:00 IN normal", "1 12:00 OUT normal", "1 13:00 IN normal", "1 17:00 OUT normal"}
            << QStringList{"1 08:00-12:00 Timing", "1 13:00-17:00 Timing"};
        QTest::newRow("OUT before any IN dropped")
            << QStringList{"1 06:00 OUT normal", "1 08:00 IN normal", "1 12:00 OUT normal"}
            << QStringList{"1 08:00-12:00 Timing"};
        QTest::newRow("night shift: OUT on the next date")
            << QStringList{"1 22:00 IN normal", "2 06:00 OUT normal"}
            << QStringList{"1 22:00- Timing", "2 -06:00 Timing"};
        QTest::newRow("night shift: OUT at 00:00 on the same date ends the day")
            << QStringList{"1 16:00 IN normal", "1 00:00 OUT normal"} << QStringList{"1 16:00-00:00 Timing"};
        QTest::newRow("00:00 OUT closing yesterday's shift, then a day shift")
            << QStringList{"1 16:00 IN normal", "2 00:00 OUT normal", "2 08:00 IN normal", "2 12:00 OUT normal"}
            << QStringList{"1 16:00- Timing", "2 08:00-12:00 Timing", "2 -00:00 Timing"};
        QTest::newRow("second OUT starts a row")
            << QStringList{"1 08:00 IN normal", "1 12:00 OUT normal", "1 12:05 OUT normal"}
            << QStringList{"1 08:00-12:00 Timing", "1 -12:05 Timing"};
        QTest::newRow("break clockings are work spans")
            << QStringList{"1 10:00 IN Break", "1 10:15 OUT break"} << QStringList{"1 10:00-10:15 Timing"};
        QTest::newRow("other descriptions kept as the type")
            << QStringList{"1 09:00 IN Training"} << QStringList{"1 09:00- Training"};
    }
    void pairing()
    {
        QFETCH(QStringList, clockings);
        QFETCH(QStringList, rows);
        std::vector<Clocking> in;
        for (const QString& c : clockings) {
            const QStringList w = c.split(u' ');
            in.push_back({QDate(2025, 3, w[0].toInt()), w[1], w[2], w[3]});
        }
        QStringList got;
        for (const PunchRow& r : rowsFromClockings(in, 7)) {
            QCOMPARE(r.empNo, 7);
            QVERIFY(!r.manual);
            got << QStringLiteral("%1 %2-%3 %4").arg(r.date.day()).arg(r.timeIn, r.timeOut, r.type);
        }
        QCOMPARE(got, rows);
    }

    // A 16:00-00:00 shift counts its 8 hours, with and without night shifts.
    void nightShiftToMidnight()
    {
        for (const bool nights : {false, true}) {
            std::vector<PunchRow> rows = rowsFromClockings(
                {{QDate(2025, 3, 1), "16:00", "IN", "normal"}, {QDate(2025, 3, 1), "00:00", "OUT", "normal"}}, 7);
            Rounding r;
            r.nights = nights;
            processCard(rows, r);
            double total = 0;
            for (const PunchRow& row : rows)
                total += row.hours;
            QVERIFY2(std::abs(total - 8.0) < 0.001, qPrintable(QString::number(total)));
        }
    }

    void period_data()
    {
        QTest::addColumn<int>("days");  // counted with both ends
        QTest::addColumn<bool>("allowed");
        QTest::newRow("31 days") << 31 << true;
        QTest::newRow("32 days") << 32 << false;
        QTest::newRow("one day") << 1 << true;
    }
    void period()
    {
        QFETCH(int, days);
        QFETCH(bool, allowed);
        const QDate from(2025, 1, 1);
        QCOMPARE(periodAllowed(from, from.addDays(days - 1)), allowed);
    }

    void fill_data()
    {
        QTest::addColumn<QStringList>("existing");  // "d type"
        QTest::addColumn<double>("leave");          // hours on day 3
        QTest::addColumn<int>("perDay");
        QTest::addColumn<QStringList>("added");     // "d type in-out"
        QTest::newRow("empty days, leave, holiday on 2")
            << QStringList{} << 8.0 << 1
            << QStringList{"1 Timing -", "2 Timing 00:00-08:00", "3 Away 00:00-08:00", "3 Timing -"};
        QTest::newRow("leave already there is not added again")
            << QStringList{"1 Timing", "2 Timing", "3 Away", "3 Timing"} << 8.0 << 1 << QStringList{};
        QTest::newRow("two rows a day, half a day's leave")
            << QStringList{"1 Timing", "2 Timing", "3 Timing"} << 4.5 << 2 << QStringList{"3 Away 00:00-04:30"};
        QTest::newRow("no timing rows wanted")
            << QStringList{} << 0.0 << 0 << QStringList{};
    }
    void fill()
    {
        QFETCH(QStringList, existing);
        QFETCH(double, leave);
        QFETCH(int, perDay);
        QFETCH(QStringList, added);
        std::vector<PunchRow> rows;
        for (const QString& e : existing) {
            PunchRow r;
            r.date = QDate(2025, 3, e.section(u' ', 0, 0).toInt());
            r.type = e.section(u' ', 1, 1);
            rows.push_back(r);
        }
        const QDate from(2025, 3, 1);
        const auto leaveOn = [&](const QDate& d) { return d.day() == 3 ? leave : 0.0; };
        QStringList got;
        for (const PunchRow& r : fillRows(rows, from, from.addDays(2), leaveOn, {QDate(2025, 3, 2)}, perDay, 5))
            got << QStringLiteral("%1 %2 %3").arg(r.date.day()).arg(r.type,
                                                                   r.timeIn.isEmpty() ? QStringLiteral("-")
                                                                                      : r.timeIn + u'-' + r.timeOut);
        QCOMPARE(got, added);
    }

    void expected_data()
    {
        QTest::addColumn<bool>("paySat");
        QTest::addColumn<bool>("paySun");
        QTest::addColumn<QDate>("engaged");
        QTest::addColumn<QDate>("terminated");
        QTest::addColumn<double>("hours");
        // March 2025: 21 weekdays, 5 Saturdays, 5 Sundays.
        QTest::newRow("weekdays only") << false << false << QDate(2020, 1, 1) << QDate() << 21 * 8.0;
        QTest::newRow("Saturdays paid") << true << false << QDate(2020, 1, 1) << QDate() << 26 * 6.6667;
        QTest::newRow("all days paid") << true << true << QDate(2020, 1, 1) << QDate() << 31 * 5.7143;
        // From Monday 17 March: 11 weekdays.
        QTest::newRow("engaged mid-run") << false << false << QDate(2025, 3, 17) << QDate() << 11 * 8.0;
        // Up to Friday 7 March: 5 weekdays.
        QTest::newRow("terminated mid-run") << false << false << QDate(2020, 1, 1) << QDate(2025, 3, 7) << 5 * 8.0;
    }
    void expected()
    {
        QFETCH(bool, paySat);
        QFETCH(bool, paySun);
        QFETCH(QDate, engaged);
        QFETCH(QDate, terminated);
        QFETCH(double, hours);
        EmployeeTerms e;
        e.weekHours = 40;
        e.paySat = paySat;
        e.paySun = paySun;
        e.engaged = engaged;
        e.terminated = terminated;
        QCOMPARE(expectedHours(e, QDate(2025, 3, 1), QDate(2025, 3, 31)), round4(hours));
    }

    void tags_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("tag");
        QTest::newRow("nothing") << 0.004 << "-";
        QTest::newRow("a half-cent rounds up") << 0.005 << "";
        QTest::newRow("negative") << -0.5 << "ERR";
        QTest::newRow("twelve") << 12.0 << "";
        QTest::newRow("over twelve") << 12.01 << "OVR";
    }
    void tags()
    {
        QFETCH(double, hours);
        QFETCH(QString, tag);
        QCOMPARE(tagFor(hours), tag);
    }
};

QTEST_APPLESS_MAIN(TestPunchRules)
#include "tst_punch_rules.moc"
