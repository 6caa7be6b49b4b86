#pragma once
// The company row (tblCmp), the organisation codes employees and runs refer
// to (tblSection, tblDep) and the ledger account of each pay field
// (tblFields.Glac).

#include "database/Database.h"
#include "records/RecordError.h"

#include <QString>

#include <optional>
#include <vector>

namespace lark::records {

struct CompanyRecord {
    qint64 cmpId = 0;  // 0: no row yet
    QString cmpName, address, street, location, postcode, tel, fax, email;
    QString taxNo, peNo, vatNo;
    QString principleNam, principlePos, principleID;
    QString bankName, bankBranch, bankAc;
    QString glac;
    // The account salaries are paid from by credit transfer: the name the
    // bank knows the company by, its IBAN (stored compact) and its bank's BIC.
    QString debtorName, debtorIban, debtorBic;
    int eurState = 0;  // 0 pre-euro dual, 1 post-euro dual, 2 euro only
    bool operator==(const CompanyRecord&) const = default;
};

class CompanyRepository {
public:
    explicit CompanyRepository(db::Database& db) : m_db(db) {}
    // The company row (the first, should an old database hold more); an
    // empty record when there is none.
    CompanyRecord load();
    // Writes the row, creating it when there is none. Throws RecordError
    // (nothing written) when the company name is empty or the IBAN or BIC is
    // not valid; the IBAN and BIC are stored compact and in capitals.
    void save(const CompanyRecord& r);
    // The company's name, trimmed; empty when there is no company row.
    QString name();

private:
    db::Database& m_db;
};

// The warning shown when the euro state is changed: the amounts stored are
// not converted by it.
QString euroStateChangeWarning(int from, int to);

// A section or a department: code (four characters) and description.
struct OrgCode {
    int id = 0;  // 0: a new row
    QString code;
    QString description;
    bool operator==(const OrgCode&) const = default;
};

// Sections and departments share their rules; the kind names the table.
class OrgCodeRepository {
public:
    enum class Kind { Section, Department };
    OrgCodeRepository(db::Database& db, Kind kind) : m_db(db), m_kind(kind) {}

    std::vector<OrgCode> list();  // in id order, as entered
    // Inserts (id 0) or updates; returns the row's id. Throws RecordError
    // when the code or description is missing or too long.
    int save(const OrgCode& row);
    // True when a run's employee set-up names the code: only those block a
    // delete (a code used on the employee master alone may go).
    bool usedInRuns(int id);
    // Deletes the row; throws RecordError "Section Already used. Cannot
    // Delete !" / "Department Already used. Cannot Delete !" when a run uses
    // it.
    void remove(int id);

    Kind kind() const { return m_kind; }

private:
    db::Database& m_db;
    Kind m_kind;
};

struct FieldLedger {
    int fieldId = 0;
    QString fieldCode;
    QString fieldDesc;
    QString glac;
};

// tblFields in pay-field order; only the ledger account can change.
class FieldLedgerRepository {
public:
    explicit FieldLedgerRepository(db::Database& db) : m_db(db) {}
    std::vector<FieldLedger> list();
    void setGlac(int fieldId, const QString& glac);  // throws RecordError when longer than 20

private:
    db::Database& m_db;
};

}  // namespace lark::records
