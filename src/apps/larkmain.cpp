// larkmain: the payroll program.
#include "DemoCompany.h"
#include "LarkMainCommands.h"
#include "core/ProgramFolder.h"
#include "core/forms/MessageBoxPrompter.h"
#include "shell/forms/Startup.h"

#include <QApplication>

using namespace lark;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LARK"));
    ProgramFolder::init();
    MessageBoxPrompter messageBoxes;
    setPrompter(&messageBoxes);

    shell::StartupOptions options;
    options.demoFiller = [](db::Database& db) { demo::fillDemoCompany(db, demo::DemoOptions()); };
    options.installCommands = installLarkMainCommands;
    return shell::runLarkMain(options);
}
