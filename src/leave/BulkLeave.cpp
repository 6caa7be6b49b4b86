#include "leave/BulkLeave.h"

#include "core/Format.h"

#include <set>

namespace lark::leave {
namespace {

const QString kAmountColumns = QStringLiteral("Vac, Sick, HalfSick, Special, Study, Marraige, Beriev, Injury, Unpaid, Other");

std::set<QDate> holidaysIn(db::Database& db, const QDate& from, const QDate& to)
{
    std::set<QDate> days;
    db::Query q = db.query(QStringLiteral("select PubDate from tblPub where PubDate between ? and ?"));
    q.bind(from).bind(to).exec();
    while (q.next())
        days.insert(q.date(QStringLiteral("PubDate")));
    return days;
}

}  // namespace

QString copyPeriodProblem(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid())
        return QStringLiteral("Enter Copy Period !");
    if (to < from)
        return QStringLiteral("Invalid Period !");
    for (const QDate& d : {from, to})
        if (const QString problem = leaveDateProblem(d); !problem.isEmpty())
            return problem;
    if (to >= from.addYears(1))
        return QStringLiteral("Invalid Period ! Leave is copied over at most one year at a time.");
    return {};
}

std::unique_ptr<db::ExclusiveLock> lockBulkPosting(db::Database& db)
{
    return std::make_unique<db::ExclusiveLock>(db, QStringLiteral("leave-bulk"), [](const db::LockHolder& who) {
        return QStringLiteral("Leave is being posted in bulk or reset by %1: try again when that work is done.")
            .arg(who.holder);
    });
}

QString copyKindCaption(const QString& oper)
{
    return storedOper(oper) == kEntitlement ? QStringLiteral("ENTITLEMENT") : QStringLiteral("APPLICATION");
}

QString copySourceProblem(const std::optional<Posting>& row)
{
    if (!row)
        return QStringLiteral("No Record Selected !");
    if (storedOper(row->oper) == kReset)
        return QStringLiteral("Record type RESET cannot be Copied !");
    return {};
}

int BulkLeave::copy(const CopyRequest& r, const Written& written, int* writtenBeforeFault)
{
    int count = 0;
    if (writtenBeforeFault)
        *writtenBeforeFault = 0;
    if (const QString problem = copyPeriodProblem(r.from, r.to); !problem.isEmpty())
        throw LeaveError(problem);
    if (const QString problem = amountsProblem(r.amounts); !problem.isEmpty())
        throw LeaveError(problem);
    // One bulk posting at a time: each date's "is there a row already" is
    // then answered by rows no other copy is writing.
    const auto lock = lockBulkPosting(m_db);
    const std::set<QDate> holidays = r.skipHolidays ? holidaysIn(m_db, r.from, r.to) : std::set<QDate>{};
    const QString oper = storedOper(r.oper);
    db::Query one = m_db.query(QStringLiteral("select EmpNo from tblEmp where EmpNo = ?"));
    db::Query employed = m_db.query(QStringLiteral(
        "select EmpNo from tblEmp where DOE <= ? and (DOT >= ? or DOT is null) order by EmpNo"));
    db::Query existing = m_db.query(QStringLiteral(
        "select trid from tblLveTrans where EmpNo = ? and LeaveDate = ? order by trid"));
    for (QDate d = r.from; d.isValid() && d <= r.to; d = d.addDays(1)) {
        if ((r.skipSaturdays && d.dayOfWeek() == Qt::Saturday) || (r.skipSundays && d.dayOfWeek() == Qt::Sunday) ||
            holidays.count(d))
            continue;
        std::vector<int> employees;
        db::Query& q = r.allEmployees ? employed : one;
        if (r.allEmployees)
            q.bind(d).bind(d);
        else
            q.bind(r.empNo);
        q.exec();
        while (q.next())
            employees.push_back(q.integer(QStringLiteral("EmpNo")));
        for (int empNo : employees) {
            // The existing row is looked for inside the row's transaction.
            db::Transaction tx(m_db);
            existing.bind(empNo).bind(d).exec();
            const int replaced = existing.next() ? existing.integer(QStringLiteral("trid")) : 0;
            while (existing.next()) {
            }
            if (replaced && !r.overwrite)
                continue;
            Posting p;
            p.empNo = empNo;
            p.oper = oper;
            p.leaveDate = d;
            p.amounts = r.amounts;
            QVariantList values{empNo, oper, QVariant::fromValue(d)};
            for (double a : r.amounts)
                values << a;
            values << false << false;
            {
                if (replaced) {
                    p.trid = replaced;
                    db::Query u = m_db.query(QStringLiteral(
                        "update tblLveTrans set EmpNo = ?, Oper = ?, LeaveDate = ?, Vac = ?, Sick = ?, HalfSick = ?, "
                        "Special = ?, Study = ?, Marraige = ?, Beriev = ?, Injury = ?, Unpaid = ?, Other = ?, "
                        "Third_Party = ?, Locked = ? where trid = ?"));
                    for (const QVariant& v : values)
                        u.bind(v);
                    u.bind(replaced).exec();
                } else {
                    const QStringList columns = (QStringLiteral("EmpNo, Oper, LeaveDate, ") + kAmountColumns +
                                                 QStringLiteral(", Third_Party, Locked, RunYear, RunNo, ext_id"))
                                                    .split(QStringLiteral(", "));
                    values << 0 << 0 << 0;
                    p.trid = int(m_db.insert(QStringLiteral("tblLveTrans"), columns, values, QStringLiteral("trid")));
                }
                tx.commit();
            }
            ++count;
            if (writtenBeforeFault)
                *writtenBeforeFault = count;
            if (written)
                written(p, replaced == 0);
        }
    }
    return count;
}

int BulkLeave::pendingPlannerRows(int empNo, const QDate& from, const QDate& to)
{
    return m_db
        .scalar(QStringLiteral("select count(*) from tblLvePlan where (empno = ? or -1 = ?) "
                               "and LPDate between ? and ? and txed = ?"),
                {empNo, empNo, QVariant::fromValue(from), QVariant::fromValue(to), false})
        .toInt();
}

int BulkLeave::importPlanner(int empNo, const QDate& from, const QDate& to, bool overwrite)
{
    const auto lock = lockBulkPosting(m_db);
    db::Transaction tx(m_db);
    db::Query plan = m_db.query(QStringLiteral("select empno, LPDate, LPVal from tblLvePlan "
                                               "where (empno = ? or -1 = ?) and LPDate between ? and ? and txed = ? "
                                               "order by LPDate, empno"));
    plan.bind(empNo).bind(empNo).bind(from).bind(to).bind(false).exec();
    struct Planned {
        int empNo;
        QDate day;
        double value;
    };
    std::vector<Planned> rows;
    while (plan.next())
        rows.push_back({plan.integer(QStringLiteral("empno")), plan.date(QStringLiteral("LPDate")),
                        plan.real(QStringLiteral("LPVal"))});
    db::Query existing = m_db.query(QStringLiteral(
        "select trid from tblLveTrans where EmpNo = ? and LeaveDate = ? order by trid"));
    db::Query update = m_db.query(QStringLiteral(
        "update tblLveTrans set Vac = ?, EmpNo = ?, Oper = ?, LeaveDate = ?, Third_Party = ? where trid = ?"));
    int count = 0;
    for (const Planned& p : rows) {
        existing.bind(p.empNo).bind(p.day).exec();
        const double vac = p.value == 0 ? 0.0 : -p.value;
        if (existing.next()) {
            if (!overwrite)
                continue;
            update.bind(vac).bind(p.empNo).bind(kApplied).bind(p.day).bind(false)
                .bind(existing.integer(QStringLiteral("trid"))).exec();
        } else {
            m_db.insert(QStringLiteral("tblLveTrans"),
                        (QStringLiteral("EmpNo, Oper, LeaveDate, ") + kAmountColumns +
                         QStringLiteral(", Third_Party, Locked, RunYear, RunNo, ext_id"))
                            .split(QStringLiteral(", ")),
                        {p.empNo, kApplied, QVariant::fromValue(p.day), vac, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0,
                         false, false, 0, 0, 0},
                        QStringLiteral("trid"));
        }
        ++count;
    }
    tx.commit();
    return count;
}

QString plannerQuestion(const std::optional<ListedEmployee>& one, const QDate& from, const QDate& to)
{
    const QString period = QStringLiteral("dates ranging from ") + Format::date(from) + QStringLiteral(" to ") +
                           Format::date(to) + QStringLiteral("\r\r") + QStringLiteral("Do you wish to continue ?");
    if (!one)
        return QStringLiteral("You are about to PULL ALL PENDING RECORDS from the Leave Planner with \r") + period;
    return QStringLiteral("You are about to PULL pending records from the Leave Planner\r for Employee No. ") +
           QString::number(one->empNo) + u' ' + one->name + u' ' + one->surname + QStringLiteral(" with ") +
           QStringLiteral("\r") + period;
}

}  // namespace lark::leave
