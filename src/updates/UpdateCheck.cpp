#include "updates/UpdateCheck.h"

#include "core/IniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <sodium.h>

namespace lark::updates {

namespace {

const QString kSection = QStringLiteral("Update");
const QByteArray kHeader = "LARK update control 1";
const QByteArray kSignature = "Signature: ";

// The public half of the maker's release key, set when the suite is built
// (LARK_UPDATE_PUBLIC_KEY; `larkctl update keygen` makes a pair).
const char* const kPublicKeyHex = LARK_UPDATE_PUBLIC_KEY_HEX;

void fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool sodiumReady() { return sodium_init() >= 0; }

}  // namespace

QString normaliseUrl(const QString& url)
{
    const QString u = url.trimmed().toLower();
    if (u.isEmpty())
        return QString::fromLatin1(kDefaultUrl);
    for (const char* retired : kRetiredUrls)
        if (u == QLatin1String(retired))
            return QString::fromLatin1(kDefaultUrl);
    return u;
}

QString forcedUrl(const QString& url)
{
    QString u = url;
    return u.replace(QStringLiteral(".inf"), QStringLiteral("Force.inf"), Qt::CaseInsensitive);
}

UpdateSettings UpdateSettings::load(const QString& iniPath, const SecretStore& secrets)
{
    const IniFile ini(iniPath);
    UpdateSettings s;
    s.url = normaliseUrl(ini.readString(kSection, QStringLiteral("Url")));
    s.proxy = ini.readString(kSection, QStringLiteral("Proxy")).trimmed();
    s.proxyUser = ini.readString(kSection, QStringLiteral("ProxyUser")).trimmed();
    s.proxyPass = secrets.read(QString::fromLatin1(kProxyPasswordSecret));
    const QString autoText = ini.readString(kSection, QStringLiteral("Auto"), QStringLiteral("yes")).trimmed().toLower();
    s.autoCheck = !(autoText == u"no" || autoText == u"0" || autoText == u"false");
    return s;
}

bool UpdateSettings::save(const QString& iniPath, SecretStore& secrets, QString* error) const
{
    IniFile ini(iniPath);
    ini.writeString(kSection, QStringLiteral("Url"), url.trimmed());
    ini.writeString(kSection, QStringLiteral("Proxy"), proxy.trimmed());
    ini.writeString(kSection, QStringLiteral("ProxyUser"), proxyUser.trimmed());
    ini.deleteKey(kSection, QStringLiteral("ProxyPass"));  // an old plain copy goes
    ini.writeString(kSection, QStringLiteral("Auto"), autoCheck ? QStringLiteral("yes") : QStringLiteral("no"));
    if (!secrets.write(QString::fromLatin1(kProxyPasswordSecret), proxyPass)) {
        fail(error, secrets.lastError());
        return false;
    }
    return ini.save(error);
}

QByteArray builtInPublicKey() { return QByteArray::fromHex(kPublicKeyHex); }

std::optional<ControlFile> verifyControlFile(const QByteArray& bytes, const QByteArray& publicKey, QString* error)
{
    if (!sodiumReady() || publicKey.size() != crypto_sign_PUBLICKEYBYTES) {
        fail(error, QStringLiteral("The signature of the update control file cannot be checked."));
        return std::nullopt;
    }
    // The signature line is the last line; what comes before it is signed.
    QByteArray body = bytes;
    while (body.endsWith('\n') || body.endsWith('\r'))
        body.chop(1);
    const qsizetype at = body.lastIndexOf('\n') + 1;
    const QByteArray last = body.mid(at);
    if (!last.startsWith(kSignature)) {
        fail(error, QStringLiteral("The update control file is not signed: it is refused."));
        return std::nullopt;
    }
    const QByteArray signature = QByteArray::fromBase64(last.mid(kSignature.size()).trimmed());
    const QByteArray signedPart = bytes.left(at);
    if (signature.size() != crypto_sign_BYTES ||
        crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                    reinterpret_cast<const unsigned char*>(signedPart.constData()),
                                    quint64(signedPart.size()),
                                    reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0) {
        fail(error, QStringLiteral("The signature of the update control file does not verify: it is refused."));
        return std::nullopt;
    }
    ControlFile c;
    const QList<QByteArray> lines = signedPart.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != kHeader) {
        fail(error, QStringLiteral("The update control file is not one LARK reads."));
        return std::nullopt;
    }
    static const QRegularExpression fileName(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(u':');
        const QString key = line.left(colon).trimmed().toLower();
        const QString value = colon < 0 ? QString() : line.mid(colon + 1).trimmed();
        if (key == u"version") {
            c.version = value;
        } else if (key == u"notes") {
            c.notes << value;
        } else if (key == u"file") {
            const QStringList parts = value.split(u' ', Qt::SkipEmptyParts);
            const QByteArray hash = parts.size() == 3 ? QByteArray::fromHex(parts[1].toLatin1()) : QByteArray();
            if (parts.size() != 3 || !fileName.match(parts[0]).hasMatch() || parts[0].startsWith(u'.') ||
                hash.size() != 32) {
                fail(error, QStringLiteral("Line %1 of the update control file names no file rightly.").arg(i + 1));
                return std::nullopt;
            }
            c.files.push_back({parts[0], hash, parts[2]});
        }
    }
    static const QRegularExpression versionForm(QStringLiteral("^\\d+(\\.\\d+)*$"));
    if (!versionForm.match(c.version).hasMatch()) {
        fail(error, QStringLiteral("The update control file gives no version."));
        return std::nullopt;
    }
    return c;
}

QByteArray signControlFile(const QByteArray& text, const QByteArray& secretKey)
{
    QByteArray body = text;
    if (!body.endsWith('\n'))
        body += '\n';
    if (!sodiumReady() || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return body;
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(body.constData()), quint64(body.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return body + kSignature + signature.toBase64() + '\n';
}

std::optional<SigningKeys> generateSigningKeys()
{
    if (!sodiumReady())
        return std::nullopt;
    SigningKeys k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                        reinterpret_cast<unsigned char*>(k.secretKey.data()));
    return k;
}

bool newerVersion(const QString& a, const QString& b)
{
    const QStringList x = a.split(u'.');
    const QStringList y = b.split(u'.');
    for (qsizetype i = 0; i < qMax(x.size(), y.size()); ++i) {
        const int p = i < x.size() ? x[i].toInt() : 0;
        const int q = i < y.size() ? y[i].toInt() : 0;
        if (p != q)
            return p > q;
    }
    return false;
}

QString progressLine(const QString& file, qint64 position, qint64 size)
{
    const double pct = size > 0 ? 100.0 * double(position) / double(size) : 0.0;
    return file + QStringLiteral(" [") + QString::number(position) + QStringLiteral("bytes of ") +
           QString::number(size) + QStringLiteral("bytes] ") + QString::number(pct, 'f', 2) +
           QStringLiteral("% Complete");
}

void UpdateCheck::status(const QString& text)
{
    if (onStatus)
        onStatus(text);
}

namespace {

struct Fetched {
    bool connected = false;  // a server answered
    int httpStatus = 0;
    QByteArray body;
    QString error;
};

Fetched fetch(QNetworkAccessManager& net, const QUrl& url, int timeoutMs,
              const std::function<void(qint64, qint64)>& progress = {})
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = net.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, progress);
    loop.exec();
    Fetched f;
    f.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    f.connected = f.httpStatus != 0;
    f.body = reply->readAll();
    f.error = reply->errorString();
    if (reply->error() == QNetworkReply::NoError && f.httpStatus == 0)
        f.connected = true;  // a file: address
    reply->deleteLater();
    return f;
}

}  // namespace

UpdateCheck::Result UpdateCheck::run()
{
    if (m_o.url.isEmpty()) {
        status(QStringLiteral("Update Error: No URL Defined !"));
        return Result::ControlFileNotFound;
    }
    const QString address = m_o.forced ? forcedUrl(m_o.url) : m_o.url;
    QNetworkAccessManager net;
    if (!m_o.proxy.isEmpty()) {
        const QUrl p = QUrl::fromUserInput(m_o.proxy);
        net.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, p.host(), quint16(p.port(8080)), m_o.proxyUser, m_o.proxyPass));
    }
    status(QStringLiteral("Connecting to ") + address);
    const Fetched control = fetch(net, QUrl(address), m_o.timeoutMs);
    if (!control.connected) {
        status(QStringLiteral("No connection: ") + control.error);
        return Result::NoConnection;
    }
    if (control.httpStatus >= 400 || control.body.isEmpty()) {
        status(QStringLiteral("Control file not found: ") + address);
        return Result::ControlFileNotFound;
    }
    QString why;
    m_control = verifyControlFile(control.body, m_o.publicKey, &why);
    if (!m_control) {
        status(why);
        return Result::Refused;
    }
    status(QStringLiteral("Control file verified: version ") + m_control->version);
    if (!m_o.forced && !newerVersion(m_control->version, m_o.currentVersion)) {
        status(QStringLiteral("No update available: version %1 is installed.").arg(m_o.currentVersion));
        return Result::UpToDate;
    }
    status(QStringLiteral("A new version %1 is available.").arg(m_control->version));
    for (const QString& note : m_control->notes)
        status(note);
    const QString folder = QDir(m_o.stagingFolder).filePath(m_control->version);
    if (!QDir().mkpath(folder)) {
        status(QStringLiteral("Update Error: the folder %1 cannot be made.").arg(folder));
        return Result::DownloadFailed;
    }
    for (const UpdateFile& file : m_control->files) {
        status(progressLine(file.name, 0, 0));
        const Fetched got = fetch(net, QUrl(file.url), m_o.timeoutMs, [this, &file](qint64 pos, qint64 size) {
            if (onProgress)
                onProgress(progressLine(file.name, pos, size));
        });
        if (got.httpStatus >= 400 || (!got.connected)) {
            status(QStringLiteral("Update Error: %1 could not be downloaded (%2).").arg(file.name, got.error));
            return Result::DownloadFailed;
        }
        if (QCryptographicHash::hash(got.body, QCryptographicHash::Sha256) != file.sha256) {
            status(QStringLiteral("Update Error: %1 is not the file the control file signs; it is refused.").arg(file.name));
            return Result::DownloadFailed;
        }
        QSaveFile out(QDir(folder).filePath(file.name));
        if (!out.open(QIODevice::WriteOnly) || out.write(got.body) != got.body.size() || !out.commit()) {
            status(QStringLiteral("Update Error: %1 cannot be written.").arg(out.fileName()));
            return Result::DownloadFailed;
        }
    }
    m_staged = folder;
    status(QStringLiteral("Update downloaded and verified: %1 file(s) in %2.").arg(m_control->files.size()).arg(folder));
    return Result::Downloaded;
}

}  // namespace lark::updates
