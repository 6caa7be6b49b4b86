#include "database/Schema.h"

#include <QRegularExpression>

#include <stdexcept>

namespace lark::db {
namespace {

const char* const kPayrollText =
#include "database/SchemaText.inc"
    ;

// The payroll layout this build writes. 2: indexes that find one employee's
// rows of earlier runs (the year to date of a re-processed employee), his
// fixed data, fringe benefits and clocked hours without reading the table.
// 3: one line per employee, run, field and frequency (a unique index in
// place of the plain one), and the table of held locks (lark_locks).
// 4: the N.I. rates of persons born up to 1961 and the employer's maternity
// fund rate (tblNIRate), and each N.I. line's maternity fund contribution
// (tblRunsNi.MatFund). Older rows read as 0: one set of rates, no fund.
// 5: the FS5's maternity fund line (tblfs5.MatFund), 0 on returns stored
// before it.
// 6: the tax computation of each FS3 statement (tblfs3.TaxStat), empty on
// statements stored before it (compiling again fills it).
// 7: an index that finds one employee's punch-card rows of a period
// (tblPunch), so a card never reads the whole table.
// 8: where each rate set came from (tblRateSets: official, secondary, or
// carried forward from an earlier year; a set without a row was entered by
// the clerk), and the most a statutory bonus pays in a half-year
// (tblBonuses.BonMax; 0 on older rows: see BonusTerms).
// 9: bank accounts as IBANs: the employee's account (tblEmp and
// tblRunsEmpSet BankAcNo) holds 34 characters (was 30) and is joined by his
// bank's BIC; the company's own account for credit transfers (tblCmp
// DebtorName, DebtorIBAN, DebtorBIC). See widenedColumns() in the schema
// manager for the columns that grew.
// 12: payslips by e-mail: the company's choices (tblPayslipSet: attach a
// PDF or a picture, the password that protects it), the kind of hours each
// pay field counts on the payslip (tblPayslipHrs) and the log of every
// payslip mailed (tblPayslipMail), so that none goes twice unasked.
constexpr int kPayrollLayout = 12;

// The registry of companies. dbpass and hideMe came later: a registry
// without them is brought up to date when opened.
const char* const kRegistryText = R"(
table tblConfig: CMPNAM text(50), DBPATH text(150), dbpass text(25), hideMe bool; index idx_cmpnam(CMPNAM)
)";

// The clockings database of the time-and-attendance system: its employees
// (IdCardNo holds the payroll employee number as text; empno of a clocking
// is EmpId + "#" + that number) and the clockings themselves, punches
// ("IN"/"OUT") and the leave clockings the leave program writes ("LVE",
// ExternalID "LKH" + ledger row). The columns are those both the punch-card
// program and the leave program read and write.
const char* const kClockingsText = R"(
table TblEmp: EmpId autoinc, IdCardNo text(20), punchcardno text(20), name text(40), surname text(40), nino text(25), sex text(10), status text(15), paybon bool, paytax bool, payni bool; index idx_idcardno(IdCardNo)
table tblClocks: Id autoinc, cardid text(20), empno text(45), empname text(85), trDate date, trTime text(5), InOut text(5), EventDesc text(30), event text(10), origin text(20), state text(5), trdisabled bool, valid bool, lveHrs float, lveHrsBNT float, EmpRef int, ExternalID text(20); index idx_empno_date(empno, trDate); index idx_externalid(ExternalID)
)";

// The attendance product's own database as the suite reaches it: its
// employees (id = payroll number, no = its own number), badge numbers, the
// categories of computed time and the leave interface table. The sim_ tables
// belong to the simulator that stands in for the product: its application
// accounts (passwords hashed), the add and update calls it received, and the
// absences it computes attendance from.
const char* const kTimeSpaceText = R"(
table users: id int, no int, name text(40), surname text(40); unique idx_id(id); unique idx_no(no)
table Badges: BDGNO text(20) required; unique idx_bdgno(BDGNO)
table Category: categid int required, short_name text(10) required; unique idx_categid(categid)
table LRK_Lvetrans: Id autoinc, UserNo int, trDate datetime, trAction text(10), trCateg text(20), trEvTransId int, trProcessed int; index idx_user_date(UserNo, trDate)
table sim_accounts: user_name text(40) required, pass_hash text(200) required; unique idx_user(user_name)
table sim_calls: Id autoinc, call text(10), userNo int, arguments text(4000), at datetime
table sim_absences: Id autoinc, UserNo int, day date, categid int, minutes int; index idx_user_day(UserNo, day)
)";

ColType typeFor(const QString& word, int* length)
{
    static const QRegularExpression text(QStringLiteral(R"(^text\((\d+)\)$)"));
    const auto m = text.match(word);
    if (m.hasMatch()) {
        *length = m.captured(1).toInt();
        return ColType::Text;
    }
    *length = 0;
    if (word == u"autoinc") return ColType::AutoInc;
    if (word == u"int") return ColType::Integer;
    if (word == u"small") return ColType::SmallInt;
    if (word == u"money") return ColType::Money;
    if (word == u"float") return ColType::Float;
    if (word == u"bool") return ColType::Bool;
    if (word == u"date") return ColType::Date;
    if (word == u"datetime") return ColType::DateTime;
    if (word == u"blob") return ColType::Blob;
    throw std::invalid_argument("unknown column type: " + word.toStdString());
}

}  // namespace

std::vector<TableDef> parseSchemaText(const QString& text)
{
    std::vector<TableDef> tables;
    static const QRegularExpression head(QStringLiteral(R"(^table\s+(\w+)\s*:\s*(.*)$)"));
    static const QRegularExpression index(QStringLiteral(R"(^(index|unique)\s+(\w+)\s*\(([^)]*)\)$)"));
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QStringLiteral("//")))
            continue;
        const auto m = head.match(line);
        if (!m.hasMatch())
            throw std::invalid_argument("bad schema line: " + line.toStdString());
        TableDef t;
        t.name = m.captured(1);
        const QStringList parts = m.captured(2).split(u';');
        for (const QString& col : parts.at(0).split(u',')) {
            const QStringList words = col.simplified().split(u' ');
            if (words.size() < 2 || words.size() > 3 || (words.size() == 3 && words[2] != u"required"))
                throw std::invalid_argument("bad column in " + t.name.toStdString() + ": " + col.toStdString());
            ColumnDef c;
            c.name = words[0];
            c.type = typeFor(words[1], &c.length);
            c.required = words.size() == 3;
            if (t.column(c.name))
                throw std::invalid_argument("column twice in " + t.name.toStdString() + ": " + c.name.toStdString());
            t.columns.push_back(c);
        }
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const auto im = index.match(parts[i].trimmed());
            if (!im.hasMatch())
                throw std::invalid_argument("bad index in " + t.name.toStdString() + ": " + parts[i].toStdString());
            IndexDef idx;
            idx.unique = im.captured(1) == u"unique";
            idx.name = im.captured(2);
            for (const QString& c : im.captured(3).split(u',')) {
                const QString name = c.trimmed();
                if (!t.column(name))
                    throw std::invalid_argument("index on unknown column " + name.toStdString());
                idx.columns << t.column(name)->name;
            }
            t.indexes.push_back(idx);
        }
        tables.push_back(std::move(t));
    }
    return tables;
}

const ColumnDef* TableDef::column(const QString& n) const
{
    for (const ColumnDef& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const TableDef* Schema::table(const QString& n) const
{
    for (const TableDef& t : tables)
        if (t.name.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const Schema& payrollSchema()
{
    static const Schema s{DatabaseKind::Payroll, kPayrollLayout, parseSchemaText(QString::fromUtf8(kPayrollText))};
    return s;
}

const Schema& registrySchema()
{
    static const Schema s{DatabaseKind::Registry, 1, parseSchemaText(QString::fromUtf8(kRegistryText))};
    return s;
}

const Schema& clockingsSchema()
{
    static const Schema s{DatabaseKind::Clockings, 1, parseSchemaText(QString::fromUtf8(kClockingsText))};
    return s;
}

const Schema& timeSpaceSchema()
{
    static const Schema s{DatabaseKind::TimeSpace, 1, parseSchemaText(QString::fromUtf8(kTimeSpaceText))};
    return s;
}

const Schema& schemaFor(DatabaseKind kind)
{
    switch (kind) {
    case DatabaseKind::Payroll: return payrollSchema();
    case DatabaseKind::Registry: return registrySchema();
    case DatabaseKind::Clockings: return clockingsSchema();
    case DatabaseKind::TimeSpace: return timeSpaceSchema();
    }
    return payrollSchema();
}

}  // namespace lark::db
