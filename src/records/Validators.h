#pragma once
// The checks and derived figures of the employee master record, as pure
// functions: the window calls them while the user types and the repository
// calls them again before anything is written, so a row that breaks them
// never reaches the database.

#include "core/Money.h"

#include <QDate>
#include <QString>

#include <optional>

namespace lark::records {

// The highest employee number the payroll accepts (run tables and returns
// hold it in fields sized for it).
inline constexpr int kMaxEmpNo = 31000;

// Identity card number as stored: upper case, with every " ", "(", ")", "[",
// "]", "{", "}", "-", "_", ".", "," removed. "123-456 (m)" -> "123456M".
QString cleanIdCard(const QString& typed);

// The year of birth an identity card number implies: 1900 plus the two
// characters that end one before its last (the digits before the final
// letter), taken from the number without spaces. Characters that are not a
// number, or a number too short to hold two such characters, count as 0
// (year 1900), so such a card never "matches" a modern birth date.
int idCardBirthYear(const QString& idCard);

// True when the year of `dob` differs from idCardBirthYear(idCard): the
// window then warns "Warning! Date of Birth does not match ID Card !".
// An empty date of birth is never a mismatch.
bool birthYearMismatch(const QString& idCard, const QDate& dob);

// Badge (punch card) number as stored: left-padded with "0" to six
// characters; longer numbers are kept whole; an empty number stays empty
// (no badge) rather than becoming "000000", which would be a real badge.
QString padBadge(const QString& typed);

// The employee number as shown: six digits, "000042".
QString formatEmpNo(int empNo);

// Why an employee number cannot be used (empty when it can): numbers run
// from 1 to kMaxEmpNo.
QString empNoProblem(std::optional<int> empNo);

// The termination date may not be earlier than the engagement date (equal
// dates are fine). The message is the window's.
bool terminationBeforeEngagement(const QDate& doe, const QDate& dot);
inline constexpr const char* kInvalidDotsMessage =
    "Date Of Engagement is Greater than Date Of Termination. Please Check !";

// A date field may be edited when it is empty or after the date up to which
// the employee's frequency is finalised (no finalised run: always).
bool dateEditable(const QDate& value, const QDate& finalisedUpTo);
// Leaving a date field in edit mode asks for confirmation when the date lies
// on or before the finalised-up-to date.
bool dateAlreadyProcessed(const QDate& value, const QDate& finalisedUpTo);

// Monthly, weekly and hourly pay from an annual salary: A/12, A/52 and
// A/52/weekly hours, each one exact division rounded half-to-even at four
// places. Weekly hours of 0 (or less) count as 1. Hours are held to four
// decimals.
struct DerivedPay {
    Money monthly;
    Money weekly;
    Money hourly;
};
DerivedPay derivePay(Money annual, double weeklyHours);

// The caption emphasis and enabled boxes the employment type gives:
// part-time types (and any type while "Enforce Tax Rate" is ticked) stress
// "Fixed Tax Rate"; the others stress "FSS Status", "Prev. Emoluments" and
// "Prev. Tax". "Enforce Tax Rate" is open to types other than part-time;
// "Enforce 10% N.I. Rate" only to "Full-Time (Reduced)".
struct TypeEmphasis {
    bool fixedRateStressed = false;  // else the FSS captions are stressed
    bool enforcePttEnabled = true;
    bool enforceNicEnabled = false;
};
TypeEmphasis typeEmphasis(const QString& typeName, bool enforcePtt);

// Frequencies: "Monthly", "Fortnightly", "Weekly", "4-Weekly" <-> "M", "F",
// "W", "K". Unknown input gives an empty result.
QString frequencyCode(const QString& caption);
QString frequencyCaption(const QString& code);

}  // namespace lark::records
