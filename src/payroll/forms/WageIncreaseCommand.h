#pragma once
// Attaches the bulk wage increase window to the main window's menu item
// "Bulk Wage Increase" (BulkWageIncrease1).

namespace lark::shell {
class MainWindow;
class DataModule;
}  // namespace lark::shell

namespace lark::payroll {

void installWageIncreaseCommand(shell::MainWindow& main, shell::DataModule& data);

}  // namespace lark::payroll
