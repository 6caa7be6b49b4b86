#pragma once
// A small SMTP server for tests, on the loopback interface only, in a
// thread of its own (the mail sender blocks while it talks). It takes every
// message, records the log-in, envelope and data of each, and speaks no
// TLS: it does not offer STARTTLS, so a sender that insists on encryption
// gets nothing through. Recipients named in refuse() are turned away at
// RCPT as a real server does with an unknown mailbox ("550 5.1.1"); each
// message taken is answered "250 2.0.0 Ok: queued as <n>".

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace lark::test {

class LoopbackSmtpServer {
public:
    struct Message {
        QByteArray login;  // "\0user\0password", as AUTH PLAIN carries it
        QByteArray from;   // MAIL FROM:<...>, inside the brackets
        QList<QByteArray> to;
        QByteArray data;   // headers and body, without the final "."
    };

    // `keepMessages` false: messages are taken and counted, not kept (a
    // benchmark's thousand payslips).
    explicit LoopbackSmtpServer(bool keepMessages = true) : m_keep(keepMessages)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 4) != 0)
            qFatal("the test mail server cannot listen on the loopback interface");
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~LoopbackSmtpServer()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_thread.join();
    }
    LoopbackSmtpServer(const LoopbackSmtpServer&) = delete;
    LoopbackSmtpServer& operator=(const LoopbackSmtpServer&) = delete;

    int port() const { return m_port; }
    std::vector<Message> messages() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_messages;
    }
    int connections() const { return m_connections; }
    int taken() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_taken;
    }
    // From now on, mail to `address` is refused (an empty set takes all again).
    void refuse(const QList<QByteArray>& addresses)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refused = addresses;
    }

private:
    void run()
    {
        while (!m_stop) {
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0)
                return;
            ++m_connections;
            timeval tv{10, 0};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            session(c);
            ::close(c);
        }
    }

    static void say(int c, const QByteArray& text) { (void)!::send(c, text.constData(), size_t(text.size()), MSG_NOSIGNAL); }

    // The next line without its CRLF; false when the client has gone.
    bool readLine(int c, QByteArray& buffer, QByteArray& line)
    {
        for (;;) {
            const int at = buffer.indexOf("\r\n");
            if (at >= 0) {
                line = buffer.left(at);
                buffer.remove(0, at + 2);
                return true;
            }
            char chunk[4096];
            const ssize_t n = ::recv(c, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            buffer.append(chunk, n);
        }
    }

    void session(int c)
    {
        QByteArray buffer, line;
        Message m;
        say(c, "220 lark-test ESMTP\r\n");
        while (readLine(c, buffer, line)) {
            const QByteArray upper = line.toUpper();
            if (upper.startsWith("EHLO")) {
                say(c, "250-lark-test\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
            } else if (upper.startsWith("HELO") || upper.startsWith("RSET") || upper.startsWith("NOOP")) {
                say(c, "250 OK\r\n");
            } else if (upper.startsWith("AUTH PLAIN")) {
                QByteArray arg = line.mid(10).trimmed();
                if (arg.isEmpty()) {
                    say(c, "334 \r\n");
                    if (!readLine(c, buffer, arg))
                        return;
                }
                m.login = QByteArray::fromBase64(arg);
                say(c, "235 2.7.0 Authentication successful\r\n");
            } else if (upper.startsWith("AUTH LOGIN")) {
                QByteArray user, pass;
                say(c, "334 VXNlcm5hbWU6\r\n");
                if (!readLine(c, buffer, user))
                    return;
                say(c, "334 UGFzc3dvcmQ6\r\n");
                if (!readLine(c, buffer, pass))
                    return;
                m.login = '\0' + QByteArray::fromBase64(user) + '\0' + QByteArray::fromBase64(pass);
                say(c, "235 2.7.0 Authentication successful\r\n");
            } else if (upper.startsWith("MAIL FROM:")) {
                m.from = between(line);
                m.to.clear();
                say(c, "250 OK\r\n");
            } else if (upper.startsWith("RCPT TO:")) {
                const QByteArray to = between(line);
                bool refused = false;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    refused = m_refused.contains(to);
                }
                if (refused) {
                    say(c, "550 5.1.1 <" + to + ">: Recipient address rejected: User unknown\r\n");
                } else {
                    m.to << to;
                    say(c, "250 OK\r\n");
                }
            } else if (upper == "DATA") {
                say(c, "354 End data with <CR><LF>.<CR><LF>\r\n");
                QByteArray data;
                while (readLine(c, buffer, line) && line != ".")
                    data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
                m.data = data;
                int queued = 0;
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    queued = ++m_taken;
                    if (m_keep)
                        m_messages.push_back(m);
                }
                say(c, "250 2.0.0 Ok: queued as Q" + QByteArray::number(queued) + "\r\n");
            } else if (upper.startsWith("QUIT")) {
                say(c, "221 Bye\r\n");
                return;
            } else {
                say(c, "502 Command not implemented\r\n");
            }
        }
    }

    static QByteArray between(const QByteArray& line)
    {
        const int open = line.indexOf('<');
        const int close = line.indexOf('>', open);
        return open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : QByteArray();
    }

    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
    QList<QByteArray> m_refused;
    bool m_keep = true;
    int m_taken = 0;
};

}  // namespace lark::test
