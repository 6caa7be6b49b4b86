// The employee list and the birthdays report read from their page models on
// the fixture company, on SQLite and on PostgreSQL. The PDF of each layout
// is kept among the test pictures (LARK_SCREENSHOTS) for looking at.
#include "ListFixture.h"
#include "support/TestDatabases.h"
#include "support/Screenshots.h"

#include "reports/Export.h"
#include "reports/Render.h"
#include "reports/lists/Birthdays.h"
#include "reports/lists/EmpList.h"

#include <QDir>
#include <QGuiApplication>
#include <QTest>

using namespace lark;
using namespace lark::reports;
using namespace lark::reports::lists;
using lark::test::screenshotFolder;

namespace {

// The "as at" date for most list tests; every expected employee set below that passes no other
// date is for 15/03/2024.
const QDate kAsAt(2024, 3, 15);

// Collects the employee numbers in row order, so a QCOMPARE against a vector checks both which
// rows were loaded and the order they came in.
std::vector<int> numbers(const std::vector<EmpListRow>& rows)
{
    std::vector<int> out;
    for (const EmpListRow& r : rows)
        out.push_back(r.empNo);
    return out;
}

// The same as the list overload, for birthday rows, so birthday order can be compared the same
// way.
std::vector<int> numbers(const std::vector<BirthdayRow>& rows)
{
    std::vector<int> out;
    for (const BirthdayRow& r : rows)
        out.push_back(r.empNo);
    return out;
}

// The texts of one detail row, left to right.
QStringList rowTexts(const PageModel& m, int row)
{
    // Keeps only the detail-band hits of the given row index, then stable-sorts them by left edge
    // with the top edge as tie-break. Texts stacked in one column therefore come out top to
    // bottom, and hits equal on both keys keep the model's order.
    std::vector<TextHit> hits;
    for (const TextHit& t : m.texts(BandKind::Detail))
        if (t.row == row)
            hits.push_back(t);
    std::stable_sort(hits.begin(), hits.end(), [](const TextHit& a, const TextHit& b) {
        return a.rect.left() < b.rect.left() || (a.rect.left() == b.rect.left() && a.rect.top() < b.rect.top());
    });
    QStringList out;
    for (const TextHit& t : hits)
        out << t.text;
    return out;
}

// The text drawn right of `label` on the same line.
QString besideText(const PageModel& m, const QString& label)
{
    // A missing label and a label with nothing beside it return different angle-bracketed markers
    // rather than an empty string, so a failing QCOMPARE shows which case happened.
    const auto hit = m.findText(label);
    if (!hit)
        return QStringLiteral("<no %1>").arg(label);
    // Scans the texts lying between the label's top and bottom on the label's page. It returns the
    // first one whose left edge is at or past the label's right edge, with half a unit of slack,
    // skipping the label itself.
    for (const TextHit& t : m.textsBetween(hit->page, hit->rect.top(), hit->rect.bottom()))
        if (t.rect.left() >= hit->rect.right() - 0.5 && t.text != label)
            return t.text;
    return QStringLiteral("<nothing beside %1>").arg(label);
}

// Returns the group-header texts in model order, so the tests check both the group keys and the
// order the groups come in.
QStringList groupHeaders(const PageModel& m)
{
    QStringList out;
    for (const TextHit& t : m.texts(BandKind::GroupHeader))
        out << t.text;
    return out;
}

// Builds the heading shared by every report. printedOn is a day after kAsAt, so the "as at" date
// seen in the titles comes from the options, not from this date.
ListHeading heading()
{
    ListHeading h;
    h.companyName = QStringLiteral("Fixture Trading Ltd");
    h.currencySymbol = QStringLiteral("€");
    h.printedOn = QDate(2024, 3, 16);
    return h;
}

}  // namespace

// Each data-driven slot gets a freshly built fixture company for its backend, so no test sees
// changes made by another, such as the locality update in groupsIgnoreCase.
class TestListReports : public QObject {
    Q_OBJECT
    test::TestDatabases m_dbs;

    // Reads the "backend" column of the current data row. It may only be called from a slot whose
    // _data function adds that column. It builds a fresh database and fills it with the list
    // fixture.
    std::unique_ptr<db::Database> company()
    {
        QFETCH(db::Backend, backend);
        return test::makeListCompany(m_dbs.fresh(backend));
    }

private Q_SLOTS:
    // addBackendRows supplies the "backend" column that company() fetches.
    void inServiceOnTheDate_data() { test::TestDatabases::addBackendRows(); }
    void inServiceOnTheDate()
    {
        auto db = company();
        EmpListOptions o;
        o.asAt = kAsAt;
        // Without grouping the rows come in plain number order. The default locality grouping
        // would reorder them, as groupedBySortedBy shows.
        o.groupBy = QLatin1String(kNoGrouping);
        // 104 engaged after, 105 and 106 terminated before, 107 in March of
        // the year before, 109 without a set-up, 110 weekly without one.
        QCOMPARE(numbers(loadEmpList(*db, o)), (std::vector<int>{101, 102, 103, 108, 111, 112}));

        // Month terminations add 106 (terminated on 05/03/2024), not 105
        // (February) nor 107 (March 2023).
        o.monthTerminations = true;
        QCOMPARE(numbers(loadEmpList(*db, o)), (std::vector<int>{101, 102, 103, 106, 108, 111, 112}));

        // On the day of 106's termination he is still in service.
        o.monthTerminations = false;
        // On 5 March, 106 is still listed, so his termination date itself still counts as in
        // service. 108, present on 15/03, is absent on this earlier date.
        o.asAt = QDate(2024, 3, 5);
        QCOMPARE(numbers(loadEmpList(*db, o)), (std::vector<int>{101, 102, 103, 106, 111, 112}));
    }

    void positionsComeFromTheRunCoveringTheDate_data() { test::TestDatabases::addBackendRows(); }
    void positionsComeFromTheRunCoveringTheDate()
    {
        auto db = company();
        EmpListOptions o;
        o.asAt = kAsAt;
        o.groupBy = QLatin1String(kNoGrouping);
        // With no grouping, row 0 is employee 101. Its position, department, section, type and
        // status are compared with the run covering the date rather than with tblEmp.
        const auto rows = loadEmpList(*db, o);
        QCOMPARE(rows.front().empNo, 101);
        QCOMPARE(rows.front().empPos, QStringLiteral("Clerk"));  // tblEmp says "Junior Clerk"
        QCOMPARE(rows.front().department, QStringLiteral("Administration"));
        QCOMPARE(rows.front().section, QStringLiteral("Office"));
        QCOMPARE(rows.front().type, QStringLiteral("Full-Time"));
        QCOMPARE(rows.front().status, QStringLiteral("Married"));
        // Row 1 is employee 102, the one marked as director.
        QVERIFY(rows.at(1).isDirector);
        QCOMPARE(rows.at(2).type, QStringLiteral("Part-Time"));
    }

    void aRunBegunTheYearBeforeFindsItsSetup_data() { test::TestDatabases::addBackendRows(); }
    void aRunBegunTheYearBeforeFindsItsSetup()
    {
        // 31/12/2024 lies in weekly run 1 of 2025; its set-up rows carry 2025.
        auto db = company();
        EmpListOptions o;
        o.asAt = QDate(2024, 12, 31);
        o.groupBy = QLatin1String(kNoGrouping);
        // Frequency "W" keeps weekly employees only. This lets 110 appear here, though at kAsAt he
        // has no set-up and is left out.
        o.frequency = QStringLiteral("W");
        const auto rows = loadEmpList(*db, o);
        QCOMPARE(numbers(rows), (std::vector<int>{108, 110}));
        QCOMPARE(rows.at(1).empPos, QStringLiteral("Driver"));
    }

    // A zero id, an empty frequency or an invalid date means "no filter"; filters() sets an option
    // only for a real value. Several filters combine as an intersection: "admin and plant" expects
    // {111, 112}, the common part of {101, 102, 111, 112} and {103, 108, 111, 112}.
    void filters_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("dep");
        QTest::addColumn<int>("sec");
        QTest::addColumn<QString>("frq");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<std::vector<int>>("expected");
        // SQLite rows are always added; PostgreSQL rows only when a server is available. Each row
        // name is prefixed with the backend so every row tag differs.
        QList<db::Backend> backends{db::Backend::SQLite};
        if (test::TestDatabases::havePostgres())
            backends << db::Backend::PostgreSQL;
        for (db::Backend b : backends) {
            const char* n = b == db::Backend::SQLite ? "sqlite" : "postgres";
            auto row = [&](const char* name) { return &QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(n, name))); };
            *row("part-time") << b << 2 << 0 << 0 << QString() << QDate() << QDate() << std::vector<int>{103};
            *row("administration") << b << 0 << 1 << 0 << QString() << QDate() << QDate()
                                   << std::vector<int>{101, 102, 111, 112};
            *row("plant") << b << 0 << 0 << 2 << QString() << QDate() << QDate() << std::vector<int>{103, 108, 111, 112};
            *row("admin and plant") << b << 0 << 1 << 2 << QString() << QDate() << QDate() << std::vector<int>{111, 112};
            *row("weekly") << b << 0 << 0 << 0 << QStringLiteral("W") << QDate() << QDate() << std::vector<int>{108};
            *row("monthly") << b << 0 << 0 << 0 << QStringLiteral("M") << QDate() << QDate()
                            << std::vector<int>{101, 102, 103, 111, 112};
            *row("engaged 2020-2021") << b << 0 << 0 << 0 << QString() << QDate(2020, 1, 1) << QDate(2021, 12, 31)
                                      << std::vector<int>{101, 103};
            *row("engaged on one day") << b << 0 << 0 << 0 << QString() << QDate(2019, 5, 1) << QDate()
                                       << std::vector<int>{102};
        }
    }
    void filters()
    {
        // "engaged on one day" gives only a start date, and only 102 is expected. Employees
        // engaged on later dates are not listed, so a start without an end matches that single
        // day.
        QFETCH(int, type);
        QFETCH(int, dep);
        QFETCH(int, sec);
        QFETCH(QString, frq);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(std::vector<int>, expected);
        auto db = company();
        EmpListOptions o;
        o.asAt = kAsAt;
        o.groupBy = QLatin1String(kNoGrouping);
        // Each option is set only when the data row gives a value, leaving the other options at
        // their defaults.
        if (type)
            o.typeId = type;
        if (dep)
            o.depId = dep;
        if (sec)
            o.secId = sec;
        o.frequency = frq;
        if (from.isValid())
            o.engagedFrom = from;
        if (to.isValid())
            o.engagedTo = to;
        QCOMPARE(numbers(loadEmpList(*db, o)), expected);
    }

    void groupedBySortedBy_data() { test::TestDatabases::addBackendRows(); }
    void groupedBySortedBy()
    {
        auto db = company();
        // Default grouping is by locality, so 102 follows 101 and 103 rather than coming second as
        // it does in number order.
        EmpListOptions o;  // grouped by locality, sorted by number: the defaults
        o.asAt = kAsAt;
        const auto rows = loadEmpList(*db, o);
        QCOMPARE(numbers(rows), (std::vector<int>{101, 103, 102, 108, 111, 112}));
        PageModel m = buildEmpListReport(rows, o, heading());
        // Group headers follow the locality text: "Zone 50%" precedes "Zone 500" because '%' sorts
        // before '0'.
        QCOMPARE(groupHeaders(m), (QStringList{"Locality: Birkirkara", "Locality: Mosta", "Locality: Zone 50%",
                                               "Locality: Zone 500"}));
        // The total counts the rows of every group together: 6.
        QCOMPARE(besideText(m, QStringLiteral("Total Employees :")), QStringLiteral("6"));
        // The group footers use the singular for a group of one ("1 employee") and the plural
        // otherwise.
        QVERIFY(m.findText(QStringLiteral("2 employees")));
        QVERIFY(m.findText(QStringLiteral("1 employee")));

        // Sorted by surname within the locality.
        o.sortBy = QStringLiteral("Surname");
        // By surname within locality, the order happens to match number order for this fixture.
        QCOMPARE(numbers(loadEmpList(*db, o)), (std::vector<int>{101, 103, 102, 108, 111, 112}));
        o.groupBy = QStringLiteral("Department");
        // Grouped by department: Administration {102, 101, 111, 112} in surname order comes first,
        // then Production {108, 103}.
        QCOMPARE(numbers(loadEmpList(*db, o)), (std::vector<int>{102, 101, 111, 112, 108, 103}));
        m = buildEmpListReport(loadEmpList(*db, o), o, heading());
        QCOMPARE(groupHeaders(m), (QStringList{"Department: Administration", "Department: Production"}));

        // No grouping: no group band at all.
        o.groupBy = QLatin1String(kNoGrouping);
        o.sortBy = QStringLiteral("Name");
        const auto plain = loadEmpList(*db, o);
        QCOMPARE(numbers(plain), (std::vector<int>{102, 112, 101, 108, 111, 103}));
        m = buildEmpListReport(plain, o, heading());
        // With kNoGrouping the model has no group header or footer items at all, yet the total
        // below is still drawn.
        QVERIFY(m.texts(BandKind::GroupHeader).empty());
        QVERIFY(m.texts(BandKind::GroupFooter).empty());
        QCOMPARE(besideText(m, QStringLiteral("Total Employees :")), QStringLiteral("6"));
    }

    void groupsIgnoreCase_data() { test::TestDatabases::addBackendRows(); }
    void groupsIgnoreCase()
    {
        // 110 lives in "birkirkara": one group with the others there.
        auto db = company();
        EmpListOptions o;
        o.asAt = QDate(2024, 12, 31);
        o.frequency = QStringLiteral("W");
        // Gives 108 the same locality as 110 apart from letter case. The single expected header
        // shows that grouping ignores case.
        db->exec(QStringLiteral("update tblEmp set Locality = ? where EmpNo = ?"), {QStringLiteral("Birkirkara"), 108});
        const auto rows = loadEmpList(*db, o);
        QCOMPARE(numbers(rows), (std::vector<int>{108, 110}));
        const PageModel m = buildEmpListReport(rows, o, heading());
        QCOMPARE(groupHeaders(m), QStringList{"Locality: Birkirkara"});
    }

    void titlesAndLayouts_data() { test::TestDatabases::addBackendRows(); }
    void titlesAndLayouts()
    {
        QFETCH(db::Backend, backend);
        auto db = company();
        EmpListOptions o;
        o.asAt = kAsAt;
        o.groupBy = QLatin1String(kNoGrouping);
        const QString dir = screenshotFolder();
        // The backend tag goes into the PDF names, so the SQLite and PostgreSQL runs keep separate
        // files.
        const QString tag = backend == db::Backend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres");

        // Detailed: everything about each employee; the director marked.
        o.layout = EmpListLayout::Detailed;
        PageModel m = buildEmpListReport(loadEmpList(*db, o), o, heading());
        QVERIFY(m.findText(QStringLiteral("Employees as at 15/03/2024")));
        QVERIFY(m.findText(QStringLiteral("Fixture Trading Ltd")));
        // Row indexes start at 0, so row 1 is employee 102. In this layout his position carries
        // the director mark.
        QCOMPARE(m.findText(QStringLiteral("Managing Director  ~  DIRECTOR"))->row, 1);
        const QStringList first = rowTexts(m, 0);
        // Only membership is checked, because the detailed layout stacks several texts in one
        // column. Their left-to-right order is not asserted.
        for (const QString& t : {QStringLiteral("101"), QStringLiteral("Maria Borg"), QStringLiteral("2, Triq il-Kbira, Triq San Pawl"),
                                 QStringLiteral("Birkirkara"), QStringLiteral("Malta  BKR 1101"),
                                 QStringLiteral("E-mail: maria.borg@example.com"),
                                 QStringLiteral("Tel: 21234567   Mobile: 79123456"),
                                 QStringLiteral("Status: Married   Sex: Female"), QStringLiteral("Born: 10/03/1985"),
                                 QStringLiteral("ID Card: 707M"), QStringLiteral("Clerk"),
                                 QStringLiteral("Administration / Office"), QStringLiteral("Full-Time"),
                                 QStringLiteral("Engaged: 01/01/2020")})
            QVERIFY2(first.contains(t), qPrintable(t + " in " + first.join(" | ")));
        QCOMPARE(besideText(m, QStringLiteral("Total Employees :")), QStringLiteral("6"));
        QVERIFY(writePdf(m, dir + "/emplist-detailed-" + tag + ".pdf"));

        // List: number, name, position, department, section, type, terms, dates.
        o.layout = EmpListLayout::List;
        // Month terminations bring in 106, who lands at row 3 after 101, 102 and 103. Its last
        // column shows the termination date.
        o.monthTerminations = true;
        m = buildEmpListReport(loadEmpList(*db, o), o, heading());
        QCOMPARE(m.pages.front().orientation, QPageLayout::Landscape);
        QCOMPARE(rowTexts(m, 3), (QStringList{"106", "Mark Grech", "Storeman", "Production", "Plant", "Full-Time",
                                              "Indefinite", "01/01/2018", "31/12/2026", "", "05/03/2024"}));
        QVERIFY(writePdf(m, dir + "/emplist-list-" + tag + ".pdf"));
        o.monthTerminations = false;

        // List & annual salary: the salary in force on the date, with the symbol.
        o.layout = EmpListLayout::ListAndSalary;
        m = buildEmpListReport(loadEmpList(*db, o), o, heading());
        QVERIFY(m.findText(QStringLiteral("Annual Basic Pay as at 15/03/2024")));
        // The salary is shown with the heading's currency symbol, a space and two decimals.
        QCOMPARE(rowTexts(m, 0), (QStringList{"101", "Maria Borg", "Clerk", "Administration", "Full-Time", "€ 18000.00"}));
        QCOMPARE(rowTexts(m, 1).last(), QStringLiteral("€ 60000.00"));
        // Row 1 is 102. This layout shows his position without the director mark the detailed
        // layout adds.
        QCOMPARE(rowTexts(m, 1).at(2), QStringLiteral("Managing Director"));  // the director column is the detailed list's
        // Row 4 is 111, the fifth in number order 101, 102, 103, 108, 111.
        QCOMPARE(rowTexts(m, 4).last(), QStringLiteral("€ 0.00"));  // 111 has no salary history
        QVERIFY(writePdf(m, dir + "/emplist-salary-" + tag + ".pdf"));
        // On 01/06/2024 only 101 is listed. His salary rises from the 18000.00 shown on 15/03 and
        // his position changes.
        o.asAt = QDate(2024, 6, 1);  // the rise is in force from that day, and the June run has his set-up
        const auto june = loadEmpList(*db, o);
        QCOMPARE(numbers(june), std::vector<int>{101});
        QCOMPARE(june.front().salary, Money::fromUnits(19500));
        QCOMPARE(june.front().empPos, QStringLiteral("Senior Clerk"));
        // Restores the date, since the contact and range checks below expect the 15/03 rows.
        o.asAt = kAsAt;

        // Contact list, with and without the e-mail addresses.
        o.layout = EmpListLayout::ContactList;
        m = buildEmpListReport(loadEmpList(*db, o), o, heading());
        QCOMPARE(rowTexts(m, 0), (QStringList{"101", "Maria Borg", "maria.borg@example.com", "21234567", "79123456"}));
        QVERIFY(writePdf(m, dir + "/emplist-contact-" + tag + ".pdf"));
        // With e-mail hidden the column stays but is left blank, so the phone columns keep their
        // places.
        o.showEmail = false;
        m = buildEmpListReport(loadEmpList(*db, o), o, heading());
        QCOMPARE(rowTexts(m, 0), (QStringList{"101", "Maria Borg", "", "21234567", "79123456"}));
        QVERIFY(!m.findText(QStringLiteral("maria.borg@example.com")));

        // The engagement range is named in the title.
        o.engagedFrom = QDate(2020, 1, 1);
        o.engagedTo = QDate(2021, 12, 31);
        m = buildEmpListReport(loadEmpList(*db, o), o, heading());
        QVERIFY(m.findText(QStringLiteral("Employees as at 15/03/2024 ~ Engaged From 01/01/2020 to 31/12/2021")));
        QCOMPARE(besideText(m, QStringLiteral("Total Employees :")), QStringLiteral("2"));
    }

    // Checks only the refusal text and that ListAndSalary is the one layout of the four that shows
    // salary. No restricted user is exercised here.
    void salaryLayoutIsRefusedToRestrictedUsers()
    {
        QCOMPARE(QString::fromLatin1(kAccessNotAllowed), QStringLiteral("Access not Allowed !"));
        QVERIFY(showsSalary(EmpListLayout::ListAndSalary));
        QVERIFY(!showsSalary(EmpListLayout::Detailed));
        QVERIFY(!showsSalary(EmpListLayout::List));
        QVERIFY(!showsSalary(EmpListLayout::ContactList));
    }

    // Needs no database: it inspects the built statement only. The date and frequency must be
    // bound, so neither "2024" nor a quoted 'M' appears in the SQL. The run-year join stays
    // literal, and the seven values match the seven placeholders one to one.
    void boundValuesNotPasted()
    {
        EmpListOptions o;
        o.asAt = kAsAt;
        o.typeId = 3;
        o.frequency = QStringLiteral("M");
        o.engagedFrom = QDate(2020, 1, 1);
        const ListStatement st = empListStatement(o, db::Backend::SQLite);
        QVERIFY(!st.sql.contains(QStringLiteral("2024")));
        QVERIFY(!st.sql.contains(QStringLiteral("'M'")));
        QVERIFY(st.sql.contains(QStringLiteral("ts.RunYear = tp.RYear")));
        QCOMPARE(st.values.size(), 7);
        QCOMPARE(st.sql.count(u'?'), 7);
    }

    void badOptionsAreRefused()
    {
        // A default EmpListOptions has no "as at" date, and that is the first problem reported.
        EmpListOptions o;
        QCOMPARE(optionsProblem(o), QStringLiteral("Enter the \"As at\" date."));
        o.asAt = kAsAt;
        QVERIFY(optionsProblem(o).isEmpty());
        o.groupBy = QStringLiteral("Shoe Size");
        QCOMPARE(optionsProblem(o), QStringLiteral("The list cannot be grouped by \"Shoe Size\"."));
        o.groupBy = QLatin1String(kNoGrouping);
        // A sort text that is not a known column is refused by optionsProblem. empListStatement
        // throws std::invalid_argument for it, so the text never reaches SQL.
        o.sortBy = QStringLiteral("Salary; drop table tblEmp");
        QVERIFY(optionsProblem(o).startsWith(QStringLiteral("The list cannot be sorted by")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, empListStatement(o, db::Backend::SQLite));
        // Resets the sort so that the next problem reported comes from the frequency alone.
        o.sortBy = QLatin1String(kDefaultSort);
        o.frequency = QStringLiteral("X");
        QVERIFY(!optionsProblem(o).isEmpty());
        // An empty frequency means no frequency filter, so only the reversed engagement range is
        // left to report.
        o.frequency.clear();
        o.engagedFrom = QDate(2022, 1, 1);
        o.engagedTo = QDate(2021, 1, 1);
        QCOMPARE(optionsProblem(o), QStringLiteral("\"Engaged To\" is before \"Engaged From\"."));
    }

    void birthdays_data() { test::TestDatabases::addBackendRows(); }
    void birthdays()
    {
        QFETCH(db::Backend, backend);
        auto db = company();
        // Month 3 selects birthdays in March, ordered by day of the month regardless of birth
        // year.
        const auto rows = loadBirthdays(*db, 3);
        // Born in March, by day of the month; 106 is terminated and still listed.
        QCOMPARE(numbers(rows), (std::vector<int>{106, 101, 108, 102}));
        PageModel m = buildBirthdaysReport(rows, 3, 2024, heading());
        QVERIFY(m.findText(QStringLiteral("March 2024")));
        // This label ends in a space, unlike the employee list's total label.
        QCOMPARE(besideText(m, QStringLiteral("Total Birthdays : ")), QStringLiteral("4"));
        // Row 1 is 101. Position and civil status differ from the employee list ("Junior Clerk",
        // "Single"), and the two address lines are separate columns. The age is the report year
        // minus the birth year: 2024 - 1985 = 39.
        QCOMPARE(rowTexts(m, 1), (QStringList{"101", "Maria Borg", "2, Triq il-Kbira", "Triq San Pawl", "Birkirkara",
                                              "BKR 1101", "Female", "Single", "Junior Clerk", "10/03/1985", "39"}));
        // Row 2 is 108, aged 14 in 2024, so born in 2010. That gives 2005 - 2010 = -5 below.
        QCOMPARE(rowTexts(m, 2).last(), QStringLiteral("14"));
        const QString tag = backend == db::Backend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
        QVERIFY(writePdf(m, screenshotFolder() + "/birthdays-" + tag + ".pdf"));

        // A year before 108 was born: a negative age.
        m = buildBirthdaysReport(rows, 3, 2005, heading());
        QVERIFY(m.findText(QStringLiteral("March 2005")));
        QCOMPARE(rowTexts(m, 2).first(), QStringLiteral("108"));
        QCOMPARE(rowTexts(m, 2).last(), QStringLiteral("-5"));

        // A month without birthdays: an empty list that still counts.
        m = buildBirthdaysReport(loadBirthdays(*db, 1), 1, 2024, heading());
        QVERIFY(m.findText(QStringLiteral("January 2024")));
        QCOMPARE(besideText(m, QStringLiteral("Total Birthdays : ")), QStringLiteral("0"));
        // A month outside 1 to 12 is refused by throwing rather than returning an empty list.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, loadBirthdays(*db, 13));
    }

    void yearAndMonthLists()
    {
        QCOMPARE(monthNames().size(), 12);
        QCOMPARE(monthNames().first(), QStringLiteral("January"));
        QCOMPARE(monthNames().last(), QStringLiteral("December"));
        // For 2031 the years run from 2001 to 2032 in ascending order: thirty years back and one
        // ahead, 32 entries.
        const QStringList years = birthdayYears(QDate(2031, 5, 2));
        QCOMPARE(years.first(), QStringLiteral("2001"));
        QCOMPARE(years.last(), QStringLiteral("2032"));
        QCOMPARE(years.size(), 32);
        QCOMPARE(birthdaysTitle(12, 2030), QStringLiteral("December 2030"));
    }

    void manyRowsPaginate()
    {
        // Enough rows for several pages: every page has its header, the
        // count is on the last one.
        std::vector<EmpListRow> rows;
        // The rows are built in memory, so buildEmpListReport is tested without a database.
        for (int i = 0; i < 150; ++i) {
            EmpListRow r;
            r.empNo = 1000 + i;
            r.name = QStringLiteral("Name%1").arg(i);
            r.surname = QStringLiteral("Surname");
            // groupKey is filled by hand to match the locality, giving two keys: 70 rows and 80
            // rows.
            r.locality = i < 70 ? QStringLiteral("Birkirkara") : QStringLiteral("Mosta");
            r.groupKey = r.locality;
            r.empPos = QStringLiteral("Clerk");
            r.doe = QDate(2020, 1, 1);
            rows.push_back(r);
        }
        EmpListOptions o;
        o.asAt = kAsAt;
        for (EmpListLayout l : {EmpListLayout::Detailed, EmpListLayout::List, EmpListLayout::ListAndSalary,
                                EmpListLayout::ContactList}) {
            o.layout = l;
            const PageModel m = buildEmpListReport(rows, o, heading());
            // 150 rows must spill onto at least two pages in every layout.
            QVERIFY(m.pageCount() >= 2);
            for (int p = 0; p < m.pageCount(); ++p) {
                bool header = false;
                // The company name must appear in the page-header band of every page, not only the
                // first.
                for (const TextHit& t : m.texts(BandKind::PageHeader))
                    header = header || (t.page == p && t.text == u"Fixture Trading Ltd");
                QVERIFY2(header, qPrintable(QStringLiteral("page %1 of %2").arg(p + 1).arg(layoutCaption(l))));
            }
            // The total sits on the last page only, and counts all 150 rows.
            QCOMPARE(m.findText(QStringLiteral("Total Employees :"))->page, m.pageCount() - 1);
            QCOMPARE(besideText(m, QStringLiteral("Total Employees :")), QStringLiteral("150"));
            // No text strays off the page.
            for (const Page& page : m.pages) {
                // The sheet is the page size in the model's units. Both corners of every item,
                // text or shape, must fall inside it.
                const QRectF sheet(QPointF(0, 0), page.sizeUnits());
                for (const Item& it : page.items)
                    QVERIFY2(sheet.contains(it.bounds().topLeft()) && sheet.contains(it.bounds().bottomRight()),
                             qPrintable(QStringLiteral("%1: %2 at %3,%4 %5x%6 on a %7x%8 sheet")
                                            .arg(bandName(it.band), it.text() ? it.text()->text : QStringLiteral("(shape)"))
                                            .arg(it.bounds().x()).arg(it.bounds().y())
                                            .arg(it.bounds().width()).arg(it.bounds().height())
                                            .arg(sheet.width()).arg(sheet.height())));
            }
            // Only the detailed layout's many-page PDF is kept among the pictures.
            if (l == EmpListLayout::Detailed)
                QVERIFY(writePdf(m, screenshotFolder() + "/emplist-detailed-150.pdf"));
        }
    }
};

int main(int argc, char** argv)
{
    // Report building and PDF writing use fonts and painting, which need a QGuiApplication.
    // QTest::qExec then runs every private slot in order.
    QGuiApplication app(argc, argv);
    TestListReports t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_lists_reports.moc"
