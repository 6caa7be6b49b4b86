/*
 * Turns a time-and-attendance sheet into hours on a run's lines in three stages that share one
 * problem list. hoursColumns maps settings to column indexes. readHours finds each run employee's
 * row and reads the mapped cells without touching the database. importHours calls both, stops
 * before any write as soon as a problem with stopsImport() is listed, and otherwise updates
 * tblRuns in one transaction. Problems about missing run lines are gathered apart and only joined
 * to the result after the commit succeeds.
 */
#include "payroll/HoursImport.h"

#include "sheets/SheetReader.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <set>

namespace lark::payroll {

using sheets::Sheet;
using sheets::SheetCell;
using sheets::SheetError;
using sheets::SheetReader;

namespace {

const QStringList& importedFields()
{
    static const QStringList codes = {QStringLiteral("OT1"), QStringLiteral("OT2"), QStringLiteral("OT3"),
                                      QStringLiteral("OT4"), QStringLiteral("OT5"), QStringLiteral("PYD")};
    return codes;
}

// Rounds through qRound64, which rounds halves away from zero. For example, 7.125 becomes 712.5,
// then 713, then 7.13.
double twoDecimals(double v) { return double(qRound64(v * 100.0)) / 100.0; }

QString hoursText(double v) { return QString::number(v, 'f', 2); }

HoursImportProblem problem(HoursImportProblem::Kind kind, int empNo, QString cell, QString text)
{
    return {kind, empNo, std::move(cell), std::move(text)};
}

}  // namespace

// Scans every problem. A single stopping problem anywhere in the list makes the whole result
// stopped.
bool HoursImportResult::stopped() const
{
    for (const HoursImportProblem& p : problems)
        if (p.stopsImport())
            return true;
    return false;
}

std::vector<int> HoursImportResult::changedEmployees() const
{
    std::vector<int> out;
    // Nothing is reported for reprocessing unless the transaction committed, whatever the
    // employees' written lists hold.
    if (!written)
        return out;
    for (const EmployeeHours& e : employees)
        if (e.changed())
            out.push_back(e.empNo);
    return out;
}

QStringList HoursImportResult::problemTexts() const
{
    QStringList out;
    for (const HoursImportProblem& p : problems)
        out << p.text;
    return out;
}

QString HoursImportResult::summary(int maxLines) const
{
    QString head;
    if (!written) {
        head = QStringLiteral("Nothing was imported from %1.").arg(QDir::toNativeSeparators(QFileInfo(file).fileName()));
    } else {
        const auto changed = changedEmployees();
        // Counts only employees with at least one line updated. One employee gives "employee", any
        // other count gives "employees".
        head = QStringLiteral("Hours imported for %1 employee%2 from %3.")
                   .arg(changed.size())
                   .arg(changed.size() == 1 ? "" : "s")
                   .arg(QDir::toNativeSeparators(QFileInfo(file).fileName()));
    }
    if (problems.empty())
        return head;
    QStringList lines = problemTexts();
    const qsizetype total = lines.size();
    // A non-positive maxLines keeps every line. With 45 problems and maxLines 40, the first 40 are
    // kept, followed by "... and 5 more.".
    if (maxLines > 0 && total > maxLines) {
        lines = lines.mid(0, maxLines);
        lines << QStringLiteral("... and %1 more.").arg(total - maxLines);
    }
    return head + QStringLiteral("\r\r") + lines.join(u'\r');
}

HoursColumns hoursColumns(const Settings& settings, std::vector<HoursImportProblem>& problems)
{
    using Kind = HoursImportProblem::Kind;
    HoursColumns out;
    QString empmap = settings.get(Keys::HoursEmployeeColumn).trimmed();
    // An empty or blank setting falls back to the key's default rather than being reported.
    if (empmap.isEmpty())
        empmap = QString::fromLatin1(Keys::HoursEmployeeColumn.def);
    if (const auto c = Sheet::columnIndex(empmap))
        out.employee = *c;
    else
        problems.push_back(problem(Kind::BadSetting, 0, {},
                                   QStringLiteral("The column of employee numbers (larkset.ini [TA_FLD_MAP] empmap = "
                                                  "\"%1\") is not a column letter.")
                                       .arg(empmap)));

    const bool tbleHrsMap = settings.get(Keys::HoursUseMap);
    for (const QString& code : importedFields()) {
        const QString value = settings.hoursColumnFor(code).trimmed();
        // A field with no setting simply has no column and is not read; only a value that is
        // present but not a column letter can become a problem.
        if (value.isEmpty())
            continue;
        if (const auto c = Sheet::columnIndex(value))
            out.fields[code] = *c;
        else if (!tbleHrsMap)
            problems.push_back(problem(Kind::BadSetting, 0, {},
                                       QStringLiteral("The column of %1 (larkset.ini [TA_FLD_MAP] %1 = \"%2\") is not "
                                                      "a column letter.")
                                           .arg(code, value)));
    }
    return out;
}

std::vector<EmployeeHours> readHours(const Sheet& sheet, const HoursColumns& columns,
                                     const std::vector<int>& runEmployees,
                                     std::vector<HoursImportProblem>& problems)
{
    using Kind = HoursImportProblem::Kind;
    const QString employeeColumn = Sheet::columnLetters(columns.employee);

    // Every row of each number in the employee column, in row order.
    std::map<QString, std::vector<int>> rowsOf;
    // Scans to the sheet's last row, not just kHoursLastRow, so that a number found only further
    // down can be reported as AfterLastRow instead of NotFound. Matching is by exact trimmed text:
    // a cell showing "0012" does not match employee 12.
    for (int row = 1; row <= sheet.lastRow(); ++row) {
        const QString text = sheet.cell(columns.employee, row).displayText().trimmed();
        if (!text.isEmpty())
            rowsOf[text].push_back(row);
    }

    std::vector<EmployeeHours> out;
    std::set<int> seen;
    for (const int empNo : runEmployees) {
        // A number repeated in runEmployees is read once. The first occurrence fixes its place in
        // the output order.
        if (!seen.insert(empNo).second)
            continue;
        const auto it = rowsOf.find(QString::number(empNo));
        std::vector<int> rows;
        if (it != rowsOf.end())
            rows = it->second;
        if (rows.empty()) {
            problems.push_back(problem(Kind::NotFound, empNo, {},
                                       QStringLiteral("Employee No. %1 was not found in column %2 of the sheet.")
                                           .arg(empNo)
                                           .arg(employeeColumn)));
            continue;
        }
        // Rows were collected in ascending order, so front() is the first occurrence. If it lies
        // beyond the limit, every occurrence does.
        if (rows.front() > kHoursLastRow) {
            problems.push_back(problem(Kind::AfterLastRow, empNo, Sheet::cellName(columns.employee, rows.front()),
                                       QStringLiteral("Employee No. %1 is on row %2; only rows 1 to %3 are read.")
                                           .arg(empNo)
                                           .arg(rows.front())
                                           .arg(kHoursLastRow)));
            continue;
        }
        const int row = rows.front();
        // Only repeats within the searched rows are reported. The loop stops at the first row past
        // the limit, because the rows are ascending.
        for (size_t i = 1; i < rows.size() && rows[i] <= kHoursLastRow; ++i)
            problems.push_back(problem(Kind::Duplicate, empNo, Sheet::cellName(columns.employee, rows[i]),
                                       QStringLiteral("Employee No. %1 is on row %2 and again on row %3; row %2 was "
                                                      "used.")
                                           .arg(empNo)
                                           .arg(row)
                                           .arg(rows[i])));

        EmployeeHours e;
        e.empNo = empNo;
        e.row = row;
        for (const QString& code : importedFields()) {
            const auto col = columns.fields.find(code);
            if (col == columns.fields.end())
                continue;
            const SheetCell& cell = sheet.cell(col->second, row);
            const auto value = cell.asNumber();
            const QString name = Sheet::cellName(col->second, row);
            // A bad cell is recorded and the other fields are still read, so the result lists
            // every unreadable cell at once. Any such problem stops the import later.
            if (!value) {
                problems.push_back(problem(Kind::UnreadableCell, empNo, name,
                                           QStringLiteral("Employee No. %1, %2: cell %3 %4.")
                                               .arg(empNo)
                                               .arg(code, name, cell.describe())));
                continue;
            }
            // The PYD value is kept under "PRTD", the line it is written to. Map order then puts
            // it after OT1..OT5 when writing.
            e.hours[code == u"PYD" ? QStringLiteral("PRTD") : code] = twoDecimals(*value);
        }
        out.push_back(std::move(e));
    }
    return out;
}

HoursImportResult importHours(db::Database& db, const Settings& settings, const QString& file, int year, int runNo,
                              const std::vector<int>& runEmployees)
{
    using Kind = HoursImportProblem::Kind;
    HoursImportResult result;
    result.file = file;

    // Setting problems are recorded before the file is opened, but an unreadable file returns
    // first. Either way readable stays false.
    const HoursColumns columns = hoursColumns(settings, result.problems);
    Sheet sheet;
    try {
        sheet = SheetReader::readFile(file);
    } catch (const SheetError& e) {
        result.problems.push_back(problem(Kind::Unreadable, 0, {}, e.message()));
        return result;
    }
    if (result.stopped())
        return result;
    result.readable = true;
    result.employees = readHours(sheet, columns, runEmployees, result.problems);
    if (result.stopped()) {
        // The employees are cleared so the result does not show hours that were never stored.
        result.employees.clear();  // nothing of it was written
        return result;
    }

    // Kept out of result.problems until commit, so a rolled-back import reports only the Database
    // problem and not NoLine problems for writes that were undone.
    std::vector<HoursImportProblem> lineProblems;
    try {
        db::Transaction tx(db);
        db::Query ot1Rate = db.query(QStringLiteral("select Rate from tblRuns where EmpNo = ? and RunYear = ? and "
                                                    "RunNo = ? and FieldCode = ? order by TrId"));
        db::Query setHours = db.query(QStringLiteral("update tblRuns set Hrs = ? where EmpNo = ? and RunYear = ? "
                                                     "and RunNo = ? and FieldCode = ?"));
        db::Query setHoursAndRate = db.query(QStringLiteral("update tblRuns set Hrs = ?, Rate = ? where EmpNo = ? and "
                                                            "RunYear = ? and RunNo = ? and FieldCode = ?"));
        for (EmployeeHours& e : result.employees) {
            for (const auto& [code, hours] : e.hours) {
                int rows = 0;
                if (code == u"PRTD") {
                    // The rate is the OT1 line's as it stands before this import.
                    ot1Rate.bind(e.empNo).bind(year).bind(runNo).bind(QStringLiteral("OT1")).exec();
                    Money rate;
                    if (ot1Rate.next() && !ot1Rate.isNull(QStringLiteral("Rate")))
                        rate = ot1Rate.money(QStringLiteral("Rate"));
                    else
                        lineProblems.push_back(problem(
                            Kind::NoLine, e.empNo, {},
                            QStringLiteral("Employee No. %1 has no OT1 line in this run: PRTD takes a rate of 0.00.")
                                .arg(e.empNo)));
                    // Releases the open result of the rate query before it is bound and run again
                    // for the next employee.
                    ot1Rate.raw().finish();
                    e.prtdRate = rate;
                    // When no OT1 rate was found, PRTD is still written, with a rate of zero.
                    setHoursAndRate.bind(hours).bind(rate).bind(e.empNo).bind(year).bind(runNo).bind(code).exec();
                    rows = setHoursAndRate.rowsAffected();
                } else {
                    setHours.bind(hours).bind(e.empNo).bind(year).bind(runNo).bind(code).exec();
                    rows = setHours.rowsAffected();
                }
                // No matching line yields a NoLine problem; several matching lines are all updated
                // and count as written once.
                if (rows > 0)
                    e.written << code;
                else
                    lineProblems.push_back(problem(Kind::NoLine, e.empNo, {},
                                                   QStringLiteral("Employee No. %1 has no %2 line in this run: its %3 "
                                                                  "hours were not written.")
                                                       .arg(e.empNo)
                                                       .arg(code, hoursText(hours))));
            }
        }
        tx.commit();
    } catch (const db::DbError& e) {
        // After the failure, written codes and PRTD rates are dropped so the result claims no
        // change; written stays false.
        for (EmployeeHours& h : result.employees) {
            h.written.clear();
            h.prtdRate.reset();
        }
        result.problems.push_back(problem(Kind::Database, 0, {},
                                          QStringLiteral("The hours could not be stored; nothing was changed.\r%1")
                                              .arg(e.message())));
        return result;
    }
    // Set even when no line was updated, for example when every value hit a NoLine problem.
    result.written = true;
    result.problems.insert(result.problems.end(), lineProblems.begin(), lineProblems.end());
    return result;
}

}  // namespace lark::payroll
