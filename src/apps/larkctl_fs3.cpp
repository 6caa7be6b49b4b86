// larkctl's year-end commands: the FS3 statements, their lodgement files and
// the FS7.
//
//   fs3 compile --year Y [--emp E | --from A --to B] [--ignore-pt-ni]
//   fs3 lodge --year Y --dir DIR
//   fs7 --year Y
//
// compile prints one "EmpNo,Status,From,To,C1,C2,D1,D2" line per statement
// and any warning on standard error; lodge writes both files, prints the
// verifier's lines and exits 1 when it finds errors; fs7 prints "Box,Value"
// lines.
#include "CommandLine.h"
#include "addins/fs3/Fs3Statement.h"
#include "addins/fs3el/Lodgement.h"
#include "addins/fs7/Fs7Reconciliation.h"
#include "core/Format.h"
#include "database/SchemaManager.h"

#include <QFileInfo>

#include <functional>

namespace lark::ctl {

int fs3Command(const QStringList& words, const std::function<db::ConnectionSpec()>& company)
{
    if (words.isEmpty() || (words.first() != u"compile" && words.first() != u"lodge"))
        throw Usage("fs3 compile --year Y [--emp E | --from A --to B] or fs3 lodge --year Y --dir DIR");
    const bool compile = words.first() == u"compile";
    Options opts(words.mid(1));
    const std::optional<int> year = opts.number("year");
    if (!year)
        throw Usage("fs3 needs --year Y");
    if (compile) {
        const std::optional<int> emp = opts.number("emp");
        const std::optional<int> from = opts.number("from");
        const std::optional<int> to = opts.number("to");
        const bool ignore = opts.flag("ignore-pt-ni");
        opts.done();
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
        const fs3::Fs3Compilation c = fs3::Fs3Compiler(*db).compile(*year, *sel, ignore);
        for (const fs3::Fs3Statement& s : c.statements)
            out(QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
                    .arg(s.empNo)
                    .arg(s.status, Format::date(s.period.from), Format::date(s.period.to),
                         Format::amount(s.figures.c1, 2), Format::amount(s.figures.c2, 2),
                         Format::amount(s.figures.d1, 2), Format::amount(s.figures.d2, 2)));
        for (const QString& w : c.warnings)
            err(QString(w).replace(u'\r', u'\n'));
        return 0;
    }
    const std::optional<QString> dir = opts.value("dir");
    opts.done();
    if (!dir)
        throw Usage("fs3 lodge needs --dir DIR");
    if (!QFileInfo(*dir).isDir())
        throw Usage(QStringLiteral("%1 is not a folder").arg(*dir));
    auto db = db::openDatabase(company(), db::DatabaseKind::Payroll);
    fs3el::LodgementOptions options;
    options.includeWithoutEmoluments = [](const QString&) { return true; };
    const fs3el::LodgementResult r = fs3el::writeLodgement(*db, *year, *dir, options);
    if (!r.ok)
        throw db::DbError(QString(r.error).replace(u'\r', u'\n'));
    const QStringList lines = fs3el::verify(r.statementsPath, r.contributionsPath, r.memory);
    for (const QString& l : lines)
        out(QString(l).replace(u'\r', u'\n'));
    return lines == QStringList{QStringLiteral("Verified OK - No Errors")} ? 0 : 1;
}

int fs7Command(const QStringList& words, const std::function<db::ConnectionSpec()>& company)
{
    Options opts(words);
    const std::optional<int> year = opts.number("year");
    opts.done();
    if (!year)
        throw Usage("fs7 needs --year Y");
    auto db = db::openDatabase(company(), db::DatabaseKind::Payroll);
    for (const QString& line : fs7::reconcile(*db, *year).csvLines())
        out(line);
    return 0;
}

}  // namespace lark::ctl
