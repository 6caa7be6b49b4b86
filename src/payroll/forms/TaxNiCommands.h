#pragma once
// Attaches the NI break-down check to the main window's menu ("N.I. B/Down
// System Check", NIBDownSystemCheck1). The other windows of tax and NI are
// opened from the run screen.

namespace lark::shell {
class TfrmMain;
class DataModule;
}  // namespace lark::shell

namespace lark::payroll {

// The check is for users of the highest level (Administrator, level 0);
// anyone else is told so and nothing opens.
void installTaxNiCommands(lark::shell::TfrmMain& main, lark::shell::DataModule& data);

inline constexpr const char* kNiCheckHighestLevelOnly =
    "The N.I. Break-Down Check Routine is for users of the highest level (Administrator) only !";

}  // namespace lark::payroll
