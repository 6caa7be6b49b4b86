#include "addins/fs3el/Lodgement.h"

#include "core/Cp1252.h"
#include "core/FileSet.h"
#include "core/LiveFiles.h"
#include "core/OutputFile.h"

#include <QDir>
#include <QFile>

namespace lark::fs3el {
namespace {

QString cut(const QString& text, int width) { return text.left(width); }

QString dmy(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("ddMMyyyy")) : QString(); }

// The digits before the decimal point.
QString units(Money m) { return QString::number(m.raw() / Money::kScale); }

QString wholeRounded(Money m) { return QString::number(fs3::roundUnitsHalfUp(m).raw() / Money::kScale); }

struct Failure {
    QString text;
};

// A file's lines, written together with the other file when both are whole.
class Writer {
public:
    void write(const QByteArray& line) { m_bytes += line; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A text the lodgement cannot carry: a field separator or a control
// character (a line break would start a new record).
bool breaksFields(const QString& text)
{
    for (const QChar c : text)
        if (c == u'|' || c.unicode() < 32 || c.unicode() == 127)
            return true;
    return false;
}

Money parseField(const QList<QByteArray>& fields, int index, const QString& file, int lineNo)
{
    const QString text = QString::fromLatin1(fields.value(index));
    if (text.isEmpty())
        return Money();
    const std::optional<Money> v = Money::parse(text);
    if (!v)
        throw Failure{QStringLiteral("'%1' is not a valid number (%2, line %3, field %4)")
                          .arg(text, file)
                          .arg(lineNo)
                          .arg(index + 1)};
    return *v;
}

QList<QByteArray> readLines(const QString& path)
{
    if (const QString problem = LiveFiles::inputProblem(path); !problem.isEmpty())
        throw Failure{problem};
    // opens-file: a lodgement file to verify, refused above when held here
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("Cannot read %1: %2").arg(path, f.errorString())};
    QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

QString clean(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!QStringLiteral("[{(]})-+ ").contains(c))
            out += c;
    return out.trimmed();
}

QByteArray checkNumber(const QByteArray& text)
{
    qint64 sum = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        sum += qint64(i + 1) * qint64(static_cast<unsigned char>(text[i]));
    return QByteArray::number(sum).left(7);
}

QByteArray lineWithCheck(const QStringList& fields)
{
    const QByteArray text = Cp1252::encode(fields.join(u'|'));
    return text + '|' + checkNumber(text) + "\r\n";
}

QString shortestDecimal(Money m)
{
    QString s = m.roundCents().toString(2);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

std::optional<FileNames> fileNames(const QString& peNo, int year, QString* error)
{
    const QString pe = peNo.left(6);
    for (QChar c : pe)
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' ||
            c == u'|' || c.unicode() < 32) {
            if (error)
                *error = QStringLiteral("The P.E. number \"%1\" cannot name a file: it holds \"%2\".").arg(pe, c);
            return std::nullopt;
        }
    const QString yy = QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0'));
    return FileNames{pe + QStringLiteral("F3.") + yy, pe + QStringLiteral("SS.") + yy};
}

QString peNoProblem(const QString& peNo)
{
    const QString pe = peNo.trimmed();
    if (pe.isEmpty())
        return QStringLiteral("The company has no P.E. number: enter it in Company Details first.");
    // The files and lines carry its first six characters, cleaned: a number
    // that would lose a digit or a letter that way is refused, never cut.
    if (clean(pe.left(6)) != clean(pe))
        return QStringLiteral("The P.E. number \"%1\" is longer than the 6 characters a lodgement carries: "
                              "correct it in Company Details.")
            .arg(pe);
    return {};
}

LodgementResult writeLodgement(db::Database& db, int year, const QString& folder, const LodgementOptions& options)
{
    LodgementResult r;
    QString why;
    const QString peNo = db.scalar(QStringLiteral("select PENo from tblCmp order by CmpId")).toString().trimmed();
    if (const QString problem = peNoProblem(peNo); !problem.isEmpty()) {
        r.error = QStringLiteral("Error: ") + problem;
        return r;
    }
    const std::optional<FileNames> names = fileNames(peNo, year, &why);
    if (!names) {
        r.error = QStringLiteral("Error: ") + why;
        return r;
    }
    const QDir dir(folder);
    r.statementsPath = dir.filePath(names->statements);
    r.contributionsPath = dir.filePath(names->contributions);
    for (const QString& p : {r.statementsPath, r.contributionsPath}) {
        const OutputFile::Verdict v = OutputFile::check(p);
        if (v.status == OutputFile::Status::Refused) {
            r.error = QStringLiteral("Error: ") + v.reason;
            return r;
        }
        if (v.status == OutputFile::Status::Existing && !options.replace) {
            r.error = QStringLiteral("Error: The file %1 already exists.").arg(p);
            r.existing = true;
            return r;
        }
    }
    const std::vector<fs3::StoredStatement> statements = fs3::storedStatements(db, year);
    if (statements.empty()) {
        r.error = QStringLiteral("Error: No FS3 statements are stored for %1: compile them first.").arg(year);
        return r;
    }
    const QString pe = cut(clean(peNo.left(6)), 6);
    const QString yearText = cut(QString::number(year), 4);
    const QString yearEnd = dmy(QDate(year, 12, 31));
    Totals& t = r.memory;
    try {
        Writer f3, ss;
        for (const fs3::StoredStatement& s : statements) {
            const QString surname = cut(clean(s.surname), 25);
            const QString id = cut(clean(s.idNo), 9);
            const QString ni = cut(clean(s.niNo), 9);
            const QString status = QStringLiteral("%1 - %2 %3").arg(s.empNo).arg(clean(s.name), clean(s.surname));
            if (options.progress)
                options.progress(status);
            auto invalid = [&](const char* what) {
                return Failure{QStringLiteral("Error: ") + status + QStringLiteral("\r\r") + QString::fromLatin1(what)};
            };
            if (!options.ignoreSurname && surname.isEmpty())
                throw invalid("No Surname Found !");
            if (!options.ignoreIdCard && id.isEmpty())
                throw invalid("No I.D. Card No. Found !");
            if (!options.ignoreNiNo && ni.isEmpty())
                throw invalid("No N.I. No. Found !");
            for (const QString& field : {surname, id, ni, cut(clean(s.spouseId), 9)})
                if (breaksFields(field))
                    throw invalid("The surname, I.D. card or N.I. number holds a \"|\" or a line break: correct it "
                                  "in the employee's record.");
            const QString grossFt = cut(units(s.grossFt), 6), grossPt = cut(units(s.grossPt), 6);
            if (s.grossFt.raw() / Money::kScale + s.grossPt.raw() / Money::kScale == 0) {
                const QString q = QStringLiteral("Warning Employee ") + status +
                                  QStringLiteral(" has No Emoluments !\r\rInclude Employee in File?");
                if (!options.includeWithoutEmoluments || !options.includeWithoutEmoluments(q))
                    continue;
            }
            Money niTotal;
            for (const fs3::StoredSsLine& l : s.ssLines)
                niTotal += l.employee + l.employer;
            // The spouse's number goes with a married status or a married computation.
            const bool spouse = fs3::showsSpouse(s.status, s.taxComputation);
            const QStringList fields{yearText,
                                     surname,
                                     id,
                                     ni,
                                     spouse ? cut(clean(s.spouseId), 9) : QString(),
                                     dmy(s.from),
                                     dmy(s.to),
                                     grossFt,
                                     grossPt,
                                     cut(units(s.fbva), 6),
                                     cut(units(s.fbvb), 6),
                                     cut(units(s.fbvc), 6),
                                     cut(units(s.exfbv), 6),
                                     cut(wholeRounded(s.taxft), 6),
                                     cut(wholeRounded(s.taxpt), 6),
                                     cut(wholeRounded(s.atax), 6),
                                     cut(niTotal.toString(2), 7),
                                     pe,
                                     yearEnd};
            f3.write(lineWithCheck(fields));
            ++t.statements;
            t.grossFt += fs3::cutUnits(s.grossFt);
            t.grossPt += fs3::cutUnits(s.grossPt);
            t.grossTotal += fs3::cutUnits(s.grossFt) + fs3::cutUnits(s.grossPt);
            t.fbva += fs3::cutUnits(s.fbva);
            t.fbvb += fs3::cutUnits(s.fbvb);
            t.fbvc += fs3::cutUnits(s.fbvc);
            t.carCash += fs3::cutUnits(s.exfbv);
            t.taxFt += fs3::roundUnitsHalfUp(s.taxft);
            t.taxPt += fs3::roundUnitsHalfUp(s.taxpt);
            t.atax += fs3::roundUnitsHalfUp(s.atax);
            t.taxTotal += fs3::roundUnitsHalfUp(s.taxft) + fs3::roundUnitsHalfUp(s.taxpt) +
                          fs3::roundUnitsHalfUp(s.atax);
            t.niStatements += niTotal.roundCents();
            for (const fs3::StoredSsLine& l : s.ssLines) {
                if (l.employee + l.employer <= Money())
                    continue;
                ss.write(lineWithCheck({yearText, surname, id, cut(shortestDecimal(l.basicPay), 7),
                                        cut(QString::number(l.weeks), 2), cut(l.cat, 1),
                                        cut(l.employee.toString(2), 7), cut(l.employer.toString(2), 7),
                                        dmy(l.noPayFrom), dmy(l.noPayTo),
                                        l.noPayWeeks ? cut(QString::number(*l.noPayWeeks), 2) : QString(), pe}));
                t.niEmployees += l.employee.roundCents();
                t.niEmployers += l.employer.roundCents();
            }
        }
        if (t.statements == 0)
            throw Failure{QStringLiteral("No statement of %1 was taken into the files.").arg(year)};
        if (const QString failed = FileSet::writeTogether({{r.statementsPath, f3.bytes()}, {r.contributionsPath, ss.bytes()}});
            !failed.isEmpty())
            throw Failure{failed};
    } catch (const Failure& e) {
        r.error = e.text.startsWith(QStringLiteral("Error: ")) ? e.text : QStringLiteral("Error: ") + e.text;
        return r;
    }
    r.ok = true;
    return r;
}

QStringList verify(const QString& statementsPath, const QString& contributionsPath, const Totals& memory,
                   Totals* diskOut)
{
    Totals disk;
    try {
        int n = 0;
        for (const QByteArray& line : readLines(statementsPath)) {
            ++n;
            const QList<QByteArray> f = line.split('|');
            ++disk.statements;
            auto v = [&](int field) { return parseField(f, field - 1, statementsPath, n); };
            disk.grossFt += v(8);
            disk.grossPt += v(9);
            disk.grossTotal += v(8) + v(9);
            disk.fbva += v(10);
            disk.fbvb += v(11);
            disk.fbvc += v(12);
            disk.carCash += v(13);
            disk.taxFt += v(14);
            disk.taxPt += v(15);
            disk.atax += v(16);
            disk.taxTotal += v(14) + v(15) + v(16);
            disk.niStatements += v(17);
        }
        n = 0;
        for (const QByteArray& line : readLines(contributionsPath)) {
            ++n;
            const QList<QByteArray> f = line.split('|');
            disk.niEmployees += parseField(f, 6, contributionsPath, n);
            disk.niEmployers += parseField(f, 7, contributionsPath, n);
        }
    } catch (const Failure& e) {
        return {QStringLiteral("Error on Verification of Data !\r\r") + e.text};
    }
    if (diskOut)
        *diskOut = disk;
    QStringList out;
    auto check = [&](bool differs, const char* what) {
        if (differs)
            out << QStringLiteral("Error : %1 does not Match Disk Data").arg(QString::fromLatin1(what));
    };
    if (disk.niStatements != disk.niEmployees + disk.niEmployers)
        out << QStringLiteral("Error : F3 N.I. does not Match Disk Data SS N.I");
    check(memory.statements != disk.statements, "No. Of FS3s");
    check(memory.grossFt != disk.grossFt, "Emoluments (Full-Time)");
    check(memory.grossPt != disk.grossPt, "Emoluments (Part-Time)");
    check(memory.grossTotal != disk.grossTotal, "Total Emoluments");
    check(memory.taxFt != disk.taxFt, "FSS Tax (Full-Time)");
    check(memory.taxPt != disk.taxPt, "FSS Tax (Part-Time)");
    check(memory.atax != disk.atax, "Arrears Tax");
    check(memory.taxTotal != disk.taxTotal, "Total Tax");
    check(memory.niEmployees != disk.niEmployees, "Employees' N.I.");
    check(memory.niEmployers != disk.niEmployers, "Employer's N.I.");
    check(memory.fbva != disk.fbva, "FBV Category A");
    check(memory.fbvb != disk.fbvb, "FBV Category B");
    check(memory.fbvc != disk.fbvc, "FBV Category C");
    check(memory.carCash != disk.carCash, "Car Cash FBV (No Tax)");
    if (out.isEmpty())
        out << QStringLiteral("Verified OK - No Errors");
    return out;
}

}  // namespace lark::fs3el
