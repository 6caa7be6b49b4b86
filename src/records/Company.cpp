#include "records/Company.h"

#include "core/BankAccount.h"

#include <QVariant>

namespace lark::records {
namespace {
QVariant text(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
}  // namespace

CompanyRecord CompanyRepository::load()
{
    db::Query q = m_db.query(QStringLiteral("select * from tblCmp order by CmpId limit 1"));
    q.exec();
    CompanyRecord r;
    if (!q.next())
        return r;
    auto t = [&](const char* c) { return q.text(QLatin1String(c)); };
    r.cmpId = q.integer64(QStringLiteral("CmpId"));
    r.cmpName = t("CmpName");
    r.address = t("Address");
    r.street = t("Street");
    r.location = t("Location");
    r.postcode = t("Postcode");
    r.tel = t("Tel");
    r.fax = t("Fax");
    r.email = t("Email");
    r.taxNo = t("TaxNo");
    r.peNo = t("PENo");
    r.vatNo = t("VATNO");
    r.principleNam = t("PrincipleNam");
    r.principlePos = t("PrinciplePos");
    r.principleID = t("PrincipleID");
    r.bankName = t("bankname");
    r.bankBranch = t("bankbranch");
    r.bankAc = t("bankac");
    r.glac = t("Glac");
    r.debtorName = t("DebtorName");
    r.debtorIban = t("DebtorIBAN");
    r.debtorBic = t("DebtorBIC");
    r.eurState = q.isNull(QStringLiteral("Eur_State")) ? 0 : q.integer(QStringLiteral("Eur_State"));
    return r;
}

void CompanyRepository::save(const CompanyRecord& r)
{
    if (r.cmpName.trimmed().isEmpty())
        throw RecordError(QStringLiteral("Field 'Company Name' must have a value."));
    if (r.eurState < 0 || r.eurState > 2)
        throw RecordError(QStringLiteral("The Euro State must be 0, 1 or 2."));
    for (const QString& p : {bank::ibanProblem(QStringLiteral("Company IBAN"), r.debtorIban),
                             bank::bicProblem(QStringLiteral("Company BIC"), r.debtorBic)})
        if (!p.isEmpty())
            throw RecordError(p);
    if (r.debtorName.size() > 70)
        throw RecordError(QStringLiteral("The Account Holder may have at most 70 characters."));
    const QStringList cols{"CmpName", "Address", "Street", "Location", "Postcode", "Tel", "Fax",
                           "Email", "TaxNo", "PENo", "VATNO", "PrincipleNam", "PrinciplePos", "PrincipleID",
                           "bankname", "bankbranch", "bankac", "Glac", "Eur_State", "DebtorName", "DebtorIBAN",
                           "DebtorBIC"};
    const QVariantList vals{text(r.cmpName), text(r.address), text(r.street), text(r.location), text(r.postcode),
                            text(r.tel), text(r.fax), text(r.email), text(r.taxNo), text(r.peNo), text(r.vatNo),
                            text(r.principleNam), text(r.principlePos), text(r.principleID), text(r.bankName),
                            text(r.bankBranch), text(r.bankAc), text(r.glac), r.eurState, text(r.debtorName),
                            text(bank::compact(r.debtorIban)), text(bank::compact(r.debtorBic))};
    db::Transaction tx(m_db);
    const QVariant existing = r.cmpId ? m_db.scalar(QStringLiteral("select CmpId from tblCmp where CmpId = ?"), {r.cmpId})
                                      : m_db.scalar(QStringLiteral("select min(CmpId) from tblCmp"));
    if (existing.isValid() && !existing.isNull()) {
        QStringList sets;
        for (const QString& c : cols)
            sets << c + QStringLiteral(" = ?");
        QVariantList v = vals;
        v << existing;
        m_db.exec(QStringLiteral("update tblCmp set %1 where CmpId = ?").arg(sets.join(QStringLiteral(", "))), v);
    } else {
        m_db.insert(QStringLiteral("tblCmp"), cols, vals, QStringLiteral("CmpId"));
    }
    tx.commit();
}

QString euroStateChangeWarning(int from, int to)
{
    static const char* names[] = {"Pre-Euro Dual Display", "Post-Euro Dual Display", "Euro Only"};
    auto name = [](int s) { return s >= 0 && s <= 2 ? QLatin1String(names[s]) : QLatin1String("?"); };
    return QStringLiteral("The Euro State changes from \"%1\" to \"%2\".\r\r"
                          "Only the currency symbols shown and printed change: amounts already stored are "
                          "NOT converted. To convert a company's amounts from Maltese liri to euro use the "
                          "\"Euro Data Conversion Utility\".\r\rChange the Euro State ?")
        .arg(name(from), name(to));
}

// ------------------------------------------------------------------ codes

namespace {
struct OrgTable {
    const char* table;
    const char* id;
    const char* code;
    const char* desc;
    const char* usedMessage;
};
const OrgTable& tableOf(OrgCodeRepository::Kind k)
{
    static const OrgTable section{"tblSection", "SecId", "SecAbv", "Section", "Section Already used. Cannot Delete !"};
    static const OrgTable dep{"tblDep", "DepId", "DepAbv", "Department", "Department Already used. Cannot Delete !"};
    return k == OrgCodeRepository::Kind::Section ? section : dep;
}
}  // namespace

std::vector<OrgCode> OrgCodeRepository::list()
{
    const OrgTable& t = tableOf(m_kind);
    db::Query q = m_db.query(QStringLiteral("select %1, %2, %3 from %4 order by %1").arg(t.id, t.code, t.desc, t.table));
    q.exec();
    std::vector<OrgCode> out;
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    return out;
}

int OrgCodeRepository::save(const OrgCode& row)
{
    const OrgTable& t = tableOf(m_kind);
    const QString code = row.code.trimmed();
    const QString desc = row.description.trimmed();
    if (code.isEmpty())
        throw RecordError(QStringLiteral("Field 'Code' must have a value."));
    if (desc.isEmpty())
        throw RecordError(QStringLiteral("Field 'Description' must have a value."));
    if (code.size() > 4)
        throw RecordError(QStringLiteral("The Code may have at most 4 characters."));
    if (desc.size() > 20)
        throw RecordError(QStringLiteral("The Description may have at most 20 characters."));
    if (row.id == 0)
        return int(m_db.insert(QLatin1String(t.table), {QLatin1String(t.code), QLatin1String(t.desc)}, {code, desc},
                                QLatin1String(t.id)));
    m_db.exec(QStringLiteral("update %1 set %2 = ?, %3 = ? where %4 = ?").arg(t.table, t.code, t.desc, t.id),
              {code, desc, row.id});
    return row.id;
}

bool OrgCodeRepository::usedInRuns(int id)
{
    const QString column = m_kind == Kind::Section ? QStringLiteral("secid") : QStringLiteral("Depid");
    db::Query q = m_db.query(QStringLiteral("select STRID from tblrunsEmpset where %1 = ? limit 1").arg(column));
    q.bind(id).exec();
    return q.next();
}

void OrgCodeRepository::remove(int id)
{
    const OrgTable& t = tableOf(m_kind);
    db::Transaction tx(m_db);
    if (usedInRuns(id))
        throw RecordError(QLatin1String(t.usedMessage));
    m_db.exec(QStringLiteral("delete from %1 where %2 = ?").arg(t.table, t.id), {id});
    tx.commit();
}

// ----------------------------------------------------------------- fields

std::vector<FieldLedger> FieldLedgerRepository::list()
{
    db::Query q = m_db.query(QStringLiteral("select FieldId, FieldCode, FieldDesc, Glac from tblFields "
                                            "order by Fieldorder, FieldId"));
    q.exec();
    std::vector<FieldLedger> out;
    while (q.next())
        out.push_back({q.integer(QStringLiteral("FieldId")), q.text(QStringLiteral("FieldCode")),
                       q.text(QStringLiteral("FieldDesc")), q.text(QStringLiteral("Glac"))});
    return out;
}

void FieldLedgerRepository::setGlac(int fieldId, const QString& glac)
{
    const QString g = glac.trimmed();
    if (g.size() > 20)
        throw RecordError(QStringLiteral("The Ledger a/c No. may have at most 20 characters."));
    m_db.exec(QStringLiteral("update tblFields set Glac = ? where FieldId = ?"), {g.isEmpty() ? QVariant() : QVariant(g), fieldId});
}

QString CompanyRepository::name()
{
    return m_db.scalar(QStringLiteral("select CmpName from tblCmp order by CmpId")).toString().trimmed();
}

}  // namespace lark::records
