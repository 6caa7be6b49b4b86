#pragma once
// Attaches the record windows to the main window's menu: "Company Details",
// "Sections", "Departments", "Insert New", "Edit", "View", "Badge Nos. Bulk
// Input" and "Define Ledger A/Cs @ Field Level".

#include "records/forms/EmployeeWindow.h"
#include "core/Settings.h"
#include "records/forms/EmployeeSearch.h"

#include <functional>

namespace lark::shell {
class MainWindow;
class DataModule;
}  // namespace lark::shell

namespace lark::records {

// `search` is the program's employee search; without one a plain list is
// used. The employee window is created on first use and kept while the same
// company and user are open; a change of company or user builds it anew.
// `payroll` opens the payroll windows of the employee window's buttons;
// `attendance` runs the commands of its "Time && Space" menu.
// Returns what opens that same employee window from elsewhere (the run
// screen's "Employee Setup"): the mode and the employee to show.
using EmployeeWindowOpener = std::function<void(EmpMode mode, int empNo)>;
EmployeeWindowOpener installRecordCommands(shell::MainWindow& main, shell::DataModule& data, Settings& settings,
                                           EmployeeSearchFn search = {}, EmployeeWindow::PayrollWindows payroll = {},
                                           EmployeeWindow::AttendanceActions attendance = {});

}  // namespace lark::records
