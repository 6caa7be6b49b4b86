// larkctl's attendance command (with --company CODE):
//   attendance push [--emp E] [--yes]
//       with --emp, "Push Employee" of that employee; without, "Push ALL",
//       which needs --yes for its question (without it the command refuses
//       with the question's text). Prints what it did; each failure goes to
//       standard error and makes the exit code 1. The product is reached
//       through the data source "LarkSpica" with the log-in of the
//       configuration ([Attend] in larkset.ini, the passwords in the secret
//       store); [Attend] Type must be "spica".
#include "CommandLine.h"
#include "attendance/AttendancePush.h"
#include "database/SchemaManager.h"

namespace lark::ctl {

using namespace lark::attendance;

namespace {

// Pushes one employee (emp) or all; failures of the whole command throw.
int push(const db::ConnectionSpec& company, Settings& settings, std::optional<int> emp)
{
    SecretStore secrets;
    const TimeSpaceSettings login = loadTimeSpaceSettings(settings, secrets);
    const db::DataSourceRegistry sources;
    auto pay = db::openDatabase(company, db::DatabaseKind::Payroll);
    AttendancePush service(*pay, login, [&sources] { return openTimeSpace(sources); });
    out(QStringLiteral("Time & Space through the %1").arg(service.backendName()));
    if (emp) {
        service.push(*emp);
        out(QStringLiteral("Pushed employee %1").arg(*emp));
        return 0;
    }
    const PushAllReport r = service.pushAll([](const QString& message) { err(terminal(message)); });
    out(QStringLiteral("Pushed %1, left out %2 (terminated by 01/04/2007 or without a badge), failed %3")
            .arg(r.pushed)
            .arg(r.skipped)
            .arg(r.errors.size()));
    return r.errors.isEmpty() ? 0 : 1;
}

}  // namespace

int attendanceCommand(const QStringList& words, const db::ConnectionSpec& company)
{
    if (words.isEmpty() || words.first() != u"push")
        throw Usage(words.isEmpty() ? std::string("attendance command (push)")
                                    : "unknown attendance command: " + words.first().toStdString());
    Options o(words.mid(1));
    const std::optional<int> emp = o.number("emp");
    const bool yes = o.flag("yes");
    o.done();

    Settings settings;
    if (!timeSpaceEnabled(settings))
        throw Refused(QStringLiteral("Time & Space is not in use here: [Attend] Type in %1 is not \"spica\".")
                          .arg(settings.path()));
    if (!emp && !yes)
        throw Refused(terminal(QString::fromLatin1(kPushAllQuestion)) + QStringLiteral("\n(answer with --yes)"));
    try {
        return push(company, settings, emp);
    } catch (const Error& e) {
        complain(terminal(e.message()));
        return 1;
    }
}

}  // namespace lark::ctl
