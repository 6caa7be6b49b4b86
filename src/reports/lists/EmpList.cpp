/*
 * Produces the employee list report: the options are validated and turned into one parameterised
 * query that reaches each employee's run settings through the payroll run covering the as-at date.
 * The loaded rows are then optionally given salaries in force and group keys, and laid out in one
 * of four layouts. The fields() table ties each group or sort title to both its SQL ordering
 * expression and its printed text, so database order and report grouping agree.
 * asAtOutsideProcessedRuns and its message let a caller warn when no processed run covers the
 * date. readCompany and readFilterChoices feed the heading and the choosers.
 */
#include "reports/lists/EmpList.h"

#include "core/Format.h"
#include "reports/lists/ListFrame.h"

#include <QHash>

#include <array>

#include <functional>
#include <memory>
#include <stdexcept>

namespace lark::reports::lists {

namespace {

// A field the list can be grouped or sorted by: its title, the SQL that
// orders by it, and its printed text.
struct ListField {
    // Matched case-insensitively by findField, so the user's spelling of the title may differ in
    // case.
    const char* title;
    // Pasted unchanged into the order by clause, so it must name a column reachable through
    // kSelect's tables and aliases.
    const char* sql;
    // Also yields the group key in loadEmpList, so grouping follows the printed text rather than
    // the raw value.
    std::function<QString(const EmpListRow&)> text;
};

QString dateText(const QDate& d) { return Format::date(d); }

const std::vector<ListField>& fields()
{
    // Built once; its order is the order listFieldTitles offers, and findField returns the first
    // matching title.
    static const std::vector<ListField> list = {
        {"Employee No.", "ts.EmpNo", [](const EmpListRow& r) { return QString::number(r.empNo); }},
        {"Name", "te.Name", [](const EmpListRow& r) { return r.name; }},
        {"Surname", "te.Surname", [](const EmpListRow& r) { return r.surname; }},
        {"Street", "te.Street", [](const EmpListRow& r) { return r.street; }},
        {"Locality", "te.Locality", [](const EmpListRow& r) { return r.locality; }},
        {"Post Code", "te.PostCode", [](const EmpListRow& r) { return r.postCode; }},
        {"Country", "te.Country", [](const EmpListRow& r) { return r.country; }},
        {"Sex", "te.Sex", [](const EmpListRow& r) { return r.sex; }},
        {"Status", "ts.Status", [](const EmpListRow& r) { return r.status; }},
        {"Position", "ts.EmpPos", [](const EmpListRow& r) { return r.empPos; }},
        {"Department", "tblDep.Department", [](const EmpListRow& r) { return r.department; }},
        {"Section", "tblSection.Section", [](const EmpListRow& r) { return r.section; }},
        {"Employment Type", "tblEmpType.Type", [](const EmpListRow& r) { return r.type; }},
        {"Employment Terms", "te.EmpTerms", [](const EmpListRow& r) { return r.empTerms; }},
        {"Date Engaged", "te.DOE", [](const EmpListRow& r) { return dateText(r.doe); }},
        {"Date Terminated", "te.DOT", [](const EmpListRow& r) { return dateText(r.dot); }},
        {"Date of Birth", "te.DOB", [](const EmpListRow& r) { return dateText(r.dob); }},
        {"ID Card No.", "te.IDno", [](const EmpListRow& r) { return r.idNo; }},
        {"N.I. No.", "te.NINo", [](const EmpListRow& r) { return r.niNo; }},
    };
    return list;
}

const ListField* findField(const QString& title)
{
    // Returns nullptr for an unknown title; optionsProblem rejects such titles, which is why
    // empListStatement and loadEmpList dereference the result without a check.
    for (const ListField& f : fields())
        if (title.compare(QLatin1String(f.title), Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// An empty or unrecognised code falls through to "All Payroll Types"; optionsProblem admits only
// empty or M, F, W and K.
QString frequencyName(const QString& code)
{
    if (code == u"M")
        return QStringLiteral("Monthly");
    if (code == u"F")
        return QStringLiteral("Fortnightly");
    if (code == u"W")
        return QStringLiteral("Weekly");
    if (code == u"K")
        return QStringLiteral("4-Weekly");
    return QStringLiteral("All Payroll Types");
}

// The columns read, in this order.
const char* const kSelect =
    "select te.EmpNo, te.Name, te.Surname, te.Address, te.Street, te.Locality, te.PostCode, te.Country, "
    "te.DOE, te.DOT, te.DOB, te.IDno, te.Mobile, te.Tel, te.Email, te.Sex, ts.Status, ts.EmpPos, "
    "ts.IsDirector, te.NINo, tblDep.Department, tblSection.Section, tblEmpType.Type, "
    "te.PermitExp, te.EmpTerms, te.ContractExp "
    "from tblEmp te "
    "left join tblPayrun tp on (tp.FRQ = te.FRQ and ? between tp.Datefrom and tp.Dateto) "
    "left join tblRunsEmpSet ts on (ts.EmpNo = te.EmpNo and ts.RunYear = tp.RYear) "
    "left join tblDep on tblDep.DepId = ts.DepId "
    "left join tblSection on tblSection.SecId = ts.SecId "
    "left join tblEmpType on tblEmpType.TypId = ts.TypId "
    "where te.DOE <= ? "
    "and ts.RunNo = tp.RunNo ";

// The salary in force on `asAt` for every employee with a salary history.
QHash<int, Money> salariesInForce(db::Database& db, const QDate& asAt)
{
    QHash<int, Money> out;
    // Rows dated after asAt are excluded. Ordering by EDate then Id makes the last row read for an
    // employee the most recent one, with the highest Id breaking a tie on the same date. Employees
    // with no qualifying row are absent from the hash.
    db::Query q = db.query(QStringLiteral("select EmpNo, ASal from tblSalaries where EDate <= ? "
                                          "order by EmpNo, EDate, Id"));
    q.bind(asAt).exec();
    while (q.next())
        out.insert(q.value(0).toInt(), Money::fromRaw(q.value(1).toLongLong()));  // the latest date wins
    return out;
}

}  // namespace

QString layoutCaption(EmpListLayout layout)
{
    // Every enumerator returns here; the empty string after the switch is reached only by a value
    // outside them.
    switch (layout) {
    case EmpListLayout::Detailed:
        return QStringLiteral("Detailed");
    case EmpListLayout::List:
        return QStringLiteral("List");
    case EmpListLayout::ListAndSalary:
        // In Qt captions that treat & as a mnemonic marker, a doubled ampersand shows as a single
        // &; buildEmpListReport undoes the doubling for print.
        return QStringLiteral("List && Annual Salary");
    case EmpListLayout::ContactList:
        return QStringLiteral("Contact List");
    }
    return {};
}

QStringList layoutCaptions()
{
    return {layoutCaption(EmpListLayout::Detailed), layoutCaption(EmpListLayout::List),
            layoutCaption(EmpListLayout::ListAndSalary), layoutCaption(EmpListLayout::ContactList)};
}

std::optional<EmpListLayout> layoutFromName(const QString& name)
{
    // Trimmed and lowercased first, so " Contacts " and "CONTACT" both select the contact list;
    // anything unrecognised gives nullopt.
    const QString n = name.trimmed().toLower();
    if (n == u"detailed")
        return EmpListLayout::Detailed;
    if (n == u"list")
        return EmpListLayout::List;
    if (n == u"salary" || n == u"list-salary")
        return EmpListLayout::ListAndSalary;
    if (n == u"contact" || n == u"contacts")
        return EmpListLayout::ContactList;
    return std::nullopt;
}

bool showsSalary(EmpListLayout layout) { return layout == EmpListLayout::ListAndSalary; }

QStringList listFieldTitles()
{
    QStringList out;
    for (const ListField& f : fields())
        out << QLatin1String(f.title);
    return out;
}

bool EmpListOptions::grouped() const
{
    // Grouping is off for a blank value or for kNoGrouping in any case; any other text counts as
    // grouping, and its validity is checked later by optionsProblem.
    return !groupBy.trimmed().isEmpty() && groupBy.compare(QLatin1String(kNoGrouping), Qt::CaseInsensitive) != 0;
}

// A missing bound takes the other bound's value. With only "Engaged From" set to a date, both
// bounds are that date, so only employees engaged on exactly that day pass the filter.
std::optional<QDate> EmpListOptions::engagedFromApplied() const { return engagedFrom ? engagedFrom : engagedTo; }
std::optional<QDate> EmpListOptions::engagedToApplied() const { return engagedTo ? engagedTo : engagedFrom; }

QString optionsProblem(const EmpListOptions& o)
{
    // The checks run in this order and the first failure is returned; an empty string means the
    // options can be turned into a statement.
    if (!o.asAt.isValid())
        return QStringLiteral("Enter the \"As at\" date.");
    if (o.grouped() && !findField(o.groupBy))
        return QStringLiteral("The list cannot be grouped by \"%1\".").arg(o.groupBy);
    if (!findField(o.sortBy))
        return QStringLiteral("The list cannot be sorted by \"%1\".").arg(o.sortBy);
    // The comparison is case-sensitive, so "m" is rejected.
    if (!o.frequency.isEmpty() && !QStringList{"M", "F", "W", "K"}.contains(o.frequency))
        return QStringLiteral("\"%1\" is not a payroll type (M, F, W or K).").arg(o.frequency);
    const auto from = o.engagedFromApplied();
    const auto to = o.engagedToApplied();
    // Equal dates pass; only a To strictly before From is refused.
    if (from && to && *to < *from)
        return QStringLiteral("\"Engaged To\" is before \"Engaged From\".");
    return {};
}

ListStatement empListStatement(const EmpListOptions& o, db::Backend)
{
    // Throwing here guarantees that every statement built has known group and sort fields, so the
    // findField results below are never null.
    if (const QString p = optionsProblem(o); !p.isEmpty())
        throw std::invalid_argument(p.toStdString());
    ListStatement st;
    st.sql = QLatin1String(kSelect);
    // kSelect carries two placeholders, the run join's date test and DOE <= ?, and both take asAt.
    // Values are appended in the order their placeholders appear, and the query binds them in that
    // same order.
    st.values << QVariant(o.asAt) << QVariant(o.asAt);
    // Month terminations: anyone terminated from the first of the as-at
    // month on (the same month of the same year).
    st.sql += QStringLiteral("and (te.DOT >= ? or te.DOT is null) ");
    // With an as-at of 20 March and month terminations on, the bound is 1 March, so an employee
    // terminated on 5 March is still listed; with it off, only employees terminated on or after
    // the as-at date, or not terminated at all, remain.
    st.values << QVariant(o.monthTerminations ? QDate(o.asAt.year(), o.asAt.month(), 1) : o.asAt);
    if (o.typeId) {
        st.sql += QStringLiteral("and ts.TypId = ? ");
        st.values << *o.typeId;
    }
    if (o.depId) {
        st.sql += QStringLiteral("and ts.DepId = ? ");
        st.values << *o.depId;
    }
    if (o.secId) {
        st.sql += QStringLiteral("and ts.SecId = ? ");
        st.values << *o.secId;
    }
    if (o.engagementFiltered()) {
        st.sql += QStringLiteral("and te.DOE >= ? and te.DOE <= ? ");
        st.values << QVariant(*o.engagedFromApplied()) << QVariant(*o.engagedToApplied());
    }
    if (!o.frequency.isEmpty()) {
        st.sql += QStringLiteral("and te.FRQ = ? ");
        st.values << o.frequency;
    }
    QStringList order;
    // The group field sorts first so that each group's rows are contiguous; the sort field
    // follows, and EmpNo breaks any remaining ties so the order is repeatable.
    if (o.grouped())
        order << QLatin1String(findField(o.groupBy)->sql) + QStringLiteral(" nulls first");
    order << QLatin1String(findField(o.sortBy)->sql) + QStringLiteral(" nulls first");
    order << QStringLiteral("te.EmpNo");
    st.sql += QStringLiteral("order by ") + order.join(QStringLiteral(", "));
    return st;
}

std::optional<QDate> asAtOutsideProcessedRuns(db::Database& db, const EmpListOptions& o)
{
    // A run counts as processed when either its Decoy or its Final flag is set, optionally
    // restricted to the chosen payroll type.
    QString processed = QStringLiteral("from tblPayrun where (Decoy = ? or Final = ?) ");
    QVariantList values{true, true};
    if (!o.frequency.isEmpty()) {
        processed += QStringLiteral("and FRQ = ? ");
        values << o.frequency;
    }
    // The shared filter values are bound first, then asAt twice for the Datefrom and Dateto tests.
    // If any processed run covers the date, there is nothing to warn about.
    QVariantList covering = values;
    covering << QVariant(o.asAt) << QVariant(o.asAt);
    if (db.scalar(QStringLiteral("select count(*) ") + processed + QStringLiteral("and Datefrom <= ? and Dateto >= ?"),
                  covering)
            .toInt() > 0)
        return std::nullopt;
    // When no processed run exists at all, max yields null, and the date returned is invalid;
    // asAtOutsideRunsMessage treats an invalid date as "process a run first".
    return db.scalar(QStringLiteral("select max(Dateto) ") + processed, values).toDate();
}

QString asAtOutsideRunsMessage(const QDate& asAt, const QDate& offered)
{
    const QString said = QStringLiteral("No processed payroll run covers %1, so no employee is listed as at that date.")
                             .arg(Format::date(asAt));
    if (!offered.isValid())
        return said + QStringLiteral("\r\rProcess a payroll run first (Payroll Process \u2192 Process Payroll).");
    return said + QStringLiteral("\r\rList the employees as at %1, the end of the last processed run ?")
                      .arg(Format::date(offered));
}

std::vector<EmpListRow> loadEmpList(db::Database& db, const EmpListOptions& o)
{
    // Invalid options throw std::invalid_argument from here, before the database is queried.
    const ListStatement st = empListStatement(o, db.backend());
    db::Query q = db.query(st.sql);
    for (const QVariant& v : st.values)
        q.bind(v);
    q.exec();
    std::vector<EmpListRow> rows;
    auto text = [&q](int i) { return q.value(i).toString(); };
    while (q.next()) {
        EmpListRow r;
        // The indexes follow the column order of kSelect; adding or moving a selected column
        // requires shifting every index after it.
        r.empNo = q.value(0).toInt();
        r.name = text(1);
        r.surname = text(2);
        r.address = text(3);
        r.street = text(4);
        r.locality = text(5);
        r.postCode = text(6);
        r.country = text(7);
        r.doe = dateValue(q.value(8));
        r.dot = dateValue(q.value(9));
        r.dob = dateValue(q.value(10));
        r.idNo = text(11);
        r.mobile = text(12);
        r.tel = text(13);
        r.email = text(14);
        r.sex = text(15);
        r.status = text(16);
        r.empPos = text(17);
        r.isDirector = flagValue(q.value(18));
        r.niNo = text(19);
        r.department = text(20);
        r.section = text(21);
        r.type = text(22);
        r.permitExp = dateValue(q.value(23));
        r.empTerms = text(24);
        r.contractExp = dateValue(q.value(25));
        rows.push_back(std::move(r));
    }
    // Salaries are read only for the salary layout; for other layouts, and for employees without a
    // salary in force, r.salary keeps its default value.
    if (showsSalary(o.layout)) {
        const QHash<int, Money> salaries = salariesInForce(db, o.asAt);
        for (EmpListRow& r : rows)
            r.salary = salaries.value(r.empNo);
    }
    if (o.grouped()) {
        // Keys that differ only in case were ordered together by the
        // database: they print as one group, under the first spelling.
        const ListField* g = findField(o.groupBy);
        QString previous;
        // For example, keys "Sales", "SALES" and "sales" in consecutive rows all become "Sales".
        // Each key is compared with the previous stored key, so the first spelling carries through
        // the whole run.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QString key = g->text(rows[i]);
            if (i > 0 && key.compare(previous, Qt::CaseInsensitive) == 0)
                key = rows[i - 1].groupKey;
            previous = key;
            rows[i].groupKey = key;
        }
    }
    return rows;
}

CompanyRow readCompany(db::Database& db)
{
    CompanyRow c;
    // Only the first company by CmpId is read; with no row, the name stays empty, and a null
    // Eur_State leaves eurState at its default.
    db::Query q = db.query(QStringLiteral("select CmpName, Eur_State from tblCmp order by CmpId"));
    q.exec();
    if (q.next()) {
        c.name = q.value(0).toString();
        if (!q.value(1).isNull())
            c.eurState = q.value(1).toInt();
    }
    return c;
}

QString empListTitle(const EmpListOptions& o)
{
    // Shared by the page frame and the model's title; the engagement range is appended only when
    // that filter is applied.
    QString t = QStringLiteral("Employees as at ") + Format::date(o.asAt);
    if (o.engagementFiltered())
        t += QStringLiteral(" ~ Engaged From ") + Format::date(*o.engagedFromApplied()) + QStringLiteral(" to ") +
             Format::date(*o.engagedToApplied());
    return t;
}

QString salaryTitle(const QDate& asAt) { return QStringLiteral("Annual Basic Pay as at ") + Format::date(asAt); }

namespace {

using Rows = std::shared_ptr<const std::vector<EmpListRow>>;

// Wide enough for "dd/mm/yyyy" and the titles over dates.
constexpr qreal kDateWidth = 72;

// The trim keeps a missing name or surname from leaving a stray space.
QString fullName(const EmpListRow& r) { return (r.name + u' ' + r.surname).trimmed(); }

// Blank parts are dropped and kept parts are trimmed, so {" 12 High St", "", "Town"} joins to "12
// High St, Town", and all-blank input gives an empty string.
QString joined(const QStringList& parts, const QString& sep = QStringLiteral(", "))
{
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty())
            kept << p.trimmed();
    return kept.join(sep);
}

// Cells of one row: the column's rectangle and its text.
void cells(BandContext& c, const std::vector<ListColumn>& cols, const QStringList& texts)
{
    const TextStyle s = rowStyle();
    // Stops at the shorter of the two lists, so a short text list leaves the trailing columns
    // blank.
    for (std::size_t i = 0; i < cols.size() && i < std::size_t(texts.size()); ++i)
        c.text({cols[i].left, 0, cols[i].width, c.height()}, texts.at(qsizetype(i)), s.withAlign(cols[i].align | Qt::AlignVCenter));
}

// Lays columns of the given widths (0: a share of what is left) across
// `width`, `gap` apart.
std::vector<ListColumn> spread(qreal width, std::vector<ListColumn> cols, qreal gap = 8)
{
    qreal fixed = 0;
    int flexible = 0;
    for (const ListColumn& c : cols) {
        fixed += c.width;
        if (c.width <= 0)
            ++flexible;
    }
    // With width 500, one fixed column of 40, three flexible columns and gaps of 8, each share is
    // (500 - 40 - 16) / 3 = 148. With no flexible column, the fixed widths are kept as given,
    // whatever the page width.
    const qreal share = flexible ? (width - fixed - gap * qreal(cols.size() - 1)) / flexible : 0;
    qreal x = 0;
    for (ListColumn& c : cols) {
        if (c.width <= 0)
            c.width = std::floor(share);
        c.left = x;
        x += c.width + gap;
    }
    return cols;
}

// The detailed list's four blocks of one employee, each a few lines (empty
// ones left out); the first line of the number, name and position blocks is
// bold.
std::array<QStringList, 4> detailedBlocks(const EmpListRow& e)
{
    auto labelled = [](const char* label, const QString& value) {
        // An empty value yields an empty line rather than a bare label, and such lines are removed
        // below.
        return value.isEmpty() ? QString() : QLatin1String(label) + value;
    };
    std::array<QStringList, 4> blocks = {
        QStringList{QString::number(e.empNo)},
        QStringList{fullName(e), joined({e.address, e.street}), e.locality,
                    joined({e.country, e.postCode}, QStringLiteral("  "))},
        QStringList{labelled("E-mail: ", e.email),
                    joined({labelled("Tel: ", e.tel), labelled("Mobile: ", e.mobile)}, QStringLiteral("   ")),
                    joined({labelled("Status: ", e.status), labelled("Sex: ", e.sex)}, QStringLiteral("   ")),
                    labelled("Born: ", Format::date(e.dob)), labelled("ID Card: ", e.idNo)},
        QStringList{joined({e.empPos, e.isDirector ? QStringLiteral("DIRECTOR") : QString()}, QStringLiteral("  ~  ")),
                    joined({e.department, e.section}, QStringLiteral(" / ")), e.type,
                    labelled("Engaged: ", Format::date(e.doe)), labelled("Terminated: ", Format::date(e.dot))},
    };
    // Removing empty lines shifts the later lines up, so the first line of a block is not always
    // the same field; this is why the painter tests which field leads the employment block.
    for (QStringList& b : blocks)
        b.removeIf([](const QString& line) { return line.isEmpty(); });
    return blocks;
}

void detailedLayout(BandedReport& r, const Rows& rows, qreal width)
{
    // Four blocks side by side; each row as tall as its longest block.
    const std::vector<ListColumn> cols = spread(width, {{QStringLiteral("No."), 0, 40},
                                                        {QStringLiteral("Name and Address"), 0, 0},
                                                        {QStringLiteral("Contact and Personal"), 0, 0},
                                                        {QStringLiteral("Employment"), 0, 0}});
    r.columnHeader = columnHeaderBand(cols);
    constexpr qreal kLine = 12.5;
    // The blocks are rebuilt for each row to size it: 5 lines give 5 × 12.5 + 9 = 71.5 points, and
    // the minimum of one line keeps an empty row at 21.5.
    r.detail.heightFor = [rows](const BandContext& c) {
        qsizetype lines = 1;
        for (const QStringList& b : detailedBlocks((*rows)[std::size_t(c.row())]))
            lines = std::max(lines, b.size());
        return qreal(lines) * kLine + 9;
    };
    r.detail.paint = [rows, cols](BandContext& c) {
        const EmpListRow& e = (*rows)[std::size_t(c.row())];
        const auto blocks = detailedBlocks(e);
        const TextStyle s = rowStyle();
        for (std::size_t col = 0; col < blocks.size(); ++col) {
            // Number, name and position lead their blocks in bold; the
            // address, contact and employment details follow in plain type.
            const bool boldFirst = col < 2 || (col == 3 && (!e.empPos.isEmpty() || e.isDirector));
            for (qsizetype line = 0; line < blocks[col].size(); ++line)
                c.text({cols[col].left, 3 + qreal(line) * kLine, cols[col].width, kLine}, blocks[col].at(line),
                       line == 0 && boldFirst ? s.withBold() : s);
        }
        // A light rule at the foot of each row separates employees, because the detailed layout
        // gets no alternate row fill.
        c.hline(c.height() - 1, {0.4, QColor(0xbb, 0xbb, 0xbb)});
    };
}

void listLayout(BandedReport& r, const Rows& rows, qreal width)
{
    // This layout alone is printed landscape, and only Position takes the remaining width, 7
    // points apart.
    const std::vector<ListColumn> cols = spread(
        width, {{QStringLiteral("No."), 0, 36},
                {QStringLiteral("Name"), 0, 150},
                {QStringLiteral("Position"), 0, 0},
                {QStringLiteral("Department"), 0, 90},
                {QStringLiteral("Section"), 0, 70},
                {QStringLiteral("Type"), 0, 80},
                {QStringLiteral("Terms"), 0, 75},
                {QStringLiteral("Engaged"), 0, kDateWidth},
                {QStringLiteral("Contract Expiry"), 0, kDateWidth, Qt::AlignLeft, true},
                {QStringLiteral("Permit Expiry"), 0, kDateWidth, Qt::AlignLeft, true},
                {QStringLiteral("Terminated"), 0, kDateWidth}},
        7);
    r.columnHeader = columnHeaderBand(cols);
    r.detail = {15, [rows, cols](BandContext& c) {
                    const EmpListRow& e = (*rows)[std::size_t(c.row())];
                    cells(c, cols,
                          {QString::number(e.empNo), fullName(e),
                           e.empPos,
                           e.department, e.section, e.type, e.empTerms, Format::date(e.doe), Format::date(e.contractExp),
                           Format::date(e.permitExp), Format::date(e.dot)});
                }};
}

void salaryLayout(BandedReport& r, const Rows& rows, qreal width, const QDate& asAt, const QString& symbol)
{
    // The salary column's title carries the as-at date, and each amount is prefixed with the
    // currency symbol from the heading.
    std::vector<ListColumn> cols = spread(width, {{QStringLiteral("No."), 0, 40},
                                                  {QStringLiteral("Name"), 0, 0},
                                                  {QStringLiteral("Position"), 0, 0},
                                                  {QStringLiteral("Department"), 0, 95},
                                                  {QStringLiteral("Type"), 0, 90},
                                                  {salaryTitle(asAt), 0, 140, Qt::AlignRight, true}});
    r.columnHeader = columnHeaderBand(cols);
    r.detail = {15, [rows, cols, symbol](BandContext& c) {
                    const EmpListRow& e = (*rows)[std::size_t(c.row())];
                    cells(c, cols,
                          {QString::number(e.empNo), fullName(e),
                           e.empPos,
                           e.department, e.type, symbol + u' ' + Format::amount(e.salary, 2)});
                }};
}

void contactLayout(BandedReport& r, const Rows& rows, qreal width, bool showEmail)
{
    const std::vector<ListColumn> cols = spread(width, {{QStringLiteral("No."), 0, 40},
                                                        {QStringLiteral("Name"), 0, 0},
                                                        {QStringLiteral("E-mail"), 0, 0},
                                                        {QStringLiteral("Telephone"), 0, 105},
                                                        {QStringLiteral("Mobile"), 0, 105}});
    r.columnHeader = columnHeaderBand(cols);
    r.detail = {15, [rows, cols, showEmail](BandContext& c) {
                    const EmpListRow& e = (*rows)[std::size_t(c.row())];
                    // With showEmail false, the column stays in place but prints blank.
                    cells(c, cols, {QString::number(e.empNo), fullName(e), showEmail ? e.email : QString(), e.tel, e.mobile});
                }};
}

QString subtitleOf(const EmpListOptions& o, const std::vector<EmpListRow>& rows)
{
    QStringList parts;
    // The payroll type name always leads; the filter names come from the first row and are left
    // out when the list is empty.
    parts << frequencyName(o.frequency);
    // A filter names what it kept (every row shares it).
    if (o.typeId && !rows.empty())
        parts << QStringLiteral("Type: ") + rows.front().type;
    if (o.depId && !rows.empty())
        parts << QStringLiteral("Department: ") + rows.front().department;
    if (o.secId && !rows.empty())
        parts << QStringLiteral("Section: ") + rows.front().section;
    if (o.grouped())
        parts << QStringLiteral("grouped by ") + o.groupBy;
    parts << QStringLiteral("sorted by ") + o.sortBy;
    if (o.monthTerminations)
        parts << QStringLiteral("terminations of the month included");
    return parts.join(QStringLiteral("  ~  "));
}

}  // namespace

PageModel buildEmpListReport(const std::vector<EmpListRow>& data, const EmpListOptions& o, const ListHeading& heading)
{
    PageSetup setup;
    // The other layouts keep PageSetup's default orientation.
    if (o.layout == EmpListLayout::List)
        setup.orientation = QPageLayout::Landscape;
    setup.margins = QMarginsF(mm(12), mm(10), mm(12), mm(10));
    BandedReport r(setup);
    auto rows = std::make_shared<const std::vector<EmpListRow>>(data);
    r.setRows(int(rows->size()));
    frameList(r, heading.companyName, QLatin1String(kEmpListCaption) + QStringLiteral(" ~ ") +
                                          QString(layoutCaption(o.layout)).replace(QStringLiteral("&&"), QStringLiteral("&")),
              empListTitle(o), subtitleOf(o, data), heading.printedOn);
    const qreal width = contentWidth(setup);
    switch (o.layout) {
    case EmpListLayout::Detailed:
        detailedLayout(r, rows, width);
        break;
    case EmpListLayout::List:
        listLayout(r, rows, width);
        break;
    case EmpListLayout::ListAndSalary:
        salaryLayout(r, rows, width, o.asAt, heading.currencySymbol);
        break;
    case EmpListLayout::ContactList:
        contactLayout(r, rows, width, o.showEmail);
        break;
    }
    if (o.layout != EmpListLayout::Detailed)
        r.alternateRowFill = QColor(0xf3, 0xf3, 0xf3);

    if (o.grouped()) {
        const QString field = o.groupBy;
        // groupKey is filled only by loadEmpList when grouping is on, so `data` must be loaded
        // with the same options for the groups to match the header.
        GroupLevel& g = r.addGroup([rows](int i) { return (*rows)[std::size_t(i)].groupKey; });
        g.repeatHeader = true;
        g.header = {26, [field](BandContext& c) {
                        c.box({0, 5, c.width(), 18}, Stroke::none(), QColor(0xdf, 0xe6, 0xef));
                        QString key = c.groupKey();
                        // Empty keys, which the query ordered first, print as "(none)".
                        if (key.isEmpty())
                            key = QStringLiteral("(none)");
                        c.text({6, 5, c.width() - 12, 18},
                               field + QStringLiteral(": ") + key + (c.continued() ? QStringLiteral(" (continued)") : QString()),
                               TextStyle().withSize(9).withBold().withOverflow(Overflow::Elide));
                    }};
        g.footer = {20, [](BandContext& c) {
                        // The footer counts the group's rows, with the singular for exactly one.
                        const int n = c.groupCount();
                        c.text({0, 2, c.width(), 16},
                               n == 1 ? QStringLiteral("1 employee") : QStringLiteral("%1 employees").arg(n),
                               TextStyle().withSize(8).withItalic().withColor(QColor(0x33, 0x33, 0x33)).right());
                    }};
    }
    r.summary = countSummary(QStringLiteral("Total Employees :"));
    PageModel model = r.build();
    // Unlike the frame's caption, the model's title is the list title alone.
    model.title = empListTitle(o);
    return model;
}

FilterChoices readFilterChoices(db::Database& db)
{
    // Each chooser list is read as an id in the first column and a name in the second, ordered by
    // id rather than by name.
    const auto read = [&db](const QString& sql) {
        db::Query q = db.query(sql);
        q.exec();
        std::vector<FilterChoice> out;
        while (q.next())
            out.push_back({q.value(0).toInt(), q.value(1).toString()});
        return out;
    };
    FilterChoices c;
    c.types = read(QStringLiteral("select TypId, Type from tblEmpType order by TypId"));
    c.departments = read(QStringLiteral("select DepId, Department from tblDep order by DepId"));
    c.sections = read(QStringLiteral("select SecId, Section from tblSection order by SecId"));
    return c;
}

}  // namespace lark::reports::lists
