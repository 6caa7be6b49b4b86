#include "mail/SmtpMailSender.h"

#include <QDateTime>
#include <QUuid>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace lark::mail {

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString oneLine(QString text)
{
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

bool printableAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// "Name <address>", the name quoted or encoded as needed.
QByteArray mailbox(const QString& name, const QString& address)
{
    const QString n = oneLine(name).trimmed();
    const QByteArray addr = address.trimmed().toUtf8();
    if (n.isEmpty())
        return '<' + addr + '>';
    QByteArray shown;
    if (printableAscii(n)) {
        QString q = n;
        q.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        shown = '"' + q.toLatin1() + '"';
    } else {
        shown = encodedHeaderText(n);
    }
    return shown + " <" + addr + '>';
}

QByteArray crlf(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return t.toUtf8().replace("\n", "\r\n");
}

struct MimeDeleter {
    void operator()(curl_mime* m) const { curl_mime_free(m); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The server's side of the conversation: libcurl hands every line the
// server sends as CURLINFO_HEADER_IN; the last complete one is kept. What
// the client sends (CURLINFO_HEADER_OUT, the log-in among it) is not looked at.
struct ServerReplies {
    QByteArray last;
};

int keepServerReply(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    if (type != CURLINFO_HEADER_IN || !user)
        return 0;
    auto* replies = static_cast<ServerReplies*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size)).trimmed();
    if (!line.isEmpty())
        replies->last = line.left(500);
    return 0;
}

}  // namespace

QByteArray encodedHeaderText(const QString& text)
{
    const QString t = oneLine(text);
    if (printableAscii(t))
        return t.toLatin1();
    return "=?UTF-8?B?" + t.toUtf8().toBase64() + "?=";
}

bool isLoopbackHost(const QString& host)
{
    const QString h = host.trimmed().toLower();
    if (h == u"localhost" || h == u"::1" || h == u"[::1]")
        return true;
    // 127.0.0.0/8, written as four numbers.
    const QStringList parts = h.split(u'.');
    if (parts.size() != 4 || parts[0] != u"127")
        return false;
    for (const QString& p : parts) {
        bool ok = false;
        const int v = p.toInt(&ok);
        if (!ok || v < 0 || v > 255)
            return false;
    }
    return true;
}

SmtpServer SmtpServer::fromSettings(const Settings& settings, const SecretStore& secrets)
{
    SmtpServer s;
    s.host = settings.get(Keys::MailServer).trimmed();
    s.port = settings.get(Keys::MailPort);
    s.user = settings.get(Keys::MailUser).trimmed();
    s.sender = settings.get(Keys::MailSender).trimmed();
    s.password = secrets.read(QString::fromLatin1(kMailPasswordSecret));
    s.security = s.port == 465 ? SmtpSecurity::ImplicitTls : SmtpSecurity::StartTls;
    return s;
}

QString SmtpServer::problem() const
{
    if (host.isEmpty())
        return QStringLiteral("No mail server is set up: larkset.ini [Mail] Server is empty.");
    for (const QChar c : host)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':' || c == u'_'))
            return QStringLiteral("The mail server name \"%1\" is not a host name.").arg(host);
    if (port < 1 || port > 65535)
        return QStringLiteral("The mail server port %1 is not a port number (larkset.ini [Mail] Port).").arg(port);
    if (sender.isEmpty())
        return QStringLiteral("No sender address is set up: larkset.ini [Mail] Sender is empty.");
    if (!isSafeAddress(sender))
        return QStringLiteral("The sender address \"%1\" is not a mail address (larkset.ini [Mail] Sender).").arg(sender);
    if (security == SmtpSecurity::LoopbackPlain && !isLoopbackHost(host))
        return QStringLiteral("Mail to %1 must be encrypted.").arg(describe());
    return {};
}

QString SmtpServer::describe() const { return QStringLiteral("%1:%2").arg(host).arg(port); }

SmtpMailSender::SmtpMailSender(SmtpServer server) : m_server(std::move(server)) {}

bool SmtpMailSender::send(const MailMessage& message, MailReceipt& receipt)
{
    receipt = MailReceipt();
    auto fail = [&receipt](const QString& why) {
        receipt.error = why;
        return false;
    };
    if (const QString p = m_server.problem(); !p.isEmpty())
        return fail(p);
    if (!isSafeAddress(message.toAddress))
        return fail(QStringLiteral("\"%1\" is not a mail address.").arg(message.toAddress));
    for (const Attachment& a : message.attachments)
        if (a.fileName.isEmpty() || a.fileName.contains(u'/') || a.fileName.contains(u'\\') ||
            !printableAscii(a.fileName) || a.fileName.contains(u'"'))
            return fail(QStringLiteral("The attachment name \"%1\" cannot be sent.").arg(a.fileName));

    globalInit();
    // One handle for every message of this sender: libcurl keeps the
    // connection (and its TLS session and log-in) open between messages, so
    // a run's payslips go over one connection. Each message sets every
    // option afresh.
    if (!m_handle) {
        m_handle = std::shared_ptr<void>(curl_easy_init(), [](void* h) {
            if (h)
                curl_easy_cleanup(static_cast<CURL*>(h));
        });
        if (!m_handle.get()) {
            m_handle.reset();
            return fail(QStringLiteral("The mail library could not start."));
        }
    } else {
        curl_easy_reset(static_cast<CURL*>(m_handle.get()));
    }
    CURL* c = static_cast<CURL*>(m_handle.get());

    const bool implicitTls = m_server.security == SmtpSecurity::ImplicitTls;
    QString host = m_server.host;
    if (host.contains(u':'))  // an IPv6 literal
        host = u'[' + host + u']';
    const QByteArray url =
        QStringLiteral("%1://%2:%3").arg(implicitTls ? "smtps" : "smtp", host).arg(m_server.port).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    if (m_server.security == SmtpSecurity::StartTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    else if (implicitTls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(m_server.timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    const QByteArray user = m_server.user.toUtf8();
    const QByteArray password = m_server.password.toUtf8();
    if (!m_server.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }

    const QByteArray from = '<' + m_server.sender.trimmed().toUtf8() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    const QByteArray rcpt = '<' + message.toAddress.trimmed().toUtf8() + '>';
    std::unique_ptr<curl_slist, ListDeleter> recipients(curl_slist_append(nullptr, rcpt.constData()));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    const QByteArray domain = m_server.sender.section(u'@', 1).trimmed().toUtf8();
    const QByteArray messageId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' + domain;
    receipt.messageId = QString::fromLatin1(messageId);
    const QList<QByteArray> headerLines = {
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
        "From: " + mailbox(message.fromName, m_server.sender),
        "To: " + mailbox(message.toName, message.toAddress),
        "Subject: " + encodedHeaderText(message.subject),
        "Message-ID: <" + messageId + '>',
    };
    curl_slist* headerList = nullptr;
    for (const QByteArray& h : headerLines)
        headerList = curl_slist_append(headerList, h.constData());
    std::unique_ptr<curl_slist, ListDeleter> headers(headerList);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
    const QByteArray body = crlf(message.body);
    curl_mimepart* text = curl_mime_addpart(mime.get());
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    std::vector<QByteArray> keep;  // names and types live until the send
    for (const Attachment& a : message.attachments) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_data(part, a.data.constData(), size_t(a.data.size()));
        keep.push_back(a.fileName.toLatin1());
        curl_mime_filename(part, keep.back().constData());
        keep.push_back(a.contentType.isEmpty() ? QByteArray("application/octet-stream") : a.contentType.toLatin1());
        curl_mime_type(part, keep.back().constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    ServerReplies replies;
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, keepServerReply);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &replies);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    const CURLcode rc = curl_easy_perform(c);
    receipt.reply = QString::fromUtf8(replies.last);
    const QString why = errbuf[0] ? QString::fromUtf8(errbuf) : QString::fromUtf8(curl_easy_strerror(rc));
    // The options point at this call's buffers, lists and callback data:
    // they go back to the defaults before those do. The open connection
    // stays for the next message (and says goodbye when the sender goes).
    curl_easy_reset(c);
    if (rc != CURLE_OK)
        return fail(QStringLiteral("The mail server %1 did not take the message: %2").arg(m_server.describe(), why));
    return true;
}

}  // namespace lark::mail
