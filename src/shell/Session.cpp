/*
 * Holds the running session's state: CurrencyState maps a company's euro state to its currency
 * symbols, UserRights builds the administrator's rights, and DataModule opens one company's
 * payroll database. DataModule::connect turns the stored CompanyChoice into a connection text and
 * resolves it against the registry of data sources. It then runs the installed updater, if there
 * is one, and opens the database. connect drops any open database before it stores the new choice,
 * so after a failed connect the module is disconnected but still reports the new choice.
 */
#include "shell/Session.h"

#include "core/ProgramFolder.h"
#include "database/SchemaManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace lark::shell {

void CurrencyState::apply(int eurState)
{
    // Example: eurState 2 gives primary "€" and an empty secondary, so nothing is shown beside the
    // euro.
    switch (eurState) {
    case 0:
        primary = QStringLiteral("Lm");
        secondary = QStringLiteral("€");
        break;
    case 1:
        primary = QStringLiteral("€");
        secondary = QStringLiteral("Lm");
        break;
    case 2:
        primary = QStringLiteral("€");
        secondary.clear();
        break;
    default:
        break;
    }
    liriPerEuro = Money::fromRaw(4293);
}

UserRights UserRights::administrator()
{
    UserRights r;
    r.levelText = QStringLiteral("Administrator");
    // Level 0 is the lowest number there is, and menuItemAllowed lets an item through when its
    // SecLev is at least the user's level, so this user passes every item that has a row.
    r.securityLevel = 0;
    return r;
}

DataModule::DataModule(db::DataSourceRegistry sources) : m_sources(std::move(sources)) {}

bool isFileConnection(const QString& connectionType)
{
    // The type is trimmed and compared without regard to case, so " odbc " is not file mode, while
    // an empty type is file mode.
    return connectionType.trimmed().compare(QStringLiteral("ODBC"), Qt::CaseInsensitive) != 0;
}

QString DataModule::connectionText() const
{
    if (!isFileConnection(m_choice.connectionType))
        return db::ConnectionText::forDataSource(m_choice.address);
    // An absolute path is used as it stands; a relative one such as "data/pay.db" is placed under
    // the program folder. cleanPath then removes "." and ".." parts and doubled separators.
    const QString file = QDir::isAbsolutePath(m_choice.address) ? m_choice.address : ProgramFolder::file(m_choice.address);
    return db::ConnectionText::forFile(QDir::cleanPath(file));
}

void DataModule::disconnect() { m_db.reset(); }

void DataModule::runOutsideUpdater(const db::ConnectionSpec& location)
{
    // An updater program is code: it is only ever taken from the
    // installation folder, never from a folder a user can write.
    const QString updater = QCoreApplication::applicationDirPath() + QStringLiteral("/lark3dbupdt");
    if (!QFileInfo(updater).isExecutable())
        return;
    QProcess p;
    // An SQLite location gets the resolved database file; any other backend gets the address as
    // chosen.
    p.start(updater, {location.backend == db::Backend::SQLite ? location.database : m_choice.address});
    // Blocks for up to 30000 ms before connect goes on to open the database.
    p.waitForFinished(30000);
}

bool DataModule::connect(const CompanyChoice& choice, QString* message)
{
    // The old database is closed first, so isConnected stays false unless this call succeeds.
    m_db.reset();
    m_choice = choice;
    // Built before the try so that a DbError from any step below gets the same prefix in front of
    // its own text.
    const QString cannotOpen = QStringLiteral("Cannot Open Database ") + choice.address + QStringLiteral("\r\r") +
                               QStringLiteral("Database File Not Found or Database File is Corrupted !") +
                               QStringLiteral("\r\r");
    try {
        const db::ConnectionSpec location = db::ConnectionText::resolve(connectionText(), m_sources);
        runOutsideUpdater(location);
        // Opening brings an older layout up to date in one transaction.
        m_db = db::openDatabase(location, db::DatabaseKind::Payroll);
        return true;
    } catch (const db::DbError& e) {
        if (message)
            *message = cannotOpen + e.message();
        return false;
    }
}

}  // namespace lark::shell
