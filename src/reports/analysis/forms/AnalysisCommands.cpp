#include "reports/analysis/forms/AnalysisCommands.h"

#include "core/Prompter.h"
#include "payroll/forms/RunRangeDialog.h"
#include "reports/analysis/HoursReports.h"
#include "reports/analysis/forms/AnalysisWindow.h"
#include "reports/forms/ReportPreview.h"
#include "reports/lists/EmpList.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

namespace lark::reports {

void installAnalysisCommands(lark::shell::MainWindow& main, lark::shell::DataModule& data, const lark::Settings& settings)
{
    shell::MainWindow* window = &main;
    shell::DataModule* module = &data;
    const Settings* options = &settings;
    for (const auto& [item, kind] : {std::pair{"mnuDepAnal", analysis::AnalysisKind::Department},
                                     std::pair{"mnusecanal", analysis::AnalysisKind::Section}}) {
        main.setCommand(QLatin1String(item), [window, module, options, kind = kind] {
            try {
                analysis::AnalysisRequest request;
                request.kind = kind;
                analysis::openAnalysis(module->pay(), request,
                                       analysis::analysisHeading(module->pay(), window->currency().primary), *options,
                                       window);
            } catch (const Error& e) {
                showError(e);
            }
        });
    }

    const QString nothing = QStringLiteral("No Data to Print !");
    // Hours: the runs of one frequency and year.
    main.setCommand(QStringLiteral("HoursReport1"), [window, module, options, nothing] {
        try {
            const payroll::RunRange range =
                payroll::RunRangeDialog::choose(module->pay(), window, QStringLiteral("Hours Report"));
            if (range.cancelled())
                return;
            analysis::HoursOptions o;
            o.frequency = range.frq;
            o.year = range.year;
            o.firstRun = range.firstRun;
            o.lastRun = range.lastRun;
            o.leaveInDays = options->get(Keys::LeaveUnit).compare(QLatin1String("Days"), Qt::CaseInsensitive) == 0;
            const analysis::HoursData data = analysis::loadHoursReport(module->pay(), o);
            if (data.rows.empty()) {
                prompter().information(nothing);
                return;
            }
            previewModally(analysis::buildHoursReport(data, lists::readCompany(module->pay()).name), window);
        } catch (const Error& e) {
            showError(e);
        }
    });
    // Attendance: the runs and a department (or all), as the analysis
    // chooses them.
    main.setCommand(QStringLiteral("mnuPAMAttend1"), [window, module, options, nothing] {
        try {
            analysis::AnalysisRequest request;
            request.kind = analysis::AnalysisKind::Department;
            const std::optional<analysis::AnalysisOptions> chosen =
                analysis::chooseAnalysis(module->pay(), request, *options, window);
            if (!chosen)
                return;
            analysis::AttendanceOptions o;
            o.frequency = chosen->frequency;
            o.year = chosen->year;
            o.firstRun = chosen->firstRun;
            o.lastRun = chosen->lastRun;
            o.depId = chosen->depId;
            o.newPagePerGroup = chosen->newPagePerGroup;
            const analysis::AttendanceData data = analysis::loadAttendanceReport(module->pay(), o);
            if (data.rows.empty()) {
                prompter().information(nothing);
                return;
            }
            previewModally(analysis::buildAttendanceReport(data, lists::readCompany(module->pay()).name), window);
        } catch (const Error& e) {
            showError(e);
        }
    });
}

}  // namespace lark::reports
