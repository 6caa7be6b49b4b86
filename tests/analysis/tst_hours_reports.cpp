// The hours and attendance reports: the day rules (the daily divisor, the
// days counted across engagement and termination, Saturdays and Sundays),
// leave in days, the attendance columns (and the 2007 rule), and both
// reports read from a small company on both backends.
#include "support/TestDatabases.h"
#include "database/SchemaManager.h"
#include "reports/Export.h"
#include "reports/analysis/HoursReports.h"

#include <QTest>

using namespace lark;
using namespace lark::reports;
using namespace lark::reports::analysis;

namespace {

// Monthly runs 1 (January 2024) and 2 (February 2024), and a weekly run 1.
//  301 Maria Female, 40 h a week, no Saturdays, engaged 2020
//  302 Paul  Male,   48 h a week with Saturdays, engaged Monday 15/01/2024
//  303 Rosa  Female, 40 h a week, terminated Friday 09/02/2024
void fillHoursCompany(db::Database& db)
{
    // The update has no where clause, so it renames every company row.
    db.exec(QStringLiteral("update tblCmp set CmpName = 'Hours Trading Ltd'"));
    db.exec(QStringLiteral("insert into tblDep (Department, DepAbv) values ('Production', 'PRD')"));
    // Monthly run 2 is not final. It ends on 29/02 because 2024 is a leap year.
    for (const auto& [run, frq, final, from, to] :
         {std::tuple{1, "M", true, QDate(2024, 1, 1), QDate(2024, 1, 31)},
          std::tuple{2, "M", false, QDate(2024, 2, 1), QDate(2024, 2, 29)},
          std::tuple{1, "W", true, QDate(2024, 1, 1), QDate(2024, 1, 7)}})
        db.exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) "
                               "values (2024, ?, ?, ?, ?, ?, ?)"),
                {run, QString::fromLatin1(frq), QVariant(true), QVariant(final), QVariant(from), QVariant(to)});
    // An invalid dot means still employed; it is stored as a null DOT.
    struct E {
        int no;
        const char* name;
        const char* sex;
        double week;
        bool sat;
        QDate doe, dot;
    };
    // Paul's 48 hours over six days give 8 a day, the same daily divisor as the five-day 40-hour
    // employees.
    for (const E& e : {E{301, "Maria", "Female", 40, false, {2020, 1, 1}, {}},
                       E{302, "Paul", "Male", 48, true, {2024, 1, 15}, {}},
                       E{303, "Rosa", "Female", 40, false, {2019, 1, 1}, {2024, 2, 9}}}) {
        // All three employees are monthly and in department 1. The weekly run exists only to check
        // that its lines are kept out.
        db.exec(QStringLiteral("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, Sex, DOE, DOT, DepId, "
                               "weekhours) values (?,?,?,?,?,?,?,?,?,?,?,?)"),
                {e.no, QStringLiteral("%1M").arg(e.no), QString::fromLatin1(e.name), QStringLiteral("Test"),
                 QStringLiteral("Single"), QStringLiteral("M"), QStringLiteral("N%1").arg(e.no), QString::fromLatin1(e.sex),
                 QVariant(e.doe), e.dot.isValid() ? QVariant(e.dot) : QVariant(), 1, e.week});
        // Settings exist for runs 1 and 2 only. PaySat follows sat; PaySun is always false.
        for (int run : {1, 2})
            db.exec(QStringLiteral("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, Status, WeekHours, PaySat, PaySun) "
                                   "values (2024, ?, ?, 'Single', ?, ?, ?)"),
                    {run, e.no, e.week, QVariant(e.sat), QVariant(false)});
    }
    // The leave column varies, so its name is put into the SQL text and only the value is bound.
    // Other leave columns are left at their defaults.
    auto leave = [&](int emp, const QDate& d, const char* oper, const char* column, double value) {
        db.exec(QStringLiteral("insert into tblLveTrans (EmpNo, Oper, LeaveDate, %1) values (?,?,?,?)").arg(QLatin1String(column)),
                {emp, QString::fromLatin1(oper), QVariant(d), value});
    };
    leave(301, {2024, 1, 1}, "ENT", "Vac", 200);   // an entitlement: not leave taken
    // 01/01/2024 is a Monday and is also a public holiday below.
    leave(301, {2024, 1, 1}, "APP", "Vac", -8);    // on a public holiday
    leave(301, {2024, 1, 10}, "APP", "Vac", -8);
    // 11/02/2024 is a Sunday, and 12/02 is a Monday.
    leave(301, {2024, 2, 11}, "APP", "Sick", -4);
    leave(301, {2024, 2, 12}, "APP", "Special", -8);
    leave(301, {2024, 3, 4}, "APP", "Vac", -8);    // after the period
    // Amount is always 0, because these reports read only hours and categories.
    auto line = [&](const char* frq, int run, int emp, const char* field, const char* cat, double hrs) {
        db.exec(QStringLiteral("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, FieldCatCode, Hrs, Amount) "
                               "values (?, 2024, ?, ?, ?, ?, ?, 0)"),
                {QString::fromLatin1(frq), run, emp, QString::fromLatin1(field), QString::fromLatin1(cat), hrs});
    };
    // Overtime codes land in the row's overtime slots by number: OT2 goes to overtime[1] and OT5
    // to overtime[4].
    line("M", 1, 301, "OT2", "OT", 3);
    line("M", 2, 301, "OT5", "OT", 2);
    // These 4 deducted hours give the attendance report its expected absent figure of 4.
    line("M", 2, 301, "PYD", "DED", 4);
    line("W", 1, 301, "OT1", "OT", 50);  // another frequency's run 1
    // The two holidays are Monday 01/01 and Saturday 10/02. Both fall inside runs 1 and 2, giving
    // holidays == 2.
    db.exec(QStringLiteral("insert into tblPub (PubYear, PubDesc, PubDate) values (2024, 'New Year', ?), "
                           "(2024, 'St Paul', ?)"),
            {QVariant(QDate(2024, 1, 1)), QVariant(QDate(2024, 2, 10))});
    // Only 301 has planned hours: 150 + 160 = 310 over the two runs.
    for (auto [run, planned] : {std::pair{1, 150.0}, std::pair{2, 160.0}})
        db.exec(QStringLiteral("insert into tbleHrs (RunYear, RunNo, RunFrq, Empno, Planned) values (2024, ?, 'M', 301, ?)"),
                {run, planned});
}

// Linear search by employee number. Returns null when absent, and the pointer is valid only while
// d lives.
const HoursRow* hoursOf(const HoursData& d, int emp)
{
    for (const HoursRow& r : d.rows)
        if (r.empNo == emp)
            return &r;
    return nullptr;
}

}  // namespace

class TestHoursReports : public QObject {
    Q_OBJECT
    test::TestDatabases m_dbs;

private Q_SLOTS:
    // The daily divisor is weekly hours over five days, plus one each for Saturdays and Sundays.
    // So 40 / 6 = 6.6667 and 40 / 7 = 5.7143. QCOMPARE on doubles is fuzzy only at machine
    // precision, so dailyHours must round to four places to match.
    void dailyHours_data()
    {
        QTest::addColumn<double>("week");
        QTest::addColumn<bool>("sat");
        QTest::addColumn<bool>("sun");
        QTest::addColumn<double>("daily");
        QTest::newRow("five days") << 40.0 << false << false << 8.0;
        QTest::newRow("with Saturdays") << 40.0 << true << false << 6.6667;
        QTest::newRow("with Sundays") << 40.0 << false << true << 6.6667;
        QTest::newRow("seven days") << 40.0 << true << true << 5.7143;
        QTest::newRow("48 over six") << 48.0 << true << false << 8.0;
        QTest::newRow("no hours") << 0.0 << true << true << 0.0;
    }
    void dailyHours()
    {
        QFETCH(double, week);
        QFETCH(bool, sat);
        QFETCH(bool, sun);
        QFETCH(double, daily);
        QCOMPARE(analysis::dailyHours(week, sat, sun), daily);
    }

    // Engagement and termination days themselves are counted. For example, engaged Saturday 13th
    // with Saturdays gives that Saturday, 13 weekdays from the 15th and Saturdays 20 and 27: 16
    // days.
    void countedDays_data()
    {
        // January 2024: Monday 1st to Wednesday 31st; 23 weekdays, 4 Saturdays, 4 Sundays.
        QTest::addColumn<QDate>("engaged");
        QTest::addColumn<QDate>("terminated");
        QTest::addColumn<bool>("sat");
        QTest::addColumn<bool>("sun");
        QTest::addColumn<int>("days");
        QTest::newRow("whole run") << QDate(2020, 1, 1) << QDate() << false << false << 23;
        QTest::newRow("with Saturdays") << QDate(2020, 1, 1) << QDate() << true << false << 27;
        QTest::newRow("every day") << QDate(2020, 1, 1) << QDate() << true << true << 31;
        // An invalid engagement date sets no lower limit: 23 weekdays + 4 Sundays = 27.
        QTest::newRow("no engagement date") << QDate() << QDate() << false << true << 27;
        QTest::newRow("engaged Monday 15th") << QDate(2024, 1, 15) << QDate() << false << false << 13;
        QTest::newRow("engaged Saturday 13th") << QDate(2024, 1, 13) << QDate() << true << false << 16;
        QTest::newRow("terminated Wednesday 10th") << QDate(2020, 1, 1) << QDate(2024, 1, 10) << false << false << 8;
        QTest::newRow("terminated on the last day") << QDate(2020, 1, 1) << QDate(2024, 1, 31) << false << false << 23;
        QTest::newRow("engaged 15th, terminated 19th") << QDate(2024, 1, 15) << QDate(2024, 1, 19) << true << true << 5;
        QTest::newRow("engaged after the run") << QDate(2024, 2, 1) << QDate() << true << true << 0;
        QTest::newRow("terminated before the run") << QDate(2020, 1, 1) << QDate(2023, 12, 31) << false << false << 0;
    }
    void countedDays()
    {
        QFETCH(QDate, engaged);
        QFETCH(QDate, terminated);
        QFETCH(bool, sat);
        QFETCH(bool, sun);
        QFETCH(int, days);
        QCOMPARE(analysis::countedDays(QDate(2024, 1, 1), QDate(2024, 1, 31), engaged, terminated, sat, sun), days);
    }

    // Special leave is left out of leave hours in both units. In hours, 2 + 1 + 0.5 = 3.5 and 168
    // − 3.5 = 164.5. In days, 3.5 × 8 = 28 and 168 − 28 = 140.
    void leaveUnits_data()
    {
        QTest::addColumn<bool>("inDays");
        QTest::addColumn<double>("leaveHours");
        QTest::addColumn<double>("worked");
        // Vacation 2, sick 1, special 3, unpaid 0.5; standard hours 168.
        QTest::newRow("hours") << false << 3.5 << 164.5;
        QTest::newRow("days: 8 hours a day, special leave left out") << true << 28.0 << 140.0;
    }
    void leaveUnits()
    {
        QFETCH(bool, inDays);
        QFETCH(double, leaveHours);
        QFETCH(double, worked);
        HoursRow r;
        r.leaveInDays = inDays;
        r.leave[Vacation] = 2;
        r.leave[Sick] = 1;
        r.leave[Special] = 3;
        r.leave[Unpaid] = 0.5;
        r.standardHours = 168;
        QCOMPARE(r.leaveHours(), leaveHours);
        QCOMPARE(r.workedHours(), worked);
        QCOMPARE(r.leave[Vacation], 2.0);  // the leave columns stay as recorded
    }

    // For 2024, and for 2007 from run 1, the expected figures come from planned hours. Only 2007
    // from run 9 works from standard hours, and there each holiday takes 8 hours off the
    // theoretical figure.
    void attendance_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("firstRun");
        QTest::addColumn<double>("standard");
        QTest::addColumn<int>("holidays");
        QTest::addColumn<double>("worked");
        QTest::addColumn<double>("theoretical");
        // Planned 160, vacation 8, sick 4, half-sick 4, other 2, overtime 5,
        // deducted 3, vacation on holidays 8: sick 6, absent 5.
        QTest::newRow("planned hours") << 2024 << 1 << 80.0 << 1 << 152.0 << 173.0;   // 160-8-6-2-5+5+8; 5+8+160
        QTest::newRow("2007 from run 1") << 2007 << 1 << 80.0 << 1 << 152.0 << 173.0;
        QTest::newRow("2007 from run 9") << 2007 << 9 << 80.0 << 1 << 64.0 << 77.0;   // 80-8-6-2-5+5; 5+80-8
        QTest::newRow("2007 from run 9, 64 hours") << 2007 << 9 << 64.0 << 2 << 48.0 << 53.0;  // 64-21+5; 5+64-16
    }
    void attendance()
    {
        QFETCH(int, year);
        QFETCH(int, firstRun);
        QFETCH(double, standard);
        QFETCH(int, holidays);
        QFETCH(double, worked);
        QFETCH(double, theoretical);
        AttendanceInputs in;
        in.planned = 160;
        in.standard = standard;
        in.vacation = 8;
        in.sick = 4;
        in.halfSick = 4;
        in.otherLeave = 2;
        in.overtimePaid = 5;
        in.deductedPaid = 3;
        in.vacationOnHolidays = 8;
        in.holidays = holidays;
        // The year and first run select which rule attendanceFigures applies.
        const AttendanceFigures f = attendanceFigures(in, year, firstRun);
        QCOMPARE(f.sick, 6.0);
        QCOMPARE(f.absent, 5.0);
        QCOMPARE(f.worked, worked);
        QCOMPARE(f.theoretical, theoretical);
    }

    // Adds one data row per backend, so each report test runs on each backend.
    void hoursReport_data() { test::TestDatabases::addBackendRows(); }
    void hoursReport()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        fillHoursCompany(*db);
        // Frequency M, year 2024, runs 1 to 2, leave in hours. The period spans from run 1's start
        // to run 2's end.
        HoursOptions o{QStringLiteral("M"), 2024, 1, 2, false};
        const HoursData d = loadHoursReport(*db, o);
        QCOMPARE(d.from, QDate(2024, 1, 1));
        QCOMPARE(d.to, QDate(2024, 2, 29));
        // Rosa, terminated 09/02, still has days in the period and so keeps her row.
        QCOMPARE(int(d.rows.size()), 3);
        // Female before Male, then by name.
        QCOMPARE(d.rows[0].empNo, 301);
        QCOMPARE(d.rows[1].empNo, 303);
        QCOMPARE(d.rows[2].empNo, 302);
        QCOMPARE(d.rows[0].name, QStringLiteral("301 - Maria Test"));
        // February 2024 has 21 weekdays, and public holidays are not taken off standard hours.
        QCOMPARE(hoursOf(d, 301)->standardHours, 352.0);  // (23 + 21) x 8
        QCOMPARE(hoursOf(d, 302)->standardHours, 320.0);  // (15 + 25) x 8, Saturdays counted
        QCOMPARE(hoursOf(d, 303)->standardHours, 240.0);  // (23 + 7) x 8, to 09/02
        const HoursRow* maria = hoursOf(d, 301);
        // Vacation counts 01/01 and 10/01 only. The entitlement and the March date are excluded,
        // and the holiday date still counts. Leave is 16 + 4 = 20 with special left out, so worked
        // is 352 − 20 = 332.
        QCOMPARE(maria->leave[Vacation], 16.0);
        QCOMPARE(maria->leave[Sick], 4.0);
        QCOMPARE(maria->leave[Special], 8.0);
        QCOMPARE(maria->leaveHours(), 20.0);
        QCOMPARE(maria->workedHours(), 332.0);
        QCOMPARE(maria->overtime[1], 3.0);
        QCOMPARE(maria->overtime[4], 2.0);
        QCOMPARE(maria->totalOvertime(), 5.0);  // not the weekly run's 50

        o.leaveInDays = true;
        // Read as days, the same leave becomes (16 + 4) × 8 = 160.
        QCOMPARE(hoursOf(loadHoursReport(*db, o), 301)->leaveHours(), 160.0);

        const PageModel m = buildHoursReport(d, QStringLiteral("Hours Trading Ltd"));
        QVERIFY(m.findText(QStringLiteral("Period From 01/01/2024 to 29/02/2024")));
        QVERIFY(m.findText(QStringLiteral("*** End Of Report ***")));
        QCOMPARE(m.findTexts(QStringLiteral("Sub-Totals")).size(), size_t(2));
        // Column 12 holds standard hours and column 13 worked hours, both printed with two
        // decimals.
        const TextTable t = detailTable(m);
        QCOMPARE(t.rows[0].value(0), QStringLiteral("301 - Maria Test"));
        QCOMPARE(t.rows[0].value(12), QStringLiteral("352.00"));  // standard hours
        QCOMPARE(t.rows[0].value(13), QStringLiteral("332.00"));  // worked hours
    }

    void attendanceReport_data() { test::TestDatabases::addBackendRows(); }
    void attendanceReport()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        fillHoursCompany(*db);
        // depId is left at its default here, so no department filter applies until it is set
        // below.
        AttendanceOptions o;
        o.frequency = QStringLiteral("M");
        o.year = 2024;
        o.firstRun = 1;
        o.lastRun = 2;
        const AttendanceData d = loadAttendanceReport(*db, o);
        QCOMPARE(d.holidays, 2);
        QCOMPARE(int(d.rows.size()), 1);
        const AttendanceFigures& f = d.rows[0].figures;
        // Planned 310 is 150 + 160 from tbleHrs. Other leave 8 is the special leave, and overtime
        // 5 is OT2 3 + OT5 2. The theoretical 323 is overtime 5 + planned 310 + vacation 8 on the
        // holiday.
        QCOMPARE(f.planned, 310.0);
        QCOMPARE(f.vacation, 16.0);
        QCOMPARE(f.sick, 4.0);
        QCOMPARE(f.otherLeave, 8.0);
        QCOMPARE(f.absent, 4.0);
        QCOMPARE(f.overtime, 5.0);
        QCOMPARE(f.standard, 0.0);  // a monthly employee has no standard week here
        QCOMPARE(f.worked, 291.0);  // 310-16-4-8-4+5 + 8 on the holiday
        QCOMPARE(f.theoretical, 323.0);
        const PageModel m = buildAttendanceReport(d, QStringLiteral("Hours Trading Ltd"));
        // Run 2 is marked {Not Final} because its Final flag is false.
        QVERIFY(m.findText(QStringLiteral("Monthly - Year: 2024 from Run (No.1) 01/01/2024 to Run (No.2) {Not Final} 29/02/2024")));
        QVERIFY(m.findText(QLatin1String(kAttendanceNote)));
        const TextTable t = detailTable(m);
        QCOMPARE(t.rows[0].value(2), QStringLiteral("310.00"));
        // A zero figure prints as "-".
        QCOMPARE(t.rows[0].value(9), QStringLiteral("-"));  // standard hours 0.00

        // No department 99 exists, so the filter leaves no rows.
        o.depId = 99;
        QVERIFY(loadAttendanceReport(*db, o).rows.empty());
    }
};

QTEST_MAIN(TestHoursReports)
#include "tst_hours_reports.moc"
