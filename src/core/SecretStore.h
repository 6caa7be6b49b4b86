#pragma once
// Secrets the suite must use again (a company database's password, the
// time-and-attendance log-ins, the mail password) are kept out of shared
// files: in a per-user file readable only by its owner (mode 0600,
// $XDG_CONFIG_HOME/lark/secrets.ini). They are never written to larkset.ini,
// the registry database or a log.

#include <QString>

namespace lark {

class SecretStore {
public:
    SecretStore();                             // the per-user file
    explicit SecretStore(const QString& path);  // another file (tests)

    QString read(const QString& name) const;
    // Stores (or, with an empty secret, removes) a secret; false when the
    // file cannot be written.
    bool write(const QString& name, const QString& secret);

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

}  // namespace lark
