#pragma once
// The main window's payslip command: "Payslips" -> "Standard" (Standard1):
// the run, department and section selection, then the standard payslips of
// every employee of that run (with the options dialog), over the open
// company, in the company's currency state and the screen's font ratio as
// they are when chosen.

namespace lark::shell {
class TfrmMain;
class DataModule;
}  // namespace lark::shell

namespace lark::reports {

void installPayslipCommands(lark::shell::TfrmMain& main, lark::shell::DataModule& data);

}  // namespace lark::reports
