#include "addins/fs5/Fs5Return.h"

#include "payroll/RateSets.h"

#include "payroll/EmploymentType.h"
#include "core/Format.h"
#include "payroll/NiRules.h"

#include <map>
#include <set>
#include <tuple>

namespace lark::fs5 {
namespace {

YearMonth monthOf(const QDate& d) { return {d.year(), d.month()}; }

// "((t1.Frq = ? and t1.RunNo between ? and ?) or ...)" over the four
// frequencies, and its values.
QString rangeCondition(const QString& frqColumn, const QString& runColumn)
{
    QStringList parts;
    for (std::size_t i = 0; i < payroll::kFrequencies.size(); ++i)
        parts << QStringLiteral("(%1 = ? and %2 between ? and ?)").arg(frqColumn, runColumn);
    return u'(' + parts.join(QStringLiteral(" or ")) + u')';
}

void bindRanges(db::Query& q, const Fs5Ranges& ranges)
{
    for (Frequency f : payroll::kFrequencies)
        q.bind(payroll::frequencyCode(f)).bind(ranges.of(f).from).bind(ranges.of(f).to);
}

enum class PayeeClass { None, FullTime, PartTime };

// Counts: by employee type; amounts: by the type's abbreviation.
PayeeClass countClass(int typId)
{
    if (payroll::isFullTime(typId))
        return PayeeClass::FullTime;
    if (payroll::isPartTime(typId))
        return PayeeClass::PartTime;
    return PayeeClass::None;
}

// Whether `abbreviation` matches the pattern prefix + wildcard, as SQL's
// "like" would with "%" (any tail) or "_" (one character) for the wildcard.
bool matchesClass(const QString& abbreviation, const QString& prefix, const QString& wildcard)
{
    if (!abbreviation.startsWith(prefix, Qt::CaseInsensitive))
        return false;
    const qsizetype tail = abbreviation.size() - prefix.size();
    if (wildcard == u"%")
        return true;
    if (wildcard == u"_")
        return tail == 1;
    return abbreviation.compare(prefix + wildcard, Qt::CaseInsensitive) == 0;
}

}  // namespace

std::vector<YearMonth> runMonths(Frequency f, const std::vector<RunStart>& runs)
{
    std::vector<YearMonth> out;
    out.reserve(runs.size());
    std::optional<YearMonth> previous;
    for (const RunStart& r : runs) {
        const QDate& d = r.dateFrom;
        const int dow = d.dayOfWeek();  // 1 Monday .. 7 Sunday
        YearMonth ym;
        switch (f) {
        case Frequency::Monthly:
            ym = {d.year(), r.runNo};
            break;
        case Frequency::FourWeekly:
            ym = monthOf(d.addDays((8 - dow) % 7));
            break;
        case Frequency::Fortnightly:
        case Frequency::Weekly:
            if (dow == 1)
                ym = monthOf(d);
            else if (dow == 7)
                ym = monthOf(d.addDays(1));
            else if (previous)
                ym = *previous;
            else
                ym = monthOf(d.addDays(8 - dow));  // the first run of the year: its next Monday
            break;
        }
        previous = ym;
        out.push_back(ym);
    }
    return out;
}

RunRange monthRange(Frequency f, const std::vector<RunStart>& runs, int year, int month)
{
    if (f == Frequency::Monthly)
        return {month, month};
    const std::vector<YearMonth> months = runMonths(f, runs);
    RunRange r;
    bool found = false;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (months[i] != YearMonth{year, month})
            continue;
        if (!found)
            r.from = runs[i].runNo;
        r.to = runs[i].runNo;
        found = true;
    }
    if (month == 1 && r.from > 1)
        r.from = 1;
    return r;
}

std::optional<Fs5Ranges> parseRanges(const QStringList& boxes, QString* error)
{
    auto fail = [&](const QString& why) -> std::optional<Fs5Ranges> {
        if (error)
            *error = QStringLiteral("Invalid Period Selected !\r\r") + why;
        return std::nullopt;
    };
    if (boxes.size() != 8)
        return fail(QStringLiteral("Eight run numbers are needed, not %1.").arg(boxes.size()));
    Fs5Ranges out;
    for (int i = 0; i < 8; ++i) {
        bool ok = false;
        const int n = boxes[i].trimmed().toInt(&ok);
        if (!ok)
            return fail(QStringLiteral("'%1' is not a valid integer value").arg(boxes[i]));
        if (n < 0)
            return fail(QStringLiteral("Run No. %1 is not a run number.").arg(n));
        RunRange& r = out.range[std::size_t(i / 2)];
        (i % 2 == 0 ? r.from : r.to) = n;
    }
    for (Frequency f : payroll::kFrequencies)
        if (out.of(f).from > out.of(f).to)
            return fail(QStringLiteral("%1: run %2 to run %3 is not a range of runs.")
                            .arg(payroll::frequencyName(f))
                            .arg(out.of(f).from)
                            .arg(out.of(f).to));
    return out;
}

QStringList Fs5Figures::csvLines() const
{
    const std::pair<const char*, Money> boxes[] = {{"C1", c1}, {"C2", c2}, {"C3", c3}, {"C4", c4}, {"D1", d1},
                                                   {"D2", d2}, {"D3", d3}, {"D4", d4}, {"D5", d5}, {"D5a", d5a}, {"D6", d6}};
    QStringList out;
    for (const auto& [box, value] : boxes)
        out << QLatin1String(box) + u',' + Format::amount(value, 2);
    out << QStringLiteral("FT,%1").arg(payeesFullTime) << QStringLiteral("PT,%1").arg(payeesPartTime);
    return out;
}

QString warningName(Frequency f)
{
    switch (f) {
    case Frequency::Monthly: return QStringLiteral("Monthly");
    case Frequency::Fortnightly: return QStringLiteral("F/Nighly");
    case Frequency::Weekly: return QStringLiteral("Weekly");
    case Frequency::FourWeekly: return QStringLiteral("4-Weekly");
    }
    return {};
}

Fs5Compiler::Fs5Compiler(db::Database& db, QString wildcard) : m_db(db), m_wildcard(std::move(wildcard)) {}

Fs5Ranges Fs5Compiler::recommendedRanges(int year, int month)
{
    Fs5Ranges out;
    db::Query q = m_db.query(QStringLiteral("select RunNo, Datefrom from tblPayrun where FRQ = ? and RYear = ? "
                                            "order by RunNo"));
    for (Frequency f : payroll::kFrequencies) {
        std::vector<RunStart> runs;
        if (f != Frequency::Monthly) {
            q.bind(payroll::frequencyCode(f)).bind(year).exec();
            while (q.next())
                runs.push_back({q.integer(QStringLiteral("RunNo")), q.date(QStringLiteral("Datefrom"))});
        }
        out.of(f) = monthRange(f, runs, year, month);
    }
    return out;
}

QStringList Fs5Compiler::checkRuns(int year, int month, const Fs5Ranges& ranges)
{
    QStringList warnings;
    const QDate first = firstDay(year, month);
    const QDate last = lastDay(year, month);
    db::Query employed = m_db.query(QStringLiteral("select count(*) from tblEmp where FRQ = ? and DOE <= ? "
                                                   "and (DOT >= ? or DOT is null)"));
    db::Query runs = m_db.query(QStringLiteral("select RunNo, Final from tblPayrun where FRQ = ? and RYear = ? "
                                               "and RunNo between ? and ? order by RunId"));
    for (Frequency f : payroll::kFrequencies) {
        employed.bind(payroll::frequencyCode(f)).bind(last).bind(first).exec();
        const bool any = employed.next() && employed.value(0).toInt() > 0;
        while (employed.next()) {
        }
        if (!any)
            continue;
        const RunRange r = ranges.of(f);
        std::map<int, bool> final;
        runs.bind(payroll::frequencyCode(f)).bind(year).bind(r.from).bind(r.to).exec();
        while (runs.next()) {
            const int n = runs.integer(QStringLiteral("RunNo"));
            if (!final.count(n))  // the first row of a number counts
                final[n] = runs.boolean(QStringLiteral("Final"));
        }
        for (int n = r.from; n <= r.to; ++n) {
            const auto it = final.find(n);
            if (it != final.end() && it->second)
                continue;
            warnings << QStringLiteral("Warning %1 Payroll, Run No.%2%3")
                            .arg(warningName(f))
                            .arg(n)
                            .arg(it == final.end() ? QStringLiteral(" does not exist !")
                                                   : QStringLiteral(" has not been finalised !"));
        }
    }
    return warnings;
}

Fs5Figures Fs5Compiler::compute(int year, int month, const Fs5Ranges& ranges)
{
    Fs5Figures out;
    out.year = year;
    out.month = month;
    const QString inRanges = rangeCondition(QStringLiteral("t1.Frq"), QStringLiteral("t1.RunNo"));
    const QString gross = QStringLiteral("GROSS"), tfb = QStringLiteral("TFB"), fss = QStringLiteral("FSS"),
                  atax = QStringLiteral("ATAX");

    // Payees: the employees with a gross line in the month's runs, by the
    // employee type of each such run, once per frequency and class.
    {
        db::Query q = m_db.query(QStringLiteral("select distinct t1.Frq, t1.EmpNo, t2.TypId from tblRuns t1 "
                                                "join tblRunsEmpSet t2 on t2.EmpNo = t1.EmpNo and "
                                                "t2.RunYear = t1.RunYear and t2.RunNo = t1.RunNo "
                                                "where t1.RunYear = ? and t1.FieldCode = ? and ") +
                                 inRanges);
        q.bind(year).bind(gross);
        bindRanges(q, ranges);
        q.exec();
        std::set<std::tuple<QString, int, PayeeClass>> seen;
        while (q.next()) {
            const PayeeClass c = countClass(q.value(2).toInt());
            if (c != PayeeClass::None)
                seen.insert({q.value(0).toString().toUpper(), q.value(1).toInt(), c});
        }
        for (const auto& s : seen)
            (std::get<2>(s) == PayeeClass::FullTime ? out.payeesFullTime : out.payeesPartTime)++;
    }

    // The run lines' amounts by field code and employee-type abbreviation.
    Money grossFt, grossPt, tfbFt, tfbPt, fssFt, fssPt, ataxFt, ataxPt;
    {
        db::Query q = m_db.query(QStringLiteral("select t1.FieldCode, t3.TypeAbv, cast(sum(t1.Amount) as bigint) "
                                                "from tblRuns t1 left join tblRunsEmpSet t2 on t2.EmpNo = t1.EmpNo "
                                                "and t2.RunYear = t1.RunYear and t2.RunNo = t1.RunNo "
                                                "left join tblEmpType t3 on t3.TypId = t2.TypId "
                                                "where t1.RunYear = ? and t1.FieldCode in (?, ?, ?, ?) and ") +
                                 inRanges + QStringLiteral(" group by t1.FieldCode, t3.TypeAbv"));
        q.bind(year).bind(gross).bind(tfb).bind(fss).bind(atax);
        bindRanges(q, ranges);
        q.exec();
        while (q.next()) {
            const QString code = q.value(0).toString().toUpper();
            const QString abv = q.value(1).toString();
            const Money sum = Money::fromRaw(q.value(2).toLongLong());
            const bool ft = matchesClass(abv, QStringLiteral("FT"), m_wildcard);
            const bool pt = matchesClass(abv, QStringLiteral("PT"), m_wildcard);
            if (!ft && !pt)
                continue;
            Money* target = nullptr;
            if (code == gross)
                target = ft ? &grossFt : &grossPt;
            else if (code == tfb)
                target = ft ? &tfbFt : &tfbPt;
            else if (code == fss)
                target = ft ? &fssFt : &fssPt;
            else if (code == atax)
                target = ft ? &ataxFt : &ataxPt;
            if (target)
                *target += sum;
        }
    }

    // Taxable non-cash benefits, from the benefits copied into the runs.
    Money nonCashFt, nonCashPt;
    {
        db::Query q = m_db.query(QStringLiteral("select t2.TypId, cast(sum(t1.Amount) as bigint) from tblRunsFBV t1 "
                                                "join tblRunsEmpSet t2 on t2.EmpNo = t1.EmpNo and "
                                                "t2.RunYear = t1.RYear and t2.RunNo = t1.RunNo "
                                                "where t1.PayType = ? and t1.Taxable = ? and t1.RYear = ? and ") +
                                 rangeCondition(QStringLiteral("t1.Frq"), QStringLiteral("t1.RunNo")) +
                                 QStringLiteral(" group by t2.TypId"));
        q.bind(QStringLiteral("Non-Cash")).bind(true).bind(year);
        bindRanges(q, ranges);
        q.exec();
        while (q.next()) {
            const int typ = q.value(0).toInt();
            const Money sum = Money::fromRaw(q.value(1).toLongLong());
            if (typ == 1 || typ == 3)
                nonCashFt += sum;
            else if (typ == 2 || typ == 4)
                nonCashPt += sum;
        }
    }

    // Social security: the contributions of the month, every category but S.
    out.d5 = Money::fromRaw(m_db.scalar(QStringLiteral("select cast(sum(EmpRate + EmployersRate) as bigint) "
                                                       "from tblRunsNi where Mon between ? and ? and Cat <> ?"),
                                        {firstDay(year, month), lastDay(year, month), QStringLiteral("S")})
                                .toLongLong());

    out.c1 = grossFt - tfbFt;
    out.c2 = grossPt - tfbPt;
    out.c3 = tfbFt + nonCashFt + tfbPt + nonCashPt;
    out.c4 = out.c1 + out.c2 + out.c3;
    out.d1 = fssFt;
    out.d2 = fssPt;
    out.d3 = ataxFt + ataxPt;
    out.d4 = out.d1 + out.d2 + out.d3;
    // The maternity fund contributions of the month's N.I. lines.
    out.d5a = payroll::maternityFundOfMonth(m_db, year, month);
    out.d6 = out.d4 + out.d5 + out.d5a;
    return out;
}

std::optional<Fs5Stored> Fs5Compiler::stored(int year, int month)
{
    db::Query q = m_db.query(QStringLiteral("select * from tblfs5 where Yr = ? and Mt = ? order by ID"));
    q.bind(year).bind(month).exec();
    if (!q.next())
        return std::nullopt;
    Fs5Stored s;
    Fs5Figures& f = s.figures;
    f.year = year;
    f.month = month;
    f.payeesFullTime = q.integer(QStringLiteral("Noeft"));
    f.payeesPartTime = q.integer(QStringLiteral("Noept"));
    f.c1 = q.money(QStringLiteral("Emolft"));
    f.c2 = q.money(QStringLiteral("Emolpt"));
    f.c3 = q.money(QStringLiteral("TaxFbv"));
    f.c4 = q.money(QStringLiteral("Totalemol"));
    f.d1 = q.money(QStringLiteral("Taxft"));
    f.d2 = q.money(QStringLiteral("Taxpt"));
    f.d3 = q.money(QStringLiteral("Atax"));
    f.d4 = q.money(QStringLiteral("TotalTax"));
    f.d5 = q.money(QStringLiteral("NI"));
    f.d5a = q.money(QStringLiteral("MatFund"));
    f.d6 = q.money(QStringLiteral("TotNiTax"));
    s.payment.receiptNo = q.text(QStringLiteral("Recno"));
    s.payment.receiptDate = q.date(QStringLiteral("Recdate"));
    s.payment.chequeNo = q.text(QStringLiteral("cno"));
    s.payment.paymentDate = q.date(QStringLiteral("PayDate"));
    while (q.next()) {
    }
    return s;
}

void Fs5Compiler::store(const Fs5Figures& f)
{
    db::Transaction tx(m_db);
    const std::optional<Fs5Stored> before = stored(f.year, f.month);
    const Fs5Payment kept = before ? before->payment : Fs5Payment();
    m_db.exec(QStringLiteral("delete from tblfs5 where Yr = ? and Mt = ?"), {f.year, f.month});
    auto dateOrNull = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    auto textOrNull = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    m_db.exec(QStringLiteral("insert into tblfs5 (Yr, Mt, Noeft, Noept, Emolft, Emolpt, TaxFbv, Totalemol, Taxft, "
                             "Taxpt, Atax, TotalTax, NI, MatFund, TotNiTax, Recno, Recdate, cno, PayDate) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {f.year, f.month, f.payeesFullTime, f.payeesPartTime, db::moneyValue(f.c1), db::moneyValue(f.c2),
               db::moneyValue(f.c3), db::moneyValue(f.c4), db::moneyValue(f.d1), db::moneyValue(f.d2),
               db::moneyValue(f.d3), db::moneyValue(f.d4), db::moneyValue(f.d5), db::moneyValue(f.d5a), db::moneyValue(f.d6),
               textOrNull(kept.receiptNo), dateOrNull(kept.receiptDate), textOrNull(kept.chequeNo),
               dateOrNull(kept.paymentDate)});
    tx.commit();
}

bool Fs5Compiler::savePayment(int year, int month, const Fs5Payment& p)
{
    if (p.receiptNo.size() > 20 || p.chequeNo.size() > 15)
        throw db::DbError(QStringLiteral("A receipt number has at most 20 characters, a cheque number at most 15."));
    db::Transaction tx(m_db);
    db::Query q = m_db.query(QStringLiteral("update tblfs5 set Recno = ?, Recdate = ?, cno = ?, PayDate = ? "
                                            "where Yr = ? and Mt = ?"));
    q.bind(p.receiptNo.isEmpty() ? QVariant() : QVariant(p.receiptNo))
        .bind(p.receiptDate.isValid() ? QVariant(p.receiptDate) : QVariant())
        .bind(p.chequeNo.isEmpty() ? QVariant() : QVariant(p.chequeNo))
        .bind(p.paymentDate.isValid() ? QVariant(p.paymentDate) : QVariant())
        .bind(year)
        .bind(month)
        .exec();
    const bool any = q.rowsAffected() > 0;
    tx.commit();
    return any;
}

std::vector<BreakdownLine> Fs5Compiler::breakdown(int year, int month, const Fs5Ranges& ranges)
{
    // (department id or -1, employee) -> contribution, tax
    std::map<std::pair<int, int>, std::pair<Money, Money>> sums;
    {
        db::Query q = m_db.query(QStringLiteral("select t1.EmpNo, t2.DepId, cast(sum(t1.EmpRate + t1.EmployersRate) "
                                                "as bigint) from tblRunsNi t1 left join tblRunsEmpSet t2 on "
                                                "t2.EmpNo = t1.EmpNo and t2.RunYear = t1.RYear and t2.RunNo = t1.RunNo "
                                                "where t1.Mon between ? and ? and t1.Cat <> ? group by t1.EmpNo, t2.DepId"));
        q.bind(firstDay(year, month)).bind(lastDay(year, month)).bind(QStringLiteral("S")).exec();
        while (q.next()) {
            const int dep = q.value(1).isNull() ? -1 : q.value(1).toInt();
            sums[{dep, q.value(0).toInt()}].first += Money::fromRaw(q.value(2).toLongLong());
        }
    }
    {
        db::Query q = m_db.query(QStringLiteral("select t1.EmpNo, t2.DepId, cast(sum(t1.Amount) as bigint) from tblRuns t1 "
                                                "left join tblRunsEmpSet t2 on t2.EmpNo = t1.EmpNo and "
                                                "t2.RunYear = t1.RunYear and t2.RunNo = t1.RunNo "
                                                "where t1.RunYear = ? and t1.FieldCode in (?, ?) and ") +
                                 rangeCondition(QStringLiteral("t1.Frq"), QStringLiteral("t1.RunNo")) +
                                 QStringLiteral(" group by t1.EmpNo, t2.DepId"));
        q.bind(year).bind(QStringLiteral("FSS")).bind(QStringLiteral("ATAX"));
        bindRanges(q, ranges);
        q.exec();
        while (q.next()) {
            const int dep = q.value(1).isNull() ? -1 : q.value(1).toInt();
            sums[{dep, q.value(0).toInt()}].second += Money::fromRaw(q.value(2).toLongLong());
        }
    }
    std::map<int, QString> departments;
    {
        db::Query q = m_db.query(QStringLiteral("select DepId, Department from tblDep"));
        q.exec();
        while (q.next())
            departments[q.value(0).toInt()] = q.value(1).toString();
    }
    std::map<int, QString> names;
    {
        db::Query q = m_db.query(QStringLiteral("select EmpNo, Name, Surname from tblEmp order by EmpId"));
        q.exec();
        while (q.next())
            names.emplace(q.value(0).toInt(), (q.value(1).toString() + u' ' + q.value(2).toString()).trimmed());
    }
    std::vector<BreakdownLine> out;
    for (const auto& [key, v] : sums) {
        if ((v.first + v.second).isZero())
            continue;
        const auto dep = departments.find(key.first);
        const auto name = names.find(key.second);
        out.push_back({dep == departments.end() ? QString() : dep->second, key.second,
                       name == names.end() ? QString() : name->second, v.first, v.second});
    }
    std::stable_sort(out.begin(), out.end(), [](const BreakdownLine& a, const BreakdownLine& b) {
        const int c = a.department.compare(b.department, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.empNo < b.empNo;
    });
    return out;
}

Fs5Compilation compileMonth(db::Database& db, int year, int month, const std::optional<Fs5Ranges>& ranges)
{
    if (month < 1 || month > 12)
        throw db::DbError(QStringLiteral("Month %1 is not a month (1 to 12).").arg(month));
    Fs5Compiler compiler(db);
    Fs5Compilation c;
    c.ranges = ranges ? *ranges : compiler.recommendedRanges(year, month);
    c.warnings = compiler.checkRuns(year, month, c.ranges);
    c.rateNotes = payroll::carriedNotes(db, year);
    c.figures = compiler.compute(year, month, c.ranges);
    compiler.store(c.figures);
    return c;
}

}  // namespace lark::fs5
