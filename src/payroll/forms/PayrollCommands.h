#pragma once
// Attaches the payroll windows to the main window's menu: the rate tables,
// year initialisation, processing and viewing runs, finalising and undo.

#include "payroll/forms/RunWindow.h"

namespace lark::shell {
class MainWindow;
class DataModule;
}  // namespace lark::shell

namespace lark::payroll {

// `windows` are the run screen's side windows that other parts supply.
void installPayrollCommands(shell::MainWindow& main, shell::DataModule& data, const Settings& settings,
                            std::function<RunScreenWindows()> windows = {});

}  // namespace lark::payroll
