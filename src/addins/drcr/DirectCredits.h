#pragma once
// Bank direct credits: the net pay of a processed run written as a file
// the employer's bank takes in. The formats themselves are in BankFile.h
// (one class each); this header holds what they share: the run's employees
// and their net pay, the employer's values and drs.ini, and the fixed-width
// fields of the older formats.
//
// The fixed-width formats ("Bank Of Valletta", "APS", "HSBC") are
// Windows-1252 records ending with CR LF, each field cut or padded to its
// width in bytes, so a record is always its exact length.

#include "core/Money.h"
#include "database/Database.h"
#include "payroll/Frequency.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace lark::drcr {

// True when `text` is one or more of the digits 0-9.
bool allDigits(const QString& text);
// `value` zero-padded on the left to `width` digits.
QByteArray zeroPadded(qint64 value, int width);

// Days from 1 January 1900 (day 0) to `date`.
int dayNumber(const QDate& date);
// The day number's last four digits, as the records carry it.
QByteArray dayDigits(const QDate& date);
// `amount` in cents, zero-padded on the left to 11 digits; nullopt for a
// negative amount or one too large for the field.
std::optional<QByteArray> centsField(Money amount);
// "Payroll (M/2008/12)": the default transaction text of a run.
QString defaultTransactionText(payroll::Frequency f, int year, int runNo);

// `text` in Windows-1252, cut to `width` bytes and padded with `pad` on the
// right (or on the left with `padLeft`).
QByteArray field(const QString& text, int width, char pad = ' ', bool padLeft = false);

// What the employer gives the bank (the dialog's boxes, drs.ini).
struct Employer {
    QString bankCode;         // 2 digits (the fixed-width formats)
    QString account;          // 16 digits (the fixed-width formats)
    QString subscriptionId;   // 1 to 6 letters or digits (the fixed-width formats)
    QString companyName;      // tblCmp.CmpName
    QString transactionText;  // empty: the run's default text
    // The account a SEPA credit transfer is paid from (tblCmp DebtorName,
    // DebtorIBAN, DebtorBIC); an empty name means the company's name.
    QString debtorName;
    QString debtorIban;
    QString debtorBic;
};

// drs.ini's [Setup] values: BankCode, AcNo, SubID, FilePath and TransText
// (the transaction text last typed; empty for the run's default). The
// archive password is not among them: it lives in the secret store.
struct CreditSettings {
    QString bankCode = QStringLiteral("00");
    QString account = QStringLiteral("0000000000000000");
    QString subscriptionId = QStringLiteral("XXX000");
    QString folder;
    QString transactionText;

    static CreditSettings load(const QString& path);
    bool save(const QString& path, QString* error = nullptr) const;
};

// Why the employer's values cannot go into a fixed-width file; empty when
// they can.
QString checkEmployer(const Employer& e);
// The employer's values of the company row: its name and the account credit
// transfers are paid from.
void readCompany(db::Database& db, Employer& e);

// One employee of the run with his summed net pay.
struct Payee {
    int empNo = 0;
    QString name;
    QString surname;
    QString bank;     // tblEmp.Bank; its first two characters are the bank code
    QString account;  // tblEmp.BankAcNo: an IBAN, or the bank's own number
    Money net;
    QString bic;      // tblEmp.BIC; may be empty
};

// The run's employees with a "NET" line, by employee number.
std::vector<Payee> loadPayees(db::Database& db, payroll::Frequency f, int year, int runNo);
// tblCmp.CmpName.
QString companyName(db::Database& db);
// The processed runs of the year and frequency, in run-number order.
std::vector<int> processedRuns(db::Database& db, payroll::Frequency f, int year);
// True when the run exists and has been processed.
bool runProcessed(db::Database& db, payroll::Frequency f, int year, int runNo);

// What the direct-credits window says when no bank is chosen, and when the
// run paid nobody by credit transfer.
inline const QString kChooseBank = QStringLiteral("Select Bank !");
inline const QString kNothingProcessed = QStringLiteral("No Transactions were processed !");
// ... and when an employee could not be paid (nothing is written then).
inline const QString kSomeErrors = QStringLiteral("Some errors have been encountered. Please Check !");

}  // namespace lark::drcr
