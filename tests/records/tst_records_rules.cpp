// The employee master's checks and derived figures, as tables of cases.
#include "records/Employee.h"
#include "records/Validators.h"
#include "support/MoneyLiteral.h"

#include <QTest>

using namespace lark;
using namespace lark::records;
using lark::test::m;

// Registering std::optional<int> as a metatype lets the employee-number table store it in a QTest
// column and read it back with QFETCH.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Builds a record that every required-field check accepts, so the "valid insert" and "valid edit"
// rows expect no problem. Each rowChecks case then breaks exactly one field of it.
EmployeeRecord validEmployee()
{
    EmployeeRecord r;
    r.empNo = 42;
    r.idNo = QStringLiteral("123456M");
    r.name = QStringLiteral("Maria");
    r.surname = QStringLiteral("Borg");
    r.status = QStringLiteral("Single");
    r.niNo = QStringLiteral("A123456");
    r.frq = QStringLiteral("M");
    r.typId = 1;
    r.doe = QDate(2020, 1, 6);
    return r;
}
}  // namespace

class TestRecordRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The cases expect cleanIdCard to drop spaces, dashes, underscores, dots, commas and every
    // kind of bracket, and to upper-case letters. A slash survives, as "12/34 g" becomes "12/34G".
    // A card made only of marks cleans down to an empty string.
    void idCardIsCleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("dash, space and brackets") << "123-456 (M)" << "123456M";
        QTest::newRow("lower case") << "0123456m" << "0123456M";
        QTest::newRow("every mark") << " 1(2)3[4]5{6}7-8_9.0,a " << "1234567890A";
        QTest::newRow("already clean") << "0123456M" << "0123456M";
        QTest::newRow("only marks") << " -_. " << "";
        QTest::newRow("short") << "1m" << "1M";
        QTest::newRow("slash and letters kept") << "12/34 g" << "12/34G";
    }
    void idCardIsCleaned()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(cleanIdCard(typed), stored);
    }

    // The cases read the implied year as 1900 plus the two characters before the final letter,
    // ignoring spaces. For example, "0123456M" gives 1900 + 56 = 1956, and "0012301M" gives 1901.
    // Anything unreadable, such as "01234X6M", "6M" or an empty card, gives plain 1900.
    void birthYearAgainstIdCard_data()
    {
        QTest::addColumn<QString>("idCard");
        QTest::addColumn<QDate>("dob");
        QTest::addColumn<int>("impliedYear");
        QTest::addColumn<bool>("warns");
        QTest::newRow("1956 matches") << "0123456M" << QDate(1956, 3, 4) << 1956 << false;
        // A card ending "56M" always implies 1956 here, so a 2001 birth date disagrees and is
        // flagged.
        QTest::newRow("2001 warns: century is 1900") << "0123456M" << QDate(2001, 3, 4) << 1956 << true;
        QTest::newRow("2001 born, card 01") << "0012301M" << QDate(2001, 3, 4) << 1901 << true;
        QTest::newRow("spaces inside") << "01234 56 M" << QDate(1956, 1, 1) << 1956 << false;
        QTest::newRow("not a number") << "01234X6M" << QDate(1956, 1, 1) << 1900 << true;
        QTest::newRow("three characters") << "56M" << QDate(1956, 1, 1) << 1956 << false;
        QTest::newRow("two characters") << "6M" << QDate(1956, 1, 1) << 1900 << true;
        // "M" falls back to 1900, and a 1900 birth date agrees with it, so no warning appears even
        // though the card carries no year.
        QTest::newRow("one character") << "M" << QDate(1900, 1, 1) << 1900 << false;
        QTest::newRow("empty card") << "" << QDate(1980, 1, 1) << 1900 << true;
        // With no date of birth there is nothing to compare, so no warning appears whatever the
        // card says.
        QTest::newRow("no date of birth") << "0123456M" << QDate() << 1956 << false;
    }
    void birthYearAgainstIdCard()
    {
        QFETCH(QString, idCard);
        QFETCH(QDate, dob);
        QFETCH(int, impliedYear);
        QFETCH(bool, warns);
        QCOMPARE(idCardBirthYear(idCard), impliedYear);
        QCOMPARE(birthYearMismatch(idCard, dob), warns);
    }

    // The cases expect trimming and then left zero-padding to six characters. "42" becomes
    // "000042", while seven or more digits pass unchanged and an empty badge is not padded.
    void badgeIsPadded_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("42") << "42" << "000042";
        QTest::newRow("six digits") << "123456" << "123456";
        QTest::newRow("seven digits unchanged") << "1234567" << "1234567";
        QTest::newRow("spaces trimmed") << " 7 " << "000007";
        QTest::newRow("empty stays empty") << "" << "";
    }
    void badgeIsPadded()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(padBadge(typed), stored);
    }

    // The accepted range is 1 to 31000 inclusive. Zero, negatives, 31001 and a missing number each
    // produce a non-empty problem text.
    void employeeNumberLimit_data()
    {
        QTest::addColumn<std::optional<int>>("empNo");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("1") << std::optional<int>(1) << true;
        QTest::newRow("31000") << std::optional<int>(31000) << true;
        QTest::newRow("31001 refused") << std::optional<int>(31001) << false;
        QTest::newRow("0 refused") << std::optional<int>(0) << false;
        QTest::newRow("negative refused") << std::optional<int>(-5) << false;
        QTest::newRow("missing") << std::optional<int>() << false;
    }
    void employeeNumberLimit()
    {
        QFETCH(std::optional<int>, empNo);
        QFETCH(bool, accepted);
        QCOMPARE(empNoProblem(empNo).isEmpty(), accepted);
    }

    // Six-digit display matches padBadge's width, so 31000 gains one leading zero.
    void employeeNumberShownWithSixDigits()
    {
        QCOMPARE(formatEmpNo(42), QStringLiteral("000042"));
        QCOMPARE(formatEmpNo(31000), QStringLiteral("031000"));
    }

    // The problem column holds the exact message expected from employeeProblem. An empty string
    // means the record passes.
    void rowChecks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QString>("problem");
        QTest::newRow("valid insert") << "" << true << "";
        QTest::newRow("valid edit") << "" << false << "";
        QTest::newRow("insert without DOE") << "noDoe" << true << "Field 'Engagement Date' must have a value.";
        // The engagement date is demanded only when inserting, so an edit of an older record
        // without one still passes.
        QTest::newRow("edit without DOE allowed") << "noDoe" << false << "";
        QTest::newRow("DOT equal to DOE") << "dotEqual" << true << "";
        // A termination date equal to the engagement date is accepted, but one day earlier is
        // refused with the shared kInvalidDotsMessage.
        QTest::newRow("DOT a day earlier") << "dotEarlier" << false << kInvalidDotsMessage;
        QTest::newRow("31001") << "empNo31001" << true << "Employee No. must be between 1 and 31000 !";
        // " - " is reported as missing, which shows the ID card is judged after marks are
        // stripped.
        QTest::newRow("ID only marks") << "idMarks" << true << "Field 'ID Card No.' must have a value.";
        QTest::newRow("no status") << "noStatus" << true << "Field 'Civil Status' must have a value.";
        // Two spaces count as an empty N.I number.
        QTest::newRow("no NI") << "noNi" << false << "Field 'N.I No.' must have a value.";
        // An unknown frequency code such as "X" is reported as a missing value, not as an invalid
        // one.
        QTest::newRow("bad frequency") << "badFrq" << true << "Field 'Payroll Frequency' must have a value.";
        QTest::newRow("no type") << "noType" << true << "Field 'Employment Type' must have a value.";
        QTest::newRow("no surname") << "noSurname" << true << "Field 'Surname' must have a value.";
    }
    void rowChecks()
    {
        QFETCH(QString, change);
        QFETCH(bool, inserting);
        QFETCH(QString, problem);
        EmployeeRecord r = validEmployee();
        // Each change name edits one field of the valid record. An empty name falls through every
        // branch and leaves the record untouched.
        if (change == u"noDoe")
            r.doe = QDate();
        else if (change == u"dotEqual")
            r.dot = r.doe;
        else if (change == u"dotEarlier")
            r.dot = r.doe.addDays(-1);
        else if (change == u"empNo31001")
            r.empNo = 31001;
        else if (change == u"idMarks")
            r.idNo = QStringLiteral(" - ");
        else if (change == u"noStatus")
            r.status.clear();
        else if (change == u"noNi")
            r.niNo = QStringLiteral("  ");
        else if (change == u"badFrq")
            r.frq = QStringLiteral("X");
        else if (change == u"noType")
            r.typId.reset();
        else if (change == u"noSurname")
            r.surname.clear();
        QCOMPARE(employeeProblem(r, inserting), problem);
    }

    // normalise cleans the ID card, pads the badge, rounds previous tax to a whole amount (123.50
    // becomes 124) and upper-cases the frequency code, all in place.
    void normaliseBeforePosting()
    {
        EmployeeRecord r = validEmployee();
        r.idNo = QStringLiteral("123-456 (m)");
        r.badgeNo = QStringLiteral("42");
        r.prevTax = m("123.50");
        r.frq = QStringLiteral("w");
        normalise(r);
        QCOMPARE(r.idNo, QStringLiteral("123456M"));
        QCOMPARE(r.badgeNo, QStringLiteral("000042"));
        QCOMPARE(r.prevTax, m("124"));
        QCOMPARE(r.frq, QStringLiteral("W"));
    }

    // Expected figures are annual/12, annual/52 and annual/52/hours, each at four places. For
    // example, 12000 at 40 hours gives 1000, then 230.769230… rounded to 230.7692, then 5.769230…
    // rounded to 5.7692. A cents example: 15600.60/52/48 = 6.25024… gives 6.2502.
    void payDerivations_data()
    {
        QTest::addColumn<QString>("annual");
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("monthly");
        QTest::addColumn<QString>("weekly");
        QTest::addColumn<QString>("hourly");
        QTest::newRow("12000 at 40h") << "12000" << 40.0 << "1000.0000" << "230.7692" << "5.7692";
        // Zero or negative hours are replaced by 1, so hourly equals weekly: 5200/52 = 100.
        QTest::newRow("0 hours count as 1") << "5200" << 0.0 << "433.3333" << "100.0000" << "100.0000";
        QTest::newRow("negative hours count as 1") << "5200" << -3.0 << "433.3333" << "100.0000" << "100.0000";
        QTest::newRow("fractional hours") << "10000" << 37.5 << "833.3333" << "192.3077" << "5.1282";
        QTest::newRow("zero salary") << "0" << 40.0 << "0.0000" << "0.0000" << "0.0000";
        // 0.0006/12 = 0.00005 lies exactly halfway. Half-even rounding keeps the even digit 0,
        // giving 0.0000 where half-up would give 0.0001.
        QTest::newRow("half-even at four places") << "0.0006" << 1.0 << "0.0000" << "0.0000" << "0.0000";
        QTest::newRow("cents") << "15600.60" << 48.0 << "1300.0500" << "300.0115" << "6.2502";
    }
    void payDerivations()
    {
        QFETCH(QString, annual);
        QFETCH(double, hours);
        QFETCH(QString, monthly);
        QFETCH(QString, weekly);
        QFETCH(QString, hourly);
        // All annual strings in the table are valid, so the parse result is dereferenced without a
        // check.
        const DerivedPay d = derivePay(*Money::parse(annual), hours);
        QCOMPARE(d.monthly.toString(4), monthly);
        QCOMPARE(d.weekly.toString(4), weekly);
        QCOMPARE(d.hourly.toString(4), hourly);
    }

    // A date is editable when it is empty, when no run is finalised, or when it falls after the
    // last finalised date. It counts as already processed when it falls on or before that date.
    // For every row, the two flags are opposites.
    void datesAgainstFinalisedRuns_data()
    {
        QTest::addColumn<QDate>("value");
        QTest::addColumn<QDate>("finalised");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("processed");
        // f stands for the last finalised payroll date shared by the rows.
        const QDate f(2024, 3, 31);
        QTest::newRow("empty") << QDate() << f << true << false;
        QTest::newRow("after") << QDate(2024, 4, 1) << f << true << false;
        QTest::newRow("on the day") << f << f << false << true;
        QTest::newRow("before") << QDate(2023, 1, 1) << f << false << true;
        QTest::newRow("nothing finalised") << QDate(2023, 1, 1) << QDate() << true << false;
    }
    void datesAgainstFinalisedRuns()
    {
        QFETCH(QDate, value);
        QFETCH(QDate, finalised);
        QFETCH(bool, editable);
        QFETCH(bool, processed);
        QCOMPARE(dateEditable(value, finalised), editable);
        QCOMPARE(dateAlreadyProcessed(value, finalised), processed);
    }

    // For the types listed, fixed-rate emphasis comes on for the part-time types and for full-time
    // only when enforcing. The PTT switch is disabled for part-time types, and NIC enforcement is
    // enabled only for the reduced full-time type.
    void employmentTypeEmphasis_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("enforce");
        QTest::addColumn<bool>("fixedStressed");
        QTest::addColumn<bool>("pttEnabled");
        QTest::addColumn<bool>("nicEnabled");
        QTest::newRow("full-time") << "Full-Time" << false << false << true << false;
        QTest::newRow("full-time enforcing") << "Full-Time" << true << true << true << false;
        QTest::newRow("part-time") << "Part-Time" << false << true << false << false;
        QTest::newRow("part-time student") << "Part-Time Student" << false << true << false << false;
        QTest::newRow("reduced") << "Full-Time (Reduced)" << false << false << true << true;
        QTest::newRow("student") << "Full-Time Student" << false << false << true << false;
    }
    void employmentTypeEmphasis()
    {
        QFETCH(QString, type);
        QFETCH(bool, enforce);
        QFETCH(bool, fixedStressed);
        QFETCH(bool, pttEnabled);
        QFETCH(bool, nicEnabled);
        const TypeEmphasis e = typeEmphasis(type, enforce);
        QCOMPARE(e.fixedRateStressed, fixedStressed);
        QCOMPARE(e.enforcePttEnabled, pttEnabled);
        QCOMPARE(e.enforceNicEnabled, nicEnabled);
    }

    // The four captions and codes are parallel lists checked in both directions. Unknown input
    // either way yields an empty string.
    void frequencies()
    {
        const QStringList captions{"Monthly", "Fortnightly", "Weekly", "4-Weekly"};
        const QStringList codes{"M", "F", "W", "K"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(frequencyCode(captions[i]), codes[i]);
            QCOMPARE(frequencyCaption(codes[i]), captions[i]);
        }
        QVERIFY(frequencyCode(QStringLiteral("Daily")).isEmpty());
        QVERIFY(frequencyCaption(QStringLiteral("X")).isEmpty());
    }
};

// The tests need no widgets, so a GUI-less main runs every private slot above as a test.
QTEST_GUILESS_MAIN(TestRecordRules)
#include "tst_records_rules.moc"
