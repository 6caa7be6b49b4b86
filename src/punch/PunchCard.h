#pragma once
// The punch cards of a company (tblPunch) and what they are read and built
// from: the employee, the open run of his frequency, the leave ledger, the
// public holidays and, through the clock link, the clockings of the
// attendance database. Refusals the user must see throw PunchError with the
// message; database faults throw DbError. Every change that must stand or
// fall together (a reset and its fill, a processed card) is one transaction.

#include "core/Errors.h"
#include "database/Database.h"
#include "punch/PunchRules.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace lark::punch {

class PunchError : public Error {
public:
    using Error::Error;
};

struct OpenRun {
    int year = 0;
    int runNo = 0;
    QString frq;
    QDate from, to;
    // "~ Current Run: Type (M) Year 2025 Run No. 3".
    QString titleSuffix() const;
};

struct PunchEmployee {
    int empNo = 0;
    QString name, surname;
    QString frq;
    EmployeeTerms terms;
};

// Where the clock link reads from: the attendance number of a payroll
// employee, and his clockings in date and time order.
class ClockingsSource {
public:
    virtual ~ClockingsSource() = default;
    virtual std::optional<int> attendanceId(int payrollEmpNo) = 0;
    // The clockings of `ref` (EmpId#EmpNo) dated From..To whose description
    // is imported, by date, then time.
    virtual std::vector<Clocking> clockings(const QString& ref, const QDate& from, const QDate& to) = 0;
};

// The clockings database (see attendance/Clockings.h).
class ClockingsDatabase : public ClockingsSource {
public:
    explicit ClockingsDatabase(db::Database& db) : m_db(db) {}
    std::optional<int> attendanceId(int payrollEmpNo) override;
    std::vector<Clocking> clockings(const QString& ref, const QDate& from, const QDate& to) override;

private:
    db::Database& m_db;
};

inline const QString kNotInAttendance = QStringLiteral("Employee not Located in T&&A Database !");
inline const QString kNoRuns = QStringLiteral("No Runs to Process !");

// Each of the four times, when it holds digits, must be a time: the message
// for the first that is not, else empty.
QString invalidTimeMessage(const PunchRow& row);

class PunchCards {
public:
    explicit PunchCards(db::Database& db) : m_db(db) {}
    db::Database& database() { return m_db; }

    std::vector<int> employeeNumbers();
    std::optional<PunchEmployee> employee(int empNo);
    // The first run not finalised of the frequency, by year and number.
    std::optional<OpenRun> openRun(const QString& frq);

    // The card: the employee's rows From..To by date, type and Id.
    std::vector<PunchRow> card(int empNo, const QDate& from, const QDate& to);
    std::optional<PunchRow> row(int id);
    QSet<QDate> holidays(const QDate& from, const QDate& to);
    // Leave taken per day (the negated sum of the ten types of the "APP"
    // ledger rows), days without leave left out.
    QHash<QDate, double> leaveHours(int empNo, const QDate& from, const QDate& to);

    // Create / Re-Set without the clock link: the employee's rows of the
    // period go and the days are filled. Refuses a period over 31 days.
    void reset(int empNo, const QDate& from, const QDate& to, int perDay);
    // The same from the clockings: the attendance employee is looked up
    // first (not found: PunchError, the card untouched), then the rows go,
    // the clockings become rows and the days are filled.
    void resetFromClockings(int empNo, const QDate& from, const QDate& to, int perDay, ClockingsSource& clocks);
    // Adds what filling the days adds to the card as it stands; returns the
    // number of rows added.
    int fillDays(int empNo, const QDate& from, const QDate& to, int perDay);

    // Stores a new row (id 0) or a changed one; invalid times throw
    // PunchError with invalidTimeMessage. A confirmed stored row is left as
    // it is (false).
    bool save(PunchRow& row);
    // Deletes a row, then fills the days of the period again.
    void remove(int id, int empNo, const QDate& from, const QDate& to, int perDay);
    // "Timing", "Away" or "Break"; false (nothing changed) on a confirmed row.
    bool setType(int id, const QString& type);
    void setConfirmed(int id, bool confirmed);
    void confirmAll(int empNo, const QDate& from, const QDate& to);
    // Processes the card From..To and stores the rounded times and hours of
    // every row not confirmed, in one transaction. Returns the card.
    std::vector<PunchRow> process(int empNo, const QDate& from, const QDate& to, const Rounding& r);

    LoggedHours logged(int empNo, const QDate& from, const QDate& to);

private:
    void insertRows(const std::vector<PunchRow>& rows);
    void deletePeriod(int empNo, const QDate& from, const QDate& to);
    db::Database& m_db;
};

// The overtime allocation of an employee for a run (tbleHrs).
struct Allocation {
    int runYear = 0;
    int runNo = 0;
    QString runFrq;
    int empNo = 0;
    double ot1 = 0, ot15 = 0, ot20 = 0, ot30 = 0, otLm = 0;
    double deduct = 0;    // never edited here
    bool taken = false;   // eUpdated: the payroll has taken the hours over
    QDate from, to;       // dFrom, dTo
    QDateTime savedAt;    // TimeS
};

inline const QString kAlreadyTaken =
    QStringLiteral("Data already updated in LARK Payroll !\r\rPlease use LARK to perform any Edits !");

class OvertimeAllocations {
public:
    explicit OvertimeAllocations(db::Database& db) : m_db(db) {}

    std::optional<Allocation> find(int runYear, int runNo, int empNo);
    // The employee's row of the run; a missing row is added at once (not
    // taken, for the period From..To).
    Allocation open(const OpenRun& run, int empNo, const QDate& from, const QDate& to);
    // Saves the five bands with the period From..To and the time of saving,
    // only while the payroll has not taken the hours over. False when nothing
    // was saved. Holds the run's payroll while it saves: db::LockBusy when
    // another clerk is processing, finalising or undoing it.
    bool save(Allocation& a, const QDate& from, const QDate& to);

private:
    db::Database& m_db;
};

// The question asked before editing an allocation made for another period,
// or empty when the periods agree.
QString periodMismatchQuestion(const Allocation& a, const QDate& from, const QDate& to);

}  // namespace lark::punch
