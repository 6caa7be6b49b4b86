#include "reports/payslip/PayslipMailLog.h"

namespace lark::reports::payslip {

namespace {

// The columns' lengths (the schema checks them): longer texts are cut.
QString fit(const QString& text, int length) { return text.left(length); }

QDateTime nowToTheSecond()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

MailStatus statusFromWord(const QString& word)
{
    const QString w = word.trimmed().toUpper();
    if (w == u"SENT")
        return MailStatus::Sent;
    if (w == u"FAILED")
        return MailStatus::Failed;
    return MailStatus::Sending;
}

}  // namespace

QString mailStatusWord(MailStatus s)
{
    switch (s) {
    case MailStatus::Sent:
        return QStringLiteral("SENT");
    case MailStatus::Failed:
        return QStringLiteral("FAILED");
    case MailStatus::Sending:
        break;
    }
    return QStringLiteral("SENDING");
}

qint64 PayslipMailLog::begin(const QString& frq, int year, int runNo, int empNo, const QString& address,
                             const QString& sentBy, const std::optional<MailOutcomeRow>& previous)
{
    db::Transaction tx(m_db);
    if (previous)
        write(*previous);
    const qint64 id = m_db.insert(
        QStringLiteral("tblPayslipMail"),
        {QStringLiteral("Frq"), QStringLiteral("RYear"), QStringLiteral("RunNo"), QStringLiteral("EmpNo"),
         QStringLiteral("Address"), QStringLiteral("SentAt"), QStringLiteral("Status"), QStringLiteral("SentBy")},
        {frq.toUpper(), year, runNo, empNo, fit(address.trimmed(), 60),
         nowToTheSecond(),
         mailStatusWord(MailStatus::Sending), fit(sentBy, 120)},
        QStringLiteral("MailId"));
    tx.commit();
    return id;
}

void PayslipMailLog::finish(const MailOutcomeRow& outcome)
{
    db::Transaction tx(m_db);
    write(outcome);
    tx.commit();
}

void PayslipMailLog::write(const MailOutcomeRow& o)
{
    m_db.exec(QStringLiteral("update tblPayslipMail set Status = ?, Reply = ?, MessageId = ? where MailId = ?"),
              {mailStatusWord(o.sent ? MailStatus::Sent : MailStatus::Failed), fit(o.reply, 250), fit(o.messageId, 120),
               o.mailId});
}

std::vector<MailLogEntry> PayslipMailLog::entries(const QString& frq, int year, int runNo)
{
    auto q = m_db.query(QStringLiteral("select MailId, Frq, RYear, RunNo, EmpNo, Address, SentAt, Status, Reply, "
                                       "MessageId, SentBy from tblPayslipMail where Frq = ? and RYear = ? and RunNo = ? "
                                       "order by EmpNo, MailId"));
    q.bind(frq.toUpper()).bind(year).bind(runNo).exec();
    std::vector<MailLogEntry> rows;
    while (q.next()) {
        MailLogEntry e;
        e.mailId = q.integer64(QStringLiteral("MailId"));
        e.frq = q.text(QStringLiteral("Frq"));
        e.year = q.integer(QStringLiteral("RYear"));
        e.runNo = q.integer(QStringLiteral("RunNo"));
        e.empNo = q.integer(QStringLiteral("EmpNo"));
        e.address = q.text(QStringLiteral("Address"));
        e.sentAt = q.dateTime(QStringLiteral("SentAt"));
        e.status = statusFromWord(q.text(QStringLiteral("Status")));
        e.reply = q.text(QStringLiteral("Reply"));
        e.messageId = q.text(QStringLiteral("MessageId"));
        e.sentBy = q.text(QStringLiteral("SentBy"));
        rows.push_back(std::move(e));
    }
    return rows;
}

std::map<int, EmployeeMailState> PayslipMailLog::states(const QString& frq, int year, int runNo)
{
    std::map<int, EmployeeMailState> out;
    for (const MailLogEntry& e : entries(frq, year, runNo)) {
        EmployeeMailState& s = out[e.empNo];
        if (e.status == MailStatus::Failed) {
            ++s.failed;
            continue;
        }
        ++s.sent;
        if (!s.lastSent.isValid() || e.sentAt > s.lastSent)
            s.lastSent = e.sentAt;
    }
    return out;
}

}  // namespace lark::reports::payslip
