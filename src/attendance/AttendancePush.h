#pragma once
// Keeping the attendance product's employee list in step with the payroll's:
// badge registration, "Push Employee", "Update Employee" and "Push ALL".
//
// One client (one log-on) serves every call of an AttendancePush: it is made
// when first needed and logged on with the application user and password;
// a refused log-on is tried again on the next call. A push logs on before it
// registers the badge, so a refused log-on changes nothing. Every value
// (badge numbers among them) is bound: nothing typed changes the SQL run.
//
// The failures are AttendanceErrors whose message is the text the user is
// shown: "Cannot Connect to Time && Space Database !" (NotConnected),
// "Error Adding Badge No to Time && Space Database !\r\r" + reason,
// "Error Adding Employee No. N - Name Surname to Time && Space Database !\r\r"
// + reason, and the same beginning "Error Updating Employee No. " on update.

#include "attendance/AttendanceSettings.h"
#include "attendance/TimeSpaceClient.h"
#include "database/Database.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace lark::attendance {

// The product refused the application log-on (or could not be reached).
class NotConnected : public AttendanceError {
public:
    using AttendanceError::AttendanceError;
};

inline constexpr const char* kCannotConnect = "Cannot Connect to Time && Space Database !";
inline constexpr const char* kPushAllQuestion = "This option will INSERT all employees into Time && Space !\r\rAre you sure ?";

// Push ALL leaves out employees terminated on or before 01/04/2007.
QDate pushAllTerminatedBy();

// Whether Push ALL pushes an employee with termination date `dot` (invalid:
// none) and badge number `badge`.
bool pushAllTakes(const QDate& dot, const QString& badge);

// What a Push ALL did: employees pushed, those left out (terminated or
// without a badge), and the message of each that failed, in table order.
struct PushAllReport {
    int pushed = 0;
    int skipped = 0;
    QStringList errors;
    bool stopped = false;  // the user stopped it before the last employee
};

class AttendancePush {
public:
    using ClientFactory = std::function<std::unique_ptr<TimeSpaceClient>()>;

    // `pay` is the company database; `connect` makes the product's client
    // (openTimeSpace in the programs) and is called once, when first needed.
    AttendancePush(db::Database& pay, TimeSpaceSettings login, ClientFactory connect);
    ~AttendancePush();

    // New log-in values (the configuration changed): a client logged on with
    // other values logs on again before its next call.
    void setLogin(const TimeSpaceSettings& login);

    // The product's name of the client in use, made if needed
    // ("Time & Space simulator").
    QString backendName();

    // Registers the badge, padded to six characters, in the product's
    // Badges table unless it is there; returns the padded badge.
    QString registerBadge(const QString& badgeNo);

    // "Push Employee" and "Update Employee" of employee `empNo`.
    void push(int empNo);
    void update(int empNo);

    // "Push ALL" (the caller has asked kPushAllQuestion): every employee in
    // employee-number order that pushAllTakes, one by one; an employee's
    // failure is handed to `failed` (may be empty) and the loop goes on. A
    // refused log-on ends it at once (NotConnected is thrown). `progress`
    // (may be empty) is told how many of how many are done before each
    // employee and once at the end; it returns false to stop there.
    using Progress = std::function<bool(int done, int total)>;
    PushAllReport pushAll(const std::function<void(const QString& message)>& failed = {}, const Progress& progress = {});

private:
    struct Employee;
    std::optional<Employee> readEmployee(int empNo);
    void send(const Employee& e, bool update);
    TimeSpaceClient& loggedOn();

    db::Database& m_pay;
    TimeSpaceSettings m_login;
    ClientFactory m_connect;
    std::unique_ptr<TimeSpaceClient> m_client;
    QString m_companyName;
    bool m_companyRead = false;
};

}  // namespace lark::attendance
