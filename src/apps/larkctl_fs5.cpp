// larkctl's FS5 command: compiles and stores a month's return.
//
//   fs5 --year Y --month M [--pdf FILE] [--force]
//
// Prints the boxes as "Box,Value" lines (C1..C4 and D1..D6 with two
// decimals, then the payee counts FT and PT) and the run checks' warnings on
// standard error; exits 0 with warnings too. --pdf writes the form (marked
// "*** DRAFT ***" after warnings) followed by the breakdown report.
#include "CommandLine.h"
#include "addins/fs5/Fs5Report.h"
#include "database/SchemaManager.h"
#include "reports/Render.h"

#include <QDateTime>

#include <functional>

namespace lark::ctl {

int fs5Command(const QStringList& words, const std::function<db::ConnectionSpec()>& company)
{
    Options opts(words);
    const std::optional<int> year = opts.number("year");
    const std::optional<int> month = opts.number("month");
    const std::optional<QString> pdf = opts.value("pdf");
    const bool force = opts.flag("force");
    opts.done();
    if (!year || !month)
        throw Usage("fs5 needs --year Y and --month M");
    if (*month < 1 || *month > 12)
        throw Usage(QStringLiteral("--month takes 1 to 12, not %1").arg(*month));
    if (pdf)
        checkOutputFile(*pdf, force);
    auto db = db::openDatabase(company(), db::DatabaseKind::Payroll);
    const fs5::Fs5Compilation c = fs5::compileMonth(*db, *year, *month);
    for (const QString& line : c.figures.csvLines())
        out(line);
    for (const QString& w : c.warnings)
        err(w);
    for (const QString& note : c.rateNotes)
        err(QStringLiteral("Note: ") + note);
    if (pdf) {
        fs5::Fs5Compiler compiler(*db);
        const std::optional<fs5::Fs5Stored> stored = compiler.stored(*year, *month);
        if (!stored)
            throw db::DbError(QStringLiteral("The FS5 of %1 was not stored.").arg(fs5::paymentMonth(*year, *month)));
        reports::PageModel model =
            fs5::buildFs5Form(*stored, fs5::Payer::load(*db), !c.warnings.isEmpty(), c.rateNotes);
        reports::PageModel breakdown = fs5::buildBreakdownReport(compiler.breakdown(*year, *month, c.ranges), *year,
                                                                 *month, QDateTime::currentDateTime());
        for (reports::Page& p : breakdown.pages)
            model.pages.push_back(std::move(p));
        QString error;
        if (!reports::writePdf(model, *pdf, &error))
            throw db::DbError(error);
    }
    return 0;
}

}  // namespace lark::ctl
