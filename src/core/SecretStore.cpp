#include "core/SecretStore.h"

#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lark {
namespace {
const QString kSection = QStringLiteral("secrets");
}

SecretStore::SecretStore()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    m_path = base + QStringLiteral("/lark/secrets.ini");
}

SecretStore::SecretStore(const QString& path) : m_path(path) {}

QString SecretStore::read(const QString& name) const
{
    const QString stored = IniFile(m_path).readString(kSection, name);
    return QString::fromUtf8(QByteArray::fromBase64(stored.toLatin1()));
}

bool SecretStore::write(const QString& name, const QString& secret)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    IniFile ini(m_path);
    if (secret.isEmpty())
        ini.deleteKey(kSection, name);
    else  // base64 only keeps any character safe in the line format
        ini.writeString(kSection, name, QString::fromLatin1(secret.toUtf8().toBase64()));
    if (!ini.save())
        return false;
    return QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}

}  // namespace lark
