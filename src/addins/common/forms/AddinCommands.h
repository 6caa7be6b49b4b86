#pragma once
// larkmain's add-in menu and companion programs: the add-ins of the program
// folder's list placed in the main menu (each registered in menu security),
// and the four companion-program items, attached to the main window.

#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

namespace lark::addins {

void installAddinCommands(shell::MainWindow& main, shell::DataModule& data);

}  // namespace lark::addins
