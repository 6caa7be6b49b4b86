#pragma once
// The log of payslips mailed (tblPayslipMail): one row for each message
// that was begun, with the employee, the run, the address, when, the
// server's answer and the message's Message-ID, and whether it went.
//
// A row is written (status "SENDING") before the message leaves, in a
// transaction of its own, and finished ("SENT" or "FAILED") once the server
// has answered. A row still "SENDING" belongs to a send that was cut short
// (the program stopped while the server had the message): nobody knows
// whether the employee got it, so it counts as sent, never as failed.
// Throws DbError when the database fails.

#include "database/Database.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <vector>

namespace lark::reports::payslip {

enum class MailStatus { Sending, Sent, Failed };
QString mailStatusWord(MailStatus s);  // "SENDING", "SENT", "FAILED"

struct MailLogEntry {
    qint64 mailId = 0;
    QString frq;
    int year = 0;
    int runNo = 0;
    int empNo = 0;
    QString address;
    QDateTime sentAt;  // when the message was begun, local time
    MailStatus status = MailStatus::Sending;
    QString reply;      // the server's answer, or why the message did not go
    QString messageId;  // without angle brackets
    QString sentBy;     // "user@host (process 1234)"
};

// What the log says of one employee's payslip of a run.
struct EmployeeMailState {
    int sent = 0;     // rows "SENT" or still "SENDING"
    int failed = 0;   // rows "FAILED"
    QDateTime lastSent;  // the latest row that counts as sent
    bool wentOut() const { return sent > 0; }
};

class PayslipMailLog {
public:
    explicit PayslipMailLog(db::Database& db) : m_db(db) {}

    // A message about to go; returns the row's id.
    qint64 begin(const QString& frq, int year, int runNo, int empNo, const QString& address, const QString& sentBy);
    // Its outcome: the server's answer (or the reason it failed) and its Message-ID.
    void finish(qint64 mailId, bool sent, const QString& reply, const QString& messageId);

    // The rows of a run, by employee and then in the order they were begun.
    std::vector<MailLogEntry> entries(const QString& frq, int year, int runNo);
    // Each employee of the run that has rows.
    std::map<int, EmployeeMailState> states(const QString& frq, int year, int runNo);

private:
    db::Database& m_db;
};

}  // namespace lark::reports::payslip
