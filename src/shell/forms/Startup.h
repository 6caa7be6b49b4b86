#pragma once
// The start-up of the payroll program, from the splash window to the main
// window's message loop. larkmain's main() runs it with the real dialogs;
// tests run it with a scripted company choice.

#include "shell/CompanySelection.h"
#include "shell/Login.h"
#include "shell/Session.h"
#include "core/Settings.h"

#include <functional>

namespace lark::shell {

class MainWindow;

struct StartupOptions {
    // Runs the company selection; true when a company was confirmed. By
    // default the company selection dialog.
    std::function<bool(CompanySelection&, CompanyChoice&)> selectCompany;
    // The log-in; by default the log-in dialog.
    Authenticator* login = nullptr;
    // Fills a new demo company; offered on a first start when set.
    std::function<void(db::Database&)> demoFiller;
    // Attaches the commands of the other parts of the program to the main
    // window's menu (called once, when the main window is made).
    std::function<void(MainWindow&, DataModule&, Settings&)> installCommands;
    // Called once the main window is up and logged in; by default the
    // message loop runs until the main window closes.
    std::function<int(MainWindow&)> run;
};

// Returns the program's exit code: 0 after a normal end or when no company
// was chosen, non-zero when the registry or the company cannot be opened or
// the log-in fails.
// The application property holding the program's title ("LARK - Payroll
// System") once someone has logged in.
inline constexpr const char* kApplicationTitleProperty = "larkApplicationTitle";

int runLarkMain(const StartupOptions& options = {});

}  // namespace lark::shell
