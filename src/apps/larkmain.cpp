// larkmain: the payroll program.
#include "core/ProgramFolder.h"
#include "core/forms/MessageBoxPrompter.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LARK"));
    lark::ProgramFolder::init();
    lark::MessageBoxPrompter prompter;
    lark::setPrompter(&prompter);

    QMainWindow main;
    main.setObjectName(QStringLiteral("frmMain"));
    main.setWindowTitle(QStringLiteral("LARK Payroll"));
    main.resize(800, 560);
    main.show();
    return app.exec();
}
