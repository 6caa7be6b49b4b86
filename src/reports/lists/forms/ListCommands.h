#pragma once
// The main window's menu items of the employee lists: "Employees List"
// (EmployeesList1) and "Birthdays Report" (BirthdaysReport1). Each opens its
// window modally over the open company, with the logged-in user's salary
// restriction and the company's currency symbol as they are when chosen.

namespace lark::shell {
class MainWindow;
class DataModule;
}  // namespace lark::shell

namespace lark::reports {

void installListCommands(lark::shell::MainWindow& main, lark::shell::DataModule& data);

}  // namespace lark::reports
