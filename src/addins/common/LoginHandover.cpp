#include "addins/common/LoginHandover.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace lark::addins {
namespace {

constexpr int kTokenBytes = 32;
const QString kRecordSuffix = QStringLiteral(".token");

bool tokenShape(const QString& t)
{
    if (t.size() != kTokenBytes * 2)
        return false;
    for (QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

}  // namespace

LoginHandover::LoginHandover()
    : LoginHandover(QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
                        .filePath(QStringLiteral("lark-handover")))
{
}

LoginHandover::LoginHandover(QString folder) : m_folder(std::move(folder)) {}

QString LoginHandover::recordPath(const QString& token) const
{
    const QByteArray hash = QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex();
    return QDir(m_folder).filePath(QString::fromLatin1(hash) + kRecordSuffix);
}

void LoginHandover::sweep(const QDateTime& now) const
{
    const QDir dir(m_folder);
    for (const QString& name : dir.entryList({QStringLiteral("*") + kRecordSuffix}, QDir::Files)) {
        // opens-file: a log-in record in the private handover folder, never a database
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = f.readAll().split('\n');
        f.close();
        const QDateTime expires = QDateTime::fromString(QString::fromUtf8(lines.value(2)), Qt::ISODate);
        if (!expires.isValid() || expires < now)
            f.remove();
    }
}

QString LoginHandover::issue(const QString& company, const QString& user, const QDateTime& expires)
{
    if (!QDir().mkpath(m_folder))
        throw std::runtime_error("cannot make the hand-over folder " + m_folder.toStdString());
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    sweep(now);
    QByteArray raw(kTokenBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(raw.data()),
                                         reinterpret_cast<quint32*>(raw.data() + raw.size()));
    const QString token = QString::fromLatin1(raw.toHex());
    const QDateTime until = expires.isValid() ? expires.toUTC() : now.addSecs(60);
    QSaveFile record(recordPath(token));
    if (!record.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot record a hand-over in " + m_folder.toStdString());
    record.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    record.write(company.toUtf8() + '\n' + user.toUtf8() + '\n' + until.toString(Qt::ISODate).toUtf8() + '\n');
    if (!record.commit())
        throw std::runtime_error("cannot record a hand-over in " + m_folder.toStdString());
    return token;
}

std::optional<QString> LoginHandover::redeem(const QString& token, const QString& company, const QDateTime& now)
{
    if (!tokenShape(token))
        return std::nullopt;
    const QString path = recordPath(token);
    // The rename is the claim: of two programs redeeming one token, one wins.
    const QString claimed = path + QStringLiteral(".claimed");
    if (!QFile::rename(path, claimed))
        return std::nullopt;
    // opens-file: the claimed log-in record, never a database
    QFile f(claimed);
    QByteArray content;
    if (f.open(QIODevice::ReadOnly))
        content = f.readAll();
    f.close();
    f.remove();
    const QList<QByteArray> lines = content.split('\n');
    if (lines.size() < 3)
        return std::nullopt;
    const QDateTime expires = QDateTime::fromString(QString::fromUtf8(lines[2]), Qt::ISODate);
    if (!expires.isValid() || expires < now)
        return std::nullopt;
    if (QString::fromUtf8(lines[0]).compare(company, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return QString::fromUtf8(lines[1]);
}

QByteArray LoginHandover::tokenLine(const QString& token) { return token.toLatin1() + '\n'; }

std::optional<QString> LoginHandover::readToken(QIODevice& in)
{
    const QString line = QString::fromLatin1(in.readLine(kTokenBytes * 2 + 2)).trimmed();
    if (!tokenShape(line))
        return std::nullopt;
    return line;
}

}  // namespace lark::addins
