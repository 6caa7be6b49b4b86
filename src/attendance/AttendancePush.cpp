/*
 * Sends payroll employees to the attendance product through one TimeSpaceClient, kept in m_client
 * across commands. push and update read the employee with readEmployee and hand it to send, which
 * logs on through loggedOn, registers the badge and makes the add or update call. pushAll scans
 * tblEmp first and then repeats that for each chosen employee. Each command's CloseAfter guard
 * closes the product's database when the command ends. setLogin drops the client, so the next
 * command makes a new one and logs it on.
 */
#include "attendance/AttendancePush.h"

#include <QDebug>

namespace lark::attendance {

// The payroll values with the stored badge; send fills values.badge per call, since add passes the
// padded badge and update the stored one.
struct AttendancePush::Employee {
    TimeSpaceEmployee values;  // badge left empty: set per call
    QString badgeNo;           // BadgeNo as stored
};

namespace {

// Closes the product's database when a command ends, as each command
// leaves it: the connection is opened again when next needed.
class CloseAfter {
public:
    explicit CloseAfter(std::unique_ptr<TimeSpaceClient>& client) : m_client(client) {}
    ~CloseAfter()
    {
        if (m_client)
            m_client->closeDatabase();
    }
    CloseAfter(const CloseAfter&) = delete;
    CloseAfter& operator=(const CloseAfter&) = delete;

private:
    // A reference to the unique_ptr, not to the client, so a client made later in the command (by
    // loggedOn in pushAll, say) is still closed at its end.
    std::unique_ptr<TimeSpaceClient>& m_client;
};

QString employeeText(int empNo, const TimeSpaceEmployee& e)
{
    return QStringLiteral("Employee No. %1 - %2 %3").arg(empNo).arg(e.name, e.surname);
}

}  // namespace

QDate pushAllTerminatedBy() { return QDate(2007, 4, 1); }

bool pushAllTakes(const QDate& dot, const QString& badge)
{
    if (badge.trimmed().isEmpty())
        return false;
    // An invalid date means not terminated and is taken; otherwise the date must be strictly later
    // than the cutoff, so an employee terminated on the cutoff day itself is left out.
    return !dot.isValid() || dot > pushAllTerminatedBy();
}

AttendancePush::AttendancePush(db::Database& pay, TimeSpaceSettings login, ClientFactory connect)
    : m_pay(pay), m_login(std::move(login)), m_connect(std::move(connect))
{
}

AttendancePush::~AttendancePush() = default;

void AttendancePush::setLogin(const TimeSpaceSettings& login)
{
    if (login == m_login)
        return;
    m_login = login;
    // m_connect runs again on the next use, so a new client is made, not only a new log-on.
    m_client.reset();  // the next call logs on with the new values
}

QString AttendancePush::backendName()
{
    if (!m_client)
        m_client = m_connect();
    return m_client->backendName();
}

TimeSpaceClient& AttendancePush::loggedOn()
{
    if (!m_client) {
        m_client = m_connect();
        qInfo("Time & Space: employees are sent through the %s", qUtf8Printable(m_client->backendName()));
    }
    // A refused client stays in m_client, so the next command tries the log-on again.
    if (!m_client->connected()) {
        try {
            m_client->logOn(m_login.appUser, m_login.appPassword);
        } catch (const Error& e) {
            throw NotConnected(QString::fromLatin1(kCannotConnect) + QStringLiteral("\r\r") + e.message());
        }
        // logOn can return without error yet refuse the credentials; the user text then comes
        // without a reason.
        if (!m_client->connected())
            throw NotConnected(QString::fromLatin1(kCannotConnect));
    }
    return *m_client;
}

QString AttendancePush::registerBadge(const QString& badgeNo)
{
    if (!m_client)
        m_client = m_connect();
    const QString badge = paddedBadge(badgeNo.trimmed());
    try {
        db::Database& ts = m_client->database();
        // Inserts only when the padded badge is missing: " 42 " and "000042" both come to the one
        // row "000042".
        if (!ts.scalar(QStringLiteral("select BDGNO from Badges where BDGNO = ?"), {badge}).isValid())
            ts.exec(QStringLiteral("insert into Badges (BDGNO) values (?)"), {badge});
    } catch (const db::DbError& e) {
        throw AttendanceError(QStringLiteral("Error Adding Badge No to Time && Space Database !\r\r") + e.message());
    }
    return badge;
}

std::optional<AttendancePush::Employee> AttendancePush::readEmployee(int empNo)
{
    // Read once per AttendancePush, from the tblCmp row with the lowest CmpId, and reused for
    // every employee.
    if (!m_companyRead) {
        m_companyName = m_pay.scalar(QStringLiteral("select CmpName from tblCmp order by CmpId")).toString();
        m_companyRead = true;
    }
    db::Query q(m_pay, QStringLiteral("select e.EmpNo, e.Name, e.Surname, e.Email, s.Section, d.Department, e.EmpPos, "
                                      "e.DOB, e.Mobile, e.Tel, e.Country, e.Locality, e.address, e.street, e.BadgeNo "
                                      "from tblEmp e left join tblSection s on s.SecId = e.SecId "
                                      "left join tblDep d on d.DepId = e.DepId where e.EmpNo = ?"));
    q.bind(empNo).exec();
    if (!q.next())
        return std::nullopt;
    Employee e;
    TimeSpaceEmployee& v = e.values;
    v.surname = q.text(QStringLiteral("Surname"));
    v.name = q.text(QStringLiteral("Name"));
    v.email = q.text(QStringLiteral("Email"));
    v.section = q.text(QStringLiteral("Section"));
    v.department = q.text(QStringLiteral("Department"));
    v.companyName = m_companyName;
    v.position = q.text(QStringLiteral("EmpPos"));
    v.dateOfBirth = q.date(QStringLiteral("DOB"));
    v.empNo = empNo;
    v.mobile = q.text(QStringLiteral("Mobile"));
    v.telephone = q.text(QStringLiteral("Tel"));
    v.country = q.text(QStringLiteral("Country"));
    v.locality = q.text(QStringLiteral("Locality"));
    // Joined with ", " even when a part is empty: address "A" and an empty street give "A, ".
    v.address = q.text(QStringLiteral("address")) + QStringLiteral(", ") + q.text(QStringLiteral("street"));
    e.badgeNo = q.text(QStringLiteral("BadgeNo")).trimmed();
    return e;
}

void AttendancePush::send(const Employee& e, bool update)
{
    // Logging on comes first, so a refused log-on throws NotConnected before the product's
    // database is written.
    TimeSpaceClient& client = loggedOn();
    const int empNo = e.values.empNo;
    if (e.badgeNo.isEmpty())
        throw AttendanceError(employeeText(empNo, e.values) + QStringLiteral(" has no Badge No. !"));
    // Runs on update too, so an update also registers a missing badge; its errors are not
    // rewrapped by the catch below.
    const QString padded = registerBadge(e.badgeNo);
    TimeSpaceEmployee values = e.values;
    // Example: stored "42" is sent as "000042" on add and as "42" on update.
    values.badge = update ? e.badgeNo : padded;
    const QVariantList arguments = employeeArguments(values, update);
    try {
        if (update)
            client.updateEmployee(arguments);
        else
            client.addEmployee(arguments);
    } catch (const Error& err) {
        throw AttendanceError((update ? QStringLiteral("Error Updating ") : QStringLiteral("Error Adding ")) +
                              employeeText(empNo, values) + QStringLiteral(" to Time && Space Database !\r\r") +
                              err.message());
    }
}

void AttendancePush::push(int empNo)
{
    // Declared first, so the database is closed however the command ends, thrown errors included.
    CloseAfter close(m_client);
    const auto e = readEmployee(empNo);
    if (!e)
        throw AttendanceError(QStringLiteral("Employee No. %1 not found !").arg(empNo));
    send(*e, false);
}

void AttendancePush::update(int empNo)
{
    CloseAfter close(m_client);
    const auto e = readEmployee(empNo);
    if (!e)
        throw AttendanceError(QStringLiteral("Employee No. %1 not found !").arg(empNo));
    send(*e, true);
}

PushAllReport AttendancePush::pushAll(const std::function<void(const QString&)>& failed, const Progress& progress)
{
    CloseAfter close(m_client);
    loggedOn();
    std::vector<int> chosen;
    PushAllReport report;
    {
        // The scan collects the chosen numbers and its query is destroyed before readEmployee runs
        // other queries on the same payroll database.
        db::Query q(m_pay, QStringLiteral("select EmpNo, DOT, BadgeNo from tblEmp order by EmpNo"));
        q.exec();
        while (q.next()) {
            if (pushAllTakes(q.date(QStringLiteral("DOT")), q.text(QStringLiteral("BadgeNo"))))
                chosen.push_back(q.integer(QStringLiteral("EmpNo")));
            else
                ++report.skipped;
        }
    }
    // Example: four rows, one terminated before the cutoff: skipped is 1 and total 3; progress is
    // asked with (0,3), (1,3) and (2,3), and told (3,3) at the end.
    const int total = int(chosen.size());
    for (int done = 0; done < total; ++done) {
        if (progress && !progress(done, total)) {
            report.stopped = true;
            return report;
        }
        const int empNo = chosen[std::size_t(done)];
        try {
            const auto e = readEmployee(empNo);
            // An employee gone since the scan is counted nowhere: neither pushed, skipped nor
            // among the errors.
            if (!e)
                continue;  // deleted meanwhile
            send(*e, false);
            ++report.pushed;
        } catch (const NotConnected&) {
            throw;
        } catch (const Error& err) {
            report.errors << err.message();
            if (failed)
                failed(err.message());
        }
    }
    if (progress)
        progress(total, total);
    return report;
}

}  // namespace lark::attendance
