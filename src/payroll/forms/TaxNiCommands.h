#pragma once
// Attaches the NI break-down check to the main window's menu ("N.I. B/Down
// System Check", NIBDownSystemCheck1). The other windows of tax and NI are
// opened from the run screen: taxNiWindows() gives it one function each.

#include "database/Database.h"
#include "payroll/Frequency.h"

#include <functional>

class QWidget;

namespace lark::shell {
class MainWindow;
class DataModule;
}  // namespace lark::shell

namespace lark::payroll {

// The check is for users of the highest level (Administrator, level 0);
// anyone else is told so and nothing opens.
void installTaxNiCommands(lark::shell::MainWindow& main, lark::shell::DataModule& data);

// The run screen's windows of tax and NI for one run, each shown modally
// for the employee given (the caller processes him again afterwards).
// `viewing`: the run is only viewed, the extra NI window is read only.
struct TaxNiWindows {
    std::function<void(int empNo)> extraNi;         // "Extra NIs"
    std::function<void(int empNo)> noPayMondays;    // "No Pay Mondays"
    std::function<void(int empNo)> lessThan8Hours;  // "Less than 8 Hours ?"
    std::function<void(int empNo)> niBreakdown;     // the "NI" line
    std::function<void(int empNo)> taxInformation;  // the "FSS" line
};
TaxNiWindows taxNiWindows(db::Database& db, Frequency f, int year, int runNo, bool viewing, QWidget* parent);

inline constexpr const char* kNiCheckHighestLevelOnly =
    "The N.I. Break-Down Check Routine is for users of the highest level (Administrator) only !";

}  // namespace lark::payroll
