#pragma once
// Bank direct credits: the net pay of a processed run written as the
// fixed-width files a bank takes in.
//
// "Bank Of Valletta" and "APS" take a detail file (<bank code><sub id>.D01,
// one 128-byte record per employee paid) and a header file (.H01, one
// 128-byte record with the employer's account and the totals), packed into
// a password-protected archive (.Z01, see CreditArchive.h). "HSBC" takes
// one file named by the subscription ID, one 57-byte record per employee.
// Every record is Windows-1252 and ends with CR LF; each field is cut or
// padded to its width in bytes, so a record is always its exact length.
//
// An employee is paid when his net pay is not nothing and both his bank and
// his account number are set; one whose account is not 16 characters or
// whose net pay is negative becomes an error line instead, and the others'
// sequence numbers stay consecutive.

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

enum class BankFormat { BankOfValletta, Hsbc, Aps };

// "Bank Of Valletta", "HSBC", "APS" (the order of the dialog's list).
QString formatName(BankFormat f);
// "bov", "hsbc", "aps" (any case); nullopt for anything else.
std::optional<BankFormat> formatFromCode(const QString& code);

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
    QString bankCode;         // 2 letters or digits
    QString account;          // 16 characters
    QString subscriptionId;   // 1 to 6 letters or digits
    QString companyName;      // tblCmp.CmpName
    QString transactionText;  // empty: the run's default text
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

// Why the employer's values cannot go into a file; empty when they can.
QString checkEmployer(const Employer& e);

// One employee of the run with his summed net pay.
struct Payee {
    int empNo = 0;
    QString name;
    QString surname;
    QString bank;     // tblEmp.Bank; its first two characters are the bank code
    QString account;  // tblEmp.BankAcNo
    Money net;
};

// The run's employees with a "NET" line, by employee number.
std::vector<Payee> loadPayees(db::Database& db, payroll::Frequency f, int year, int runNo);
// tblCmp.CmpName.
QString companyName(db::Database& db);
// The processed runs of the year and frequency, in run-number order.
std::vector<int> processedRuns(db::Database& db, payroll::Frequency f, int year);
// True when the run exists and has been processed.
bool runProcessed(db::Database& db, payroll::Frequency f, int year, int runNo);

// The records of one run for one bank, before anything is written.
struct CreditBatch {
    BankFormat format = BankFormat::BankOfValletta;
    QByteArray detail;             // the detail (or HSBC) records
    QByteArray header;             // Bank Of Valletta / APS, when any record was made
    QStringList errors;            // one line per employee refused
    int count = 0;                 // records made
    Money total;                   // their net pays

    // The results window's lines: the error lines, an empty line, the
    // counts, the total and "SCAN Complete.".
    QStringList resultLines() const;
};

// Builds the records; throws std::invalid_argument when checkEmployer()
// refuses `employer` or the total outgrows its field.
CreditBatch buildBatch(BankFormat format, const Employer& employer, const std::vector<Payee>& payees,
                       const QDate& payDate, payroll::Frequency f, int year, int runNo);

// The files a batch is written to in `folder`.
struct CreditFiles {
    QString detail;   // <code><sub id>.D01, or the HSBC file <sub id>
    QString header;   // .H01 (empty for HSBC)
    QString archive;  // .Z01 (empty for HSBC)
};
CreditFiles creditFiles(BankFormat format, const QString& folder, const Employer& employer);

// Writes the batch's files, each replaced whole (QSaveFile); the header only
// when the batch has a record. False with the reason in *error.
bool writeBatch(const CreditBatch& batch, const CreditFiles& files, QString* error);

// What the direct-credits window says when no bank is chosen, and when the
// run paid nobody by credit transfer.
inline const QString kChooseBank = QStringLiteral("Select Bank !");
inline const QString kNothingProcessed = QStringLiteral("No Transactions where processed !");

}  // namespace lark::drcr
