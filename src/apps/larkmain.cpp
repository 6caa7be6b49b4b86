// larkmain: the payroll program.
#include "DemoCompany.h"
#include "LarkMainCommands.h"
#include "core/ProgramFolder.h"
#include "core/forms/MessageBoxPrompter.h"
#include "shell/forms/Startup.h"
#include "updates/forms/UpdateWindows.h"

#include <QApplication>
#include <QTimer>

using namespace lark;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LARK"));
    ProgramFolder::init();
    MessageBoxPrompter messageBoxes;
    setPrompter(&messageBoxes);

    shell::StartupOptions options;
    // The demo company comes with the year's ended runs final, so that its
    // reports have something to show.
    options.demoFiller = [](db::Database& db) {
        demo::DemoOptions o;
        o.finalisedHistory = true;
        demo::fillDemoCompany(db, o);
    };
    // The update check runs once the main window is up (when update.ini
    // asks for it at start).
    SecretStore secrets;
    options.installCommands = [&secrets](shell::MainWindow& main, shell::DataModule& data, Settings& settings) {
        installLarkMainCommands(main, data, settings);
        QTimer::singleShot(0, &main, [&main, &secrets] {
            updates::checkAtStart(updates::UpdatePlaces::ofProgramFolder(), secrets, &main);
        });
    };
    return shell::runLarkMain(options);
}
