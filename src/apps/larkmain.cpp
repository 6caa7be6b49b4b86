// larkmain: the payroll program.
#include "core/ProgramFolder.h"
#include "core/forms/MessageBoxPrompter.h"
#include "shell/forms/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LARK"));
    lark::ProgramFolder::init();
    lark::MessageBoxPrompter messageBoxes;
    lark::setPrompter(&messageBoxes);
    return lark::shell::runLarkMain();
}
