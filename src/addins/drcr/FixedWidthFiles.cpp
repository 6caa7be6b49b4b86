#include "addins/drcr/FixedWidthFiles.h"

#include <stdexcept>

namespace lark::drcr {

namespace {

QByteArray ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")).toLatin1(); }

QByteArray crlf(QByteArray record) { return record + "\r\n"; }

QString accountProblem(const Payee& p)
{
    if (p.account.size() != 16 || !allDigits(p.account))
        return QStringLiteral("A/c No.Error: %1 EmpNo: %2").arg(p.account).arg(p.empNo);
    if (!centsField(p.net))
        return QStringLiteral("Net Pay Error: %1 EmpNo: %2").arg(p.net.toString(2)).arg(p.empNo);
    return {};
}

QByteArray payeeName(const Payee& p) { return field(p.name + u' ' + p.surname, 30); }

}  // namespace

QString fixedWidthBase(const Employer& e) { return e.bankCode + e.subscriptionId; }

QString BovFile::jobProblem(const CreditJob& job) const
{
    if (!job.payDate.isValid())
        return QStringLiteral("Give the payment date.");
    return checkEmployer(job.employer);
}

QString BovFile::payeeProblem(const Payee& p) const
{
    if (!allDigits(p.bank.left(2)) || p.bank.left(2).size() != 2)
        return QStringLiteral("Bank Code Error: %1 EmpNo: %2").arg(p.bank.left(2)).arg(p.empNo);
    return accountProblem(p);
}

QByteArray BovFile::detail(const CreditJob& job, const Payee& p, int sequence) const
{
    return crlf(dayDigits(job.payDate) + zeroPadded(sequence, 6) + field(p.bank.left(2), 2, '0', true)
                + field(p.account.left(5), 5) + field(p.account.mid(5, 11), 11) + *centsField(p.net)
                + field(job.text(), 20) + ymd(job.payDate) + "TR #" + zeroPadded(sequence, 6) + payeeName(p)
                + QByteArray(21, '0'));
}

QByteArray BovFile::header(const CreditJob& job, const Totals& totals) const
{
    const std::optional<QByteArray> total = centsField(totals.total);
    if (!total)
        throw std::invalid_argument("The total of the run is too large for the bank's file.");
    const Employer& e = job.employer;
    return crlf(field(e.bankCode, 2, '0', true) + field(e.companyName, 20) + field(e.subscriptionId, 6)
                + field(e.bankCode, 2, '0', true) + field(e.account.left(5), 5, '0', true)
                + field(e.account.mid(5, 11), 11, '0', true) + *total + zeroPadded(totals.count, 6) + "01"
                + ymd(job.payDate) + dayDigits(job.payDate) + "01" + QByteArray(49, '0'));
}

FileJob BovFile::files(const CreditBatch& batch, const CreditJob& job, const QString& folder) const
{
    const QString base = fixedWidthBase(job.employer);
    FileJob out(folder);
    out.addArchive(base + QStringLiteral(".Z01"),
                   {{base + QStringLiteral(".D01"), batch.detail}, {base + QStringLiteral(".H01"), batch.header}},
                   job.archivePassword);
    out.retire(base + QStringLiteral(".D01"));
    out.retire(base + QStringLiteral(".H01"));
    return out;
}

QString HsbcFile::jobProblem(const CreditJob& job) const { return checkEmployer(job.employer); }

QString HsbcFile::payeeProblem(const Payee& p) const { return accountProblem(p); }

QByteArray HsbcFile::detail(const CreditJob&, const Payee& p, int) const
{
    return crlf(field(p.account.left(5), 5) + field(p.account.mid(5, 11), 11) + *centsField(p.net) + payeeName(p));
}

FileJob HsbcFile::files(const CreditBatch& batch, const CreditJob& job, const QString& folder) const
{
    FileJob out(folder);
    out.addFile(job.employer.subscriptionId, batch.header + batch.detail + batch.trailer);
    return out;
}

}  // namespace lark::drcr
