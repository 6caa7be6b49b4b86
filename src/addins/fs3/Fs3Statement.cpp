#include "addins/fs3/Fs3Statement.h"

#include "payroll/PayrollCalendar.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace lark::fs3 {
namespace {

QDate jan1(int year) { return QDate(year, 1, 1); }
QDate dec31(int year) { return QDate(year, 12, 31); }

Money sumValue(const QVariant& v) { return Money::fromRaw(v.toLongLong()); }

bool startsWithClass(const QString& abv, const QString& prefix, const QString& wildcard)
{
    if (!abv.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    if (wildcard == u"%" || wildcard == u"*")
        return true;
    if (wildcard == u"_")
        return abv.size() == prefix.size() + 1;
    return abv.compare(prefix + wildcard, Qt::CaseInsensitive) == 0;
}

}  // namespace

Money cutUnits(Money m) { return Money::fromUnits(m.raw() / Money::kScale); }

Money roundUnitsHalfUp(Money m)
{
    const std::int64_t r = m.raw();
    const std::int64_t half = Money::kScale / 2;
    return Money::fromUnits(r >= 0 ? (r + half) / Money::kScale : -((-r + half) / Money::kScale));
}

PartTimeLimits partTimeLimits(int year)
{
    if (year <= 2007)
        return {Money::fromUnits(3000), Money::fromUnits(450)};
    return {Money::fromUnits(7000), Money::fromUnits(1050)};
}

QString mergedFrequency(const QString& lowest, const QString& highest)
{
    const QString a = lowest.toUpper(), b = highest.toUpper();
    if (a == b)
        return a;
    for (const char* code : {"M", "K", "F"})
        if (a == QLatin1String(code) || b == QLatin1String(code))
            return QString::fromLatin1(code);
    return QStringLiteral("W");
}

std::vector<NoPayPeriod> noPayPeriods(const std::vector<QDate>& weeks)
{
    std::vector<NoPayPeriod> out;
    for (const QDate& w : weeks) {
        if (!out.empty() && out.back().to.daysTo(w) <= 7) {
            out.back().to = w;
            ++out.back().weeks;
        } else {
            out.push_back({w, w, 1});
        }
    }
    return out;
}

void applyPartTimeRules(Fs3Figures& f, int year, bool paidEmployeeNi, bool ignorePartTimeNi)
{
    const PartTimeLimits limit = partTimeLimits(year);
    if (f.c2 > limit.gross) {
        f.c1 += f.c2 - limit.gross;
        f.c2 = limit.gross;
        if (f.d2 > limit.tax) {
            f.d1 += f.d2 - limit.tax;
            f.d2 = limit.tax;
        }
    }
    if (!ignorePartTimeNi && paidEmployeeNi && f.c1.isZero() && !f.c2.isZero()) {
        f.c1 = f.c2;
        f.c2 = Money();
        f.d1 += f.d2;
        f.d2 = Money();
    }
    f.c3 = f.c5 + f.c6 + f.c7 - f.c8;
    f.c4 = f.c1 + f.c2 + f.c3;
    f.d4 = f.d1 + f.d2 + f.d3;
}

Period employmentPeriod(const PeriodInputs& in)
{
    const QDate first = jan1(in.year), last = dec31(in.year);
    QDate start = in.runsStart.isValid() ? in.runsStart : first;
    QDate end = in.runsEnd.isValid() ? in.runsEnd : last;
    if (in.lastRunIsYearsLast)
        end = last;
    if (in.firstRunIsRunOne && start > first)
        start = first;
    if (in.earliestEngaged.isValid() && in.earliestEngaged > start)
        start = in.earliestEngaged;
    if (in.terminated && in.earliestEngaged.isValid() && *in.terminated > in.earliestEngaged && *in.terminated < end)
        end = *in.terminated;
    if (start < first)
        start = first;
    if (end > last || end < first)
        end = last;
    if (in.terminated && in.latestTerminated.isValid() && end > in.latestTerminated)
        end = in.latestTerminated;
    return {start, end};
}

Money weeklyWage(Money annualSalary, const QString& cat)
{
    Money w = annualSalary.div(52).roundCents();
    if (cat.compare(QStringLiteral("C"), Qt::CaseInsensitive) == 0 && w == Money::fromCents(14239))
        w = Money::fromCents(14240);
    return w;
}

void placeNoPayPeriods(std::vector<SsLine>& lines, const std::vector<NoPayPeriod>& periods)
{
    std::size_t placed = 0;
    if (periods.size() <= 15)
        for (; placed < periods.size() && placed < lines.size(); ++placed)
            lines[placed].noPay = periods[placed];
    for (; placed < periods.size(); ++placed) {
        SsLine l;
        l.noPay = periods[placed];
        lines.push_back(l);
    }
}

bool showsSpouse(const QString& status, const QString& taxComputation)
{
    return status.trimmed().compare(QStringLiteral("married"), Qt::CaseInsensitive) == 0 ||
           taxComputation.trimmed().startsWith(QStringLiteral("married"), Qt::CaseInsensitive);
}

std::optional<Fs3Selection> parseSelection(db::Database& db, const QString& box, bool allEmployees, bool rangeMode,
                                           QString* error)
{
    auto fail = [&](const char* text) -> std::optional<Fs3Selection> {
        if (error)
            *error = QString::fromLatin1(text);
        return std::nullopt;
    };
    if (allEmployees)
        return Fs3Selection::all();
    auto exists = [&](int empNo) {
        return db.scalar(QStringLiteral("select count(*) from tblEmp where EmpNo = ?"), {empNo}).toInt() > 0;
    };
    const QString text = box.trimmed();
    if (text.isEmpty())
        return fail("Select Employee !");
    if (rangeMode) {
        const QStringList ends = text.split(u'-');
        bool okA = false, okB = false;
        const int a = ends.size() == 2 ? ends[0].trimmed().toInt(&okA) : 0;
        const int b = ends.size() == 2 ? ends[1].trimmed().toInt(&okB) : 0;
        if (!okA || !okB || !exists(a) || !exists(b))
            return fail("Invalid Employee Range");
        return Fs3Selection::range(std::min(a, b), std::max(a, b));
    }
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || !exists(n))
        return fail("Employee Not Found !");
    return Fs3Selection::one(n);
}

Fs3Compiler::Fs3Compiler(db::Database& db, QString wildcard) : m_db(db), m_wildcard(std::move(wildcard))
{
    if (m_wildcard.isEmpty())
        m_wildcard = QStringLiteral("%");
}

namespace {

// Identity numbers and statuses compare without regard to case, as the
// database compares them; a null one matches nothing.
using Key = std::optional<QString>;
Key keyOf(const db::Query& q, int column)
{
    const QVariant v = q.value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toString().toLower();
}
std::optional<std::int64_t> rawOf(const db::Query& q, int column)
{
    const QVariant v = q.value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

bool within(const QDate& d, const QDate& from, const QDate& to) { return d.isValid() && from <= d && d <= to; }

// The year's inputs of the people selected, read with a few grouped queries
// and looked up by identity number (and status) while each person is worked
// out.
struct YearInputs {
    // The sums of one run's lines by field code and employee-type abbreviation.
    struct RunSum {
        int run = 0;
        QString code, abv;
        Money sum;
    };
    // Taxable benefits of one run by category, with the lowest status of the run's set-up.
    struct BenefitSum {
        int run = 0;
        Key status;
        QString cat;
        Money sum;
    };
    // A run set-up of the person, with the pay period of its frequency.
    struct Setup {
        int run = 0;
        int empNo = 0;
        QString taxStat;
        QDate from, to;
    };
    // A contribution week.
    struct NiWeek {
        QDate mon;
        std::optional<std::int64_t> employee, employer, asal;
        std::optional<QString> cat;
        bool extra = false;
        std::optional<int> year;
    };
    // The person's employments active in the year: whether every one has ended, and the latest end.
    struct Employments {
        bool allEnded = true;
        QDate latestEnd;
    };

    std::map<std::pair<QString, QString>, std::vector<RunSum>> runSums;
    std::map<QString, std::vector<BenefitSum>> benefits;
    std::map<std::pair<QString, QString>, std::vector<Setup>> setups;
    std::map<QString, int> lastRunOfFrequency;
    std::map<QString, Employments> employments;
    std::map<QString, Money> employeeNi;
    std::map<int, std::vector<QDate>> zeroWeeks;
    std::map<QString, std::vector<NiWeek>> niWeeks;
};

// Runs `sql` with `values`, then `idFilter` bound last when it is set.
db::Query run(db::Database& db, QString sql, const QVariantList& values, const QString& idColumn,
              const std::optional<QString>& idFilter, const QString& tail = {})
{
    if (idFilter)
        sql += QStringLiteral(" and %1 = ?").arg(idColumn);
    sql += tail;
    db::Query q = db.query(sql);
    for (const QVariant& v : values)
        q.bind(v);
    if (idFilter)
        q.bind(*idFilter);
    q.exec();
    return q;
}

// Reads everything but the contribution weeks (which depend on the periods).
// `idFilter` limits the reads to one identity number.
void loadYear(db::Database& db, int year, const std::optional<QString>& idFilter, YearInputs& in)
{
    {
        db::Query q = run(db,
                          QStringLiteral(
                              "select te.IDno, tre.Status, tr.RunNo, upper(tr.FieldCode), tet.TypeAbv, "
                              "cast(sum(tr.Amount) as bigint) from tblRuns tr "
                              "join tblRunsEmpSet tre on tre.EmpNo = tr.EmpNo and tre.RunNo = tr.RunNo "
                              "and tre.RunYear = tr.RunYear "
                              "join tblEmp te on te.EmpNo = tr.EmpNo "
                              "left join tblEmpType tet on tet.TypId = tre.TypId "
                              "where tr.FieldCode in ('GROSS', 'TFB', 'EXFB', 'FSS', 'ATAX') and tr.RunYear = ? "
                              "and tre.RunYear = ?"),
                          {year, year}, QStringLiteral("te.IDno"), idFilter,
                          QStringLiteral(" group by te.IDno, tre.Status, tr.RunNo, upper(tr.FieldCode), tet.TypeAbv"));
        while (q.next()) {
            const Key id = keyOf(q, 0), status = keyOf(q, 1);
            if (id && status)
                in.runSums[{*id, *status}].push_back(
                    {q.value(2).toInt(), q.value(3).toString(), q.value(4).toString(), sumValue(q.value(5))});
        }
    }
    {
        db::Query q = run(
            db,
            QStringLiteral("select x.IDno, x.RunNo, x.St, x.Cat, cast(sum(x.Amount) as bigint) from ("
                           "select t2.IDno as IDno, t1.RunNo as RunNo, upper(t1.FbCat) as Cat, t1.Amount as Amount, "
                           "(select min(t3.Status) from tblRunsEmpSet t3 where t3.EmpNo = t2.EmpNo and "
                           "t3.RunNo = t1.RunNo and t3.RunYear = t1.RYear) as St "
                           "from tblRunsFBV t1 join tblEmp t2 on t2.EmpNo = t1.EmpNo "
                           "where t1.RYear = ? and t1.Taxable = ?"),
            {year, true}, QStringLiteral("t2.IDno"), idFilter,
            QStringLiteral(") x group by x.IDno, x.RunNo, x.St, x.Cat"));
        while (q.next()) {
            const Key id = keyOf(q, 0);
            if (id)
                in.benefits[*id].push_back(
                    {q.value(1).toInt(), keyOf(q, 2), q.value(3).toString(), sumValue(q.value(4))});
        }
    }
    {
        db::Query q = run(db,
                          QStringLiteral("select t2.IDno, t1.Status, t1.RunNo, t1.EmpNo, t1.TaxStat, p.Datefrom, "
                                         "p.Dateto from tblRunsEmpSet t1 join tblEmp t2 on t1.EmpNo = t2.EmpNo "
                                         "left join tblPayrun p on p.FRQ = t2.FRQ and p.RunNo = t1.RunNo "
                                         "and p.RYear = t1.RunYear where t1.RunYear = ?"),
                          {year}, QStringLiteral("t2.IDno"), idFilter);
        while (q.next()) {
            const Key id = keyOf(q, 0), status = keyOf(q, 1);
            if (id && status)
                in.setups[{*id, *status}].push_back({q.value(2).toInt(), q.value(3).toInt(), q.value(4).toString(),
                                                     q.value(5).toDate(), q.value(6).toDate()});
        }
    }
    {
        db::Query q = db.query(
            QStringLiteral("select upper(FRQ), max(RunNo) from tblPayrun where RYear = ? group by upper(FRQ)"));
        q.bind(year).exec();
        while (q.next())
            if (!q.value(1).isNull())
                in.lastRunOfFrequency[q.value(0).toString()] = q.value(1).toInt();
    }
    {
        db::Query q = run(db,
                          QStringLiteral("select IDno, DOT from tblEmp where ((DOE between ? and ?) or "
                                         "(DOE < ? and (DOT >= ? or DOT is null)))"),
                          {jan1(year), dec31(year), jan1(year), jan1(year)}, QStringLiteral("IDno"), idFilter);
        while (q.next()) {
            const Key id = keyOf(q, 0);
            if (!id)
                continue;
            YearInputs::Employments& e = in.employments[*id];
            const QDate t = q.value(1).toDate();
            if (!t.isValid())
                e.allEnded = false;
            else if (!e.latestEnd.isValid() || t > e.latestEnd)
                e.latestEnd = t;
        }
    }
    {
        db::Query q = run(db,
                          QStringLiteral("select t2.IDno, cast(sum(coalesce(t1.EmpRate, 0)) as bigint) "
                                         "from tblRunsNi t1 "
                                         "join tblEmp t2 on t1.EmpNo = t2.EmpNo where t1.RYear = ?"),
                          {year}, QStringLiteral("t2.IDno"), idFilter, QStringLiteral(" group by t2.IDno"));
        while (q.next()) {
            const Key id = keyOf(q, 0);
            if (id)
                in.employeeNi[*id] += sumValue(q.value(1));
        }
    }
    {
        db::Query q = run(db,
                          QStringLiteral("select t1.EmpNo, t1.Mon from tblRunsNi t1 where t1.Mon between ? and ? "
                                         "and t1.EmpRate = 0"),
                          {jan1(year), dec31(year)},
                          QStringLiteral("(select t2.IDno from tblEmp t2 where t2.EmpNo = t1.EmpNo)"), idFilter,
                          QStringLiteral(" order by t1.EmpNo, t1.Mon"));
        while (q.next())
            in.zeroWeeks[q.value(0).toInt()].push_back(q.value(1).toDate());
    }
}

// The contribution weeks of the year's periods (`from`..`to` spans them all)
// and the extra weeks of the year.
void loadContributions(db::Database& db, int year, const QDate& from, const QDate& to,
                       const std::optional<QString>& idFilter, YearInputs& in)
{
    db::Query q = run(db,
                      QStringLiteral("select t2.IDno, t1.Mon, t1.EmpRate, t1.EmployersRate, t1.ASal, t1.Cat, t1.Extra, "
                                     "t1.RYear from tblRunsNi t1 join tblEmp t2 on t1.EmpNo = t2.EmpNo "
                                     "where ((t1.Mon between ? and ?) or (t1.Extra = ? and t1.RYear = ?))"),
                      {from, to, true, year}, QStringLiteral("t2.IDno"), idFilter);
    while (q.next()) {
        const Key id = keyOf(q, 0);
        if (!id)
            continue;
        YearInputs::NiWeek w;
        w.mon = q.value(1).toDate();
        w.employee = rawOf(q, 2);
        w.employer = rawOf(q, 3);
        w.asal = rawOf(q, 4);
        if (!q.value(5).isNull())
            w.cat = q.value(5).toString();
        w.extra = q.value(6).toBool();
        if (!q.value(7).isNull())
            w.year = q.value(7).toInt();
        in.niWeeks[*id].push_back(std::move(w));
    }
}

template <typename Map, typename K>
const typename Map::mapped_type* lookup(const Map& map, const std::optional<K>& key)
{
    if (!key)
        return nullptr;
    const auto it = map.find(*key);
    return it == map.end() ? nullptr : &it->second;
}

// The contribution lines of a person: per weekly wage, category and
// employee's rate, in that order (a missing value first), within the period
// or extra weeks of the year outside it; category S is left out.
std::vector<SsLine> contributionLines(const std::vector<YearInputs::NiWeek>& weeks, int year, const Period& period)
{
    using LineKey = std::tuple<std::optional<std::int64_t>, std::optional<QString>, std::optional<std::int64_t>>;
    struct Sum {
        QString cat;
        std::int64_t employee = 0, employer = 0;
        int count = 0;
    };
    std::map<LineKey, Sum> sums;
    for (const YearInputs::NiWeek& w : weeks) {
        const bool inPeriod = within(w.mon, period.from, period.to);
        const bool counted = inPeriod && w.cat && w.cat->compare(QStringLiteral("S"), Qt::CaseInsensitive) != 0 &&
                             w.employee && w.employer && *w.employee + *w.employer != 0;
        const bool extra = w.extra && w.year == year && w.mon.isValid() && !inPeriod;
        if (!counted && !extra)
            continue;
        const LineKey key{w.asal, w.cat ? std::optional<QString>(w.cat->toLower()) : std::nullopt, w.employee};
        auto [it, fresh] = sums.try_emplace(key);
        if (fresh)
            it->second.cat = w.cat.value_or(QString());
        it->second.employee += w.employee.value_or(0);
        it->second.employer += w.employer.value_or(0);
        ++it->second.count;
    }
    std::vector<SsLine> lines;
    for (const auto& [key, sum] : sums) {
        SsLine l;
        l.cat = sum.cat;
        l.basicPay = weeklyWage(Money::fromRaw(std::get<0>(key).value_or(0)), l.cat);
        l.weeks = sum.count;
        l.employee = Money::fromRaw(sum.employee);
        l.employer = Money::fromRaw(sum.employer);
        lines.push_back(l);
    }
    return lines;
}

// One statement's group: an identity number and a civil status among the
// year's gross lines, with the runs, frequencies and dates it spans.
struct Fs3Group {
    QString id, status, frqLo, frqHi;
    int rTo, rFrom;
    QDate doe, dot;
    int empNo;
    Key idKey, statusKey;
};

std::vector<Fs3Group> readGroups(db::Database& db, int year, const Fs3Selection& sel)
{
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
    std::vector<Fs3Group> groups;
    while (q.next())
        groups.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toInt(), q.value(5).toInt(), q.value(6).toDate(), q.value(7).toDate(),
                          q.value(8).toInt(), keyOf(q, 0), keyOf(q, 1)});
    return groups;
}

std::optional<std::pair<QString, QString>> groupKeyOf(const Fs3Group& g)
{
    return g.idKey && g.statusKey ? std::optional(std::pair{*g.idKey, *g.statusKey}) : std::nullopt;
}

// Gross, exempted benefits and taxes from the run lines' sums by field code
// and class within the group's runs, and the taxable benefits by category
// of runs set up with the group's status.
void sumFigures(Fs3Figures& f, const Fs3Group& g, const YearInputs& in, const QString& wildcard)
{
    std::map<QString, Money> ft, pt;
    if (const auto* sums = lookup(in.runSums, groupKeyOf(g)))
        for (const YearInputs::RunSum& r : *sums) {
            if (r.run < g.rFrom || r.run > g.rTo)
                continue;
            if (startsWithClass(r.abv, QStringLiteral("FT"), wildcard))
                ft[r.code] += r.sum;
            else if (startsWithClass(r.abv, QStringLiteral("PT"), wildcard))
                pt[r.code] += r.sum;
        }
    f.c1 = cutUnits(ft[QStringLiteral("GROSS")]) - cutUnits(ft[QStringLiteral("TFB")]);
    f.c2 = cutUnits(pt[QStringLiteral("GROSS")]) - cutUnits(pt[QStringLiteral("TFB")]);
    f.c8 = cutUnits(ft[QStringLiteral("EXFB")]) + cutUnits(pt[QStringLiteral("EXFB")]);
    f.d1 = roundUnitsHalfUp(ft[QStringLiteral("FSS")]);
    f.d2 = roundUnitsHalfUp(pt[QStringLiteral("FSS")]);
    f.d3 = roundUnitsHalfUp(ft[QStringLiteral("ATAX")] + pt[QStringLiteral("ATAX")]);

    if (const auto* benefits = lookup(in.benefits, g.idKey)) {
        std::map<QString, Money> byCat;
        for (const YearInputs::BenefitSum& b : *benefits)
            if (b.run >= g.rFrom && b.run <= g.rTo && b.status && g.statusKey && *b.status == *g.statusKey)
                byCat[b.cat] += b.sum;
        f.c5 = cutUnits(byCat[QStringLiteral("A")]);
        f.c6 = cutUnits(byCat[QStringLiteral("B")]);
        f.c7 = cutUnits(byCat[QStringLiteral("C")]);
    }
}

// The period of employment, and the tax computation of the latest run.
void periodOf(Fs3Statement& s, const Fs3Group& g, const YearInputs& in, int year)
{
    PeriodInputs pin;
    pin.year = year;
    pin.earliestEngaged = g.doe;
    pin.latestTerminated = g.dot;
    if (const auto* setups = lookup(in.setups, groupKeyOf(g))) {
        int firstRun = -1, lastRun = -1;
        const YearInputs::Setup* latest = nullptr;
        for (const YearInputs::Setup& r : *setups) {
            if (firstRun < 0 || r.run < firstRun)
                firstRun = r.run;
            lastRun = std::max(lastRun, r.run);
            if (r.from.isValid() && (!pin.runsStart.isValid() || r.from < pin.runsStart))
                pin.runsStart = r.from;
            if (r.to.isValid() && (!pin.runsEnd.isValid() || r.to > pin.runsEnd))
                pin.runsEnd = r.to;
            // Latest by the end of its pay period, then run number, then employee number.
            if (!latest || std::tuple(r.to.toJulianDay(), r.run, r.empNo) >
                               std::tuple(latest->to.toJulianDay(), latest->run, latest->empNo))
                latest = &r;
        }
        pin.firstRunIsRunOne = firstRun == 1;
        const auto last = in.lastRunOfFrequency.find(s.frequency.toUpper());
        pin.lastRunIsYearsLast = last != in.lastRunOfFrequency.end() && last->second == lastRun;
        if (latest)
            s.taxComputation = latest->taxStat;
    }
    const YearInputs::Employments* employments = lookup(in.employments, g.idKey);
    if (employments && employments->allEnded)
        pin.terminated = employments->latestEnd;
    s.period = employmentPeriod(pin);
}

}  // namespace

std::vector<Fs3Statement> Fs3Compiler::compute(int year, const Fs3Selection& sel, bool ignorePartTimeNi)
{
    const std::vector<Fs3Group> groups = readGroups(m_db, year, sel);
    if (groups.empty())
        return {};

    // One person's compile reads only his rows (his groups share his identity number).
    std::optional<QString> idFilter;
    if (sel.mode == Fs3Selection::Mode::One)
        idFilter = groups.front().id;
    YearInputs in;
    loadYear(m_db, year, idFilter, in);

    std::vector<Fs3Statement> out;
    std::vector<Key> outIds;
    for (const Fs3Group& g : groups) {
        Fs3Statement s;
        s.empNo = g.empNo;
        s.year = year;
        s.idNo = g.id;
        s.status = g.status;
        s.frequency = mergedFrequency(g.frqLo, g.frqHi);
        Fs3Figures& f = s.figures;
        sumFigures(f, g, in, m_wildcard);
        periodOf(s, g, in, year);

        // Part-time limits and part-timers who paid contributions.
        const Money* employeeNi = lookup(in.employeeNi, g.idKey);
        applyPartTimeRules(f, year, employeeNi && !employeeNi->isZero(), ignorePartTimeNi);

        // Weeks without pay of the group's employee.
        const auto zero = in.zeroWeeks.find(g.empNo);
        const std::size_t zeroCount = zero == in.zeroWeeks.end() ? 0 : zero->second.size();
        QStringList numbers;
        for (std::size_t i = 1; i <= zeroCount; ++i)
            numbers << QString::number(i);
        s.weeksNoPay = numbers.join(u',');

        const Money taxes = f.d1 + f.d2 + f.d3;
        if (s.frequency == u"F" && g.doe.isValid() && g.doe > dec31(year) && taxes.isZero())
            continue;
        out.push_back(std::move(s));
        outIds.push_back(g.idKey);
    }

    // Contribution lines, once every period is known.
    if (!out.empty()) {
        QDate from = out.front().period.from, to = out.front().period.to;
        for (const Fs3Statement& s : out) {
            from = std::min(from, s.period.from);
            to = std::max(to, s.period.to);
        }
        loadContributions(m_db, year, from, to, idFilter, in);
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        Fs3Statement& s = out[i];
        if (const auto* weeks = lookup(in.niWeeks, outIds[i]))
            s.ssLines = contributionLines(*weeks, year, s.period);
        const auto zero = in.zeroWeeks.find(s.empNo);
        placeNoPayPeriods(s.ssLines, noPayPeriods(zero == in.zeroWeeks.end() ? std::vector<QDate>{} : zero->second));
    }
    return out;
}

void Fs3Compiler::store(int year, const Fs3Selection& sel, const std::vector<Fs3Statement>& statements)
{
    db::Transaction tx(m_db);
    QString empCondition;
    QVariantList values{year};
    if (sel.mode != Fs3Selection::Mode::All) {
        empCondition = QStringLiteral(" and EmpNo between ? and ?");
        values << sel.from << sel.to;
    }
    m_db.exec(QStringLiteral("delete from tblfs3ss where Fs3id in (select Id from tblfs3 where RYear = ?") +
                  empCondition + u')',
              values);
    m_db.exec(QStringLiteral("delete from tblfs3 where RYear = ?") + empCondition, values);
    auto dateOrNull = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    // Compiling everyone has just emptied the year: no earlier statement is left to replace.
    const bool replace = sel.mode != Fs3Selection::Mode::All;
    for (const Fs3Statement& s : statements) {
        if (replace) {
            // The person's earlier statement of this status, under whichever number.
            const QString same = QStringLiteral("select t.Id from tblfs3 t join tblEmp e on e.EmpNo = t.EmpNo "
                                                "where t.RYear = ? and e.IDno = ? and t.Status = ?");
            m_db.exec(QStringLiteral("delete from tblfs3ss where Fs3id in (") + same + u')', {year, s.idNo, s.status});
            m_db.exec(QStringLiteral("delete from tblfs3 where Id in (") + same + u')', {year, s.idNo, s.status});
        }
        const Fs3Figures& f = s.figures;
        const qint64 id = m_db.insert(
            QStringLiteral("tblfs3"),
            {"EmpNo", "RYear", "Status", "Pfrom", "Pto", "GrossFT", "GrossPT", "Fbva", "Fbvb", "Fbvc", "Exfbv", "Totfbv",
             "Totgrossfbv", "Taxft", "Taxpt", "Atax", "Tottax", "wknopay", "TaxStat"},
            {s.empNo, year, s.status, dateOrNull(s.period.from), dateOrNull(s.period.to), db::moneyValue(f.c1),
             db::moneyValue(f.c2), db::moneyValue(f.c5), db::moneyValue(f.c6), db::moneyValue(f.c7),
             db::moneyValue(f.c8), db::moneyValue(f.c3), db::moneyValue(f.c4), db::moneyValue(f.d1),
             db::moneyValue(f.d2), db::moneyValue(f.d3), db::moneyValue(f.d4), s.weeksNoPay, s.taxComputation},
            QStringLiteral("Id"));
        for (const SsLine& l : s.ssLines)
            m_db.exec(QStringLiteral("insert into tblfs3ss (Fs3id, BasicPay, No, Cat, Empni, Employerni, Totni, "
                                     "NoPayrFrom, NoPayrTo, nopaynr) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {id, db::moneyValue(l.basicPay), l.weeks, l.cat, db::moneyValue(l.employee),
                       db::moneyValue(l.employer), db::moneyValue(l.employee + l.employer),
                       l.noPay ? QVariant(l.noPay->from) : QVariant(), l.noPay ? QVariant(l.noPay->to) : QVariant(),
                       l.noPay ? QVariant(l.noPay->weeks) : QVariant()});
    }
    tx.commit();
}

Fs3Compilation Fs3Compiler::compile(int year, const Fs3Selection& sel, bool ignorePartTimeNi)
{
    // The statements are made from finished work only: every frequency's
    // payroll is held while they are read and stored, so no run is being
    // processed, finalised or undone meanwhile (db::LockBusy names the clerk
    // who is at it), and two compilations of a year never interleave.
    std::vector<std::unique_ptr<db::ExclusiveLock>> payroll;
    for (const payroll::Frequency f : payroll::kFrequencies)
        payroll.push_back(payroll::lockFrequency(m_db, f));
    Fs3Compilation c;
    c.statements = compute(year, sel, ignorePartTimeNi);
    store(year, sel, c.statements);
    if (sel.mode == Fs3Selection::Mode::One)
        for (const Fs3Statement& s : c.statements)
            if (s.empNo != sel.from) {
                c.warnings << QStringLiteral("The process encountered a diifferent Employee No. %1 with the same ID "
                                             "Card No. !\r\rPlease take note to also print FS3 for Employee No. %1")
                                  .arg(s.empNo);
                c.otherEmpNo = s.empNo;
            }
    return c;
}

std::vector<StoredStatement> storedStatements(db::Database& db, int year, int from, int to)
{
    std::vector<StoredStatement> out;
    db::Query q = db.query(QStringLiteral(
        "select t1.*, t2.Name as eName, t2.Surname as eSurname, t2.IDno as eIDno, t2.NINo as eNINo, t2.HID as eHID "
        "from tblfs3 t1 left join tblEmp t2 on t2.EmpNo = t1.EmpNo "
        "where t1.RYear = ? and ((t1.EmpNo between ? and ?) or (-1 = ?)) order by t1.Id"));
    q.bind(year).bind(from).bind(to).bind(from).exec();
    while (q.next()) {
        StoredStatement s;
        s.id = q.integer(QStringLiteral("Id"));
        s.empNo = q.integer(QStringLiteral("EmpNo"));
        s.year = year;
        s.status = q.text(QStringLiteral("Status"));
        s.taxComputation = q.text(QStringLiteral("TaxStat"));
        s.from = q.date(QStringLiteral("Pfrom"));
        s.to = q.date(QStringLiteral("Pto"));
        s.grossFt = q.money(QStringLiteral("GrossFT"));
        s.grossPt = q.money(QStringLiteral("GrossPT"));
        s.fbva = q.money(QStringLiteral("Fbva"));
        s.fbvb = q.money(QStringLiteral("Fbvb"));
        s.fbvc = q.money(QStringLiteral("Fbvc"));
        s.exfbv = q.money(QStringLiteral("Exfbv"));
        s.totfbv = q.money(QStringLiteral("Totfbv"));
        s.totgrossfbv = q.money(QStringLiteral("Totgrossfbv"));
        s.taxft = q.money(QStringLiteral("Taxft"));
        s.taxpt = q.money(QStringLiteral("Taxpt"));
        s.atax = q.money(QStringLiteral("Atax"));
        s.tottax = q.money(QStringLiteral("Tottax"));
        s.weeksNoPay = q.text(QStringLiteral("wknopay"));
        s.name = q.text(QStringLiteral("eName"));
        s.surname = q.text(QStringLiteral("eSurname"));
        s.idNo = q.text(QStringLiteral("eIDno"));
        s.niNo = q.text(QStringLiteral("eNINo"));
        s.spouseId = q.text(QStringLiteral("eHID"));
        out.push_back(std::move(s));
    }
    db::Query ss = db.query(QStringLiteral("select * from tblfs3ss where Fs3id = ? order by Id"));
    for (StoredStatement& s : out) {
        ss.bind(s.id).exec();
        while (ss.next()) {
            StoredSsLine l;
            l.basicPay = ss.money(QStringLiteral("BasicPay"));
            l.weeks = ss.integer(QStringLiteral("No"));
            l.cat = ss.text(QStringLiteral("Cat"));
            l.employee = ss.money(QStringLiteral("Empni"));
            l.employer = ss.money(QStringLiteral("Employerni"));
            l.total = ss.money(QStringLiteral("Totni"));
            l.noPayFrom = ss.date(QStringLiteral("NoPayrFrom"));
            l.noPayTo = ss.date(QStringLiteral("NoPayrTo"));
            if (!ss.isNull(QStringLiteral("nopaynr")))
                l.noPayWeeks = ss.integer(QStringLiteral("nopaynr"));
            s.ssLines.push_back(l);
        }
    }
    return out;
}

}  // namespace lark::fs3
