#pragma once
// larkmain's update check. The address of the update control file and the
// proxy come from update.ini in the program folder (section Update); the
// proxy password is a protected setting in the secret store. The control
// file is a text of our own, signed by the maker with Ed25519 (libsodium)
// and checked against the public key built into the suite: a file that is
// unsigned, signed by another key or changed after signing is refused, and
// nothing it names is downloaded. The files of a new version are then
// downloaded into a folder of the program folder ("update/<version>") and
// each is kept only when its SHA-256, which the signed file gives, matches;
// nothing downloaded is run here.
//
// Control file, UTF-8, one "Key: value" per line:
//   LARK update control 1
//   Version: 2026.12.1
//   Notes: what changed (optional, any number of lines)
//   File: <name> <sha256 in hex> <address>   (any number; the name is
//         letters, digits, "_", "-" and ".")
//   Signature: <base64 of the 64-byte Ed25519 signature of every byte
//              before this line>
// The signature line is the last line.

#include "core/SecretStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace lark::updates {

// The maker's control file, and two addresses it was published at before.
inline constexpr const char* kDefaultUrl = "https://updates.corvane.com.mt/lark/lark.inf";
inline constexpr const char* kRetiredUrls[] = {"http://www.corvane.com/lark/update/lark.inf",
                                               "http://updates.corvane.com/lark.inf"};
inline constexpr const char* kProxyPasswordSecret = "UpdateProxyPassword";

// The settings of update.ini, section Update.
struct UpdateSettings {
    QString url;
    QString proxy;
    QString proxyUser;
    QString proxyPass;  // kept in the secret store, never in update.ini
    bool autoCheck = true;

    // Loads update.ini at `iniPath` (missing: defaults) and normalises the
    // address.
    static UpdateSettings load(const QString& iniPath, const SecretStore& secrets);
    // Writes the five settings; false with the reason in *error.
    bool save(const QString& iniPath, SecretStore& secrets, QString* error) const;
};

// The address lower-cased and trimmed; an empty one and the retired ones
// become the default address.
QString normaliseUrl(const QString& url);
// The address of the forced control file: ".inf" becomes "Force.inf".
QString forcedUrl(const QString& url);

struct UpdateFile {
    QString name;
    QByteArray sha256;  // raw 32 bytes
    QString url;
};

struct ControlFile {
    QString version;
    QStringList notes;
    std::vector<UpdateFile> files;
};

// The public key the suite's control files are signed with (32 bytes).
QByteArray builtInPublicKey();

// The control file's content when its signature verifies with `publicKey`
// and it reads as a control file; else nullopt and *error says why.
std::optional<ControlFile> verifyControlFile(const QByteArray& bytes, const QByteArray& publicKey, QString* error);

// Signs a control file's text (for the maker's release tool and the
// tests): the text with the signature line added. `secretKey` is
// libsodium's 64-byte signing key.
QByteArray signControlFile(const QByteArray& text, const QByteArray& secretKey);

// A new release key pair (libsodium's 32-byte public and 64-byte secret
// key); nullopt when libsodium cannot start.
struct SigningKeys {
    QByteArray publicKey;
    QByteArray secretKey;
};
std::optional<SigningKeys> generateSigningKeys();

// Whether version `a` is newer than `b` (dotted numbers compared part by part).
bool newerVersion(const QString& a, const QString& b);

// One check: fetches the control file, verifies it, and when it offers a
// newer version (or the check is forced), downloads and checks its files.
class UpdateCheck {
public:
    struct Options {
        QString url;                 // already normalised
        QString proxy, proxyUser, proxyPass;
        bool forced = false;
        QString currentVersion;      // the installed version
        QString stagingFolder;       // where verified files go (a folder per version below it)
        QByteArray publicKey = builtInPublicKey();
        int timeoutMs = 20000;
    };
    enum class Result { NoConnection, ControlFileNotFound, Refused, UpToDate, Downloaded, DownloadFailed };

    explicit UpdateCheck(Options options) : m_o(std::move(options)) {}

    // Each status text (the caller adds it to the status list); a file's
    // progress, to replace the last line.
    std::function<void(const QString&)> onStatus;
    std::function<void(const QString&)> onProgress;

    // Runs the check (an event loop of its own runs meanwhile).
    Result run();
    const std::optional<ControlFile>& control() const { return m_control; }
    const QString& stagedIn() const { return m_staged; }

private:
    void status(const QString& text);
    Options m_o;
    std::optional<ControlFile> m_control;
    QString m_staged;
};

// The status line of a file's progress.
QString progressLine(const QString& file, qint64 position, qint64 size);

}  // namespace lark::updates
