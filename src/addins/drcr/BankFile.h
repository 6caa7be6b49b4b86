#pragma once
// One bank file format: what it checks, and the header, detail and trailer
// it writes for a run's net pays. The formats are listed once, in
// bankFiles(): a new bank's format is one new class and one line there.
//
// Building a batch (BankFile::build) writes nothing. It takes the run's
// employees in employee-number order; one whose net pay is 0, or who is not
// paid by this file (no bank or account), is left out silently; one who
// cannot be paid in this format becomes an error line naming him (a line
// break or control character in his name, an account or bank code of the
// wrong form, a negative net pay); the others become detail records,
// numbered 1, 2, ... Whole or absent: a batch with any error line, or with
// no record, is never written (see writableJob()).
//
// Usage:
//   const BankFile* f = bankFileFor("sepa");
//   CreditBatch batch = f->build(job, loadPayees(db, frq, year, run));
//   if (batch.errors.isEmpty() && batch.count > 0) {
//       FileJob files = f->files(batch, job, folder);
//       files.commit(&error);
//   }

#include "addins/drcr/DirectCredits.h"
#include "addins/drcr/FileJob.h"

#include <QDateTime>

#include <vector>

namespace lark::drcr {

class BankFile;

// The two versions of the ISO 20022 credit transfer initiation a SEPA file
// may be written in; 03 is the one the Maltese banks take.
enum class PainVersion { V03, V09 };
// "03" / "09" (also "pain.001.001.03" ...); nullopt for anything else.
std::optional<PainVersion> painFromCode(const QString& code);

// Everything a file needs besides the employees.
struct CreditJob {
    Employer employer;
    QDate payDate;  // the payment date; for a SEPA file the requested execution date
    payroll::Frequency frq = payroll::Frequency::Monthly;
    int year = 0;
    int runNo = 0;
    PainVersion pain = PainVersion::V03;
    QDateTime created;        // when the file is made (the SEPA creation time and message id)
    QString archivePassword;  // Bank Of Valletta and APS: the archive's password

    // The transaction text: the employer's, or the run's default.
    QString text() const;
};

struct Totals {
    int count = 0;
    Money total;
};

// The records of one run for one format, before anything is written.
struct CreditBatch {
    const BankFile* format = nullptr;
    QByteArray header;   // may be empty
    QByteArray detail;   // the detail records, in order
    QByteArray trailer;  // may be empty
    QStringList errors;  // one line per employee refused
    int count = 0;       // records made
    Money total;         // their net pays

    // The results window's lines: the error lines, an empty line, the
    // counts, the total and "SCAN Complete.".
    QStringList resultLines() const;
    // True when the batch may be written: no error line and a record.
    bool writable() const { return errors.isEmpty() && count > 0; }
};

class BankFile {
public:
    virtual ~BankFile() = default;

    // The name the window lists ("Bank Of Valletta") and the code larkctl
    // takes ("bov").
    virtual QString name() const = 0;
    virtual QString code() const = 0;

    // Why the job cannot go into this format (the employer's values, the
    // date); empty when it can.
    virtual QString jobProblem(const CreditJob& job) const = 0;
    // Whether the employee is paid by a file of this format at all.
    virtual bool pays(const Payee& p) const;
    // The error line for an employee this format cannot pay; empty when it can.
    virtual QString payeeProblem(const Payee& p) const = 0;

    virtual QByteArray header(const CreditJob& job, const Totals& totals) const = 0;
    virtual QByteArray detail(const CreditJob& job, const Payee& p, int sequence) const = 0;
    virtual QByteArray trailer(const CreditJob& job, const Totals& totals) const = 0;

    // The files a writable batch becomes in `folder`.
    virtual FileJob files(const CreditBatch& batch, const CreditJob& job, const QString& folder) const = 0;

    // Builds the batch (see above). Throws std::invalid_argument with the
    // message when jobProblem() refuses the job, the transaction text holds
    // a line break or control character, or a total outgrows the format.
    CreditBatch build(const CreditJob& job, const std::vector<Payee>& payees) const;
};

// The formats in the order the window lists them.
const std::vector<const BankFile*>& bankFiles();
// The format of a code ("bov", "aps", "hsbc", "sepa"; any case) or a name;
// nullptr for anything else.
const BankFile* bankFileFor(const QString& codeOrName);

// True when `text` holds a line break or another control character (C0,
// DEL, C1, or the Unicode line and paragraph separators).
bool hasControlCharacters(const QString& text);

}  // namespace lark::drcr
