// larkctl's year-end commands: the FS3 statements, their lodgement files and
// the FS7.
//
//   fs3 compile --year Y [--emp E | --from A --to B] [--ignore-pt-ni] [--pdf FILE [--force]]
//   fs3 print --year Y [--emp E | --from A --to B] --pdf FILE [--force]
//   fs3 lodge --year Y --dir DIR [--force]
//   fs7 --year Y [--pdf FILE [--force]]
//
// compile prints one "EmpNo,Status,From,To,C1,C2,D1,D2" line per statement
// and any warning on standard error, and with --pdf prints the statements of
// the selection as stored; print writes the stored statements without
// compiling; lodge writes both files, prints the verifier's lines and exits 1
// when it finds errors; fs7 prints "Box,Value" lines and with --pdf the form.
#include "CommandLine.h"
#include "addins/fs3/Fs3Report.h"
#include "addins/fs3/Fs3Statement.h"
#include "addins/fs3el/Lodgement.h"
#include "addins/fs7/Fs7Reconciliation.h"
#include "addins/fs7/Fs7Report.h"
#include "core/Format.h"
#include "database/SchemaManager.h"
#include "reports/Render.h"

#include <QFileInfo>

#include <functional>

namespace lark::ctl {

namespace {

// The stored statements of the selection as one PDF; a selection without
// statements is refused rather than written as an empty document.
void printStatements(db::Database& db, int year, const fs3::Fs3Selection& sel, const QString& pdf)
{
    const bool all = sel.mode == fs3::Fs3Selection::Mode::All;
    const std::vector<fs3::PrintedStatement> statements =
        fs3::printedStatements(db, year, all ? -1 : sel.from, all ? -1 : sel.to);
    if (statements.empty())
        throw db::DbError(QStringLiteral("There are no FS3 statements of %1 to print for this selection.").arg(year));
    QString error;
    if (!reports::writePdf(fs3::buildFs3Forms(statements, fs3::PayerDetails::load(db)), pdf, &error))
        throw db::DbError(error);
}

}  // namespace

int fs3Command(const QStringList& words, const std::function<db::ConnectionSpec()>& company)
{
    if (words.isEmpty() || (words.first() != u"compile" && words.first() != u"lodge" && words.first() != u"print"))
        throw Usage("fs3 compile --year Y [--emp E | --from A --to B] [--pdf FILE], "
                    "fs3 print --year Y [--emp E | --from A --to B] --pdf FILE or fs3 lodge --year Y --dir DIR");
    const bool compile = words.first() == u"compile";
    const bool print = words.first() == u"print";
    Options opts(words.mid(1));
    const std::optional<int> year = opts.number("year");
    if (!year)
        throw Usage("fs3 needs --year Y");
    if (compile || print) {
        const std::optional<int> emp = opts.number("emp");
        const std::optional<int> from = opts.number("from");
        const std::optional<int> to = opts.number("to");
        const bool ignore = compile && opts.flag("ignore-pt-ni");
        const std::optional<QString> pdf = opts.value("pdf");
        const bool force = opts.flag("force");
        opts.done();
        if (print && !pdf)
            throw Usage("fs3 print needs --pdf FILE");
        if (pdf)
            checkOutputFile(*pdf, force);
        if (emp && (from || to))
            throw Usage("give --emp E or --from A --to B, not both");
        if (bool(from) != bool(to))
            throw Usage("a range needs both --from A and --to B");
        auto db = db::openDatabase(company(), db::DatabaseKind::Payroll);
        QString error;
        const QString box = emp ? QString::number(*emp) : from ? QStringLiteral("%1-%2").arg(*from).arg(*to) : QString();
        const std::optional<fs3::Fs3Selection> sel =
            fs3::parseSelection(*db, box, !emp && !from, bool(from), &error);
        if (!sel)
            throw db::DbError(error);
        if (print) {
            printStatements(*db, *year, *sel, *pdf);
            return 0;
        }
        const fs3::Fs3Compilation c = fs3::Fs3Compiler(*db).compile(*year, *sel, ignore);
        for (const fs3::Fs3Statement& s : c.statements)
            out(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
                    .arg(s.empNo)
                    .arg(s.status, Format::date(s.period.from), Format::date(s.period.to),
                         Format::amount(s.figures.c1, 2), Format::amount(s.figures.c2, 2),
                         Format::amount(s.figures.d1, 2), Format::amount(s.figures.d2, 2)));
        for (const QString& w : c.warnings)
            err(QString(w).replace(u'\r', u'\n'));
        if (pdf)
            printStatements(*db, *year, *sel, *pdf);
        return 0;
    }
    const std::optional<QString> dir = opts.value("dir");
    const bool replace = opts.flag("force");
    opts.done();
    if (!dir)
        throw Usage("fs3 lodge needs --dir DIR");
    if (!QFileInfo(*dir).isDir())
        throw Usage(QStringLiteral("%1 is not a folder").arg(*dir));
    auto db = db::openDatabase(company(), db::DatabaseKind::Payroll);
    fs3el::LodgementOptions options;
    options.includeWithoutEmoluments = [](const QString&) { return true; };
    options.replace = replace;
    const fs3el::LodgementResult r = fs3el::writeLodgement(*db, *year, *dir, options);
    if (r.existing)
        throw Refused(QStringLiteral("%1 and %2: files of this lodgement are already there; give --force to replace them.")
                          .arg(r.statementsPath, r.contributionsPath));
    if (!r.ok)
        throw Refused(QString(r.error).replace(u'\r', u'\n'));
    const QStringList lines = fs3el::verify(r.statementsPath, r.contributionsPath, r.memory);
    for (const QString& l : lines)
        out(QString(l).replace(u'\r', u'\n'));
    return lines == QStringList{QStringLiteral("Verified OK - No Errors")} ? 0 : 1;
}

int fs7Command(const QStringList& words, const std::function<db::ConnectionSpec()>& company)
{
    Options opts(words);
    const std::optional<int> year = opts.number("year");
    const std::optional<QString> pdf = opts.value("pdf");
    const bool force = opts.flag("force");
    opts.done();
    if (!year)
        throw Usage("fs7 needs --year Y");
    if (pdf)
        checkOutputFile(*pdf, force);
    auto db = db::openDatabase(company(), db::DatabaseKind::Payroll);
    const fs7::Fs7Figures figures = fs7::reconcile(*db, *year);
    for (const QString& line : figures.csvLines())
        out(line);
    if (pdf) {
        QString error;
        if (!reports::writePdf(fs7::buildFs7Form(figures, fs3::PayerDetails::load(*db), QDate::currentDate()), *pdf,
                               &error))
            throw db::DbError(error);
    }
    return 0;
}

}  // namespace lark::ctl
