#pragma once
// larkmain's time-and-attendance commands: "Time && Space Configuration" on
// the main menu, and the employee window's "Time && Space" menu ("Update
// Employee", "Push Employee", "Push ALL") over the company open. One
// AttendancePush (one client, one log-on) serves the employee window while
// the same company is open; the configuration's new values reach it before
// its next call. Failures are told through the prompter, in the texts of
// AttendancePush.

#include "records/forms/EmployeeWindow.h"
#include "core/Settings.h"

namespace lark::shell {
class MainWindow;
class DataModule;
}  // namespace lark::shell

namespace lark::attendance {

// Attaches the configuration window to "mnuTSSpica" and returns the
// employee window's commands.
records::EmployeeWindow::AttendanceActions installAttendanceCommands(shell::MainWindow& main, shell::DataModule& data,
                                                               Settings& settings);

}  // namespace lark::attendance
