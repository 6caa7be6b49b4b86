#pragma once
// The fixed-width bank files of 2008.
//
// "Bank Of Valletta" and "APS": a detail file (<bank code><sub id>.D01, one
// 128-byte record per employee paid) and a header file (.H01, one 128-byte
// record with the employer's account and the totals), packed into one
// password-protected archive (.Z01, see CreditArchive.h), which is what is
// written: detail and header files of an earlier job under those names go.
// "HSBC": one file named by the subscription ID, one 57-byte record per
// employee, no header and no archive.
//
// Checks: the employer's bank code is 2 digits, his account 16 digits and
// the subscription ID 1 to 6 letters or digits; an employee's bank code
// (the first two characters of his bank) is 2 digits and his account 16
// digits ("A/c No.Error: ..." otherwise), and his net pay fits the 11-digit
// cents field and is not negative ("Net Pay Error: ...").

#include "addins/drcr/BankFile.h"

namespace lark::drcr {

class BovFile : public BankFile {
public:
    QString name() const override { return QStringLiteral("Bank Of Valletta"); }
    QString code() const override { return QStringLiteral("bov"); }
    QString jobProblem(const CreditJob& job) const override;
    QString payeeProblem(const Payee& p) const override;
    QByteArray header(const CreditJob& job, const Totals& totals) const override;
    QByteArray detail(const CreditJob& job, const Payee& p, int sequence) const override;
    QByteArray trailer(const CreditJob&, const Totals&) const override { return {}; }
    FileJob files(const CreditBatch& batch, const CreditJob& job, const QString& folder) const override;
};

// APS takes the Bank Of Valletta records.
class ApsFile : public BovFile {
public:
    QString name() const override { return QStringLiteral("APS"); }
    QString code() const override { return QStringLiteral("aps"); }
};

class HsbcFile : public BankFile {
public:
    QString name() const override { return QStringLiteral("HSBC"); }
    QString code() const override { return QStringLiteral("hsbc"); }
    QString jobProblem(const CreditJob& job) const override;
    QString payeeProblem(const Payee& p) const override;
    QByteArray header(const CreditJob&, const Totals&) const override { return {}; }
    QByteArray detail(const CreditJob& job, const Payee& p, int sequence) const override;
    QByteArray trailer(const CreditJob&, const Totals&) const override { return {}; }
    FileJob files(const CreditBatch& batch, const CreditJob& job, const QString& folder) const override;
};

// The names the Bank Of Valletta and APS files take: <code><sub id> and
// ".D01", ".H01", ".Z01".
QString fixedWidthBase(const Employer& e);

}  // namespace lark::drcr
