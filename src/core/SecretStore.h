#pragma once
// Secrets the suite must use again (a company database's password, the
// time-and-attendance log-ins, the mail password), kept out of every shared
// file: never in larkset.ini, the registry database or a log.
//
// Where a desktop keyring runs (GNOME Keyring, KWallet, a Secret Service;
// see DesktopKeyring) the secrets live there. Elsewhere (no session bus, a
// server, a keyring that fails) they live in a per-user file,
// $XDG_CONFIG_HOME/lark/secrets.ini, section [secrets], one line per name.
// A secret is read from the keyring first and then from the file, so secrets
// the file kept before a keyring was there are still found; writing one to
// the keyring drops its copy from the file.
//
// What protects the file is its mode alone: 0600 in a folder of mode 0700,
// so only the user and root can read it. The values are base64, which only
// keeps any character safe in the line format: it is NOT encryption, and
// anyone who can read the file (any program running as the user, root, a
// backup or a copy of the home folder) reads the secrets. The file is
// created 0600 before a byte is written (a temporary file created 0600 and
// renamed over, never widened by the umask); an existing file that others
// can read is tightened to 0600 before it is read; a file that is a symbolic
// link or belongs to another user is neither read nor written, nor is a
// folder that belongs to another user.
//
// LARK_SECRETS_BACKEND=file makes the per-user store use the file only
// (tests, and a user who prefers the file).

#include "core/Keyring.h"

#include <QString>

#include <memory>

namespace lark {

class SecretStore {
public:
    SecretStore();                              // the desktop keyring, else the per-user file
    explicit SecretStore(const QString& path);  // the file at `path` only (tests, tools)
    // `keyring` first, then the file at `path` (tests give a stand-in keyring).
    SecretStore(const QString& path, std::shared_ptr<Keyring> keyring);

    static QString defaultPath();  // $XDG_CONFIG_HOME/lark/secrets.ini

    // The secret kept under `name`; empty when there is none or the file is
    // refused (lastError() says why).
    QString read(const QString& name) const;
    // Stores (or, with an empty secret, removes) a secret; false when it
    // cannot be kept, with the reason in lastError().
    bool write(const QString& name, const QString& secret);

    const QString& path() const { return m_path; }  // the file
    const QString& lastError() const { return m_error; }

private:
    QString readFile(const QString& name) const;
    bool writeFile(const QString& name, const QString& secret);

    QString m_path;
    std::shared_ptr<Keyring> m_keyring;
    mutable QString m_error;
};

}  // namespace lark
