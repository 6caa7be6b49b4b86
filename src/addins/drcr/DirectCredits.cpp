#include "addins/drcr/DirectCredits.h"

#include "core/Cp1252.h"
#include "core/IniFile.h"
#include "records/Company.h"

#include <QDir>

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

}  // namespace

bool allDigits(const QString& text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return !text.isEmpty();
}

QByteArray zeroPadded(qint64 value, int width) { return QByteArray::number(value).rightJustified(width, '0', true); }

namespace {

// The largest amount an 11-digit cents field holds.
const Money kFieldLimit = Money::fromCents(99999999999LL);

}  // namespace

int dayNumber(const QDate& date) { return int(QDate(1900, 1, 1).daysTo(date)); }

QByteArray dayDigits(const QDate& date) { return zeroPadded(dayNumber(date) % 10000, 4); }

std::optional<QByteArray> centsField(Money amount)
{
    if (amount.isNegative() || amount > kFieldLimit)
        return std::nullopt;
    return zeroPadded(amount.toCents(), 11);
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
    if (e.bankCode.size() != 2 || !allDigits(e.bankCode))
        return QStringLiteral("The bank code must be 2 digits.");
    if (e.account.size() != 16 || !allDigits(e.account))
        return QStringLiteral("The account number must be 16 digits.");
    if (e.subscriptionId.isEmpty() || e.subscriptionId.size() > 6 || !lettersAndDigits(e.subscriptionId))
        return QStringLiteral("The subscription ID must be 1 to 6 letters or digits.");
    return {};
}

std::vector<Payee> loadPayees(db::Database& db, payroll::Frequency f, int year, int runNo)
{
    db::Query q = db.query(QStringLiteral(
        "select tr.EmpNo as empno, te.Name as name, te.Surname as surname, te.Bank as bank, "
        "te.BankAcNo as bankacno, te.BIC as bic, sum(tr.Amount) as amt "
        "from tblRuns tr left join tblEmp te on te.EmpNo = tr.EmpNo "
        "where tr.RunNo = ? and tr.RunYear = ? and tr.Frq = ? and tr.FieldCode = 'NET' "
        "group by tr.EmpNo, te.Name, te.Surname, te.Bank, te.BankAcNo, te.BIC "
        "order by tr.EmpNo"));
    q.bind(runNo).bind(year).bind(payroll::frequencyCode(f)).exec();
    std::vector<Payee> payees;
    while (q.next()) {
        payees.push_back({q.integer("empno"), q.text("name"), q.text("surname"), q.text("bank"), q.text("bankacno"),
                          q.money("amt"), q.text("bic")});
    }
    return payees;
}

QString companyName(db::Database& db) { return records::CompanyRepository(db).load().cmpName; }

void readCompany(db::Database& db, Employer& e)
{
    const records::CompanyRecord c = records::CompanyRepository(db).load();
    e.companyName = c.cmpName;
    e.debtorName = c.debtorName;
    e.debtorIban = c.debtorIban;
    e.debtorBic = c.debtorBic;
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

}  // namespace lark::drcr
