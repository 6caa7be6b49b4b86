#include "reports/analysis/forms/AnalysisCommands.h"

#include "core/Prompter.h"
#include "reports/analysis/forms/AnalysisWindow.h"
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
}

}  // namespace lark::reports
