#include "addins/fs3/Fs3Statement.h"

#include <algorithm>
#include <map>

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

std::vector<Fs3Statement> Fs3Compiler::compute(int year, const Fs3Selection& sel, bool ignorePartTimeNi)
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
    db::Query q = m_db.query(sql);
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
        Fs3Statement s = computeGroup(year, g.id, g.status, frq, g.rFrom, g.rTo, g.doe, g.dot, g.empNo,
                                      ignorePartTimeNi);
        const Money taxes = s.figures.d1 + s.figures.d2 + s.figures.d3;
        if (frq == u"F" && g.doe.isValid() && g.doe > dec31(year) && taxes.isZero())
            continue;
        out.push_back(std::move(s));
    }
    return out;
}

Fs3Statement Fs3Compiler::computeGroup(int year, const QString& idNo, const QString& status, const QString& frq,
                                       int rFrom, int rTo, const QDate& doe, const QDate& dot, int empNo,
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
        db::Query q = m_db.query(QStringLiteral(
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
            if (startsWithClass(abv, QStringLiteral("FT"), m_wildcard))
                ft[code] += sum;
            else if (startsWithClass(abv, QStringLiteral("PT"), m_wildcard))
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
        db::Query q = m_db.query(QStringLiteral(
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
        db::Query q = m_db.query(QStringLiteral(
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
            const QVariant maxRun = m_db.scalar(
                QStringLiteral("select max(RunNo) from tblPayrun where RYear = ? and FRQ = ?"), {year, frq});
            pin.lastRunIsYearsLast = !maxRun.isNull() && maxRun.toInt() == lastRun;
        }
    }
    {
        db::Query q = m_db.query(QStringLiteral(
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
    const Money employeeNi = sumValue(m_db.scalar(
        QStringLiteral("select cast(sum(coalesce(t1.EmpRate, 0)) as bigint) from tblRunsNi t1 "
                       "left join tblEmp t2 on t1.EmpNo = t2.EmpNo where t2.IDno = ? and t1.RYear = ?"),
        {idNo, year}));
    applyPartTimeRules(f, year, !employeeNi.isZero(), ignorePartTimeNi);

    // Weeks without pay of the group's employee.
    std::vector<QDate> zeroWeeks;
    {
        db::Query q = m_db.query(QStringLiteral("select Mon from tblRunsNi where EmpNo = ? and Mon between ? and ? "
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
        db::Query q = m_db.query(QStringLiteral(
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
    for (const Fs3Statement& s : statements) {
        // The person's earlier statement of this status, under whichever number.
        const QString same = QStringLiteral("select t.Id from tblfs3 t join tblEmp e on e.EmpNo = t.EmpNo "
                                            "where t.RYear = ? and e.IDno = ? and t.Status = ?");
        m_db.exec(QStringLiteral("delete from tblfs3ss where Fs3id in (") + same + u')', {year, s.idNo, s.status});
        m_db.exec(QStringLiteral("delete from tblfs3 where Id in (") + same + u')', {year, s.idNo, s.status});
        const Fs3Figures& f = s.figures;
        const qint64 id = m_db.insert(
            QStringLiteral("tblfs3"),
            {"EmpNo", "RYear", "Status", "Pfrom", "Pto", "GrossFT", "GrossPT", "Fbva", "Fbvb", "Fbvc", "Exfbv", "Totfbv",
             "Totgrossfbv", "Taxft", "Taxpt", "Atax", "Tottax", "wknopay"},
            {s.empNo, year, s.status, dateOrNull(s.period.from), dateOrNull(s.period.to), db::moneyValue(f.c1),
             db::moneyValue(f.c2), db::moneyValue(f.c5), db::moneyValue(f.c6), db::moneyValue(f.c7),
             db::moneyValue(f.c8), db::moneyValue(f.c3), db::moneyValue(f.c4), db::moneyValue(f.d1),
             db::moneyValue(f.d2), db::moneyValue(f.d3), db::moneyValue(f.d4), s.weeksNoPay},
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
