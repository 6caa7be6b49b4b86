#include "mail/MailSender.h"

namespace lark::mail {

bool isUsableAddress(const QString& address)
{
    const QString t = address.trimmed();
    return t.size() >= 7 && t.contains(u'@');
}

bool isSafeAddress(const QString& address)
{
    const QString t = address.trimmed();
    const qsizetype at = t.indexOf(u'@');
    if (at <= 0 || at != t.lastIndexOf(u'@') || at == t.size() - 1)
        return false;
    for (const QChar c : t)
        if (c.isSpace() || c < QChar(0x20) || c == u'<' || c == u'>' || c == u',' || c == u';' || c == u'"' ||
            c == u'\\' || c == QChar(0x7f))
            return false;
    return true;
}

}  // namespace lark::mail
