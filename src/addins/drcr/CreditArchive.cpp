#include "addins/drcr/CreditArchive.h"

#include "core/PasswordZip.h"

namespace lark::drcr {

namespace {

// The archive password until the clerk sets one.
const char* const kDefaultPassword = "bankfile";

void fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

}  // namespace

QString keptArchivePassword(const SecretStore& secrets)
{
    return secrets.read(QString::fromLatin1(kArchivePasswordSecret));
}

QString archivePassword(const SecretStore& secrets)
{
    const QString kept = secrets.read(QString::fromLatin1(kArchivePasswordSecret));
    return kept.isEmpty() ? QString::fromLatin1(kDefaultPassword) : kept;
}

bool setArchivePassword(SecretStore& secrets, const QString& password, QString* error)
{
    if (secrets.write(QString::fromLatin1(kArchivePasswordSecret), password))
        return true;
    fail(error, secrets.lastError());
    return false;
}

bool packArchive(const QString& archive, const QStringList& files, const QString& password, QString* error)
{
    return zip::packArchive(archive, files, password, error);
}

std::optional<std::map<QString, QByteArray>> readArchive(const QString& archive, const QString& password,
                                                         QString* error)
{
    return zip::readArchive(archive, password, error);
}

}  // namespace lark::drcr
