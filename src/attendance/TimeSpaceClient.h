#pragma once
// The attendance product ("Time & Space") as the suite reaches it: a control
// that logs on, adds and updates employees and computes attendance, and the
// product's own SQL database (badges, users, categories, the leave interface
// table LRK_Lvetrans). The product is not on this platform; the suite talks
// to it only through this interface. A site reaches the real product through
// an implementation of its own; the one shipped here is the simulator
// (TimeSpaceSimulator), which says so in backendName() wherever it is shown.

#include "database/DataSources.h"
#include "database/Database.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <memory>
#include <vector>

namespace lark::attendance {

// A failure of the attendance product (log-on refused, a call failed).
class AttendanceError : public Error {
public:
    using Error::Error;
};

// The employee values handed to the control's add and update calls.
struct TimeSpaceEmployee {
    QString surname;
    QString name;
    QString email;
    QString section;
    QString department;
    QString companyName;
    QString badge;      // as passed: padded to six digits on add, as stored on update
    QString position;
    QDate dateOfBirth;
    int empNo = 0;
    QString mobile;
    QString telephone;
    QString country;
    QString locality;
    QString address;    // address + ", " + street
};

// The positional arguments of the control's add call (update false) and
// update call (update true), in the order the control takes them: surname,
// name, 3, 0, 0, e-mail, 1 on add or 0 on update, 0, section, department,
// company name, badge, position, date of birth, employee number as text, 0,
// mobile, telephone, country, locality, address. The constants select
// options of the product that the suite leaves at these values.
QVariantList employeeArguments(const TimeSpaceEmployee& employee, bool update);
inline constexpr int kEmployeeArgumentCount = 21;
inline constexpr int kArgumentBadge = 11;
inline constexpr int kArgumentEmpNo = 14;

// The badge number as the product registers it: left-padded with "0" to
// six characters; six or more characters are used unchanged.
QString paddedBadge(const QString& badge);

// Minutes of one category of computed time.
struct CategoryTotal {
    int categoryId = 0;
    int minutes = 0;
};

class TimeSpaceClient {
public:
    virtual ~TimeSpaceClient() = default;

    // What the client is, for the configuration dialog and the log
    // ("Time & Space simulator" for the simulator).
    virtual QString backendName() const = 0;

    // Logs on with the application user and password; connected() then says
    // whether the product accepted them. Never throws for refused credentials.
    virtual void logOn(const QString& user, const QString& password) = 0;
    virtual bool connected() const = 0;

    // The control's add and update calls with their positional argument
    // lists (employeeArguments). Throw AttendanceError with the product's text.
    virtual void addEmployee(const QVariantList& arguments) = 0;
    virtual void updateEmployee(const QVariantList& arguments) = 0;

    // Computes the attendance of the product's employee `userNo` from `from`
    // to `to`; categoryTotals() then lists the computed minutes per category.
    virtual void computeAttendance(int userNo, const QDate& from, const QDate& to) = 0;
    virtual std::vector<CategoryTotal> categoryTotals() const = 0;

    // The product's SQL database (tables users, Badges, Category,
    // LRK_Lvetrans); opened on first use. Throws db::DbError.
    virtual db::Database& database() = 0;
    // Closes the database until it is needed again.
    virtual void closeDatabase() = 0;
};

// The data source of the product's database ("odbc dsn=LarkSpica").
inline constexpr const char* kTimeSpaceSource = "LarkSpica";

// The client of this installation, over the data source kTimeSpaceSource.
// The simulator is the only client built here. Throws AttendanceError when
// the data source is not defined.
std::unique_ptr<TimeSpaceClient> openTimeSpace(const db::DataSourceRegistry& sources);

}  // namespace lark::attendance
