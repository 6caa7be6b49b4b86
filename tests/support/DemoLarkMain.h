#pragma once
// larkmain as a test starts it: a fresh program folder and settings with no
// pop-ups, and start-up options that take the demo company on first start,
// log in without a password and install larkmain's own commands.

#include "apps/DemoCompany.h"
#include "apps/LarkMainCommands.h"
#include "core/ProgramFolder.h"
#include "core/Settings.h"
#include "shell/Login.h"
#include "shell/forms/Startup.h"

#include <QDir>
#include <QFile>

namespace lark::test {

// The program folder `home`, with its own desktop settings folder.
inline void useFreshHome(const QString& home)
{
    QDir().mkpath(home);
    ProgramFolder::init(home);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
    Settings(home + "/larkset.ini").set(Keys::PopupActive, 0);
}

// Start-up options over the demo company; `company` is set to the data
// module once larkmain has opened it.
inline shell::StartupOptions demoLarkMainOptions(shell::DataModule*& company, shell::OpenAuthenticator& login)
{
    shell::StartupOptions options;
    options.demoFiller = [](db::Database& db) { demo::fillDemoCompany(db, demo::DemoOptions()); };
    options.installCommands = [&company](shell::MainWindow& main, shell::DataModule& data, Settings& settings) {
        company = &data;
        installLarkMainCommands(main, data, settings);
    };
    options.login = &login;
    return options;
}

}  // namespace lark::test
