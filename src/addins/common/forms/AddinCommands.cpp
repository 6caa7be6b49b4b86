#include "addins/common/forms/AddinCommands.h"

#include "addins/common/AddinHost.h"
#include "addins/common/Companions.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"

#include <QAction>

namespace lark::addins {
namespace {

void runAddin(shell::MainWindow& main, shell::DataModule& data, const QString& id)
{
    const std::optional<QString> file = addinLibraryName(addinListFolder(ProgramFolder::path()), id);
    if (!file || file->isEmpty())
        return;
    const QString text = data.connectionText();
    const bool direct = text.startsWith(QStringLiteral("DATABASE NAME="), Qt::CaseInsensitive);
    const LarkAddinOwner owner{LARK_ADDIN_CONTRACT, &main, &prompter()};
    const QString problem = AddinLoader().call(
        *file, direct ? AddinMode::DatabaseFile : AddinMode::Connection, owner,
        direct ? u'"' + text.mid(text.indexOf(u'=') + 1) + u'"' : text);
    if (!problem.isEmpty())
        prompter().error(problem);
}

}  // namespace

void installAddinCommands(shell::MainWindow& main, shell::DataModule& data)
{
    shell::MainWindow* window = &main;
    shell::DataModule* company = &data;
    const AddinList list = readAddinList(addinListFolder(ProgramFolder::path()));
    for (const AddinEntry& e : list.entries) {
        window->placeMenuItem(e.group, e.id, e.desc);
        const QString id = e.id;
        if (e.file.isEmpty())
            window->setCommand(id, [] {});
        else
            window->setCommand(id, [window, company, id] { runAddin(*window, *company, id); });
    }
    if (!list.error.isEmpty())
        prompter().error(list.error);

    for (Companion c : {Companion::Leave, Companion::PunchCards, Companion::TimeAndSpace, Companion::Euro}) {
        window->setCommand(QLatin1String(companionProgram(c).menuItem), [window, company, c] {
            CompanionLauncher launcher;
            launcher.takeProgramNames(Settings());
            const QString problem =
                launcher.start(c, company->connectionText(), ProgramFolder::path(), window->user().userName);
            if (!problem.isEmpty())
                prompter().information(problem);
        });
    }
    if (!list.entries.empty()) {
        window->registerMenuItems();
        window->applyMenuSecurity();
    }
}

}  // namespace lark::addins
