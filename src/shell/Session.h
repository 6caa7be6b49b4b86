#pragma once
// What the payroll program holds while it runs: the open company (its data
// module), the logged-in user and his rights, and the company's currency
// state. Windows read it; nothing here opens a window.

#include "core/Money.h"
#include "database/DataSources.h"
#include "database/Database.h"

#include <QString>

#include <memory>

namespace lark::shell {

// Whether a [db] connectionType names the file mode: anything but "ODBC".
bool isFileConnection(const QString& connectionType);

// The company the user confirmed in the company selection.
struct CompanyChoice {
    QString displayName;  // the list entry chosen (with " (*H*)" when hidden)
    QString address;      // DBPATH: the data source name, or in file mode the database file
    QString password;     // as stored (scrambled); empty when none
    QString connectionType = QStringLiteral("ODBC");
};

// Currency symbols and the fixed rate of the company, from tblCmp.Eur_State:
// 0 liri first with euro beside, 1 euro first with liri beside, 2 euro only.
struct CurrencyState {
    QString primary = QStringLiteral("€");
    QString secondary;
    Money liriPerEuro = Money::fromRaw(4293);  // 0.4293

    // Any state other than 0, 1 or 2 leaves the symbols as they were; the
    // rate is always set.
    void apply(int eurState);
};

struct UserRights {
    QString userName;
    QString levelText;
    int securityLevel = 100;
    bool salaryRestricted = false;
    bool directCreditRestricted = false;

    static UserRights administrator();  // "Administrator", level 0
};

// The data module: the connection to the open company's payroll database.
class DataModule {
public:
    explicit DataModule(db::DataSourceRegistry sources = db::DataSourceRegistry());

    // Connects to the chosen company: resolves its data source, brings an
    // older database up to date (and runs an outside updater when one is
    // installed), and opens it. On failure returns false with the message
    // the user is shown ("Cannot Open Database ...").
    bool connect(const CompanyChoice& choice, QString* message);
    void disconnect();

    bool isConnected() const { return m_db != nullptr; }
    db::Database& pay() { return *m_db; }

    const QString& displayName() const { return m_choice.displayName; }
    const QString& address() const { return m_choice.address; }
    const QString& connectionType() const { return m_choice.connectionType; }
    // "ODBC DSN=" + data source name, or in file mode "DATABASE NAME=" +
    // the database file (a relative one under the program folder): how the
    // company is opened, and what add-ins and companion programs get.
    QString connectionText() const;
    // The pattern wildcard of search filters: "%" on every backend.
    QString wildcard() const { return QStringLiteral("%"); }
    const db::DataSourceRegistry& dataSources() const { return m_sources; }

private:
    void runOutsideUpdater(const db::ConnectionSpec& location);

    db::DataSourceRegistry m_sources;
    CompanyChoice m_choice;
    std::unique_ptr<db::Database> m_db;
};

}  // namespace lark::shell
