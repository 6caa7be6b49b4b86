// eurofix: moves a lira company to euro. It lists every company of the
// registry, and "Update" makes the selected company's euro copy. It takes
// no arguments; the program folder is as for every program of the suite.
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "core/forms/MessageBoxPrompter.h"
#include "database/Companies.h"
#include "database/DataSources.h"
#include "euro/EuroConversion.h"
#include "euro/forms/EuroWindow.h"

#include <QApplication>

using namespace lark;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("eurofix"));
    ProgramFolder::init();
    MessageBoxPrompter messageBoxes;
    setPrompter(&messageBoxes);

    std::unique_ptr<db::Database> registry;
    try {
        Settings settings;
        registry = db::CompanyRegistry::openOrCreate(settings.registryDatabasePath());
    } catch (const db::DbError& e) {
        prompter().error(e.message(), QStringLiteral("LARK Euro DATA Conversion  Module"));
        return 1;
    }
    db::DataSourceRegistry sources;
    euro::EuroConversion conversion(*registry, sources);
    euro::EuroCompanyChooser window(conversion);
    window.show();
    return app.exec();
}
