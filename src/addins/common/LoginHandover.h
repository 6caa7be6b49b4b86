#pragma once
// Handing a logged-in user from one program of the suite to another it
// starts (larkmain to larkleave), without a log-in bypass that anybody could
// type: the starting program issues a one-time token, writes it to the new
// program's standard input and nowhere else; the new program reads it and
// redeems it once for the user's name.
//
// An issued token is recorded as a file in a folder only the user can open
// ($XDG_RUNTIME_DIR/lark-handover, mode 0700), named by the token's SHA-256
// so the token itself is never written down, holding the company, the user
// and the moment the token expires. Redeeming claims the file with one
// rename (so two programs cannot both redeem it) and deletes it.

#include <QDateTime>
#include <QString>

#include <optional>

class QIODevice;

namespace lark::addins {

class LoginHandover {
public:
    // The handovers of this user's session.
    LoginHandover();
    // Handovers recorded in `folder` (tests).
    explicit LoginHandover(QString folder);

    const QString& folder() const { return m_folder; }

    // A new token for `user` on `company` (its data source name or file),
    // good until `expires` (by default a minute from now). Expired records
    // are swept away first. Throws std::runtime_error when the record cannot
    // be written.
    QString issue(const QString& company, const QString& user, const QDateTime& expires = {});

    // The user of `token`, once: nullopt when the token was never issued,
    // was issued for another company (compared without regard to case), has
    // expired by `now`, or was redeemed already.
    std::optional<QString> redeem(const QString& token, const QString& company,
                                  const QDateTime& now = QDateTime::currentDateTimeUtc());

    // The token on one line, as the starting program writes it.
    static QByteArray tokenLine(const QString& token);
    // Reads a token line from `in` (standard input): nullopt when there is
    // none or it is not a token's shape.
    static std::optional<QString> readToken(QIODevice& in);

private:
    QString recordPath(const QString& token) const;
    void sweep(const QDateTime& now) const;
    QString m_folder;
};

}  // namespace lark::addins
