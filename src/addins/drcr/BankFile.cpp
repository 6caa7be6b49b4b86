#include "addins/drcr/BankFile.h"

#include "addins/drcr/FixedWidthFiles.h"
#include "addins/drcr/SepaFile.h"

#include <stdexcept>

namespace lark::drcr {

std::optional<PainVersion> painFromCode(const QString& code)
{
    const QString c = code.trimmed().toLower();
    if (c == u"03" || c == u"3" || c == u"pain.001.001.03")
        return PainVersion::V03;
    if (c == u"09" || c == u"9" || c == u"pain.001.001.09")
        return PainVersion::V09;
    return std::nullopt;
}

QString CreditJob::text() const
{
    return employer.transactionText.isEmpty() ? defaultTransactionText(frq, year, runNo) : employer.transactionText;
}

QStringList CreditBatch::resultLines() const
{
    QStringList lines = errors;
    lines << QString() << QStringLiteral("Number Of Successful Transactions = %1").arg(count)
          << QStringLiteral("Number Of Errors = %1").arg(errors.size())
          << QStringLiteral("Total VALID Amount = ") + total.toString(2) << QStringLiteral("SCAN Complete.");
    return lines;
}

bool hasControlCharacters(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

bool BankFile::pays(const Payee& p) const
{
    return !p.net.isZero() && !p.bank.trimmed().isEmpty() && !p.account.trimmed().isEmpty();
}

CreditBatch BankFile::build(const CreditJob& job, const std::vector<Payee>& payees) const
{
    if (const QString problem = jobProblem(job); !problem.isEmpty())
        throw std::invalid_argument(problem.toStdString());
    if (hasControlCharacters(job.text()))
        throw std::invalid_argument("The transaction text holds a line break or a control character.");
    CreditBatch batch;
    batch.format = this;
    for (const Payee& p : payees) {
        if (!pays(p))
            continue;
        if (hasControlCharacters(p.name) || hasControlCharacters(p.surname)) {
            batch.errors << QStringLiteral("Name Error: a line break or control character in the name of EmpNo: %1")
                                .arg(p.empNo);
            continue;
        }
        if (QString problem = payeeProblem(p); !problem.isEmpty()) {
            batch.errors << problem;
            continue;
        }
        batch.detail += detail(job, p, batch.count + 1);
        ++batch.count;
        batch.total += p.net.roundCents();
    }
    const Totals totals{batch.count, batch.total};
    if (batch.count > 0) {
        batch.header = header(job, totals);
        batch.trailer = trailer(job, totals);
    }
    return batch;
}

const std::vector<const BankFile*>& bankFiles()
{
    static const BovFile bov;
    static const HsbcFile hsbc;
    static const ApsFile aps;
    static const SepaFile sepa;
    static const std::vector<const BankFile*> all{&bov, &hsbc, &aps, &sepa};
    return all;
}

const BankFile* bankFileFor(const QString& codeOrName)
{
    const QString c = codeOrName.trimmed();
    for (const BankFile* f : bankFiles())
        if (f->code().compare(c, Qt::CaseInsensitive) == 0 || f->name().compare(c, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

}  // namespace lark::drcr
