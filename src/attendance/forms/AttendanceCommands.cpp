#include "attendance/forms/AttendanceCommands.h"

#include "attendance/AttendancePush.h"
#include "attendance/forms/TimeSpaceConfigWindow.h"
#include "core/Prompter.h"
#include "shell/Session.h"
#include "shell/forms/MainWindow.h"

#include <QApplication>
#include <QProgressDialog>

#include <memory>

namespace lark::attendance {
namespace {

// The client of this installation, or why there is none.
QString backendText(const db::DataSourceRegistry& sources)
{
    try {
        return openTimeSpace(sources)->backendName();
    } catch (const Error& e) {
        return e.message();
    }
}

// The employee window's service, made for the company open and kept.
struct PushState {
    db::Database* db = nullptr;
    std::unique_ptr<AttendancePush> push;
};

}  // namespace

records::EmployeeWindow::AttendanceActions installAttendanceCommands(shell::MainWindow& main, shell::DataModule& data,
                                                               Settings& settings)
{
    shell::MainWindow* window = &main;
    shell::DataModule* company = &data;
    Settings* ini = &settings;
    main.setCommand(QStringLiteral("mnuTSSpica"), [window, company, ini] {
        SecretStore secrets;
        TimeSpaceConfigWindow w(*ini, secrets, backendText(company->dataSources()), window);
        w.exec();
    });

    auto state = std::make_shared<PushState>();
    // Runs `work` on the service of the company open; failures are told.
    auto withService = [state, company, ini](const std::function<void(AttendancePush&)>& work) {
        try {
            SecretStore secrets;
            const TimeSpaceSettings login = loadTimeSpaceSettings(*ini, secrets);
            db::Database& pay = company->pay();
            if (!state->push || state->db != &pay) {
                state->push = std::make_unique<AttendancePush>(
                    pay, login, [company] { return openTimeSpace(company->dataSources()); });
                state->db = &pay;
            } else {
                state->push->setLogin(login);
            }
            work(*state->push);
        } catch (const Error& e) {
            showError(e);
        }
    };
    records::EmployeeWindow::AttendanceActions actions;
    actions.push = [withService](int empNo) { withService([empNo](AttendancePush& p) { p.push(empNo); }); };
    actions.update = [withService](int empNo) { withService([empNo](AttendancePush& p) { p.update(empNo); }); };
    actions.pushAll = [withService] {
        if (!prompter().confirm(QString::fromLatin1(kPushAllQuestion)))
            return;
        withService([](AttendancePush& p) {
            // A bar while the employees go, with Cancel to stop after the one on its way.
            QProgressDialog bar(QStringLiteral("Push ALL"), QStringLiteral("Cancel"), 0, 0, QApplication::activeWindow());
            bar.setObjectName(QStringLiteral("dlgPushAll"));
            bar.setWindowTitle(QStringLiteral("Time & Space"));
            bar.setWindowModality(Qt::WindowModal);
            bar.setMinimumDuration(500);
            p.pushAll([](const QString& m) { prompter().error(m); },
                      [&bar](int done, int total) {
                          bar.setMaximum(total);
                          bar.setValue(done);
                          return !bar.wasCanceled();
                      });
        });
    };
    return actions;
}

}  // namespace lark::attendance
