#include "addins/drcr/DirectCredits.h"

#include "core/Cp1252.h"
#include "core/IniFile.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>

namespace lark::drcr {

namespace {

bool lettersAndDigits(const QString& text)
{
    for (const QChar c : text) {
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return false;
    }
    return true;
}

QByteArray digits(qint64 value, int width) { return QByteArray::number(value).rightJustified(width, '0', true); }

QByteArray ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")).toLatin1(); }

QByteArray crlf(QByteArray record) { return record + "\r\n"; }

// The largest amount an 11-digit cents field holds.
const Money kFieldLimit = Money::fromCents(99999999999LL);

}  // namespace

QString formatName(BankFormat f)
{
    switch (f) {
    case BankFormat::BankOfValletta: return QStringLiteral("Bank Of Valletta");
    case BankFormat::Hsbc: return QStringLiteral("HSBC");
    case BankFormat::Aps: return QStringLiteral("APS");
    }
    return {};
}

std::optional<BankFormat> formatFromCode(const QString& code)
{
    const QString c = code.trimmed().toLower();
    if (c == u"bov")
        return BankFormat::BankOfValletta;
    if (c == u"hsbc")
        return BankFormat::Hsbc;
    if (c == u"aps")
        return BankFormat::Aps;
    return std::nullopt;
}

int dayNumber(const QDate& date) { return int(QDate(1900, 1, 1).daysTo(date)); }

QByteArray dayDigits(const QDate& date) { return digits(dayNumber(date) % 10000, 4); }

std::optional<QByteArray> centsField(Money amount)
{
    if (amount.isNegative() || amount > kFieldLimit)
        return std::nullopt;
    return digits(amount.toCents(), 11);
}

QString defaultTransactionText(payroll::Frequency f, int year, int runNo)
{
    return QStringLiteral("Payroll (%1/%2/%3)").arg(payroll::frequencyName(f).left(1)).arg(year).arg(runNo);
}

QByteArray field(const QString& text, int width, char pad, bool padLeft)
{
    QByteArray bytes = Cp1252::encode(text).left(width);
    return padLeft ? bytes.rightJustified(width, pad) : bytes.leftJustified(width, pad);
}

CreditSettings CreditSettings::load(const QString& path)
{
    const IniFile ini(path);
    const QString setup = QStringLiteral("Setup");
    CreditSettings s;
    s.bankCode = ini.readString(setup, QStringLiteral("BankCode"), s.bankCode);
    s.account = ini.readString(setup, QStringLiteral("AcNo"), s.account);
    s.subscriptionId = ini.readString(setup, QStringLiteral("SubID"), s.subscriptionId);
    s.folder = ini.readString(setup, QStringLiteral("FilePath"));
    s.transactionText = ini.readString(setup, QStringLiteral("TransText"));
    return s;
}

bool CreditSettings::save(const QString& path, QString* error) const
{
    IniFile ini(path);
    const QString setup = QStringLiteral("Setup");
    ini.writeString(setup, QStringLiteral("BankCode"), bankCode);
    ini.writeString(setup, QStringLiteral("AcNo"), account);
    ini.writeString(setup, QStringLiteral("SubID"), subscriptionId);
    ini.writeString(setup, QStringLiteral("FilePath"), folder);
    ini.writeString(setup, QStringLiteral("TransText"), transactionText);
    return ini.save(error);
}

QString checkEmployer(const Employer& e)
{
    if (e.bankCode.size() != 2 || !lettersAndDigits(e.bankCode))
        return QStringLiteral("The bank code must be 2 letters or digits.");
    if (e.account.size() != 16)
        return QStringLiteral("The account number must be 16 characters long.");
    if (e.subscriptionId.isEmpty() || e.subscriptionId.size() > 6 || !lettersAndDigits(e.subscriptionId))
        return QStringLiteral("The subscription ID must be 1 to 6 letters or digits.");
    return {};
}

std::vector<Payee> loadPayees(db::Database& db, payroll::Frequency f, int year, int runNo)
{
    db::Query q = db.query(QStringLiteral(
        "select tr.EmpNo as empno, te.Name as name, te.Surname as surname, te.Bank as bank, "
        "te.BankAcNo as bankacno, sum(tr.Amount) as amt "
        "from tblRuns tr left join tblEmp te on te.EmpNo = tr.EmpNo "
        "where tr.RunNo = ? and tr.RunYear = ? and tr.Frq = ? and tr.FieldCode = 'NET' "
        "group by tr.EmpNo, te.Name, te.Surname, te.Bank, te.BankAcNo "
        "order by tr.EmpNo"));
    q.bind(runNo).bind(year).bind(payroll::frequencyCode(f)).exec();
    std::vector<Payee> payees;
    while (q.next()) {
        payees.push_back({q.integer("empno"), q.text("name"), q.text("surname"), q.text("bank"), q.text("bankacno"),
                          q.money("amt")});
    }
    return payees;
}

QString companyName(db::Database& db)
{
    db::Query q = db.query(QStringLiteral("select CmpName from tblCmp"));
    q.exec();
    return q.next() ? q.text("CmpName") : QString();
}

std::vector<int> processedRuns(db::Database& db, payroll::Frequency f, int year)
{
    db::Query q = db.query(QStringLiteral("select RunNo from tblPayrun where FRQ = ? and RYear = ? and Decoy = ? order by RunNo"));
    q.bind(payroll::frequencyCode(f)).bind(year).bind(true).exec();
    std::vector<int> runs;
    while (q.next())
        runs.push_back(q.integer("RunNo"));
    return runs;
}

bool runProcessed(db::Database& db, payroll::Frequency f, int year, int runNo)
{
    db::Query q = db.query(QStringLiteral("select Decoy from tblPayrun where FRQ = ? and RYear = ? and RunNo = ?"));
    q.bind(payroll::frequencyCode(f)).bind(year).bind(runNo).exec();
    return q.next() && q.boolean("Decoy");
}

QStringList CreditBatch::resultLines() const
{
    QStringList lines = errors;
    lines << QString() << QStringLiteral("Number Of Successfull Transactions = %1").arg(count)
          << QStringLiteral("Number Of Errors = %1").arg(errors.size())
          << QStringLiteral("Total VALID Amount = ") + total.toString(2) << QStringLiteral("SCAN Complete.");
    return lines;
}

CreditBatch buildBatch(BankFormat format, const Employer& employer, const std::vector<Payee>& payees,
                       const QDate& payDate, payroll::Frequency f, int year, int runNo)
{
    const QString problem = checkEmployer(employer);
    if (!problem.isEmpty())
        throw std::invalid_argument(problem.toStdString());
    const QString text = employer.transactionText.isEmpty() ? defaultTransactionText(f, year, runNo)
                                                            : employer.transactionText;
    CreditBatch batch;
    batch.format = format;
    for (const Payee& p : payees) {
        if (p.net.isZero() || p.bank.trimmed().isEmpty() || p.account.trimmed().isEmpty())
            continue;
        if (p.account.size() != 16) {
            batch.errors << QStringLiteral("A/c No.Error: %1 EmpNo: %2").arg(p.account).arg(p.empNo);
            continue;
        }
        const std::optional<QByteArray> cents = centsField(p.net);
        if (!cents) {
            batch.errors << QStringLiteral("Net Pay Error: %1 EmpNo: %2").arg(p.net.toString(2)).arg(p.empNo);
            continue;
        }
        const QString payee = p.name + u' ' + p.surname;
        const int seq = batch.count + 1;
        QByteArray r;
        if (format == BankFormat::Hsbc) {
            r = field(p.account.left(5), 5) + field(p.account.mid(5, 11), 11) + *cents + field(payee, 30);
        } else {
            r = dayDigits(payDate) + digits(seq, 6) + field(p.bank.left(2), 2, '0', true)
                + field(p.account.left(5), 5) + field(p.account.mid(5, 11), 11) + *cents + field(text, 20)
                + ymd(payDate) + "TR #" + digits(seq, 6) + field(payee, 30) + QByteArray(21, '0');
        }
        batch.detail += crlf(r);
        batch.count = seq;
        batch.total += p.net;
    }
    if (batch.total > kFieldLimit)
        throw std::invalid_argument("The total of the run is too large for the bank's file.");
    if (format != BankFormat::Hsbc && batch.count > 0) {
        batch.header = crlf(field(employer.bankCode, 2, '0', true) + field(employer.companyName, 20)
                            + field(employer.subscriptionId, 6) + field(employer.bankCode, 2, '0', true)
                            + field(employer.account.left(5), 5, '0', true)
                            + field(employer.account.mid(5, 11), 11, '0', true) + *centsField(batch.total)
                            + digits(batch.count, 6) + "01" + ymd(payDate) + dayDigits(payDate) + "01"
                            + QByteArray(49, '0'));
    }
    return batch;
}

CreditFiles creditFiles(BankFormat format, const QString& folder, const Employer& employer)
{
    const QDir dir(folder);
    if (format == BankFormat::Hsbc)
        return {dir.filePath(employer.subscriptionId), {}, {}};
    const QString base = employer.bankCode + employer.subscriptionId;
    return {dir.filePath(base + QStringLiteral(".D01")), dir.filePath(base + QStringLiteral(".H01")),
            dir.filePath(base + QStringLiteral(".Z01"))};
}

namespace {

bool writeWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

}  // namespace

bool writeBatch(const CreditBatch& batch, const CreditFiles& files, QString* error)
{
    if (!writeWhole(files.detail, batch.detail, error))
        return false;
    if (batch.format == BankFormat::Hsbc)
        return true;
    if (batch.count == 0) {
        QFile::remove(files.header);  // a header of an earlier run would not match this detail file
        return true;
    }
    return writeWhole(files.header, batch.header, error);
}

}  // namespace lark::drcr
