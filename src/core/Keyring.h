#pragma once
// A keyring that keeps secrets under a name for SecretStore: the desktop's
// (DesktopKeyring, through QtKeychain) or a stand-in in tests. Each call
// finishes before it returns.

#include <QString>

namespace lark {

class Keyring {
public:
    enum class Result {
        Done,         // read, written or removed
        NotFound,     // the keyring runs but holds nothing under the name
        Unavailable,  // no keyring runs (or it did not answer): use the file
        Refused,      // the keyring runs but refused access (the user declined to unlock it)
    };

    virtual ~Keyring() = default;
    virtual Result read(const QString& name, QString& secret) = 0;
    virtual Result write(const QString& name, const QString& secret) = 0;
    virtual Result remove(const QString& name) = 0;
};

}  // namespace lark
