#pragma once
// The main window's menu items of the pay analysis: "Department Payroll
// Analysis Report" (mnuDepAnal) and "Section Payroll Analysis Report"
// (mnusecanal), each over the open company with the currency the main
// window shows.

namespace lark {
class Settings;
}
namespace lark::shell {
class MainWindow;
class DataModule;
}  // namespace lark::shell

namespace lark::reports {

void installAnalysisCommands(lark::shell::MainWindow& main, lark::shell::DataModule& data, const lark::Settings& settings);

}  // namespace lark::reports
