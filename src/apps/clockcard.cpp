// clockcard: the punch-card processor. Started by larkmain with the company's
// data source name and "--handover" (the user logged in there), or on its
// own with a company (the log-in first) or with none (the company chooser,
// then the log-in). punch.ini in the program folder is read before the
// database is opened; the clock link reads the clockings database of the data
// source "taclocks", whose password (if any) comes from the data source layer.
//
// With LARK_START_CHECK naming a file, clockcard starts with nobody at the
// screen (messages go to standard error, questions are answered No), writes
// its window's title to that file once the window is open, and ends.
#include "CompanionStart.h"
#include "core/Settings.h"
#include "attendance/Clockings.h"
#include "core/IniFile.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/forms/MessageBoxPrompter.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"
#include "punch/PunchSettings.h"
#include "punch/forms/PunchWindow.h"
#include "search/forms/SearchWindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTimer>

using namespace lark;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("clockcard"));
    const QStringList args = app.arguments().mid(1);
    ProgramFolder::init();
    const QString startCheck = qEnvironmentVariable("LARK_START_CHECK");
    MessageBoxPrompter messageBoxes;
    if (startCheck.isEmpty())
        setPrompter(&messageBoxes);

    // The settings come first. Passwords in the file (DBPass, DBPass2) are
    // not used: the data source layer supplies them.
    IniFile ini(punch::PunchSettings::defaultPath());

    Settings settings;
    apps::CompanionStartHooks hooks;
    hooks.openError = [](const QString& company, const QString& why) {
        return QStringLiteral("Error Opening Database ") + company + QStringLiteral(" !!!\r\r") + why;
    };
    int exitCode = 0;
    std::optional<apps::CompanionSession> session = apps::startCompanion(args, settings, hooks, exitCode);
    if (!session)
        return exitCode;
    std::unique_ptr<db::Database> pay = std::move(session->pay);

    punch::PunchWindow window(*pay, ini, [] {
        db::DataSourceRegistry sources;
        return attendance::openClockings(QLatin1String(attendance::kDefaultClockingsSource), sources);
    });
    db::Database* payDb = pay.get();
    window.setEmployeeSearch([payDb](QWidget* owner) {
        const QVariant chosen = search::SearchEmployee(
            owner, *payDb, QStringLiteral("Select EmpNo, Name, Surname, DOE, DOT from tblEmp"), QStringLiteral("EmpNo"));
        return chosen.isValid() ? chosen.toInt() : -1;
    });
    window.show();
    if (!startCheck.isEmpty()) {
        QTimer::singleShot(0, &app, [&] {
            QSaveFile out(startCheck);
            const bool written = out.open(QIODevice::WriteOnly) &&
                                 out.write((window.windowTitle() + u'\n').toUtf8()) >= 0 && out.commit();
            QApplication::exit(written ? 0 : 1);
        });
    }
    return app.exec();
}
