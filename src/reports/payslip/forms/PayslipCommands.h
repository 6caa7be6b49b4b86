#pragma once
// The main window's payslip commands: "Payslips" -> "Standard" (Standard1)
// and the customers' layouts "Lombard A4 Cheques" (mnuLombard), "Brennan
// Wharf Custom Pay Slip" (mnuBWFPayslip) and "Oakridge Advisory - Custom
// Payslip" (mnuOKAPayslip): the run, department and section selection, then
// the payslips of every employee of that run in that layout (with the
// options dialog), over the open company, in the company's currency state
// and the screen's font ratio as they are when chosen.

namespace lark::shell {
class MainWindow;
class DataModule;
}  // namespace lark::shell

namespace lark::reports {

void installPayslipCommands(lark::shell::MainWindow& main, lark::shell::DataModule& data);

}  // namespace lark::reports
