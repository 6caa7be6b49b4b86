#pragma once
// Every part of the payroll program attaches its windows to the main menu
// here: larkmain calls it when the main window is made, and the tests that
// drive larkmain as a clerk would call the same.

#include "core/Settings.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

namespace lark {

void installLarkMainCommands(shell::MainWindow& main, shell::DataModule& data, Settings& settings);

}  // namespace lark
