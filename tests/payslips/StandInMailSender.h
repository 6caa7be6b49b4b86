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

    bool send(const mail::MailMessage& message, QString* error) override
    {
        if (refuse.contains(message.toAddress)) {
            if (error)
                *error = QStringLiteral("Stand-in mail server: mailbox %1 unavailable").arg(message.toAddress);
            return false;
        }
        sent.push_back(message);
        return true;
    }
};

}  // namespace lark::test
