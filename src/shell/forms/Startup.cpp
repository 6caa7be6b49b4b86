#include "shell/forms/Startup.h"

#include "core/Prompter.h"
#include "core/Settings.h"
#include "database/Companies.h"
#include "shell/forms/CompanyChooser.h"
#include "shell/forms/MainWindow.h"
#include "shell/forms/LoginDialog.h"
#include "shell/forms/SplashWindow.h"

#include <QApplication>

namespace lark::shell {

int runLarkMain(const StartupOptions& options)
{
    auto splash = std::make_unique<SplashWindow>();
    splash->show();
    QApplication::processEvents();

    Settings settings;
    db::DataSourceRegistry sources;
    std::unique_ptr<db::Database> registryDb;
    bool hidingAdded = false;
    try {
        registryDb = db::CompanyRegistry::openOrCreate(settings.registryDatabasePath(), &hidingAdded);
    } catch (const Error& e) {
        splash.reset();
        prompter().error(e.message());
        return 1;
    }
    // Once, when a registry of an older version has just learnt to hide.
    if (hidingAdded)
        prompter().information(QStringLiteral("If you have a lot of unsed companies you can now HIDE companies by "
                                              "right-clicking on the company !"));
    CompanySelection selection(*registryDb, settings, sources);
    if (options.demoFiller)
        selection.setDemoFiller(options.demoFiller);
    auto chooser = options.selectCompany ? options.selectCompany : [](CompanySelection& logic, CompanyChoice& choice) {
        CompanyChooser dialog(logic);
        if (dialog.selectCompany() != QDialog::Accepted)
            return false;
        choice = dialog.choice();
        return true;
    };

    CompanyChoice choice;
    splash->hide();
    if (!chooser(selection, choice))
        return 0;
    splash->show();
    QApplication::processEvents();

    DataModule data(sources);
    QString message;
    if (!data.connect(choice, &message)) {
        splash.reset();
        prompter().error(message);
        return 1;
    }

    FpmatchReader fingerprints;
    PassAuthenticator passwords(settings, &fingerprints);
    ShellContext ctx;
    ctx.fingerprints = &fingerprints;
    ctx.settings = &settings;
    ctx.data = &data;
    ctx.login = options.login ? options.login : &passwords;
    ctx.selectCompany = [&](CompanyChoice& c) { return chooser(selection, c); };
    MainWindow main(ctx);
    if (options.installCommands)
        options.installCommands(main, data, settings);
    main.show();
    splash.reset();
    if (!main.logIn(false))
        return 1;
    // The application's title. Not Qt's display name: under X11 Qt appends
    // that to every window's caption, doubling it, and each window already
    // names itself.
    qApp->setProperty(kApplicationTitleProperty, QStringLiteral("LARK - Payroll System"));
    return options.run ? options.run(main) : QApplication::exec();
}

}  // namespace lark::shell
