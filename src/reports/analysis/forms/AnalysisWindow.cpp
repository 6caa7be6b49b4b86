#include "reports/analysis/forms/AnalysisWindow.h"

#include "core/Prompter.h"
#include "payroll/forms/RunRangeDialog.h"
#include "reports/BandedReport.h"
#include "reports/forms/ReportPreview.h"
#include "reports/lists/EmpList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>

namespace lark::reports::analysis {

namespace {

// A lookup list with its "All" box: ticking "All" greys the list.
struct ChoicePanel {
    QGroupBox* box = nullptr;
    QComboBox* list = nullptr;
    QCheckBox* all = nullptr;

    int chosen() const { return all->isChecked() || list->currentIndex() < 0 ? -1 : list->currentData().toInt(); }
};

ChoicePanel choicePanel(const QString& title, const char* name, const char* listName, const char* allName,
                        const std::vector<lists::FilterChoice>& choices)
{
    ChoicePanel p;
    p.box = new QGroupBox(title);
    p.box->setObjectName(QLatin1String(name));
    p.list = new QComboBox(p.box);
    p.list->setObjectName(QLatin1String(listName));
    for (const lists::FilterChoice& c : choices)
        p.list->addItem(c.caption, c.id);
    p.all = new QCheckBox(QStringLiteral("All"), p.box);
    p.all->setObjectName(QLatin1String(allName));
    p.all->setChecked(true);
    p.list->setEnabled(false);
    auto* row = new QHBoxLayout(p.box);
    row->addWidget(p.list, 1);
    row->addWidget(p.all);
    QComboBox* list = p.list;
    QObject::connect(p.all, &QCheckBox::toggled, list, [list](bool all) {
        list->setEnabled(!all);
        if (!all && list->currentIndex() < 0 && list->count() > 0)
            list->setCurrentIndex(0);
    });
    return p;
}

}  // namespace

std::optional<AnalysisOptions> chooseAnalysis(db::Database& db, const AnalysisRequest& request, const Settings& settings,
                                              QWidget* parent)
{
    lists::FilterChoices choices;
    try {
        choices = lists::readFilterChoices(db);
    } catch (const Error& e) {
        showError(e);
        return std::nullopt;
    }
    payroll::RunRangeDialog dlg(db, parent, kChooseRunsCaption, request.frequency, request.year);
    ChoicePanel dep, sec;
    if (request.kind == AnalysisKind::Department) {
        dep = choicePanel(QStringLiteral("Department"), "pnlDep", "cmbDep", "chkAllDep", choices.departments);
        dlg.addPanel(dep.box);
    }
    if (request.kind == AnalysisKind::Section) {
        sec = choicePanel(QStringLiteral("Section"), "pnlSec", "cmbSec", "chkAllSec", choices.sections);
        dlg.addPanel(sec.box);
    }
    auto* newPage = new QCheckBox(QStringLiteral("Start New Page for each Group"));
    newPage->setObjectName(QStringLiteral("chkNewPage"));
    dlg.addPanel(newPage);
    dlg.exec();
    const payroll::RunRange range = dlg.selection();
    if (range.cancelled())
        return std::nullopt;
    AnalysisOptions o;
    o.kind = request.kind;
    o.frequency = range.frq;
    o.year = range.year;
    o.firstRun = range.firstRun;
    o.lastRun = range.lastRun;
    o.empNo = request.empNo;
    o.depId = dep.all ? dep.chosen() : -1;
    o.secId = sec.all ? sec.chosen() : -1;
    o.newPagePerGroup = newPage->isChecked();
    o.showOtHours = settings.get(Keys::AnalysisShowOvertimeHours);
    o.showWageSummary = !settings.get(Keys::AnalysisMasterWageSummary);
    return o;
}

std::optional<PageModel> makeAnalysis(db::Database& db, const AnalysisOptions& options, const lists::ListHeading& heading)
{
    try {
        const AnalysisData data = loadAnalysis(db, options);
        if (data.rows.empty()) {
            prompter().warning(QLatin1String(kNoData));
            return std::nullopt;
        }
        return buildAnalysisReport(data, heading);
    } catch (const Error& e) {
        showError(e);
    }
    return std::nullopt;
}

lists::ListHeading analysisHeading(db::Database& db, const QString& currencySymbol)
{
    lists::ListHeading h;
    h.companyName = lists::readCompany(db).name;
    h.currencySymbol = currencySymbol;
    h.printedOn = QDate::currentDate();
    return h;
}

void openAnalysis(db::Database& db, const AnalysisRequest& request, const lists::ListHeading& heading,
                  const Settings& settings, QWidget* parent, const ReportViewer& viewer)
{
    const auto options = chooseAnalysis(db, request, settings, parent);
    if (!options)
        return;
    auto model = makeAnalysis(db, *options, heading);
    if (!model)
        return;
    if (viewer)
        viewer(std::move(*model));
    else
        previewModally(std::move(*model), parent, QSize(1100, 800));
}

}  // namespace lark::reports::analysis
