#include "addins/drcr/SepaFile.h"

#include "core/BankAccount.h"

#include <QXmlStreamWriter>

namespace lark::drcr {

namespace {

// The largest amount one SEPA transfer may carry.
const Money kLargestTransfer = Money::fromCents(99999999999LL);

constexpr int kNameLength = 70;
constexpr int kRemittanceLength = 140;

bool inSepaSet(char16_t u)
{
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u' ' || u == u'/'
           || u == u'-' || u == u'?' || u == u':' || u == u'(' || u == u')' || u == u'.' || u == u',' || u == u'\''
           || u == u'+';
}

// Letters that do not fall apart into a base letter and an accent.
const char* spelledOut(char16_t u)
{
    switch (u) {
    case u'ß': return "ss";
    case u'Æ': return "AE";
    case u'æ': return "ae";
    case u'Œ': return "OE";
    case u'œ': return "oe";
    case u'Ø': return "O";
    case u'ø': return "o";
    case u'Ł': return "L";
    case u'ł': return "l";
    case u'Đ': return "D";
    case u'đ': return "d";
    case u'Ħ': return "H";
    case u'ħ': return "h";
    case u'Þ': return "TH";
    case u'þ': return "th";
    case u'ı': return "i";
    case u'&': return "+";
    default: return nullptr;
    }
}

QString companyDebtorName(const Employer& e) { return e.debtorName.isEmpty() ? e.companyName : e.debtorName; }

QString runPart(const CreditJob& job)
{
    return QStringLiteral("%1-%2-%3")
        .arg(payroll::frequencyCode(job.frq))
        .arg(job.year)
        .arg(job.runNo, 2, 10, QLatin1Char('0'));
}

void writeAgent(QXmlStreamWriter& w, PainVersion v, const QString& bic)
{
    w.writeStartElement(QStringLiteral("FinInstnId"));
    if (!bic.isEmpty()) {
        w.writeTextElement(v == PainVersion::V03 ? QStringLiteral("BIC") : QStringLiteral("BICFI"), bic);
    } else {
        w.writeStartElement(QStringLiteral("Othr"));
        w.writeTextElement(QStringLiteral("Id"), QStringLiteral("NOTPROVIDED"));
        w.writeEndElement();
    }
    w.writeEndElement();
}

void writeIban(QXmlStreamWriter& w, const QString& element, const QString& iban)
{
    w.writeStartElement(element);
    w.writeStartElement(QStringLiteral("Id"));
    w.writeTextElement(QStringLiteral("IBAN"), iban);
    w.writeEndElement();
    w.writeEndElement();
}

void writeCode(QXmlStreamWriter& w, const QString& element, const QString& code)
{
    w.writeStartElement(element);
    w.writeTextElement(QStringLiteral("Cd"), code);
    w.writeEndElement();
}

}  // namespace

QString sepaText(const QString& text, int length)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (inSepaSet(u)) {
            out += c;
        } else if (const char* s = spelledOut(u)) {
            out += QLatin1String(s);
        } else {
            const QString parts = QString(c).normalized(QString::NormalizationForm_D);
            out += !parts.isEmpty() && inSepaSet(parts.at(0).unicode()) ? parts.at(0) : QChar(u' ');
        }
    }
    out = out.simplified();
    if (out.size() > length)
        out = out.left(length).trimmed();
    return out;
}

QString painNamespace(PainVersion v)
{
    return v == PainVersion::V03 ? QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.001.03")
                                 : QStringLiteral("urn:iso:std:iso:20022:tech:xsd:pain.001.001.09");
}

QString sepaFileName(const CreditJob& job)
{
    return QStringLiteral("SCT-%1%2-%3-%4.xml")
        .arg(payroll::frequencyCode(job.frq))
        .arg(job.year)
        .arg(job.runNo, 2, 10, QLatin1Char('0'))
        .arg(job.payDate.toString(QStringLiteral("yyyyMMdd")));
}

QString endToEndId(const CreditJob& job, int empNo)
{
    return QStringLiteral("SAL-%1-%2").arg(runPart(job)).arg(empNo, 6, 10, QLatin1Char('0'));
}

QString SepaFile::jobProblem(const CreditJob& job) const
{
    if (!job.payDate.isValid())
        return QStringLiteral("Give the execution date.");
    const Employer& e = job.employer;
    if (bank::compact(e.debtorIban).isEmpty())
        return QStringLiteral("The company has no IBAN to pay from: give it in Company Details (Credit Transfers).");
    if (QString p = bank::ibanProblem(QStringLiteral("Company IBAN"), e.debtorIban); !p.isEmpty())
        return p;
    if (QString p = bank::bicProblem(QStringLiteral("Company BIC"), e.debtorBic); !p.isEmpty())
        return p;
    if (sepaText(job.text(), kRemittanceLength).isEmpty())
        return QStringLiteral("The transaction text has nothing the bank can read.");
    if (hasControlCharacters(companyDebtorName(e)))
        return QStringLiteral("The company's account holder holds a line break or a control character.");
    if (sepaText(companyDebtorName(e), kNameLength).isEmpty())
        return QStringLiteral("The company has no name the bank can read: give the Account Holder in Company Details "
                              "(Credit Transfers).");
    return {};
}

bool SepaFile::pays(const Payee& p) const { return !p.net.isZero() && !p.account.trimmed().isEmpty(); }

QString SepaFile::payeeProblem(const Payee& p) const
{
    if (const QString fault = bank::ibanFault(bank::compact(p.account)); !fault.isEmpty())
        return QStringLiteral("IBAN Error: %1 EmpNo: %2 (%3)").arg(p.account).arg(p.empNo).arg(fault);
    if (!p.bic.trimmed().isEmpty()) {
        if (const QString fault = bank::bicFault(bank::compact(p.bic)); !fault.isEmpty())
            return QStringLiteral("BIC Error: %1 EmpNo: %2 (%3)").arg(p.bic).arg(p.empNo).arg(fault);
    }
    if (p.net.isNegative() || p.net.roundCents().isZero() || p.net > kLargestTransfer)
        return QStringLiteral("Net Pay Error: %1 EmpNo: %2").arg(p.net.toString(2)).arg(p.empNo);
    if (sepaText(p.name + u' ' + p.surname, kNameLength).isEmpty())
        return QStringLiteral("Name Error: no name the bank can read for EmpNo: %1").arg(p.empNo);
    return {};
}

QByteArray SepaFile::header(const CreditJob& job, const Totals& totals) const
{
    const Employer& e = job.employer;
    const QString count = QString::number(totals.count);
    const QString sum = totals.total.toString(2);
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Document"));
    w.writeDefaultNamespace(painNamespace(job.pain));
    w.writeStartElement(QStringLiteral("CstmrCdtTrfInitn"));

    w.writeStartElement(QStringLiteral("GrpHdr"));
    w.writeTextElement(QStringLiteral("MsgId"), QStringLiteral("LARK%1-%2")
                                                    .arg(job.created.toString(QStringLiteral("yyyyMMddHHmmss")),
                                                         runPart(job)));
    w.writeTextElement(QStringLiteral("CreDtTm"), job.created.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    w.writeTextElement(QStringLiteral("NbOfTxs"), count);
    w.writeTextElement(QStringLiteral("CtrlSum"), sum);
    w.writeStartElement(QStringLiteral("InitgPty"));
    w.writeTextElement(QStringLiteral("Nm"), sepaText(companyDebtorName(e), kNameLength));
    w.writeEndElement();
    w.writeEndElement();  // GrpHdr

    w.writeStartElement(QStringLiteral("PmtInf"));
    w.writeTextElement(QStringLiteral("PmtInfId"),
                       QStringLiteral("SAL-%1-%2").arg(runPart(job), job.payDate.toString(QStringLiteral("yyyyMMdd"))));
    w.writeTextElement(QStringLiteral("PmtMtd"), QStringLiteral("TRF"));
    w.writeTextElement(QStringLiteral("NbOfTxs"), count);
    w.writeTextElement(QStringLiteral("CtrlSum"), sum);
    w.writeStartElement(QStringLiteral("PmtTpInf"));
    writeCode(w, QStringLiteral("SvcLvl"), QStringLiteral("SEPA"));
    writeCode(w, QStringLiteral("CtgyPurp"), QStringLiteral("SALA"));
    w.writeEndElement();
    const QString date = job.payDate.toString(QStringLiteral("yyyy-MM-dd"));
    if (job.pain == PainVersion::V03) {
        w.writeTextElement(QStringLiteral("ReqdExctnDt"), date);
    } else {
        w.writeStartElement(QStringLiteral("ReqdExctnDt"));
        w.writeTextElement(QStringLiteral("Dt"), date);
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("Dbtr"));
    w.writeTextElement(QStringLiteral("Nm"), sepaText(companyDebtorName(e), kNameLength));
    w.writeEndElement();
    writeIban(w, QStringLiteral("DbtrAcct"), bank::compact(e.debtorIban));
    w.writeStartElement(QStringLiteral("DbtrAgt"));
    writeAgent(w, job.pain, bank::compact(e.debtorBic));
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
    return out;
}

QByteArray SepaFile::detail(const CreditJob& job, const Payee& p, int) const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartElement(QStringLiteral("CdtTrfTxInf"));
    w.writeStartElement(QStringLiteral("PmtId"));
    w.writeTextElement(QStringLiteral("EndToEndId"), endToEndId(job, p.empNo));
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("Amt"));
    w.writeStartElement(QStringLiteral("InstdAmt"));
    w.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
    w.writeCharacters(p.net.roundCents().toString(2));
    w.writeEndElement();
    w.writeEndElement();
    if (const QString bic = bank::compact(p.bic); !bic.isEmpty()) {
        w.writeStartElement(QStringLiteral("CdtrAgt"));
        writeAgent(w, job.pain, bic);
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("Cdtr"));
    w.writeTextElement(QStringLiteral("Nm"), sepaText(p.name + u' ' + p.surname, kNameLength));
    w.writeEndElement();
    writeIban(w, QStringLiteral("CdtrAcct"), bank::compact(p.account));
    writeCode(w, QStringLiteral("Purp"), QStringLiteral("SALA"));
    w.writeStartElement(QStringLiteral("RmtInf"));
    w.writeTextElement(QStringLiteral("Ustrd"), sepaText(job.text(), kRemittanceLength));
    w.writeEndElement();
    w.writeEndElement();  // CdtTrfTxInf
    return out;
}

QByteArray SepaFile::trailer(const CreditJob&, const Totals&) const
{
    return QByteArrayLiteral("\n</PmtInf>\n</CstmrCdtTrfInitn>\n</Document>\n");
}

FileJob SepaFile::files(const CreditBatch& batch, const CreditJob& job, const QString& folder) const
{
    FileJob out(folder);
    out.addFile(sepaFileName(job), batch.header + batch.detail + batch.trailer);
    return out;
}

}  // namespace lark::drcr
