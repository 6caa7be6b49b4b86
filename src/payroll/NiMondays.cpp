#include "payroll/NiMondays.h"

#include "core/Format.h"

namespace lark::payroll {

QString NoNiText::alreadyDefined(const QDate& mon)
{
    return QStringLiteral("Date: ") + Format::date(mon) + QStringLiteral(" already defined !");
}

// ------------------------------------------------------------ extra NI

std::vector<ExtraNiRow> ExtraNiRepository::rows(int empNo, int year, int runNo)
{
    db::Query q = m_db.query(QStringLiteral("select mon, Reason from tblExtraNi where empno = ? and RunYear = ? "
                                            "and RunNo = ? order by mon"));
    q.bind(empNo).bind(year).bind(runNo).exec();
    std::vector<ExtraNiRow> out;
    while (q.next())
        out.push_back({q.date(QStringLiteral("mon")), q.text(QStringLiteral("Reason"))});
    return out;
}

QString ExtraNiRepository::refusal(int empNo, const QDate& runFrom, int runYear, int runNo, const QDate& mon,
                                   const std::optional<QDate>& replacing)
{
    if (empNo <= 0)
        return QString::fromLatin1(ExtraNiText::kNoEmployee);
    if (!mon.isValid() || mon.dayOfWeek() != Qt::Monday)
        return QString::fromLatin1(ExtraNiText::kNotAMonday);
    if (mon > runFrom)
        return QString::fromLatin1(ExtraNiText::kFutureDate);
    if (m_db.scalar(QStringLiteral("select count(*) from tblRunsNi where EmpNo = ? and Mon = ?"), {empNo, mon}).toInt() > 0)
        return QString::fromLatin1(ExtraNiText::kAlreadyPaid);
    if (mon.year() != runYear)
        return QString::fromLatin1(ExtraNiText::kNotThisYear);
    db::Query s = m_db.query(QStringLiteral("select EDate, ASal from tblSalaries where EmpNo = ? and EDate <= ? "
                                            "order by EDate desc, Id desc"));
    s.bind(empNo).bind(mon).exec();
    if (!s.next() || s.money(QStringLiteral("ASal")).isZero())
        return QString::fromLatin1(ExtraNiText::kZeroWage);
    // One Monday once in a run: a second row would pay it twice.
    if (!(replacing && *replacing == mon) &&
        m_db.scalar(QStringLiteral("select count(*) from tblExtraNi where empno = ? and RunYear = ? and RunNo = ? "
                                   "and mon = ?"),
                    {empNo, runYear, runNo, mon})
                .toInt() > 0)
        return NoNiText::alreadyDefined(mon);
    return {};
}

void ExtraNiRepository::add(int empNo, const PayrunRow& run, const ExtraNiRow& row)
{
    const QString why = refusal(empNo, run.dateFrom, run.year, run.runNo, row.mon);
    if (!why.isEmpty())
        throw db::DbError(why);
    m_db.exec(QStringLiteral("insert into tblExtraNi (empno, mon, RunYear, RunNo, Reason) values (?, ?, ?, ?, ?)"),
              {empNo, row.mon, run.year, run.runNo, row.reason.left(60)});
}

void ExtraNiRepository::replace(int empNo, const PayrunRow& run, const QDate& oldMon, const ExtraNiRow& row)
{
    const QString why = refusal(empNo, run.dateFrom, run.year, run.runNo, row.mon, oldMon);
    if (!why.isEmpty())
        throw db::DbError(why);
    m_db.exec(QStringLiteral("update tblExtraNi set mon = ?, Reason = ? where empno = ? and RunYear = ? and RunNo = ? "
                             "and mon = ?"),
              {row.mon, row.reason.left(60), empNo, run.year, run.runNo, oldMon});
}

void ExtraNiRepository::remove(int empNo, int year, int runNo, const QDate& mon)
{
    m_db.exec(QStringLiteral("delete from tblExtraNi where empno = ? and RunYear = ? and RunNo = ? and mon = ?"),
              {empNo, year, runNo, mon});
}

// ------------------------------------------------------------ Mondays without NI

std::vector<NoNiMonday> NoNiMondayRepository::rows(int empNo, const QDate& from, const std::optional<QDate>& to)
{
    db::Query q = m_db.query(to ? QStringLiteral("select Id, EmpNo, Mon, Reason from tblNoPayMon where EmpNo = ? and "
                                                 "Mon between ? and ? order by Mon, Id")
                                : QStringLiteral("select Id, EmpNo, Mon, Reason from tblNoPayMon where EmpNo = ? and "
                                                 "Mon >= ? order by Mon, Id"));
    q.bind(empNo).bind(from);
    if (to)
        q.bind(*to);
    q.exec();
    std::vector<NoNiMonday> out;
    while (q.next()) {
        NoNiMonday r;
        r.id = q.integer(QStringLiteral("Id"));
        r.empNo = q.integer(QStringLiteral("EmpNo"));
        r.mon = q.date(QStringLiteral("Mon"));
        r.reason = q.text(QStringLiteral("Reason"));
        out.push_back(r);
    }
    return out;
}

bool NoNiMondayRepository::exists(int empNo, const QDate& mon)
{
    return m_db.scalar(QStringLiteral("select count(*) from tblNoPayMon where EmpNo = ? and Mon = ?"), {empNo, mon})
               .toInt() > 0;
}

int NoNiMondayRepository::add(int empNo, const QDate& mon, const QString& reason)
{
    return int(m_db.insert(QStringLiteral("tblNoPayMon"),
                           {QStringLiteral("EmpNo"), QStringLiteral("Mon"), QStringLiteral("Reason")},
                           {empNo, mon, reason.left(50)}, QStringLiteral("Id")));
}

void NoNiMondayRepository::update(const NoNiMonday& row)
{
    m_db.exec(QStringLiteral("update tblNoPayMon set Mon = ?, Reason = ? where Id = ?"),
              {row.mon, row.reason.left(50), row.id});
}

void NoNiMondayRepository::remove(int id) { m_db.exec(QStringLiteral("delete from tblNoPayMon where Id = ?"), {id}); }

QList<QDate> mondaysBetween(const QDate& from, const QDate& to)
{
    QList<QDate> out;
    if (!from.isValid() || !to.isValid())
        return out;
    QDate d = from.addDays((Qt::Monday - from.dayOfWeek() + 7) % 7);
    for (; d <= to; d = d.addDays(7))
        out << d;
    return out;
}

QString noNiMondayRefusal(const QDate& mon, const QDate& periodFrom)
{
    if (!mon.isValid() || mon.dayOfWeek() != Qt::Monday)
        return QString::fromLatin1(NoNiText::kNotAMonday);
    if (periodFrom.isValid() && mon < periodFrom)
        return QString::fromLatin1(NoNiText::kProcessed);
    return {};
}

std::optional<PayrunRow> openRun(db::Database& db, Frequency f, int year, int runNo)
{
    auto run = PayrunRepository(db).find(f, year, runNo);
    if (!run || run->final)
        return std::nullopt;
    return run;
}

int employmentType(db::Database& db, int empNo, int year, int runNo)
{
    const QVariant own = db.scalar(QStringLiteral("select TypId from tblRunsEmpSet where EmpNo = ? and RunYear = ? "
                                                  "and RunNo = ? order by STRID"),
                                   {empNo, year, runNo});
    if (own.isValid() && !own.isNull())
        return own.toInt();
    const QVariant master = db.scalar(QStringLiteral("select TypId from tblEmp where EmpNo = ?"), {empNo});
    return master.isValid() ? master.toInt() : 0;
}

}  // namespace lark::payroll
