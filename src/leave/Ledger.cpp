#include "leave/Ledger.h"

#include "core/Format.h"
#include "payroll/Frequency.h"
#include "payroll/PayrollCalendar.h"

#include <cmath>

namespace lark::leave {
namespace {

const QString kColumns = QStringLiteral(
    "trid, EmpNo, Oper, LeaveDate, Vac, Sick, HalfSick, Special, Study, Marraige, Beriev, Injury, Unpaid, Other, "
    "RunYear, RunNo, Third_Party, Locked, ext_id");

double round4(double v)
{
    const double r = std::round(v * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0.00"
}

Posting readPosting(db::Query& q)
{
    Posting p;
    p.trid = q.integer(QStringLiteral("trid"));
    p.empNo = q.integer(QStringLiteral("EmpNo"));
    p.oper = q.text(QStringLiteral("Oper"));
    p.leaveDate = q.date(QStringLiteral("LeaveDate"));
    for (int i = 0; i < kLeaveTypeCount; ++i)
        p.amounts[i] = q.value(i + 4).toDouble();
    p.runYear = q.integer(QStringLiteral("RunYear"));
    p.runNo = q.integer(QStringLiteral("RunNo"));
    p.thirdParty = q.boolean(QStringLiteral("Third_Party"));
    p.locked = q.boolean(QStringLiteral("Locked"));
    p.extId = q.integer(QStringLiteral("ext_id"));
    return p;
}

Amounts readSums(db::Query& q, int first)
{
    Amounts a{};
    for (int i = 0; i < kLeaveTypeCount; ++i)
        a[i] = round4(q.value(first + i).toDouble());
    return a;
}

}  // namespace

const std::array<LeaveTypeInfo, kLeaveTypeCount>& leaveTypes()
{
    static const std::array<LeaveTypeInfo, kLeaveTypeCount> types{{
        {"Vac", "Vac", "Vacation"},
        {"Sick", "Sick", "Sick"},
        {"HalfSick", "1/2 Sick", "1/2 Sick"},
        {"Special", "Special", "Special"},
        {"Study", "Study", "Study"},
        {"Marraige", "Marriage", "Marriage"},
        {"Beriev", "Bereavement", "Bereave."},
        {"Injury", "Injury", "Injury"},
        {"Unpaid", "Unpaid", "Unpaid"},
        {"Other", "Other", "Other"},
    }};
    return types;
}

std::optional<int> leaveTypeIndex(const QString& name)
{
    const QString n = name.trimmed();
    for (int i = 0; i < kLeaveTypeCount; ++i) {
        const LeaveTypeInfo& t = leaveTypes()[i];
        for (const char* c : {t.field, t.columnTitle, t.caption})
            if (n.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
                return i;
    }
    // The titles as earlier versions spelled them, in scripts and files.
    if (n.compare(QLatin1String("Bereavment"), Qt::CaseInsensitive) == 0)
        return 6;
    return std::nullopt;
}

QString storedOper(const QString& typed)
{
    const QString o = typed.trimmed().toUpper();
    return o.isEmpty() ? kApplied : o;
}

Amounts storedAmounts(const QString& oper, const Amounts& typed)
{
    Amounts a{};
    const bool taken = storedOper(oper) == kApplied;
    for (int i = 0; i < kLeaveTypeCount; ++i)
        a[i] = round4(taken && typed[i] > 0 ? -typed[i] : typed[i]);
    return a;
}

Amounts shownAmounts(const QString& oper, const Amounts& stored)
{
    const QString o = storedOper(oper);
    const bool negate = o == kApplied || o == kReset;
    Amounts a{};
    for (int i = 0; i < kLeaveTypeCount; ++i)
        a[i] = round4(negate ? -stored[i] : stored[i]);
    return a;
}

QString formatAmount(double v)
{
    return QString::number(round4(v) == 0.0 ? 0.0 : v, 'f', 2);
}

bool postingDateAllowed(const QDate& date, const QDate& from, const QDate& to)
{
    return date.isValid() && from.isValid() && to.isValid() && date >= from && date <= to;
}

QString amountsProblem(const Amounts& amounts)
{
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        const double a = amounts[i];
        if (!std::isfinite(a) || std::fabs(a) > kMaxLeaveAmount)
            return QStringLiteral("Invalid %1 amount: leave is a number of hours or days between -%2 and %2.")
                .arg(QString::fromLatin1(leaveTypes()[i].caption))
                .arg(kMaxLeaveAmount, 0, 'f', 0);
    }
    return {};
}

QString leaveDateProblem(const QDate& date)
{
    if (!date.isValid())
        return QStringLiteral("Invalid Date Input !");
    if (date.year() < kFirstLeaveYear || date.year() > kLastLeaveYear)
        return QStringLiteral("Invalid Date Input ! %1 is outside the years %2 to %3.")
            .arg(date.toString(QStringLiteral("dd/MM/yyyy")))
            .arg(kFirstLeaveYear)
            .arg(kLastLeaveYear);
    return {};
}

QDate toDateInYearOf(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid() || from.year() == to.year())
        return to;
    const int day = std::min(to.day(), QDate(from.year(), to.month(), 1).daysInMonth());
    return QDate(from.year(), to.month(), day);
}

std::vector<ListedEmployee> LeaveLedger::employees(const QDate& from, const QDate& to)
{
    db::Query q = m_db.query(QStringLiteral("select EmpNo, Name, Surname, FRQ from tblEmp "
                                            "where (DOT >= ? or DOT is null) and DOE <= ? order by EmpNo"));
    q.bind(from).bind(to).exec();
    std::vector<ListedEmployee> list;
    while (q.next())
        list.push_back({q.integer(QStringLiteral("EmpNo")), q.text(QStringLiteral("Name")),
                        q.text(QStringLiteral("Surname")), q.text(QStringLiteral("FRQ")).trimmed()});
    return list;
}

std::optional<ListedEmployee> LeaveLedger::employee(int empNo)
{
    db::Query q = m_db.query(QStringLiteral("select EmpNo, Name, Surname, FRQ from tblEmp where EmpNo = ?"));
    q.bind(empNo).exec();
    if (!q.next())
        return std::nullopt;
    return ListedEmployee{empNo, q.text(QStringLiteral("Name")), q.text(QStringLiteral("Surname")),
                          q.text(QStringLiteral("FRQ")).trimmed()};
}

QString finalRunWarning(db::Database& db, const QString& frq, const QDate& date)
{
    const std::optional<payroll::Frequency> f = payroll::frequencyFromCode(frq);
    if (!f || !date.isValid())
        return {};
    const std::optional<payroll::PayrunRow> run = payroll::PayrunRepository(db).finalRunOn(*f, date);
    if (!run)
        return {};
    return QStringLiteral("%1 falls in %2 run %3 of %4, which is final: the payroll has already paid that period "
                          "and will not pay or deduct this leave.")
        .arg(Format::date(date), payroll::frequencyName(*f))
        .arg(run->runNo)
        .arg(run->year);
}

namespace {
QString sumsSql()
{
    QStringList sums;
    for (const LeaveTypeInfo& t : leaveTypes())
        sums << QStringLiteral("coalesce(sum(%1), 0)").arg(QLatin1String(t.field));
    return sums.join(QStringLiteral(", "));
}
}  // namespace

Statement LeaveLedger::statement(int empNo, const QDate& from, const QDate& to)
{
    Statement s;
    if (!from.isValid() || !to.isValid())
        return s;
    db::Query bf = m_db.query(QStringLiteral("select %1 from tblLveTrans where LeaveDate < ? and EmpNo = ?").arg(sumsSql()));
    bf.bind(from).bind(empNo).exec();
    if (bf.next())
        s.broughtForward = readSums(bf, 0);
    db::Query rows = m_db.query(QStringLiteral("select %1 from tblLveTrans where EmpNo = ? and LeaveDate between ? and ? "
                                               "order by LeaveDate, trid")
                                    .arg(kColumns));
    rows.bind(empNo).bind(from).bind(to).exec();
    while (rows.next())
        s.rows.push_back(readPosting(rows));
    s.balance = balanceAt(empNo, to);
    return s;
}

Amounts LeaveLedger::balanceAt(int empNo, const QDate& date)
{
    db::Query q = m_db.query(QStringLiteral("select %1 from tblLveTrans where EmpNo = ? and LeaveDate <= ?").arg(sumsSql()));
    q.bind(empNo).bind(date).exec();
    return q.next() ? readSums(q, 0) : Amounts{};
}

std::map<int, LeavePosition> LeaveLedger::positions(const QDate& balanceDate, const QDate& from, const QDate& to)
{
    QStringList sums;
    for (const LeaveTypeInfo& t : leaveTypes())
        sums << QStringLiteral("coalesce(sum(case when LeaveDate <= ? then %1 end), 0)").arg(QLatin1String(t.field));
    for (const LeaveTypeInfo& t : leaveTypes())
        sums << QStringLiteral("coalesce(sum(case when LeaveDate between ? and ? and upper(coalesce(Oper, '')) "
                               "not in (?, ?) then %1 end), 0)")
                    .arg(QLatin1String(t.field));
    db::Query q = m_db.query(QStringLiteral("select EmpNo, %1 from tblLveTrans group by EmpNo").arg(sums.join(u", ")));
    for (int i = 0; i < kLeaveTypeCount; ++i)
        q.bind(balanceDate);
    for (int i = 0; i < kLeaveTypeCount; ++i)
        q.bind(from).bind(to).bind(kEntitlement).bind(kReset);
    q.exec();
    std::map<int, LeavePosition> out;
    while (q.next()) {
        LeavePosition& p = out[q.value(0).toInt()];
        p.balance = readSums(q, 1);
        p.taken = readSums(q, 1 + kLeaveTypeCount);
        for (double& v : p.taken)
            v = v == 0 ? 0 : -v;
    }
    return out;
}

std::optional<Posting> LeaveLedger::find(int trid)
{
    db::Query q = m_db.query(QStringLiteral("select %1 from tblLveTrans where trid = ?").arg(kColumns));
    q.bind(trid).exec();
    if (!q.next())
        return std::nullopt;
    return readPosting(q);
}

LeaveLedger::PostResult LeaveLedger::post(Posting& row, int empNo, const QDate& from, const QDate& to, bool lockCommand)
{
    if (!postingDateAllowed(row.leaveDate, from, to))
        throw LeaveError(QStringLiteral("Invalid Date Input !"));
    if (const QString problem = leaveDateProblem(row.leaveDate); !problem.isEmpty())
        throw LeaveError(problem);
    if (const QString problem = amountsProblem(row.amounts); !problem.isEmpty())
        throw LeaveError(problem);
    db::Transaction tx(m_db);
    if (row.trid > 0) {
        db::Query q = m_db.query(QStringLiteral("select Locked from tblLveTrans where trid = ?") + m_db.forUpdate());
        q.bind(row.trid).exec();
        if (!q.next())
            throw LeaveError(QStringLiteral("The leave record was deleted meanwhile."));
        if (q.boolean(QStringLiteral("Locked")) && !lockCommand)
            return PostResult::LockedRow;
    }
    row.empNo = empNo;
    row.oper = storedOper(row.oper);
    row.amounts = storedAmounts(row.oper, row.amounts);
    QVariantList values{row.empNo, row.oper, QVariant::fromValue(row.leaveDate)};
    for (double a : row.amounts)
        values << a;
    values << row.runYear << row.runNo << row.thirdParty << row.locked << row.extId;
    if (row.trid > 0) {
        db::Query u = m_db.query(QStringLiteral(
            "update tblLveTrans set EmpNo = ?, Oper = ?, LeaveDate = ?, Vac = ?, Sick = ?, HalfSick = ?, Special = ?, "
            "Study = ?, Marraige = ?, Beriev = ?, Injury = ?, Unpaid = ?, Other = ?, RunYear = ?, RunNo = ?, "
            "Third_Party = ?, Locked = ?, ext_id = ? where trid = ?"));
        for (const QVariant& v : values)
            u.bind(v);
        u.bind(row.trid).exec();
    } else {
        QStringList columns = kColumns.split(QStringLiteral(", "));
        columns.removeFirst();  // trid: the database numbers the row
        row.trid = int(m_db.insert(QStringLiteral("tblLveTrans"), columns, values, QStringLiteral("trid")));
    }
    tx.commit();
    return PostResult::Stored;
}

void LeaveLedger::setLocked(const std::vector<int>& trids, bool locked)
{
    db::Transaction tx(m_db);
    db::Query q = m_db.query(QStringLiteral("update tblLveTrans set Locked = ? where trid = ?"));
    for (int trid : trids)
        q.bind(locked).bind(trid).exec();
    tx.commit();
}

void LeaveLedger::remove(int trid)
{
    m_db.exec(QStringLiteral("delete from tblLveTrans where trid = ?"), {trid});
}

QStringList deleteQuestions(const Posting& p, bool fromButton)
{
    // One question at most, saying everything there is to say.
    QString text;
    if (fromButton)
        text = QStringLiteral("This Option will permanently DELETE the current leave record !\r\r");
    if (cameFromOutside(p))
        text += QStringLiteral(
            "Leave Record is originating from an External Application. It is not recommended to Delete from LARK !\r\r");
    if (text.isEmpty())
        return {};
    return {text + QStringLiteral("Are You Sure ?")};
}

}  // namespace lark::leave
