#pragma once
// The desktop keyring (GNOME Keyring, KWallet, KeePassXC or another Secret
// Service) reached through QtKeychain. The suite's secrets are kept there
// under the service name "LARK", one entry per secret name.
//
// Whether a keyring runs is found out once per program: a session bus must be
// there (libdbus' autolaunch is never used, so no bus is started and no X
// server is waited for), with a keyring service registered or activatable on
// it. A call that fails for want of a keyring, or that does not finish in
// time, makes the keyring absent for the rest of the program, so SecretStore
// falls back to its file without waiting again. Each call runs to its end in
// a local event loop (QtKeychain's jobs answer through D-Bus); it needs a
// QCoreApplication and its main thread (elsewhere the file serves).
//
// This lives in a library of its own (lark_keyring), next to lark_core:
// QtKeychain brings QtDBus, and lark_core is compiled against QtCore only.

#include "core/Keyring.h"

#include <memory>

namespace lark {

class DesktopKeyring : public Keyring {
public:
    // `timeoutMs`: how long one call may wait; the keyring may be asking the
    // user to unlock it, so the program's keyring waits a minute.
    explicit DesktopKeyring(const QString& service = QStringLiteral("LARK"), int timeoutMs = 60000);

    // The program's keyring, shared by every SecretStore.
    static std::shared_ptr<DesktopKeyring> shared();

    // A session bus with a keyring service on it (asked of the bus once).
    bool present();

    Result read(const QString& name, QString& secret) override;
    Result write(const QString& name, const QString& secret) override;
    Result remove(const QString& name) override;

private:
    enum class State { Unknown, Present, Absent };
    enum class Kind { Read, Write, Remove };
    Result run(Kind kind, const QString& name, const QString& secretIn, QString* secretOut);

    QString m_service;
    int m_timeoutMs;
    State m_state = State::Unknown;
};

}  // namespace lark
