#pragma once
// Outgoing mail. Everything that sends a message (payslips, the database
// archive for support) goes through one MailSender; the desktop programs
// use SmtpMailSender, tests a stand-in that records what it was given.

#include <QByteArray>
#include <QString>

#include <vector>

namespace lark::mail {

struct Attachment {
    QString fileName;     // as the recipient sees it, without a folder
    QString contentType;  // "image/jpeg", "application/pdf", ...
    QByteArray data;
};

struct MailMessage {
    QString toAddress;
    QString toName;    // may be empty
    QString fromName;  // the display name beside the sender address of the settings
    QString subject;
    QString body;      // plain text; "\n" or "\r" line breaks
    std::vector<Attachment> attachments;
};

// An address the suite sends to: at least 7 characters once trimmed, with an
// "@". Deciding who is excluded, who is included and who is sent to uses this
// one rule.
bool isUsableAddress(const QString& address);

// A mail address that may go into a message's envelope and headers: one
// "local@domain" with no spaces, line breaks, angle brackets or commas.
bool isSafeAddress(const QString& address);

// What became of one message: the Message-ID it went with and the server's
// last answer (its reply to the message's data, "250 2.0.0 Ok: queued as
// ..."), or why it was not taken. Never holds a password.
struct MailReceipt {
    QString messageId;  // without the angle brackets; empty when none was made
    QString reply;      // the server's last answer, when it gave one
    QString error;      // in words for the user; empty when the message went
};

class MailSender {
public:
    virtual ~MailSender() = default;
    // Sends one message; false with the reason in receipt.error.
    virtual bool send(const MailMessage& message, MailReceipt& receipt) = 0;
    // The same, for a caller that wants only the reason of a failure.
    bool send(const MailMessage& message, QString* error)
    {
        MailReceipt receipt;
        const bool ok = send(message, receipt);
        if (!ok && error)
            *error = receipt.error;
        return ok;
    }
};

}  // namespace lark::mail
