#include "punch/PunchCard.h"

#include "attendance/Clockings.h"
#include "core/Format.h"
#include "leave/Ledger.h"
#include "payroll/Frequency.h"
#include "payroll/PayrollCalendar.h"

#include <algorithm>

namespace lark::punch {
namespace {

const QString kRowColumns = QStringLiteral(
    "Id, EmpNo, pcDate, pcTimeIn, pcTimeOut, pcRndTimeIn, pcRndTimeOut, pcTime, pcType, pcUpdated, pcManual, pcRemarks");

PunchRow readRow(const db::Query& q)
{
    PunchRow r;
    r.id = q.integer(QStringLiteral("Id"));
    r.empNo = q.integer(QStringLiteral("EmpNo"));
    r.date = q.date(QStringLiteral("pcDate"));
    r.timeIn = q.text(QStringLiteral("pcTimeIn"));
    r.timeOut = q.text(QStringLiteral("pcTimeOut"));
    r.rndTimeIn = q.text(QStringLiteral("pcRndTimeIn"));
    r.rndTimeOut = q.text(QStringLiteral("pcRndTimeOut"));
    r.hours = q.real(QStringLiteral("pcTime"));
    r.type = q.text(QStringLiteral("pcType"));
    r.confirmed = q.boolean(QStringLiteral("pcUpdated"));
    r.manual = q.boolean(QStringLiteral("pcManual"));
    r.remarks = q.text(QStringLiteral("pcRemarks"));
    return r;
}

}  // namespace

QString OpenRun::titleSuffix() const
{
    return QStringLiteral("~ Current Run: Type (%1) Year %2 Run No. %3").arg(frq).arg(year).arg(runNo);
}

std::optional<int> ClockingsDatabase::attendanceId(int payrollEmpNo)
{
    const QVariant v = m_db.scalar(QStringLiteral("select EmpId from TblEmp where trim(IdCardNo) = ? order by EmpId"),
                                   {QString::number(payrollEmpNo)});
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toInt();
}

std::vector<Clocking> ClockingsDatabase::clockings(const QString& ref, const QDate& from, const QDate& to)
{
    const QStringList& kinds = importedDescriptions();
    db::Query q = m_db.query(QStringLiteral("select trDate, trTime, InOut, EventDesc from tblClocks "
                                            "where empno = ? and trDate between ? and ? "
                                            "and (lower(trim(EventDesc)) = ? or lower(trim(EventDesc)) = ?) "
                                            "order by trDate, trTime, Id"));
    q.bind(ref).bind(from).bind(to).bind(kinds.at(0)).bind(kinds.at(1)).exec();
    std::vector<std::pair<int, Clocking>> read;
    while (q.next()) {
        Clocking c;
        c.date = q.date(QStringLiteral("trDate"));
        c.time = q.text(QStringLiteral("trTime")).trimmed();
        c.inOut = q.text(QStringLiteral("InOut"));
        c.description = q.text(QStringLiteral("EventDesc"));
        read.emplace_back(parseTime(c.time).value_or(-1), c);
    }
    // "8:05" sorts after "10:00" as text: order by the time itself.
    std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) {
        return a.second.date != b.second.date ? a.second.date < b.second.date : a.first < b.first;
    });
    std::vector<Clocking> out;
    out.reserve(read.size());
    for (auto& [minutes, c] : read)
        out.push_back(std::move(c));
    return out;
}

QString invalidTimeMessage(const PunchRow& row)
{
    const std::pair<const QString*, const char*> checks[] = {
        {&row.timeIn, "Invalid Time In !"},
        {&row.timeOut, "Invalid Time Out !"},
        {&row.rndTimeIn, "Invalid Rounded Time In !"},
        {&row.rndTimeOut, "Invalid Rounded Time Out !"},
    };
    for (const auto& [text, message] : checks)
        if (holdsDigits(*text) && !parseTime(*text))
            return QString::fromLatin1(message);
    return {};
}

std::vector<int> PunchCards::employeeNumbers()
{
    db::Query q = m_db.query(QStringLiteral("select EmpNo from tblEmp order by EmpNo"));
    q.exec();
    std::vector<int> out;
    while (q.next())
        out.push_back(q.value(0).toInt());
    return out;
}

std::optional<PunchEmployee> PunchCards::employee(int empNo)
{
    db::Query q = m_db.query(QStringLiteral(
        "select EmpNo, Name, Surname, FRQ, DOE, DOT, PaySat, PaySun, weekhours from tblEmp where EmpNo = ?"));
    q.bind(empNo).exec();
    if (!q.next())
        return std::nullopt;
    PunchEmployee e;
    e.empNo = empNo;
    e.name = q.text(QStringLiteral("Name")).trimmed();
    e.surname = q.text(QStringLiteral("Surname")).trimmed();
    e.frq = q.text(QStringLiteral("FRQ")).trimmed();
    e.terms.engaged = q.date(QStringLiteral("DOE"));
    e.terms.terminated = q.date(QStringLiteral("DOT"));
    e.terms.paySat = q.boolean(QStringLiteral("PaySat"));
    e.terms.paySun = q.boolean(QStringLiteral("PaySun"));
    e.terms.weekHours = q.real(QStringLiteral("weekhours"));
    return e;
}

std::optional<OpenRun> PunchCards::openRun(const QString& frq)
{
    db::Query q = m_db.query(QStringLiteral("select RYear, RunNo, Datefrom, Dateto from tblPayrun "
                                            "where Final = ? and FRQ = ? order by RYear, RunNo"));
    q.bind(false).bind(frq).exec();
    if (!q.next())
        return std::nullopt;
    OpenRun r;
    r.year = q.integer(QStringLiteral("RYear"));
    r.runNo = q.integer(QStringLiteral("RunNo"));
    r.frq = frq;
    r.from = q.date(QStringLiteral("Datefrom"));
    r.to = q.date(QStringLiteral("Dateto"));
    return r;
}

std::vector<PunchRow> PunchCards::card(int empNo, const QDate& from, const QDate& to)
{
    db::Query q = m_db.query(QStringLiteral("select ") + kRowColumns +
                             QStringLiteral(" from tblPunch where pcDate between ? and ? and EmpNo = ? "
                                            "order by pcDate, pcType, Id"));
    q.bind(from).bind(to).bind(empNo).exec();
    std::vector<PunchRow> rows;
    while (q.next())
        rows.push_back(readRow(q));
    return rows;
}

std::optional<PunchRow> PunchCards::row(int id)
{
    db::Query q = m_db.query(QStringLiteral("select ") + kRowColumns + QStringLiteral(" from tblPunch where Id = ?"));
    q.bind(id).exec();
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

QSet<QDate> PunchCards::holidays(const QDate& from, const QDate& to)
{
    db::Query q = m_db.query(QStringLiteral("select PubDate from tblPub where PubDate between ? and ?"));
    q.bind(from).bind(to).exec();
    QSet<QDate> out;
    while (q.next())
        out.insert(q.date(QStringLiteral("PubDate")));
    return out;
}

QHash<QDate, double> PunchCards::leaveHours(int empNo, const QDate& from, const QDate& to)
{
    QStringList types;
    for (const leave::LeaveTypeInfo& t : leave::leaveTypes())
        types << QStringLiteral("coalesce(%1, 0)").arg(QLatin1String(t.field));
    db::Query q = m_db.query(QStringLiteral("select LeaveDate, sum(%1) as taken from tblLveTrans "
                                            "where EmpNo = ? and Oper = ? and LeaveDate between ? and ? "
                                            "group by LeaveDate")
                                 .arg(types.join(QStringLiteral(" + "))));
    q.bind(empNo).bind(leave::kApplied).bind(from).bind(to).exec();
    QHash<QDate, double> out;
    while (q.next()) {
        const double taken = -round4(q.real(QStringLiteral("taken")));
        if (taken != 0)
            out.insert(q.date(QStringLiteral("LeaveDate")), taken);
    }
    return out;
}

void PunchCards::insertRows(const std::vector<PunchRow>& rows)
{
    db::Query q = m_db.query(QStringLiteral(
        "insert into tblPunch (EmpNo, pcDate, pcTimeIn, pcTimeOut, pcRndTimeIn, pcRndTimeOut, pcTime, pcType, "
        "pcUpdated, pcManual, pcRemarks) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const PunchRow& r : rows)
        q.bind(r.empNo)
            .bind(r.date)
            .bind(r.timeIn)
            .bind(r.timeOut)
            .bind(r.rndTimeIn)
            .bind(r.rndTimeOut)
            .bind(r.hours)
            .bind(r.type)
            .bind(r.confirmed)
            .bind(r.manual)
            .bind(r.remarks)
            .exec();
}

void PunchCards::deletePeriod(int empNo, const QDate& from, const QDate& to)
{
    m_db.exec(QStringLiteral("delete from tblPunch where EmpNo = ? and pcDate between ? and ?"),
              {empNo, QVariant::fromValue(from), QVariant::fromValue(to)});
}

int PunchCards::fillDays(int empNo, const QDate& from, const QDate& to, int perDay)
{
    const QHash<QDate, double> leave = leaveHours(empNo, from, to);
    const std::vector<PunchRow> added =
        fillRows(card(empNo, from, to), from, to, [&](const QDate& d) { return leave.value(d, 0.0); },
                 holidays(from, to), perDay, empNo);
    insertRows(added);
    return int(added.size());
}

void PunchCards::reset(int empNo, const QDate& from, const QDate& to, int perDay)
{
    if (!periodAllowed(from, to))
        throw PunchError(kPeriodTooLong);
    db::Transaction tx(m_db);
    deletePeriod(empNo, from, to);
    fillDays(empNo, from, to, perDay);
    tx.commit();
}

void PunchCards::resetFromClockings(int empNo, const QDate& from, const QDate& to, int perDay, ClockingsSource& clocks)
{
    if (!periodAllowed(from, to))
        throw PunchError(kPeriodTooLong);
    const std::optional<int> id = clocks.attendanceId(empNo);
    if (!id)
        throw PunchError(kNotInAttendance);
    const std::vector<Clocking> read =
        clocks.clockings(attendance::clockingsEmployeeRef(*id, empNo), from, to);
    db::Transaction tx(m_db);
    deletePeriod(empNo, from, to);
    insertRows(rowsFromClockings(read, empNo));
    fillDays(empNo, from, to, perDay);
    tx.commit();
}

bool PunchCards::save(PunchRow& r)
{
    const QString invalid = invalidTimeMessage(r);
    if (!invalid.isEmpty())
        throw PunchError(invalid);
    if (r.id == 0) {
        r.id = int(m_db.insert(
            QStringLiteral("tblPunch"),
            {QStringLiteral("EmpNo"), QStringLiteral("pcDate"), QStringLiteral("pcTimeIn"), QStringLiteral("pcTimeOut"),
             QStringLiteral("pcRndTimeIn"), QStringLiteral("pcRndTimeOut"), QStringLiteral("pcTime"),
             QStringLiteral("pcType"), QStringLiteral("pcUpdated"), QStringLiteral("pcManual"),
             QStringLiteral("pcRemarks")},
            {r.empNo, QVariant::fromValue(r.date), r.timeIn, r.timeOut, r.rndTimeIn, r.rndTimeOut, r.hours, r.type,
             r.confirmed, r.manual, r.remarks},
            QStringLiteral("Id")));
        return true;
    }
    db::Query q = m_db.query(QStringLiteral(
        "update tblPunch set EmpNo = ?, pcTimeIn = ?, pcTimeOut = ?, pcRndTimeIn = ?, pcRndTimeOut = ?, pcTime = ?, "
        "pcType = ?, pcRemarks = ? where Id = ? and pcUpdated = ?"));
    q.bind(r.empNo).bind(r.timeIn).bind(r.timeOut).bind(r.rndTimeIn).bind(r.rndTimeOut).bind(r.hours).bind(r.type)
        .bind(r.remarks).bind(r.id).bind(false).exec();
    return q.rowsAffected() > 0;
}

void PunchCards::remove(int id, int empNo, const QDate& from, const QDate& to, int perDay)
{
    db::Transaction tx(m_db);
    m_db.exec(QStringLiteral("delete from tblPunch where Id = ?"), {id});
    fillDays(empNo, from, to, perDay);
    tx.commit();
}

bool PunchCards::setType(int id, const QString& type)
{
    db::Query q = m_db.query(QStringLiteral("update tblPunch set pcType = ? where Id = ? and pcUpdated = ?"));
    q.bind(type).bind(id).bind(false).exec();
    return q.rowsAffected() > 0;
}

void PunchCards::setConfirmed(int id, bool confirmed)
{
    m_db.exec(QStringLiteral("update tblPunch set pcUpdated = ? where Id = ?"), {confirmed, id});
}

void PunchCards::confirmAll(int empNo, const QDate& from, const QDate& to)
{
    m_db.exec(QStringLiteral("update tblPunch set pcUpdated = ? where EmpNo = ? and pcDate between ? and ?"),
              {true, empNo, QVariant::fromValue(from), QVariant::fromValue(to)});
}

std::vector<PunchRow> PunchCards::process(int empNo, const QDate& from, const QDate& to, const Rounding& r)
{
    db::Transaction tx(m_db);
    std::vector<PunchRow> rows = card(empNo, from, to);
    std::vector<PunchRow> open;
    for (const PunchRow& row : rows)
        if (!row.confirmed)
            open.push_back(row);
    processCard(open, r);
    db::Query q = m_db.query(QStringLiteral(
        "update tblPunch set pcRndTimeIn = ?, pcRndTimeOut = ?, pcTime = ? where Id = ? and pcUpdated = ?"));
    for (const PunchRow& row : open)
        q.bind(row.rndTimeIn).bind(row.rndTimeOut).bind(row.hours).bind(row.id).bind(false).exec();
    tx.commit();
    return card(empNo, from, to);
}

LoggedHours PunchCards::logged(int empNo, const QDate& from, const QDate& to)
{
    return loggedHours(card(empNo, from, to), holidays(from, to));
}

std::optional<Allocation> OvertimeAllocations::find(int runYear, int runNo, int empNo)
{
    db::Query q = m_db.query(QStringLiteral("select * from tbleHrs where RunYear = ? and RunNo = ? and Empno = ?"));
    q.bind(runYear).bind(runNo).bind(empNo).exec();
    if (!q.next())
        return std::nullopt;
    Allocation a;
    a.runYear = runYear;
    a.runNo = runNo;
    a.empNo = empNo;
    a.runFrq = q.text(QStringLiteral("RunFrq"));
    a.ot1 = q.real(QStringLiteral("Ot1"));
    a.ot15 = q.real(QStringLiteral("Ot15"));
    a.ot20 = q.real(QStringLiteral("Ot20"));
    a.ot30 = q.real(QStringLiteral("Ot30"));
    a.otLm = q.real(QStringLiteral("OtLm"));
    a.deduct = q.real(QStringLiteral("Deduct"));
    a.taken = q.boolean(QStringLiteral("eUpdated"));
    a.from = q.date(QStringLiteral("dFrom"));
    a.to = q.date(QStringLiteral("dTo"));
    a.savedAt = q.dateTime(QStringLiteral("TimeS"));
    return a;
}

Allocation OvertimeAllocations::open(const OpenRun& run, int empNo, const QDate& from, const QDate& to)
{
    if (std::optional<Allocation> a = find(run.year, run.runNo, empNo))
        return *a;
    m_db.exec(QStringLiteral("insert into tbleHrs (Empno, RunYear, RunNo, RunFrq, eUpdated, dFrom, dTo) "
                             "values (?, ?, ?, ?, ?, ?, ?)"),
              {empNo, run.year, run.runNo, run.frq, false, QVariant::fromValue(from), QVariant::fromValue(to)});
    Allocation a;
    a.runYear = run.year;
    a.runNo = run.runNo;
    a.runFrq = run.frq;
    a.empNo = empNo;
    a.from = from;
    a.to = to;
    return a;
}

bool OvertimeAllocations::save(Allocation& a, const QDate& from, const QDate& to)
{
    // Saved while no pass, finalise or undo of the run's payroll is under
    // way: a pass reads the hours once and marks them taken as it stores each
    // employee, so hours saved in between would be neither paid nor refused.
    // A payroll in use is told (LockBusy names the clerk).
    std::unique_ptr<db::ExclusiveLock> payroll;
    if (const auto frequency = payroll::frequencyFromCode(a.runFrq))
        payroll = payroll::lockFrequency(m_db, *frequency);
    const QDateTime now = QDateTime::currentDateTime();
    db::Query q = m_db.query(QStringLiteral(
        "update tbleHrs set Ot1 = ?, Ot15 = ?, Ot20 = ?, Ot30 = ?, OtLm = ?, dFrom = ?, dTo = ?, TimeS = ? "
        "where RunYear = ? and RunNo = ? and Empno = ? and eUpdated = ?"));
    q.bind(a.ot1).bind(a.ot15).bind(a.ot20).bind(a.ot30).bind(a.otLm).bind(from).bind(to).bind(now)
        .bind(a.runYear).bind(a.runNo).bind(a.empNo).bind(false).exec();
    if (q.rowsAffected() == 0)
        return false;
    a.from = from;
    a.to = to;
    a.savedAt = now;
    return true;
}

QString periodMismatchQuestion(const Allocation& a, const QDate& from, const QDate& to)
{
    if (a.from == from && a.to == to)
        return {};
    return QStringLiteral("Period Mis-Match !\r\rOriginal Period: ") + Format::date(a.from) + QStringLiteral(" to ") +
           Format::date(a.to) + QStringLiteral("\r\r") + QStringLiteral("Selected Period: ") + Format::date(from) +
           QStringLiteral(" to ") + Format::date(to) + QStringLiteral("\r\r") +
           QStringLiteral("Do you still wish to continue ?");
}

}  // namespace lark::punch
