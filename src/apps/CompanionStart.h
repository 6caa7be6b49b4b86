#pragma once
// How a companion program (larkleave, clockcard) comes to its company and
// its user:
//   - from larkmain: the company's data source and "--handover", with a
//     one-time token for the user logged in there on standard input;
//   - on its own with a company (its data source name or database file):
//     the suite's log-in;
//   - on its own with no argument: the suite's company chooser, then the
//     log-in.
// Nothing opens without a user: a refused or cancelled log-in ends the
// program.

#include "core/Settings.h"
#include "database/Database.h"
#include "shell/Session.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace lark::apps {

struct CompanionSession {
    QString company;  // as given or chosen: a data source name or a database file
    std::unique_ptr<db::Database> pay;
    QString userName;
};

struct CompanionStartHooks {
    // The company chosen when none was given (its DBPATH); nullopt when the
    // clerk cancelled. Default: the suite's company chooser.
    std::function<std::optional<QString>(Settings&)> chooseCompany;
    // Default: the suite's log-in dialog.
    std::function<std::optional<shell::UserRights>(db::Database&, Settings&)> logIn;
    // The message when the company's database cannot be opened.
    std::function<QString(const QString& company, const QString& why)> openError;
};

// The session, or nullopt with `exitCode` set (0: the clerk cancelled; 1: a
// failure, already told).
std::optional<CompanionSession> startCompanion(const QStringList& args, Settings& settings,
                                               const CompanionStartHooks& hooks, int& exitCode);

// The suite's company chooser over the registry of `settings`.
std::optional<QString> chooseCompanyWithDialog(Settings& settings);

}  // namespace lark::apps
