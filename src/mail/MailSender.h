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

class MailSender {
public:
    virtual ~MailSender() = default;
    // Sends one message; false with the reason in *error (in words for the
    // user, never holding a password).
    virtual bool send(const MailMessage& message, QString* error) = 0;
};

}  // namespace lark::mail
