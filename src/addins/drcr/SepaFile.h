#pragma once
// The SEPA credit transfer file: an ISO 20022 customer credit transfer
// initiation (pain.001.001.03, the version the Maltese banks take, or
// pain.001.001.09), UTF-8, as the EPC's implementation guidelines restrict it.
//
// One file is one run paid on one requested execution date: one payment
// block (PmtInf) with the SEPA service level, SALA (salary) as its category
// purpose and as each transaction's purpose, the charges shared (SLEV), the
// number of transactions and the control sum (the sum of the amounts) in
// the group header and in the block. Each employee paid is one transaction
// whose end-to-end id names the run and the employee
// ("SAL-M-2026-06-000042"), with his IBAN, his bank's BIC when it is known,
// his name, the amount in euro and the transaction text as the remittance.
//
// Names and texts are folded to the Latin character set of SEPA (letters
// a-z and A-Z, digits, space and / - ? : ( ) . , ' +): accented letters lose
// their accents ("Ħ" -> "H", "ß" -> "ss"), "&" becomes "+", anything else a
// space; then they are cut to the lengths the guidelines allow (70 for a
// name, 140 for the remittance text).
//
// Checks: the company's IBAN (tblCmp.DebtorIBAN) is given and valid, its
// BIC valid when given, the execution date given; an employee is paid when
// his net pay is not 0 and he has an account, and his account must then be
// a valid IBAN ("IBAN Error: ..."), his BIC valid when given, his net pay
// positive and at most 999,999,999.99 euro.

#include "addins/drcr/BankFile.h"

namespace lark::drcr {

class SepaFile : public BankFile {
public:
    QString name() const override { return QStringLiteral("SEPA Credit Transfer"); }
    QString code() const override { return QStringLiteral("sepa"); }
    QString jobProblem(const CreditJob& job) const override;
    bool pays(const Payee& p) const override;
    QString payeeProblem(const Payee& p) const override;
    QByteArray header(const CreditJob& job, const Totals& totals) const override;
    QByteArray detail(const CreditJob& job, const Payee& p, int sequence) const override;
    QByteArray trailer(const CreditJob& job, const Totals& totals) const override;
    FileJob files(const CreditBatch& batch, const CreditJob& job, const QString& folder) const override;
};

// `text` folded to the SEPA character set and cut to `length` characters
// (spaces run together, none at either end).
QString sepaText(const QString& text, int length);

// The XML namespace of a version ("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03").
QString painNamespace(PainVersion v);

// The name of a run's file: "SCT-M2026-06-20260630.xml" (frequency, year,
// run, execution date).
QString sepaFileName(const CreditJob& job);
// The end-to-end id of an employee's transfer in a run: "SAL-M-2026-06-000042".
QString endToEndId(const CreditJob& job, int empNo);

}  // namespace lark::drcr
