#pragma once
// Mail over SMTP with libcurl. The connection is always encrypted: TLS from
// the first byte on port 465, STARTTLS (required, never optional) on any
// other port, the server's certificate checked. Only a server on the
// loopback interface (a test's) may be spoken to in the clear, and only
// when that is asked for in code: no setting turns encryption off.
//
// The server, port, user and sender address are larkset.ini [Mail] keys;
// the password is kept in the per-user secret store under
// kMailPasswordSecret, never in larkset.ini.

#include "core/SecretStore.h"
#include "core/Settings.h"
#include "mail/MailSender.h"

#include <memory>

namespace lark::mail {

inline constexpr const char* kMailPasswordSecret = "MailPassword";

enum class SmtpSecurity {
    ImplicitTls,  // smtps://, usually port 465
    StartTls,     // smtp:// upgraded with STARTTLS before anything is sent
    LoopbackPlain,  // no encryption; refused unless the host is a loopback address
};

struct SmtpServer {
    QString host;
    int port = 587;
    QString user;  // empty: the server takes mail without logging in
    QString password;
    QString sender;  // the envelope and From address
    SmtpSecurity security = SmtpSecurity::StartTls;
    int timeoutSeconds = 120;

    // The settings of larkset.ini and the password of the secret store.
    static SmtpServer fromSettings(const Settings& settings, const SecretStore& secrets);
    // What keeps this from being used, in words for the user; empty when
    // nothing does. A missing password is not a problem here (the caller
    // may ask for it).
    QString problem() const;
    bool needsPassword() const { return !user.isEmpty() && password.isEmpty(); }
    QString describe() const;  // "host:port" for messages
};

// True for "localhost", 127.0.0.0/8 and ::1.
bool isLoopbackHost(const QString& host);

class SmtpMailSender : public MailSender {
public:
    explicit SmtpMailSender(SmtpServer server);
    using MailSender::send;
    // The receipt carries the Message-ID written into the message and the
    // server's last reply line (only what the server said: the log-in the
    // client sends is never kept).
    bool send(const MailMessage& message, MailReceipt& receipt) override;

    const SmtpServer& server() const { return m_server; }

private:
    SmtpServer m_server;
    std::shared_ptr<void> m_handle;  // the libcurl handle, made by the first send and kept for the next
};

// A header value as RFC 2047 wants it: the text itself when it is printable
// ASCII, else "=?UTF-8?B?...?=". Line breaks are removed first.
QByteArray encodedHeaderText(const QString& text);

}  // namespace lark::mail
