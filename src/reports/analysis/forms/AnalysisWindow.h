#pragma once
// The pay analysis as the program opens it: the run selection ("Select
// Payroll Runs", frmSelPayFromTo) with the department or section panel and
// "Start New Page for each Group", then the report in the preview, or the
// report's message ("No Data to Print !", a headings problem) through the
// prompter.
//
// Widgets added to the run selection by objectName: pnlDep (cmbDep,
// chkAllDep), pnlSec (cmbSec, chkAllSec), chkNewPage.

#include "core/Settings.h"
#include "database/Database.h"
#include "reports/PageModel.h"
#include "reports/analysis/PayAnalysis.h"

#include <functional>
#include <optional>

class QWidget;

namespace lark::reports::analysis {

struct AnalysisRequest {
    AnalysisKind kind = AnalysisKind::Department;
    int empNo = 0;      // the employee report's employee
    QString frequency;  // chosen first when given
    int year = 0;
};

// The run selection; nullopt when cancelled. The [DepAnal] settings are
// read into the options.
std::optional<AnalysisOptions> chooseAnalysis(db::Database& db, const AnalysisRequest& request, const Settings& settings,
                                              QWidget* parent);

// Loads and builds the report; nullopt (the message shown) when there is
// nothing to print or the report cannot be made.
std::optional<PageModel> makeAnalysis(db::Database& db, const AnalysisOptions& options,
                                      const lists::ListHeading& heading);

// The company's name (tblCmp) and the currency symbol the program shows.
lists::ListHeading analysisHeading(db::Database& db, const QString& currencySymbol);

using ReportViewer = std::function<void(PageModel)>;

// The whole of it: choose, make, show (by default in the modal preview).
void openAnalysis(db::Database& db, const AnalysisRequest& request, const lists::ListHeading& heading,
                  const Settings& settings, QWidget* parent, const ReportViewer& viewer = {});

}  // namespace lark::reports::analysis
