#include "CompanionStart.h"

#include "addins/common/Companions.h"
#include "addins/common/LoginHandover.h"
#include "core/Prompter.h"
#include "database/Companies.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"
#include "shell/CompanySelection.h"
#include "shell/forms/CompanyChooser.h"
#include "shell/forms/LoginDialog.h"

#include <QDialog>
#include <QFile>

#include <cstdio>

namespace lark::apps {

std::optional<QString> chooseCompanyWithDialog(Settings& settings)
{
    db::DataSourceRegistry sources;
    std::unique_ptr<db::Database> registry;
    try {
        registry = db::CompanyRegistry::openOrCreate(settings.registryDatabasePath());
    } catch (const Error& e) {
        prompter().error(e.message());
        return std::nullopt;
    }
    shell::CompanySelection selection(*registry, settings, sources);
    shell::CompanyChooser dialog(selection);
    if (dialog.selectCompany() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice().address;
}

std::optional<CompanionSession> startCompanion(const QStringList& args, Settings& settings,
                                               const CompanionStartHooks& hooks, int& exitCode)
{
    exitCode = 1;
    CompanionSession session;
    const bool handover = args.size() > 1 && args.at(1) == u"--handover";
    if (args.isEmpty()) {
        const std::optional<QString> chosen =
            hooks.chooseCompany ? hooks.chooseCompany(settings) : chooseCompanyWithDialog(settings);
        if (!chosen || chosen->isEmpty()) {
            exitCode = 0;
            return std::nullopt;
        }
        session.company = *chosen;
    } else {
        session.company = args.at(0);
        session.company.remove(u'"');
    }
    std::optional<QString> token;
    if (handover) {
        // opens-file: standard input
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly))
            token = addins::LoginHandover::readToken(in);
    }
    try {
        session.pay = db::openDatabase(addins::companionCompanyLocation(session.company), db::DatabaseKind::Payroll);
    } catch (const db::DbError& e) {
        prompter().error(hooks.openError ? hooks.openError(session.company, e.message())
                                         : QStringLiteral("Error Opening Database [%1] !\r\r%2").arg(session.company,
                                                                                                     e.message()));
        return std::nullopt;
    }
    if (handover) {
        // The user larkmain logged in, once; anything else is no log-in at all.
        const std::optional<QString> user =
            token ? addins::LoginHandover().redeem(*token, session.company) : std::nullopt;
        if (!user) {
            prompter().error(QStringLiteral("The log-in handed over by the payroll program was not accepted."));
            return std::nullopt;
        }
        session.userName = *user;
        return session;
    }
    std::optional<shell::UserRights> rights;
    if (hooks.logIn) {
        rights = hooks.logIn(*session.pay, settings);
    } else {
        shell::PassAuthenticator login(settings, nullptr);
        rights = login.logIn(*session.pay);
    }
    if (!rights) {
        exitCode = 0;
        return std::nullopt;
    }
    session.userName = rights->userName;
    return session;
}

}  // namespace lark::apps
