#include "core/DesktopKeyring.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace lark {
namespace {

// The bus names a keyring answers on: the Secret Service (GNOME Keyring,
// KeePassXC, KWallet's own) and KWallet.
const char* const kKeyringServices[] = {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5",
                                        "org.kde.kwalletd"};

// The session bus's address: the environment's, else the per-user bus of
// systemd. Empty when there is none.
QString sessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty())
        return {};
    const QString socket = runtime + QStringLiteral("/bus");
    return QFileInfo::exists(socket) ? QStringLiteral("unix:path=") + socket : QString();
}

bool keyringOnBus(const QString& address)
{
    const QString connection = QStringLiteral("lark-keyring-probe");
    bool found = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(address, connection);
        QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
        if (daemon) {
            daemon->setTimeout(5000);  // the bus daemon answers at once
            const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
            for (const char* name : kKeyringServices) {
                const QString service = QString::fromLatin1(name);
                const QDBusReply<bool> registered = daemon->isServiceRegistered(service);
                if ((registered.isValid() && registered.value()) ||
                    (activatable.isValid() && activatable.value().contains(service)))
                    found = true;
            }
        }
    }
    QDBusConnection::disconnectFromBus(connection);
    return found;
}

}  // namespace

DesktopKeyring::DesktopKeyring(const QString& service, int timeoutMs) : m_service(service), m_timeoutMs(timeoutMs) {}

std::shared_ptr<DesktopKeyring> DesktopKeyring::shared()
{
    static const std::shared_ptr<DesktopKeyring> keyring = std::make_shared<DesktopKeyring>();
    return keyring;
}

bool DesktopKeyring::present()
{
    // Without a QCoreApplication the jobs could not be waited for; asked
    // again once the program has one.
    if (!QCoreApplication::instance())
        return false;
    if (m_state == State::Unknown) {
        const QString address = sessionBusAddress();
        m_state = !address.isEmpty() && keyringOnBus(address) ? State::Present : State::Absent;
    }
    return m_state == State::Present;
}

Keyring::Result DesktopKeyring::read(const QString& name, QString& secret)
{
    return run(Kind::Read, name, {}, &secret);
}

Keyring::Result DesktopKeyring::write(const QString& name, const QString& secret)
{
    return run(Kind::Write, name, secret, nullptr);
}

Keyring::Result DesktopKeyring::remove(const QString& name) { return run(Kind::Remove, name, {}, nullptr); }

Keyring::Result DesktopKeyring::run(Kind kind, const QString& name, const QString& secretIn, QString* secretOut)
{
    if (!present())
        return Result::Unavailable;
    // The jobs answer through the event loop of the program's main thread.
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        return Result::Unavailable;  // present() made sure there is an instance

    QKeychain::Job* job = nullptr;
    switch (kind) {
    case Kind::Read:
        job = new QKeychain::ReadPasswordJob(m_service);
        break;
    case Kind::Write: {
        auto* w = new QKeychain::WritePasswordJob(m_service);
        w->setTextData(secretIn);
        job = w;
        break;
    }
    case Kind::Remove:
        job = new QKeychain::DeletePasswordJob(m_service);
        break;
    }
    job->setKey(name);
    // Never QtKeychain's own fallback: a plain-text QSettings file.
    job->setInsecureFallback(false);
    // The job deletes itself when it finishes, also after we stopped waiting.
    job->setAutoDelete(true);

    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
    QEventLoop loop;
    // Tied to `loop`: a job that finishes after the time ran out finds no
    // receiver left.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        finished = true;
        error = j->error();
        if (auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j))
            text = r->textData();
        loop.quit();
    });
    QTimer::singleShot(m_timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!finished) {
        qWarning("The desktop keyring did not answer in time; the secrets file is used instead.");
        m_state = State::Absent;
        return Result::Unavailable;
    }
    switch (error) {
    case QKeychain::NoError:
        if (secretOut)
            *secretOut = text;
        return Result::Done;
    case QKeychain::EntryNotFound:
        return Result::NotFound;
    case QKeychain::AccessDenied:
    case QKeychain::CouldNotDeleteEntry:
        return Result::Refused;
    default:
        // No backend QtKeychain can use (NoBackendAvailable, OtherError,
        // NotImplemented, ...): the file serves from now on.
        m_state = State::Absent;
        return Result::Unavailable;
    }
}

}  // namespace lark
