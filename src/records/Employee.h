#pragma once
// The employee master row (tblEmp), its salary history (tblSalaries) and the
// look-ups the employee window offers, behind one repository.
//
// Rights are applied here, not only in the window: with the salary
// restriction the salary, previous emoluments and previous tax are neither
// read nor written and the salary history is not touched; with the
// direct-credit restriction the bank code, account name and account number
// are never written.

#include "core/Money.h"
#include "database/Database.h"
#include "records/RecordError.h"

#include <QDate>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace lark::records {

inline constexpr const char* kFrequencyCodes[] = {"M", "F", "W", "K"};

struct EmployeeRecord {
    std::optional<int> empNo;
    QString idNo, name, surname;
    QString address, street, locality, country, postCode, tel, mobile, email;
    QString sex, status, hName, mSurname, hid, workBookNo;
    QString bank, bankAcName, bankAcNo;  // bankAcNo: an IBAN or the bank's own number of digits
    QString bic;                          // his bank's BIC, for credit transfers
    std::optional<int> depId, secId, typId;
    QString empPos;
    QDate dob, doe, dot;
    Money aSal;  // the salary typed on insert (tblEmp.ASal)
    QString taxStat;
    int taxRate = 0, arrearsTaxRate = 0;
    Money arrearsTaxAmt;
    int weekDays = 0;
    double weekHours = 0;
    bool payBon = false, payNI = false, payTax = false, paySat = false, paySun = false;
    bool isDirector = false, enforcePTT = false, enforceNIC = false;
    bool doNotPayLve = true;  // a new row pays no leave on process unless told
    Money prevEmol, prevTax;
    QString frq;
    Money niRate;
    QString niNo, glac;
    QDate probExp, contractExp, permitExp;
    QString contractRem, empTerms;
    Money defComRate, defOTRate;
    QString badgeNo;
    Money fssExAmt;

    bool operator==(const EmployeeRecord&) const = default;
};

inline constexpr const char* kCivilStatuses[] = {"Single", "Married", "Divorced", "Separated"};

// The first reason the row cannot be saved, in the words the window shows,
// or empty. Checks: employee number (1..31000), ID card, name, surname,
// civil status, N.I. number, frequency and employment type present; the
// engagement date present when inserting; the termination date not before
// the engagement date.
QString employeeProblem(const EmployeeRecord& r, bool inserting);

// Why the bank details cannot be saved (the account is neither a valid IBAN
// nor a number of digits, the BIC is not valid), naming the box; or empty.
QString bankProblem(const EmployeeRecord& r);

// Puts the stored forms on a typed row: the card number cleaned, the badge
// padded, the previous tax rounded to whole units, the account number and
// BIC compact and in capitals.
void normalise(EmployeeRecord& r);

// Copies the basic details of another employee with the same ID card onto a
// new row: names, address and contact, sex and civil status, spouse, work
// book, department, section, position, date of birth, N.I. number and the
// director tick; the bank details too unless the user may not change them.
void copyBasicDetails(EmployeeRecord& into, const EmployeeRecord& from, const AccessRights& rights);

// One row of the salary history. A row without a date or an amount is never
// stored.
struct SalaryRow {
    qint64 id = 0;  // 0: a new row
    QDate eDate;
    std::optional<Money> aSal;
    bool operator==(const SalaryRow&) const = default;
};

struct EmployeeRef {
    int empNo = 0;
    QString name, surname;
    QDate dot;
};

struct LookupRow {
    int id = 0;
    QString text;
};

// "Employee No. 42 is used by Maria Borg !"
QString empNoTakenMessage(const EmployeeRef& owner);

// The statements the employee windows hand to the employee search: the
// master record's find, and the punch-card number window's find.
inline constexpr const char* kEmployeeSearchSelect =
    "Select Name, Surname, EmpNo, DOE, DOT, Tel, Mobile, email, Locality from tblEmp";
inline constexpr const char* kBadgeSearchSelect =
    "Select EmpNo, Name, Surname, DOE, DOT, Tel, Mobile, email, Locality from tblEmp";

// What the reports print of an employee from the master record.
struct EmployeeParticulars {
    int empNo = 0;
    QString name, surname, idNo, email;
    QString address, street, locality, postcode;
    QString niNo;
    QString position;  // EmpPos, the designation; trimmed
    QDate engaged, terminated;  // DOE, DOT (null when not set)
};

class EmployeeRepository {
public:
    explicit EmployeeRepository(db::Database& db) : m_db(db) {}

    // The particulars of every employee, or of the range `firstEmp` to
    // `lastEmp` (either order; -1: all), by number; one query.
    std::map<int, EmployeeParticulars> particulars(int firstEmp = -1, int lastEmp = -1);
    // Every employee's salary in force on `day` (as salaryInForce), for the
    // employees that have one; one query.
    std::map<int, Money> salariesInForce(const QDate& day);

    // The row of `empNo`, or nothing. With the salary restriction ASal,
    // PrevEmol and PrevTax are not read (they stay zero).
    std::optional<EmployeeRecord> load(int empNo, const AccessRights& rights);
    // Just the row's number, names and termination date.
    std::optional<EmployeeRef> ref(int empNo);

    // Another employee holding the number / the card number.
    std::optional<EmployeeRef> empNoOwner(int empNo);
    std::optional<EmployeeRef> idCardOwner(const QString& idNo, int exceptEmpNo);

    // Moving through the employees in number order.
    std::optional<int> first();
    std::optional<int> last();
    std::optional<int> next(int empNo);
    std::optional<int> prior(int empNo);
    int count();
    // Employees whose number, name or surname contains `text` (every one
    // when it is empty), in number order, at most `limit`.
    std::vector<EmployeeRef> find(const QString& text, int limit = 500);

    // Writes a new employee and its first salary row (dated the engagement
    // date, with the typed salary) in one transaction. Normalises and checks
    // the row first (the bank details too, when the user may change them);
    // throws RecordError (nothing written) when it cannot be saved, and when
    // the number is taken.
    void insert(EmployeeRecord r, const AccessRights& rights);

    // Writes an existing employee (found by number) and the salary rows that
    // changed, in one transaction. The frequency is kept as stored: runs are
    // keyed without it, so it is fixed once the employee exists. Throws
    // RecordError when the row or a salary row cannot be saved.
    void update(EmployeeRecord r, const AccessRights& rights, const std::vector<SalaryRow>& salaryChanges = {});

    // Writes the changed salary rows of an existing employee alone, in one
    // transaction. Throws RecordError when a row cannot be saved, the
    // employee is gone or the user may not see salaries.
    void saveSalaries(int empNo, const AccessRights& rights, const std::vector<SalaryRow>& salaryChanges);

    // Stores a badge number (padded) for the employee; throws RecordError
    // when the employee is gone.
    void setBadgeNo(int empNo, const QString& badge);
    // The badge number stored for the employee; empty when none.
    QString badgeNo(int empNo);

    // The salary history, undated rows first, then by date.
    std::vector<SalaryRow> salaryHistory(int empNo);
    // The salary in force on `day`: the latest dated row on or before it, 0
    // when none.
    Money salaryInForce(int empNo, const QDate& day);
    // Removes salary rows without an effective date (left by older
    // versions); returns how many.
    int purgeUndatedSalaries();

    // The date up to which `frq` is finalised: Dateto of the last final run
    // in year and run-number order; null when none.
    QDate finalisedUpTo(const QString& frq);

    std::vector<LookupRow> employmentTypes();  // TypId, Type
    std::vector<LookupRow> sections();         // SecId, Section
    std::vector<LookupRow> departments();      // DepId, Department

private:
    void writeSalaries(int empNo, const std::vector<SalaryRow>& rows);
    db::Database& m_db;
};

}  // namespace lark::records
