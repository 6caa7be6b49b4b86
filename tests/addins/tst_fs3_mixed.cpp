// The FS3 compile of a mixed year held against a reference: people on
// full-time and part-time types, a person under two employee numbers, a
// change of status, engagements and terminations within the year, weekly
// and monthly pay, pay rises, cash and taxable benefits, arrears tax, extra
// contribution weeks, weeks without pay, a part-timer paying contributions
// and one who does not; compiled for all, a range and one employee, with
// and without the part-timer check. The reference is the compile as it was
// before it read the year in bulk (person by person, a query per figure);
// every figure must stay as it was, on each backend. Then the computation
// each statement records, and the spouse's number that goes with a married
// status or a married computation on the lodgement and the printed form.
#include "Fs3Fixture.h"
#include "addins/fs3/Fs3Report.h"
#include "addins/fs3/Fs3Statement.h"
#include "addins/fs3el/Lodgement.h"
#include "database/SchemaManager.h"
#include "reports/Render.h"
#include "support/MoneyLiteral.h"
#include "support/Screenshots.h"
#include "support/TestDatabases.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>

using namespace lark;
using namespace lark::fs3;
using lark::test::Fs3Fixture;
using lark::test::TestDatabases;
using lark::test::m;

namespace {

constexpr int kYear = 2026;

QDate d(const char* iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

class MixedYear {
public:
    explicit MixedYear(db::Database& db) : m_db(db), m_fx(db) {}

    void build()
    {
        m_fx.weeklyRuns(kYear, 52);
        for (int r = 1; r <= 12; ++r)
            m_db.exec("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) "
                      "values (?, ?, 'M', ?, ?, ?, ?)",
                      {kYear, r, false, true, QDate(kYear, r, 1), QDate(kYear, r, 1).addMonths(1).addDays(-1)});

        // 1: full-time all year, benefits, arrears tax, a pay rise, weeks without pay.
        employee(1, "0000101M", "W", d("2019-03-01"));
        for (int r = 1; r <= 52; ++r) {
            const Money asal = r <= 26 ? m("15600") : m("16640");
            const Money ni = (r == 10 || r == 11 || r == 20) ? Money() : m("30.00");
            week(1, r, "Single", "Single", 1, m("300.55"), m("41.37"), ni, asal);
            if (r % 4 == 0) {
                m_fx.line(1, kYear, r, "TFB", m("12.75"));
                m_fx.line(1, kYear, r, "EXFB", m("8.40"));
                m_fx.line(1, kYear, r, "ATAX", m("3.33"));
            }
        }
        fbv(1, 5, "A", m("120.60"), true);
        fbv(1, 9, "b", m("80.45"), true);
        fbv(1, 30, "C", m("33.99"), true);
        fbv(1, 31, "A", m("500.00"), false);

        // 2 then 7: one person under two numbers; 7 changes status in run 40.
        employee(2, "0000202M", "W", d("2018-01-01"), d("2026-05-15"));
        for (int r = 1; r <= 19; ++r)
            week(2, r, "Single", "Single", 1, m("250.00"), m("20.10"), m("25.00"), m("13000"));
        employee(7, "0000202M", "W", d("2026-07-20"));
        for (int r = 30; r <= 52; ++r)
            week(7, r, r < 40 ? "Single" : "Married", r < 40 ? "Single" : "Married1Child", 1, m("275.50"),
                 m("22.49"), m("27.55"), m("14326"));

        // 3: part-timer below the limits who pays contributions.
        employee(3, "0000303M", "W", d("2020-01-01"));
        for (int r = 1; r <= 52; ++r)
            week(3, r, "Single", "Parent", 2, m("120.25"), m("9.50"), m("12.03"), m("6253"));

        // 4: part-timer above the gross and tax limits, paying no contributions.
        employee(4, "0000404M", "W", d("2021-06-01"));
        for (int r = 1; r <= 52; ++r)
            week(4, r, "Married", "Married", 2, m("160.25"), m("25.50"), Money(), m("8333"));

        // 5: weeks without pay every other week (more than fifteen periods), category C wage of 142.39.
        employee(5, "0000505M", "W", d("2022-02-01"));
        for (int r = 1; r <= 52; ++r)
            week(5, r, "Single", "Single", 1, m("142.39"), m("10.00"), r % 2 ? m("14.24") : Money(), m("7404.28"),
                 "C");

        // 6: engaged and terminated within the year.
        employee(6, "0000606M", "W", d("2026-03-02"), d("2026-09-30"));
        for (int r = 9; r <= 39; ++r)
            week(6, r, "Married", "Married2Plus", 1, m("410.00"), m("55.55"), m("41.00"), m("21320"));

        // 8: monthly pay, an extra contribution week before the period, a tax refund.
        employee(8, "0000808M", "M", d("2026-02-10"));
        for (int r = 2; r <= 12; ++r) {
            m_db.exec("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, Status, TypId, TaxStat) "
                      "values (?, ?, ?, ?, ?, ?)",
                      {kYear, r, 8, "married", 1, "Married"});
            monthLine(8, r, "GROSS", m("1800.49"));
            monthLine(8, r, "FSS", r == 12 ? m("-150.50") : m("210.50"));
            for (int w = 0; w < 4; ++w)
                ni(8, r, QDate(kYear, r, 1).addDays(7 * w), m("41.54"), m("41.54"), m("21606"), "D", false);
        }
        ni(8, 2, d("2026-01-26"), m("41.54"), m("41.54"), m("21606"), "D", true);

        // 9: paid, then nothing after run 26 although still employed (no termination).
        employee(9, "0000909M", "W", d("2017-05-05"));
        for (int r = 1; r <= 26; ++r)
            week(9, r, "Single", "Parent2Plus", 1, m("199.99"), m("9.99"), m("19.99"), m("10399.48"));
    }

private:
    void employee(int empNo, const char* idNo, const char* frq, const QDate& engaged, const QDate& left = {})
    {
        m_db.exec("insert into tblEmp (EmpNo, IDno, Name, Surname, Status, FRQ, NINo, TypId, DOE, DOT, HID) "
                  "values (?, ?, ?, ?, 'Single', ?, ?, 1, ?, ?, 'SP9')",
                  {empNo, idNo, QStringLiteral("Name%1").arg(empNo), QStringLiteral("Surname%1").arg(empNo), frq,
                   QStringLiteral("NI%1").arg(empNo), engaged, left.isValid() ? QVariant(left) : QVariant()});
    }
    void week(int empNo, int run, const char* status, const char* taxStat, int typId, Money gross, Money tax,
              Money contribution, Money asal, const char* cat = "A")
    {
        m_db.exec("insert into tblRunsEmpSet (RunYear, RunNo, EmpNo, Status, TypId, TaxStat) values (?, ?, ?, ?, ?, ?)",
                  {kYear, run, empNo, status, typId, taxStat});
        m_fx.line(empNo, kYear, run, "GROSS", gross);
        m_fx.line(empNo, kYear, run, "FSS", tax);
        ni(empNo, run, Fs3Fixture::monday(kYear, run), contribution, contribution, asal, cat, false);
    }
    void ni(int empNo, int run, const QDate& mon, Money employee, Money employer, Money asal, const char* cat,
            bool extra)
    {
        m_db.exec("insert into tblRunsNi (EmpNo, RYear, RunNo, Mon, EmpRate, EmployersRate, ASal, Cat, Extra) "
                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {empNo, kYear, run, mon, db::moneyValue(employee), db::moneyValue(employer), db::moneyValue(asal),
                   cat, extra});
    }
    void monthLine(int empNo, int run, const char* code, Money amount)
    {
        m_db.exec("insert into tblRuns (Frq, RunYear, RunNo, EmpNo, FieldCode, Amount) values ('M', ?, ?, ?, ?, ?)",
                  {kYear, run, empNo, code, db::moneyValue(amount)});
    }
    void fbv(int empNo, int run, const char* cat, Money amount, bool taxable)
    {
        m_db.exec("insert into tblRunsFBV (EmpNo, RYear, RunNo, FbCat, Amount, Taxable) values (?, ?, ?, ?, ?, ?)",
                  {empNo, kYear, run, cat, db::moneyValue(amount), taxable});
    }

    db::Database& m_db;
    Fs3Fixture m_fx;
};

// The compile as it was before it read the year in bulk: person by person,
// about ten queries each. Kept here as the reference the compile must match.
QDate jan1(int year) { return QDate(year, 1, 1); }
QDate dec31(int year) { return QDate(year, 12, 31); }
Money sumValue(const QVariant& v) { return Money::fromRaw(v.toLongLong()); }

Fs3Statement referenceGroup(db::Database& db, int year, const QString& idNo, const QString& status,
                            const QString& frq, int rFrom, int rTo, const QDate& doe, const QDate& dot, int empNo,
                            bool ignorePartTimeNi)
{
    Fs3Statement s;
    s.empNo = empNo;
    s.year = year;
    s.idNo = idNo;
    s.status = status;
    s.frequency = frq;

    // The run lines' sums by field code and employee-type abbreviation.
    std::map<QString, Money> ft, pt;
    {
        db::Query q = db.query(QStringLiteral(
            "select tr.FieldCode, tet.TypeAbv, cast(sum(tr.Amount) as bigint) from tblRuns tr "
            "left join tblRunsEmpSet tre on tre.EmpNo = tr.EmpNo and tre.RunNo = tr.RunNo and tre.RunYear = tr.RunYear "
            "left join tblEmp te on te.EmpNo = tr.EmpNo "
            "left join tblEmpType tet on tet.TypId = tre.TypId "
            "where tr.FieldCode in ('GROSS', 'TFB', 'EXFB', 'FSS', 'ATAX') and te.IDno = ? "
            "and tr.RunNo between ? and ? and tr.RunYear = ? and tre.RunNo between ? and ? and tre.RunYear = ? "
            "and tre.Status = ? group by tr.FieldCode, tet.TypeAbv"));
        q.bind(idNo).bind(rFrom).bind(rTo).bind(year).bind(rFrom).bind(rTo).bind(year).bind(status).exec();
        while (q.next()) {
            const QString code = q.value(0).toString().toUpper();
            const QString abv = q.value(1).toString();
            const Money sum = sumValue(q.value(2));
            if (abv.startsWith(QStringLiteral("FT"), Qt::CaseInsensitive))
                ft[code] += sum;
            else if (abv.startsWith(QStringLiteral("PT"), Qt::CaseInsensitive))
                pt[code] += sum;
        }
    }
    Fs3Figures& f = s.figures;
    f.c1 = cutUnits(ft[QStringLiteral("GROSS")]) - cutUnits(ft[QStringLiteral("TFB")]);
    f.c2 = cutUnits(pt[QStringLiteral("GROSS")]) - cutUnits(pt[QStringLiteral("TFB")]);
    f.c8 = cutUnits(ft[QStringLiteral("EXFB")]) + cutUnits(pt[QStringLiteral("EXFB")]);
    f.d1 = roundUnitsHalfUp(ft[QStringLiteral("FSS")]);
    f.d2 = roundUnitsHalfUp(pt[QStringLiteral("FSS")]);
    f.d3 = roundUnitsHalfUp(ft[QStringLiteral("ATAX")] + pt[QStringLiteral("ATAX")]);

    // Taxable benefits by category, of runs set up with the group's status.
    {
        db::Query q = db.query(QStringLiteral(
            "select upper(t1.FbCat), cast(sum(t1.Amount) as bigint) from tblRunsFBV t1 "
            "left join tblEmp t2 on t2.EmpNo = t1.EmpNo "
            "where t2.IDno = ? and t1.RYear = ? and t1.RunNo between ? and ? and t1.Taxable = ? "
            "and (select min(t3.Status) from tblRunsEmpSet t3 where t3.EmpNo = t2.EmpNo and t3.RunNo = t1.RunNo "
            "and t3.RunYear = t1.RYear) = ? group by upper(t1.FbCat)"));
        q.bind(idNo).bind(year).bind(rFrom).bind(rTo).bind(true).bind(status).exec();
        while (q.next()) {
            const QString cat = q.value(0).toString();
            const Money sum = cutUnits(sumValue(q.value(1)));
            if (cat == u"A")
                f.c5 = sum;
            else if (cat == u"B")
                f.c6 = sum;
            else if (cat == u"C")
                f.c7 = sum;
        }
    }

    // Period of employment.
    PeriodInputs pin;
    pin.year = year;
    pin.earliestEngaged = doe;
    pin.latestTerminated = dot;
    {
        db::Query q = db.query(QStringLiteral(
            "select t1.RunNo, min(p.Datefrom), max(p.Dateto) from tblRunsEmpSet t1 "
            "left join tblEmp t2 on t1.EmpNo = t2.EmpNo "
            "left join tblPayrun p on p.FRQ = t2.FRQ and p.RunNo = t1.RunNo and p.RYear = t1.RunYear "
            "where t2.IDno = ? and t1.RunYear = ? and t1.Status = ? group by t1.RunNo order by t1.RunNo"));
        q.bind(idNo).bind(year).bind(status).exec();
        int firstRun = -1, lastRun = -1;
        while (q.next()) {
            const int run = q.value(0).toInt();
            if (firstRun < 0)
                firstRun = run;
            lastRun = run;
            const QDate a = q.value(1).toDate(), b = q.value(2).toDate();
            if (a.isValid() && (!pin.runsStart.isValid() || a < pin.runsStart))
                pin.runsStart = a;
            if (b.isValid() && (!pin.runsEnd.isValid() || b > pin.runsEnd))
                pin.runsEnd = b;
        }
        pin.firstRunIsRunOne = firstRun == 1;
        if (lastRun >= 0) {
            const QVariant maxRun = db.scalar(
                QStringLiteral("select max(RunNo) from tblPayrun where RYear = ? and FRQ = ?"), {year, frq});
            pin.lastRunIsYearsLast = !maxRun.isNull() && maxRun.toInt() == lastRun;
        }
    }
    {
        db::Query q = db.query(QStringLiteral(
            "select DOT from tblEmp where IDno = ? and ((DOE between ? and ?) or (DOE < ? and (DOT >= ? or DOT is null)))"));
        q.bind(idNo).bind(jan1(year)).bind(dec31(year)).bind(jan1(year)).bind(jan1(year)).exec();
        bool all = true, any = false;
        QDate latest;
        while (q.next()) {
            any = true;
            const QDate t = q.value(0).toDate();
            if (!t.isValid())
                all = false;
            else if (!latest.isValid() || t > latest)
                latest = t;
        }
        if (any && all)
            pin.terminated = latest;
    }
    s.period = employmentPeriod(pin);

    // Part-time limits and part-timers who paid contributions.
    const Money employeeNi = sumValue(db.scalar(
        QStringLiteral("select cast(sum(coalesce(t1.EmpRate, 0)) as bigint) from tblRunsNi t1 "
                       "left join tblEmp t2 on t1.EmpNo = t2.EmpNo where t2.IDno = ? and t1.RYear = ?"),
        {idNo, year}));
    applyPartTimeRules(f, year, !employeeNi.isZero(), ignorePartTimeNi);

    // Weeks without pay of the group's employee.
    std::vector<QDate> zeroWeeks;
    {
        db::Query q = db.query(QStringLiteral("select Mon from tblRunsNi where EmpNo = ? and Mon between ? and ? "
                                                "and EmpRate = 0 order by Mon"));
        q.bind(empNo).bind(jan1(year)).bind(dec31(year)).exec();
        while (q.next())
            zeroWeeks.push_back(q.value(0).toDate());
    }
    QStringList numbers;
    for (std::size_t i = 1; i <= zeroWeeks.size(); ++i)
        numbers << QString::number(i);
    s.weeksNoPay = numbers.join(u',');

    // Contribution lines by weekly wage, category and rate.
    {
        db::Query q = db.query(QStringLiteral(
            "select cast(sum(t1.EmpRate) as bigint), cast(sum(t1.EmployersRate) as bigint), t1.ASal, t1.Cat, "
            "count(*) from tblRunsNi t1 left join tblEmp t2 on t1.EmpNo = t2.EmpNo "
            "where (t1.Mon between ? and ? and t2.IDno = ? and t1.Cat <> 'S' and t1.EmpRate + t1.EmployersRate <> 0) "
            "or (t1.Extra = ? and t1.RYear = ? and t2.IDno = ? and t1.Mon not between ? and ?) "
            "group by t1.ASal, t1.Cat, t1.EmpRate order by t1.ASal, t1.Cat, t1.EmpRate"));
        q.bind(s.period.from).bind(s.period.to).bind(idNo).bind(true).bind(year).bind(idNo).bind(s.period.from)
            .bind(s.period.to).exec();
        while (q.next()) {
            SsLine l;
            l.cat = q.value(3).toString();
            l.basicPay = weeklyWage(sumValue(q.value(2)), l.cat);
            l.weeks = q.value(4).toInt();
            l.employee = sumValue(q.value(0));
            l.employer = sumValue(q.value(1));
            s.ssLines.push_back(l);
        }
    }
    placeNoPayPeriods(s.ssLines, noPayPeriods(zeroWeeks));
    return s;
}

std::vector<Fs3Statement> referenceCompute(db::Database& db, int year, const Fs3Selection& sel, bool ignorePartTimeNi)
{
    // One group per identity number and status among the year's gross lines.
    QString sql = QStringLiteral(
        "select te.IDno, tre.Status, min(tr.Frq), max(tr.Frq), max(tr.RunNo), min(tr.RunNo), min(te.DOE), "
        "max(te.DOT), max(te.EmpNo) from tblRuns tr "
        "left join tblRunsEmpSet tre on tre.EmpNo = tr.EmpNo and tre.RunNo = tr.RunNo and tre.RunYear = tr.RunYear "
        "left join tblEmp te on te.EmpNo = tr.EmpNo "
        "where tr.FieldCode = ? and tr.RunYear = ? and tre.RunYear = ?");
    QVariantList values{QStringLiteral("GROSS"), year, year};
    if (sel.mode == Fs3Selection::Mode::One) {
        sql += QStringLiteral(" and te.IDno = (select IDno from tblEmp where EmpNo = ?)");
        values << sel.from;
    }
    sql += QStringLiteral(" group by te.IDno, tre.Status");
    if (sel.mode == Fs3Selection::Mode::Range) {
        // The same employee numbers as the stored statements it replaces.
        sql += QStringLiteral(" having max(te.EmpNo) between ? and ?");
        values << sel.from << sel.to;
    }
    sql += QStringLiteral(" order by max(te.EmpNo), te.IDno, tre.Status");
    db::Query q = db.query(sql);
    for (const QVariant& v : values)
        q.bind(v);
    q.exec();
    struct Group {
        QString id, status, frqLo, frqHi;
        int rTo, rFrom;
        QDate doe, dot;
        int empNo;
    };
    std::vector<Group> groups;
    while (q.next())
        groups.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toInt(), q.value(5).toInt(), q.value(6).toDate(), q.value(7).toDate(),
                          q.value(8).toInt()});
    std::vector<Fs3Statement> out;
    for (const Group& g : groups) {
        const QString frq = mergedFrequency(g.frqLo, g.frqHi);
        Fs3Statement s = referenceGroup(db, year, g.id, g.status, frq, g.rFrom, g.rTo, g.doe, g.dot, g.empNo,
                                      ignorePartTimeNi);
        const Money taxes = s.figures.d1 + s.figures.d2 + s.figures.d3;
        if (frq == u"F" && g.doe.isValid() && g.doe > dec31(year) && taxes.isZero())
            continue;
        out.push_back(std::move(s));
    }
    return out;
}


QString dateText(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("-"); }

// The statements as text, one line per statement and per contribution line.
QString describe(const std::vector<Fs3Statement>& statements)
{
    QString out;
    for (const Fs3Statement& s : statements) {
        const Fs3Figures& f = s.figures;
        QStringList fields{QString::number(s.empNo), s.idNo, s.status, s.frequency, dateText(s.period.from),
                           dateText(s.period.to)};
        for (const Money& v : {f.c1, f.c2, f.c3, f.c4, f.c5, f.c6, f.c7, f.c8, f.d1, f.d2, f.d3, f.d4})
            fields << v.toString(4);
        fields << s.weeksNoPay;
        out += fields.join(u'|') + u'\n';
        for (const SsLine& l : s.ssLines) {
            QStringList line{QStringLiteral("  ss"), l.basicPay.toString(4), QString::number(l.weeks), l.cat,
                             l.employee.toString(4), l.employer.toString(4)};
            if (l.noPay)
                line << dateText(l.noPay->from) << dateText(l.noPay->to) << QString::number(l.noPay->weeks);
            out += line.join(u'|') + u'\n';
        }
    }
    return out;
}

}  // namespace

class TestFs3Mixed : public QObject {
    Q_OBJECT

    TestDatabases m_dbs;

private Q_SLOTS:
    void compileMatchesTheReference_data() { TestDatabases::addBackendRows(); }
    void compileMatchesTheReference()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        MixedYear(*db).build();
        Fs3Compiler compiler(*db);

        const std::pair<const char*, Fs3Selection> selections[] = {
            {"all", Fs3Selection::all()},
            {"range 3-7", Fs3Selection::range(3, 7)},
            {"one 2", Fs3Selection::one(2)},
            {"one 7", Fs3Selection::one(7)},
            {"one 8", Fs3Selection::one(8)},
        };
        for (const auto& [name, sel] : selections) {
            for (bool ignore : {false, true}) {
                const QString what = QLatin1String(name) + (ignore ? QStringLiteral(" ignore") : QString());
                const std::vector<Fs3Statement> expected = referenceCompute(*db, kYear, sel, ignore);
                QVERIFY2(!expected.empty(), qPrintable(what));
                const QStringList want = describe(expected).split(u'\n');
                const QStringList got = describe(compiler.compute(kYear, sel, ignore)).split(u'\n');
                for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
                    QVERIFY2(got[i] == want[i], qPrintable(what + u'\n' + got[i] + u'\n' + want[i]));
                QVERIFY2(got.size() == want.size(), qPrintable(what));
            }
        }
        // The fixture reaches the rules it is meant to: two statements under 7 (none under 2), the
        // part-timer check moves 3's pay, 4 above the limits, more than fifteen periods without pay for 5.
        const std::vector<Fs3Statement> all = compiler.compute(kYear, Fs3Selection::all(), false);
        std::map<int, int> perEmp;
        for (const Fs3Statement& s : all)
            ++perEmp[s.empNo];
        QVERIFY(perEmp == (std::map<int, int>{{1, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 1}, {9, 1}}));
        const auto of = [&](int empNo) {
            return *std::find_if(all.begin(), all.end(), [&](const Fs3Statement& s) { return s.empNo == empNo; });
        };
        QVERIFY(of(3).figures.c2.isZero() && !of(3).figures.c1.isZero());
        QCOMPARE(of(4).figures.c2, Money::fromUnits(7000));  // 52 x 160.25 = 8333
        QCOMPARE(of(4).figures.c1, Money::fromUnits(1333));
        QCOMPARE(of(4).figures.d2, Money::fromUnits(1050));  // 52 x 25.50 = 1326
        QVERIFY(of(5).ssLines.size() > 20);
        QVERIFY(!of(1).figures.c5.isZero() && !of(1).figures.c8.isZero() && !of(1).figures.d3.isZero());
    }

    // The computation recorded on each statement: that of the group's latest
    // run with its status.
    void recordsTheComputationOfTheLatestRun_data() { TestDatabases::addBackendRows(); }
    void recordsTheComputationOfTheLatestRun()
    {
        QFETCH(db::Backend, backend);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        MixedYear(*db).build();
        Fs3Compiler(*db).compile(kYear, Fs3Selection::all());
        QStringList seen;
        for (const StoredStatement& s : storedStatements(*db, kYear))
            seen << QStringLiteral("%1 %2 %3").arg(s.empNo).arg(s.status, s.taxComputation);
        seen.sort();
        // 7's single runs (30-39) are later than 2's (1-19); his married runs are Married1Child.
        QCOMPARE(seen, (QStringList{"1 Single Single", "3 Single Parent", "4 Married Married", "5 Single Single",
                                    "6 Married Married2Plus", "7 Married Married1Child", "7 Single Single",
                                    "8 married Married", "9 Single Parent2Plus"}));
    }

    void spouseGoesWithMarriedStatusOrComputation_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("computation");
        QTest::addColumn<bool>("spouse");
        const std::pair<const char*, bool> computations[] = {
            {"Single", false}, {"Married", true}, {"Parent", false}, {"Married1Child", true}, {"Married2Plus", true}};
        for (const char* status : {"Single", "Married"})
            for (const auto& [computation, married] : computations)
                QTest::addRow("%s, %s", status, computation)
                    << QString::fromLatin1(status) << QString::fromLatin1(computation)
                    << (married || QByteArray(status) == "Married");
        QTest::newRow("case of the status") << "MARRIED" << "Parent" << true;
        QTest::newRow("case of the computation") << "Single" << "married2PLUS" << true;
        QTest::newRow("blanks around") << " Single " << " Married1Child" << true;
        QTest::newRow("no computation") << "Single" << "" << false;
        QTest::newRow("married inside the name") << "Single" << "UnMarried" << false;
        QTest::newRow("a site's own parent computation") << "Single" << "Parent1Child" << false;
    }
    void spouseGoesWithMarriedStatusOrComputation()
    {
        QFETCH(QString, status);
        QFETCH(QString, computation);
        QFETCH(bool, spouse);
        QCOMPARE(showsSpouse(status, computation), spouse);
    }

    // One person of each status and computation, compiled, lodged and
    // printed: the lodgement's field 5 and the printed A3 carry the spouse's
    // number exactly when the status or the computation is married, and the
    // form shows the computation.
    void lodgesAndPrintsTheComputation_data()
    {
        QTest::addColumn<db::Backend>("backend");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("computation");
        QTest::addColumn<bool>("spouse");
        std::vector<std::pair<const char*, db::Backend>> backends{{"sqlite", db::Backend::SQLite}};
        if (TestDatabases::havePostgres())
            backends.push_back({"postgres", db::Backend::PostgreSQL});
        const std::pair<const char*, bool> computations[] = {
            {"Single", false}, {"Married", true}, {"Parent", false}, {"Married1Child", true}, {"Married2Plus", true}};
        for (const auto& [name, backend] : backends)
            for (const char* status : {"Single", "Married"})
                for (const auto& [computation, married] : computations)
                    QTest::addRow("%s: %s, %s", name, status, computation)
                        << backend << QString::fromLatin1(status) << QString::fromLatin1(computation)
                        << (married || QByteArray(status) == "Married");
    }
    void lodgesAndPrintsTheComputation()
    {
        QFETCH(db::Backend, backend);
        QFETCH(QString, status);
        QFETCH(QString, computation);
        QFETCH(bool, spouse);
        auto db = db::createDatabase(m_dbs.fresh(backend), db::DatabaseKind::Payroll);
        if (db->scalar("select count(*) from tblCmp").toInt() == 0)
            db->exec("insert into tblCmp (CmpName) values ('x')");
        db->exec("update tblCmp set CmpName = 'Fixture Trading Ltd', PENo = '123456', Eur_State = 2");
        Fs3Fixture f(*db);
        f.weeklyRuns(kYear, 4);
        f.employee(1, "0000111M", QDate(2020, 1, 1));
        db->exec("update tblEmp set HID = 'sp77', Status = ?, TaxStat = ? where EmpNo = 1", {status, computation});
        for (int r = 1; r <= 4; ++r) {
            f.week(1, kYear, r, qPrintable(status), 1, m("400"), m("40"), m("15.50"));
            db->exec("update tblRunsEmpSet set TaxStat = ? where EmpNo = 1 and RunNo = ?", {computation, r});
        }
        Fs3Compiler(*db).compile(kYear, Fs3Selection::all());

        const std::vector<StoredStatement> stored = storedStatements(*db, kYear);
        QCOMPARE(int(stored.size()), 1);
        QCOMPARE(stored[0].taxComputation, computation);

        QTemporaryDir out;
        fs3el::LodgementOptions options;
        const fs3el::LodgementResult r = fs3el::writeLodgement(*db, kYear, out.path(), options);
        QVERIFY2(r.ok, qPrintable(r.error));
        QFile f3(r.statementsPath);
        QVERIFY(f3.open(QIODevice::ReadOnly));
        const QList<QByteArray> fields = f3.readAll().trimmed().split('|');
        QCOMPARE(fields.size(), 20);
        QCOMPARE(fields[2], QByteArray("0000111M"));
        QCOMPARE(fields[4], spouse ? QByteArray("sp77") : QByteArray());

        const reports::PageModel model =
            buildFs3Forms(printedStatements(*db, kYear), PayerDetails::load(*db));
        QCOMPARE(int(model.findTexts("SP77").size()), spouse ? 1 : 0);
        const std::optional<reports::TextHit> label = model.findText(QStringLiteral("Tax Computation"));
        QVERIFY(label);
        QStringList row;
        for (const reports::TextHit& t : model.textsBetween(label->page, label->rect.top(), label->rect.bottom()))
            if (t.rect.left() > label->rect.left())
                row << t.text;
        QCOMPARE(row, QStringList{computation});
        if (backend == db::Backend::SQLite && status == u"Single" &&
            (computation == u"Parent" || computation == u"Married1Child")) {
            QString error;
            QVERIFY2(reports::writePdf(model, test::screenshotFolder() + QStringLiteral("/fs3-%1.pdf").arg(computation),
                                       &error),
                     qPrintable(error));
        }
    }
};

QTEST_MAIN(TestFs3Mixed)
#include "tst_fs3_mixed.moc"
