#pragma once
// A stand-in for the mail server in tests: it records every message it is
// given and refuses the addresses it is told to refuse. It never sends.

#include "mail/MailSender.h"

#include <QSet>

#include <vector>

namespace lark::test {

class StandInMailSender : public mail::MailSender {
public:
    std::vector<mail::MailMessage> sent;
    QSet<QString> refuse;  // addresses the stand-in fails on

    using mail::MailSender::send;
    bool send(const mail::MailMessage& message, mail::MailReceipt& receipt) override
    {
        receipt = mail::MailReceipt();
        if (refuse.contains(message.toAddress)) {
            receipt.error = QStringLiteral("Stand-in mail server: mailbox %1 unavailable").arg(message.toAddress);
            return false;
        }
        sent.push_back(message);
        receipt.messageId = QStringLiteral("stand-in-%1@lark.test").arg(sent.size());
        receipt.reply = QStringLiteral("250 stand-in accepted");
        return true;
    }
};

}  // namespace lark::test
