// larkleave: the leave program. Started by larkmain with the company (its
// data source name, or its database file) and "--handover", with a one-time
// token on standard input for the user already logged in there; started on
// its own with the company, it shows the log-in; with no argument, the
// company chooser first.
//
// With LARK_START_CHECK naming a file, larkleave starts with nobody at the
// screen (messages go to standard error, questions are answered No) and,
// once its window is open, writes the window's title and the user to that
// file and ends: scripts and tests see from it that a start from larkmain
// opened the company without a log-in.
#include "CompanionStart.h"
#include "records/Company.h"
#include "attendance/Clockings.h"
#include "attendance/TimeSpaceClient.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "core/forms/MessageBoxPrompter.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"
#include "leave/forms/LeaveWindow.h"
#include "shell/forms/LoginDialog.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

using namespace lark;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LARK-LMS"));
    const QStringList args = app.arguments().mid(1);
    ProgramFolder::init();
    const QString startCheck = qEnvironmentVariable("LARK_START_CHECK");
    MessageBoxPrompter messageBoxes;
    if (startCheck.isEmpty())
        setPrompter(&messageBoxes);

    Settings settings;
    int exitCode = 0;
    std::optional<apps::CompanionSession> session = apps::startCompanion(args, settings, {}, exitCode);
    if (!session)
        return exitCode;
    std::unique_ptr<db::Database> pay = std::move(session->pay);
    const QString userName = session->userName;
    QString companyName;
    try {
        companyName = records::CompanyRepository(*pay).name();
    } catch (const db::DbError& e) {
        prompter().error(QStringLiteral("Error Opening Database [") + session->company + QStringLiteral("] !") +
                         QStringLiteral("\r\r") + e.message());
        return 1;
    }

    leave::LeaveWindow window(*pay, settings, companyName);
    // The links with time-and-attendance: the clockings database named by
    // Lve Link (the program goes on without it when it cannot be opened),
    // and the attendance product where Attend Type is "spica".
    leave::AttendanceLinks links;
    std::unique_ptr<db::Database> clockings;
    if (const QString link = settings.get(Keys::LeaveLink).trimmed(); !link.isEmpty()) {
        try {
            clockings = attendance::openClockings(link, db::DataSourceRegistry());
            links.clockings = clockings.get();
        } catch (const db::DbError& e) {
            prompter().error(QStringLiteral("Error opening T&A Database !\r\r") + e.message());
        }
    }
    if (settings.get(Keys::AttendType).trimmed().compare(u"spica", Qt::CaseInsensitive) == 0) {
        links.openTimeSpace = [] { return attendance::openTimeSpace(db::DataSourceRegistry()); };
        links.appUser = settings.get(Keys::AttendAppUser);
        links.appPassword = SecretStore().read(QStringLiteral("attendance/app-password"));
    }
    links.plannerInstalled = QFileInfo::exists(ProgramFolder::path() + QStringLiteral("/planbook.exe"));
    window.setAttendanceLinks(links);
    window.show();
    if (!startCheck.isEmpty()) {
        QTimer::singleShot(0, &app, [&] {
            QSaveFile out(startCheck);
            const bool written = out.open(QIODevice::WriteOnly) &&
                                 out.write((window.windowTitle() + u'\n' + userName + u'\n').toUtf8()) >= 0 &&
                                 out.commit();
            QApplication::exit(written ? 0 : 1);
        });
    }
    return app.exec();
}
