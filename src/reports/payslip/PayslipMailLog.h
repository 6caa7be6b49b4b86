#pragma once
// The log of payslips mailed (tblPayslipMail): one row for each message
// that was begun, with the employee, the run, the address, when, the
// server's answer and the message's Message-ID, and whether it went.
//
// A row is written (status "SENDING") and committed before the message
// leaves, and finished ("SENT" or "FAILED") once the server has answered;
// a batch of messages writes the outcome of one message and the row of the
// next in one transaction, so each message costs one commit. A row still "SENDING" belongs to a send that was cut short
// (the program stopped while the server had the message): nobody knows
// whether the employee got it, so it counts as sent, never as failed.
// Throws DbError when the database fails.

#include "database/Database.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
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

// The outcome of one logged message: the server's answer (or the reason it
// failed) and its Message-ID.
struct MailOutcomeRow {
    qint64 mailId = 0;
    bool sent = false;
    QString reply;
    QString messageId;
};

class PayslipMailLog {
public:
    explicit PayslipMailLog(db::Database& db) : m_db(db) {}

    // A message about to go, with the outcome of the one before (when
    // given) in the same transaction; returns the new row's id.
    qint64 begin(const QString& frq, int year, int runNo, int empNo, const QString& address, const QString& sentBy,
                 const std::optional<MailOutcomeRow>& previous = std::nullopt);
    // A message's outcome, on its own.
    void finish(const MailOutcomeRow& outcome);

    // The rows of a run, by employee and then in the order they were begun.
    std::vector<MailLogEntry> entries(const QString& frq, int year, int runNo);
    // Each employee of the run that has rows.
    std::map<int, EmployeeMailState> states(const QString& frq, int year, int runNo);

private:
    void write(const MailOutcomeRow& outcome);
    db::Database& m_db;
};

}  // namespace lark::reports::payslip
