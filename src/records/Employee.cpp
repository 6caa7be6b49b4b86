#include "records/Employee.h"

#include "records/Validators.h"

#include "core/BankAccount.h"

#include <algorithm>

#include <QVariant>

namespace lark::records {
namespace {

QVariant text(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
QVariant date(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }
QVariant optInt(const std::optional<int>& v) { return v ? QVariant(*v) : QVariant(); }
QVariant money(Money m) { return db::moneyValue(m); }

std::optional<int> readOptInt(const db::Query& q, const QString& column)
{
    const QVariant v = q.value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

// The columns every save writes, with their values; the salary and bank
// columns are added by the caller as the rights allow.
void baseColumns(const EmployeeRecord& r, QStringList& cols, QVariantList& vals)
{
    auto add = [&](const char* c, const QVariant& v) {
        cols << QLatin1String(c);
        vals << v;
    };
    add("IDno", text(r.idNo));
    add("Name", text(r.name));
    add("Surname", text(r.surname));
    add("address", text(r.address));
    add("street", text(r.street));
    add("Locality", text(r.locality));
    add("Country", text(r.country));
    add("PostCode", text(r.postCode));
    add("Tel", text(r.tel));
    add("Mobile", text(r.mobile));
    add("Email", text(r.email));
    add("Sex", text(r.sex));
    add("Status", text(r.status));
    add("HName", text(r.hName));
    add("MSurname", text(r.mSurname));
    add("HID", text(r.hid));
    add("WorkBookNo", text(r.workBookNo));
    add("DepId", optInt(r.depId));
    add("SecId", optInt(r.secId));
    add("EmpPos", text(r.empPos));
    add("DOB", date(r.dob));
    add("DOE", date(r.doe));
    add("DOT", date(r.dot));
    add("TaxStat", text(r.taxStat));
    add("TypId", optInt(r.typId));
    add("TaxRate", r.taxRate);
    add("ArrearsTaxRate", r.arrearsTaxRate);
    add("ArrearsTaxAmt", money(r.arrearsTaxAmt));
    add("WeekDays", r.weekDays);
    add("weekhours", r.weekHours);
    add("PayBon", r.payBon);
    add("PayNI", r.payNI);
    add("PayTax", r.payTax);
    add("PaySat", r.paySat);
    add("PaySun", r.paySun);
    add("IsDirector", r.isDirector);
    add("EnforcePTT", r.enforcePTT);
    add("EnforceNIC", r.enforceNIC);
    add("DONotPayLve", r.doNotPayLve);
    add("NiRate", money(r.niRate));
    add("NINo", text(r.niNo));
    add("Glac", text(r.glac));
    add("ProbExp", date(r.probExp));
    add("ContractExp", date(r.contractExp));
    add("PermitExp", date(r.permitExp));
    add("ContractRem", text(r.contractRem));
    add("EmpTerms", text(r.empTerms));
    add("defComRate", money(r.defComRate));
    add("defOTRate", money(r.defOTRate));
    add("BadgeNo", text(r.badgeNo));
    add("FSSEXAMT", money(r.fssExAmt));
}

EmployeeRef readRef(const db::Query& q)
{
    return {q.integer(QStringLiteral("EmpNo")), q.text(QStringLiteral("Name")), q.text(QStringLiteral("Surname")),
            q.date(QStringLiteral("DOT"))};
}

}  // namespace

QString empNoTakenMessage(const EmployeeRef& owner)
{
    return QStringLiteral("Employee No. %1 is used by %2 %3 !").arg(owner.empNo).arg(owner.name, owner.surname);
}

QString employeeProblem(const EmployeeRecord& r, bool inserting)
{
    if (QString p = empNoProblem(r.empNo); !p.isEmpty())
        return p;
    auto required = [](const QString& v, const char* caption) {
        return v.trimmed().isEmpty() ? QStringLiteral("Field '%1' must have a value.").arg(QLatin1String(caption))
                                     : QString();
    };
    for (const QString& p : {required(cleanIdCard(r.idNo), "ID Card No."), required(r.name, "Name"),
                             required(r.surname, "Surname"), required(r.status, "Civil Status"),
                             required(r.niNo, "N.I No.")})
        if (!p.isEmpty())
            return p;
    if (frequencyCaption(r.frq).isEmpty())
        return QStringLiteral("Field 'Payroll Frequency' must have a value.");
    if (!r.typId)
        return QStringLiteral("Field 'Employment Type' must have a value.");
    if (inserting && !r.doe.isValid())
        return QStringLiteral("Field 'Engagement Date' must have a value.");
    if (terminationBeforeEngagement(r.doe, r.dot))
        return QLatin1String(kInvalidDotsMessage);
    return {};
}

QString bankProblem(const EmployeeRecord& r)
{
    if (QString p = bank::accountProblem(QStringLiteral("Bank Account No."), r.bankAcNo); !p.isEmpty())
        return p;
    return bank::bicProblem(QStringLiteral("BIC"), r.bic);
}

void normalise(EmployeeRecord& r)
{
    r.bankAcNo = bank::compact(r.bankAcNo);
    r.bic = bank::compact(r.bic);
    r.idNo = cleanIdCard(r.idNo);
    r.badgeNo = padBadge(r.badgeNo);
    r.prevTax = r.prevTax.roundUnits();
    r.frq = r.frq.toUpper();
}

std::optional<EmployeeRecord> EmployeeRepository::load(int empNo, const AccessRights& rights)
{
    db::Query q = m_db.query(QStringLiteral("select * from tblEmp where EmpNo = ?"));
    q.bind(empNo).exec();
    if (!q.next())
        return std::nullopt;
    EmployeeRecord r;
    auto t = [&](const char* c) { return q.text(QLatin1String(c)); };
    auto d = [&](const char* c) { return q.date(QLatin1String(c)); };
    auto b = [&](const char* c) { return q.boolean(QLatin1String(c)); };
    auto m = [&](const char* c) { return q.money(QLatin1String(c)); };
    r.empNo = q.integer(QStringLiteral("EmpNo"));
    r.idNo = t("IDno");
    r.name = t("Name");
    r.surname = t("Surname");
    r.address = t("address");
    r.street = t("street");
    r.locality = t("Locality");
    r.country = t("Country");
    r.postCode = t("PostCode");
    r.tel = t("Tel");
    r.mobile = t("Mobile");
    r.email = t("Email");
    r.sex = t("Sex");
    r.status = t("Status");
    r.hName = t("HName");
    r.mSurname = t("MSurname");
    r.hid = t("HID");
    r.workBookNo = t("WorkBookNo");
    r.bank = t("Bank");
    r.bankAcName = t("BankAcName");
    r.bankAcNo = t("BankAcNo");
    r.bic = t("BIC");
    r.depId = readOptInt(q, QStringLiteral("DepId"));
    r.secId = readOptInt(q, QStringLiteral("SecId"));
    r.typId = readOptInt(q, QStringLiteral("TypId"));
    r.empPos = t("EmpPos");
    r.dob = d("DOB");
    r.doe = d("DOE");
    r.dot = d("DOT");
    r.taxStat = t("TaxStat");
    r.taxRate = q.integer(QStringLiteral("TaxRate"));
    r.arrearsTaxRate = q.integer(QStringLiteral("ArrearsTaxRate"));
    r.arrearsTaxAmt = m("ArrearsTaxAmt");
    r.weekDays = q.integer(QStringLiteral("WeekDays"));
    r.weekHours = q.real(QStringLiteral("weekhours"));
    r.payBon = b("PayBon");
    r.payNI = b("PayNI");
    r.payTax = b("PayTax");
    r.paySat = b("PaySat");
    r.paySun = b("PaySun");
    r.isDirector = b("IsDirector");
    r.enforcePTT = b("EnforcePTT");
    r.enforceNIC = b("EnforceNIC");
    r.doNotPayLve = b("DONotPayLve");
    if (!rights.salaryRestricted) {
        r.aSal = m("ASal");
        r.prevEmol = m("PrevEmol");
        r.prevTax = m("PrevTax");
    }
    r.frq = t("FRQ");
    r.niRate = m("NiRate");
    r.niNo = t("NINo");
    r.glac = t("Glac");
    r.probExp = d("ProbExp");
    r.contractExp = d("ContractExp");
    r.permitExp = d("PermitExp");
    r.contractRem = t("ContractRem");
    r.empTerms = t("EmpTerms");
    r.defComRate = m("defComRate");
    r.defOTRate = m("defOTRate");
    r.badgeNo = t("BadgeNo");
    r.fssExAmt = m("FSSEXAMT");
    return r;
}

std::optional<EmployeeRef> EmployeeRepository::ref(int empNo)
{
    db::Query q = m_db.query(QStringLiteral("select EmpNo, Name, Surname, DOT from tblEmp where EmpNo = ?"));
    q.bind(empNo).exec();
    if (!q.next())
        return std::nullopt;
    return readRef(q);
}

std::optional<EmployeeRef> EmployeeRepository::empNoOwner(int empNo) { return ref(empNo); }

std::optional<EmployeeRef> EmployeeRepository::idCardOwner(const QString& idNo, int exceptEmpNo)
{
    db::Query q = m_db.query(QStringLiteral("select EmpNo, Name, Surname, DOT from tblEmp "
                                            "where IDno = ? and EmpNo <> ? order by EmpNo"));
    q.bind(idNo).bind(exceptEmpNo).exec();
    if (!q.next())
        return std::nullopt;
    return readRef(q);
}

namespace {
std::optional<int> scalarInt(db::Database& db, const QString& sql, const QVariantList& values = {})
{
    const QVariant v = db.scalar(sql, values);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toInt();
}
}  // namespace

std::optional<int> EmployeeRepository::first() { return scalarInt(m_db, QStringLiteral("select min(EmpNo) from tblEmp")); }
std::optional<int> EmployeeRepository::last() { return scalarInt(m_db, QStringLiteral("select max(EmpNo) from tblEmp")); }
std::optional<int> EmployeeRepository::next(int empNo)
{
    return scalarInt(m_db, QStringLiteral("select min(EmpNo) from tblEmp where EmpNo > ?"), {empNo});
}
std::optional<int> EmployeeRepository::prior(int empNo)
{
    return scalarInt(m_db, QStringLiteral("select max(EmpNo) from tblEmp where EmpNo < ?"), {empNo});
}
std::vector<EmployeeRef> EmployeeRepository::find(const QString& text, int limit)
{
    QString pattern = text.trimmed();
    pattern.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    pattern = u'%' + pattern.toLower() + u'%';
    db::Query q = m_db.query(QStringLiteral(
        "select EmpNo, Name, Surname, DOT from tblEmp where lower(Name) like ? escape '\\' or lower(Surname) like ? "
        "escape '\\' or cast(EmpNo as varchar(12)) like ? escape '\\' order by EmpNo limit ?"));
    q.bind(pattern).bind(pattern).bind(pattern).bind(limit).exec();
    std::vector<EmployeeRef> out;
    while (q.next())
        out.push_back(readRef(q));
    return out;
}

int EmployeeRepository::count() { return scalarInt(m_db, QStringLiteral("select count(*) from tblEmp")).value_or(0); }

void EmployeeRepository::insert(EmployeeRecord r, const AccessRights& rights)
{
    normalise(r);
    if (QString p = employeeProblem(r, true); !p.isEmpty()) {
        if (p == QLatin1String(kInvalidDotsMessage))
            throw EInvalidDOTs(p);
        throw RecordError(p);
    }
    if (rights.salaryRestricted) {
        r.aSal = Money();
        r.prevEmol = Money();
        r.prevTax = Money();
    }
    if (rights.directCreditRestricted) {
        r.bank.clear();
        r.bankAcName.clear();
        r.bankAcNo.clear();
        r.bic.clear();
    } else if (QString p = bankProblem(r); !p.isEmpty()) {
        throw RecordError(p);
    }
    db::Transaction tx(m_db);
    if (auto owner = empNoOwner(*r.empNo))
        throw RecordError(empNoTakenMessage(*owner));
    QStringList cols{QStringLiteral("EmpNo"), QStringLiteral("FRQ"), QStringLiteral("ASal"), QStringLiteral("PrevEmol"),
                     QStringLiteral("PrevTax"), QStringLiteral("Bank"), QStringLiteral("BankAcName"),
                     QStringLiteral("BankAcNo"), QStringLiteral("BIC")};
    QVariantList vals{*r.empNo, r.frq, money(r.aSal), money(r.prevEmol), money(r.prevTax), text(r.bank),
                      text(r.bankAcName), text(r.bankAcNo), text(r.bic)};
    baseColumns(r, cols, vals);
    m_db.insert(QStringLiteral("tblEmp"), cols, vals, QStringLiteral("EmpId"));
    m_db.insert(QStringLiteral("tblSalaries"), {QStringLiteral("EmpNo"), QStringLiteral("ASal"), QStringLiteral("EDate")},
                {*r.empNo, money(r.aSal), QVariant(r.doe)}, QStringLiteral("Id"));
    tx.commit();
}

void EmployeeRepository::update(EmployeeRecord r, const AccessRights& rights, const std::vector<SalaryRow>& salaryChanges)
{
    normalise(r);
    if (!r.empNo)
        throw RecordError(empNoProblem(r.empNo));
    db::Transaction tx(m_db);
    const QVariant storedFrq = m_db.scalar(QStringLiteral("select FRQ from tblEmp where EmpNo = ?"), {*r.empNo});
    if (!storedFrq.isValid())
        throw RecordError(QStringLiteral("Employee No. %1 no longer exists !").arg(*r.empNo));
    r.frq = storedFrq.toString();
    if (QString p = employeeProblem(r, false); !p.isEmpty()) {
        if (p == QLatin1String(kInvalidDotsMessage))
            throw EInvalidDOTs(p);
        throw RecordError(p);
    }
    QStringList cols;
    QVariantList vals;
    baseColumns(r, cols, vals);
    if (!rights.salaryRestricted) {
        cols << QStringLiteral("PrevEmol") << QStringLiteral("PrevTax");
        vals << money(r.prevEmol) << money(r.prevTax);
    }
    if (!rights.directCreditRestricted) {
        if (QString p = bankProblem(r); !p.isEmpty())
            throw RecordError(p);
        cols << QStringLiteral("Bank") << QStringLiteral("BankAcName") << QStringLiteral("BankAcNo")
             << QStringLiteral("BIC");
        vals << text(r.bank) << text(r.bankAcName) << text(r.bankAcNo) << text(r.bic);
    }
    QStringList sets;
    for (const QString& c : cols)
        sets << c + QStringLiteral(" = ?");
    vals << *r.empNo;
    m_db.exec(QStringLiteral("update tblEmp set %1 where EmpNo = ?").arg(sets.join(QStringLiteral(", "))), vals);
    if (!salaryChanges.empty()) {
        if (rights.salaryRestricted)
            throw RecordError(QStringLiteral("Access not Allowed !"));
        writeSalaries(*r.empNo, salaryChanges);
    }
    tx.commit();
}

void EmployeeRepository::saveSalaries(int empNo, const AccessRights& rights, const std::vector<SalaryRow>& salaryChanges)
{
    if (salaryChanges.empty())
        return;
    if (rights.salaryRestricted)
        throw RecordError(QStringLiteral("Access not Allowed !"));
    db::Transaction tx(m_db);
    if (!m_db.scalar(QStringLiteral("select EmpNo from tblEmp where EmpNo = ?"), {empNo}).isValid())
        throw RecordError(QStringLiteral("Employee No. %1 no longer exists !").arg(empNo));
    writeSalaries(empNo, salaryChanges);
    tx.commit();
}

void EmployeeRepository::writeSalaries(int empNo, const std::vector<SalaryRow>& rows)
{
    for (const SalaryRow& s : rows) {
        if (!s.eDate.isValid() || !s.aSal)
            throw RecordError(QStringLiteral("A salary needs both an effective date and an amount !"));
        if (s.aSal->isNegative())
            throw RecordError(QStringLiteral("The annual salary cannot be negative !"));
        if (s.id == 0) {
            m_db.insert(QStringLiteral("tblSalaries"), {QStringLiteral("EmpNo"), QStringLiteral("ASal"), QStringLiteral("EDate")},
                        {empNo, money(*s.aSal), QVariant(s.eDate)}, QStringLiteral("Id"));
        } else {
            m_db.exec(QStringLiteral("update tblSalaries set ASal = ?, EDate = ? where Id = ? and EmpNo = ?"),
                      {money(*s.aSal), QVariant(s.eDate), s.id, empNo});
        }
    }
}

QString EmployeeRepository::badgeNo(int empNo)
{
    return m_db.scalar(QStringLiteral("select BadgeNo from tblEmp where EmpNo = ?"), {empNo}).toString();
}

void EmployeeRepository::setBadgeNo(int empNo, const QString& badge)
{
    const QString b = padBadge(badge);
    if (b.size() > 20)
        throw RecordError(QStringLiteral("The Punch Card No. may have at most 20 characters."));
    db::Query q = m_db.query(QStringLiteral("update tblEmp set BadgeNo = ? where EmpNo = ?"));
    q.bind(text(b)).bind(empNo).exec();
    if (q.rowsAffected() == 0)
        throw RecordError(QStringLiteral("Employee No. %1 no longer exists !").arg(empNo));
}

std::vector<SalaryRow> EmployeeRepository::salaryHistory(int empNo)
{
    db::Query q = m_db.query(QStringLiteral("select Id, EDate, ASal from tblSalaries where EmpNo = ? "
                                            "order by case when EDate is null then 0 else 1 end, EDate, Id"));
    q.bind(empNo).exec();
    std::vector<SalaryRow> out;
    while (q.next()) {
        SalaryRow s;
        s.id = q.integer64(QStringLiteral("Id"));
        s.eDate = q.date(QStringLiteral("EDate"));
        if (!q.isNull(QStringLiteral("ASal")))
            s.aSal = q.money(QStringLiteral("ASal"));
        out.push_back(s);
    }
    return out;
}

Money EmployeeRepository::salaryInForce(int empNo, const QDate& day)
{
    db::Query q = m_db.query(QStringLiteral("select ASal from tblSalaries where EmpNo = ? and EDate <= ? "
                                            "order by EDate desc, Id desc limit 1"));
    q.bind(empNo).bind(day).exec();
    return q.next() ? q.money(QStringLiteral("ASal")) : Money();
}

int EmployeeRepository::purgeUndatedSalaries()
{
    db::Query q = m_db.query(QStringLiteral("delete from tblsalaries where edate is null"));
    q.exec();
    return q.rowsAffected();
}

QDate EmployeeRepository::finalisedUpTo(const QString& frq)
{
    db::Query q = m_db.query(QStringLiteral("select Dateto from tblPayrun where Final = ? and FRQ = ? "
                                            "order by RYear desc, RunNo desc limit 1"));
    q.bind(true).bind(frq).exec();
    return q.next() ? q.date(QStringLiteral("Dateto")) : QDate();
}

namespace {
std::vector<LookupRow> lookup(db::Database& db, const QString& sql)
{
    db::Query q = db.query(sql);
    q.exec();
    std::vector<LookupRow> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString()});
    return out;
}
}  // namespace

std::vector<LookupRow> EmployeeRepository::employmentTypes()
{
    return lookup(m_db, QStringLiteral("select TypId, Type from tblEmpType order by TypId"));
}
std::vector<LookupRow> EmployeeRepository::sections()
{
    return lookup(m_db, QStringLiteral("select SecId, Section from tblSection order by Section, SecId"));
}
std::vector<LookupRow> EmployeeRepository::departments()
{
    return lookup(m_db, QStringLiteral("select DepId, Department from tblDep order by Department, DepId"));
}

void copyBasicDetails(EmployeeRecord& into, const EmployeeRecord& from, const AccessRights& rights)
{
    into.name = from.name;
    into.surname = from.surname;
    into.address = from.address;
    into.street = from.street;
    into.locality = from.locality;
    into.country = from.country;
    into.postCode = from.postCode;
    into.tel = from.tel;
    into.mobile = from.mobile;
    into.email = from.email;
    into.sex = from.sex;
    into.status = from.status;
    into.hName = from.hName;
    into.mSurname = from.mSurname;
    into.hid = from.hid;
    into.workBookNo = from.workBookNo;
    if (!rights.directCreditRestricted) {
        into.bank = from.bank;
        into.bankAcName = from.bankAcName;
        into.bankAcNo = from.bankAcNo;
        into.bic = from.bic;
    }
    into.depId = from.depId;
    into.secId = from.secId;
    into.empPos = from.empPos;
    into.dob = from.dob;
    into.niNo = from.niNo;
    into.isDirector = from.isDirector;
}

std::map<int, EmployeeParticulars> EmployeeRepository::particulars(int firstEmp, int lastEmp)
{
    QString sql = QStringLiteral("select EmpNo, Name, Surname, IDno, Email, address, street, Locality, PostCode, NINo, "
                                 "EmpPos, DOE, DOT from tblEmp");
    QVariantList values;
    if (firstEmp != -1) {
        sql += QStringLiteral(" where EmpNo between ? and ?");
        values << std::min(firstEmp, lastEmp) << std::max(firstEmp, lastEmp);
    }
    auto q = m_db.query(sql + QStringLiteral(" order by EmpNo"));
    for (const QVariant& v : values)
        q.bind(v);
    q.exec();
    std::map<int, EmployeeParticulars> out;
    while (q.next()) {
        EmployeeParticulars p;
        p.empNo = q.integer(QStringLiteral("EmpNo"));
        p.name = q.text(QStringLiteral("Name"));
        p.surname = q.text(QStringLiteral("Surname"));
        p.idNo = q.text(QStringLiteral("IDno"));
        p.email = q.text(QStringLiteral("Email"));
        p.address = q.text(QStringLiteral("address"));
        p.street = q.text(QStringLiteral("street"));
        p.locality = q.text(QStringLiteral("Locality"));
        p.postcode = q.text(QStringLiteral("PostCode"));
        p.niNo = q.text(QStringLiteral("NINo"));
        p.position = q.text(QStringLiteral("EmpPos")).trimmed();
        p.engaged = q.date(QStringLiteral("DOE"));
        p.terminated = q.date(QStringLiteral("DOT"));
        out[p.empNo] = std::move(p);
    }
    return out;
}

std::map<int, Money> EmployeeRepository::salariesInForce(const QDate& day)
{
    auto q = m_db.query(QStringLiteral("select EmpNo, ASal from tblSalaries where EDate <= ? order by EmpNo, EDate, Id"));
    q.bind(day).exec();
    std::map<int, Money> out;
    while (q.next())
        out[q.integer(QStringLiteral("EmpNo"))] = q.money(QStringLiteral("ASal"));  // the latest row wins
    return out;
}

}  // namespace lark::records
