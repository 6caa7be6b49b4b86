// larkctl's paying commands: the banks' direct-credit files of a processed
// run and the salary cheques of a final run.
//
//   credits --frq X --year Y --run R --format bov|aps|hsbc --pay-date dd/mm/yyyy --dir DIR
//           [--bank-code CC] [--account N] [--sub-id ID] [--text T] [--password-file FILE]
//           [--pdf FILE [--force]]   (the direct credits report)
//   cheques --frq X --year Y --run R --pdf FILE [--layout hsbc|bov|aps|lombard]
//           [--pay-date dd/mm/yyyy] [--emp E] [--force]
//
// credits takes the employer's bank code, account, subscription ID and
// transaction text from drs.ini in the program folder (as the window does),
// each overridable here; the archive password comes from the suite's secret
// store, or from the first line of --password-file, never from the command
// line. It prints the results lines and exits 1 when there are error lines
// (the files are then left unpacked, as the window leaves them).
// cheques takes the layout and offsets from larkchq.ini and prints one
// line per employee refused (exit 1 when any was).
#include "CommandLine.h"
#include "addins/chq/Cheques.h"
#include "addins/drcr/CreditArchive.h"
#include "addins/drcr/CreditReport.h"
#include "addins/drcr/DirectCredits.h"
#include "core/IniFile.h"
#include "core/LiveFiles.h"
#include "core/ProgramFolder.h"
#include "database/SchemaManager.h"
#include "reports/Render.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <functional>
#include <stdexcept>

namespace lark::ctl {

namespace {

struct RunChoice {
    payroll::Frequency frq;
    int year;
    int run;
};

RunChoice takeRun(Options& opts)
{
    const std::optional<QString> frq = opts.value("frq");
    const std::optional<int> year = opts.number("year");
    const std::optional<int> run = opts.number("run");
    if (!frq || !year || !run)
        throw Usage("give the run: --frq X --year Y --run R");
    const std::optional<payroll::Frequency> f = payroll::frequencyFromCode(*frq);
    if (!f)
        throw Usage(QStringLiteral("--frq takes M, F, W or K, not %1").arg(*frq));
    return {*f, *year, *run};
}

QString readPasswordFile(const QString& path)
{
    if (const QString problem = LiveFiles::inputProblem(path); !problem.isEmpty())
        throw Refused(problem);
    // opens-file: the password file named on the command line, refused above when held here
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Refused(QStringLiteral("Cannot read the password file %1: %2").arg(path, f.errorString()));
    QString line = QString::fromUtf8(f.readLine());
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    if (line.isEmpty())
        throw Refused(QStringLiteral("The password file %1 is empty.").arg(path));
    return line;
}

}  // namespace

int creditsCommand(const QStringList& words, const std::function<db::ConnectionSpec()>& company)
{
    Options opts(words);
    const RunChoice rc = takeRun(opts);
    const std::optional<QString> formatCode = opts.value("format");
    const std::optional<QDate> payDate = opts.date("pay-date");
    const std::optional<QString> dir = opts.value("dir");
    const std::optional<QString> bankCode = opts.value("bank-code");
    const std::optional<QString> account = opts.value("account");
    const std::optional<QString> subId = opts.value("sub-id");
    const std::optional<QString> text = opts.value("text");
    const std::optional<QString> passwordFile = opts.value("password-file");
    const std::optional<QString> pdf = opts.value("pdf");
    const bool force = opts.flag("force");
    opts.done();
    if (!formatCode || !payDate || !dir)
        throw Usage("credits needs --format bov|aps|hsbc, --pay-date dd/mm/yyyy and --dir DIR");
    const std::optional<drcr::BankFormat> format = drcr::formatFromCode(*formatCode);
    if (!format)
        throw Usage(QStringLiteral("--format takes bov, aps or hsbc, not %1").arg(*formatCode));

    const IniFile ini(ProgramFolder::file(QStringLiteral("drs.ini")));
    const drcr::CreditSettings kept = drcr::CreditSettings::load(ini.path());
    drcr::Employer employer;
    employer.bankCode = bankCode.value_or(kept.bankCode);
    employer.account = account.value_or(kept.account);
    employer.subscriptionId = subId.value_or(kept.subscriptionId);
    employer.transactionText = text.value_or(kept.transactionText);
    const QString problem = drcr::checkEmployer(employer);
    if (!problem.isEmpty())
        throw Refused(problem);
    if (pdf)
        checkOutputFile(*pdf, force);
    const QString password = passwordFile ? readPasswordFile(*passwordFile) : drcr::archivePassword(SecretStore());

    auto db = db::openDatabase(company(), db::DatabaseKind::Payroll);
    if (!drcr::runProcessed(*db, rc.frq, rc.year, rc.run))
        throw Refused(QStringLiteral("Run %1/%2/%3 has not been processed.")
                          .arg(payroll::frequencyCode(rc.frq)).arg(rc.year).arg(rc.run));
    employer.companyName = drcr::companyName(*db);
    drcr::CreditBatch batch;
    try {
        batch = drcr::buildBatch(*format, employer, drcr::loadPayees(*db, rc.frq, rc.year, rc.run), *payDate, rc.frq,
                                 rc.year, rc.run);
    } catch (const std::invalid_argument& e) {
        throw Refused(QString::fromStdString(e.what()));
    }
    if (!QDir().mkpath(*dir))
        throw Refused(QStringLiteral("Cannot create the folder %1.").arg(*dir));
    const drcr::CreditFiles files = drcr::creditFiles(*format, *dir, employer);
    QString error;
    if (!drcr::writeBatch(batch, files, &error))
        throw Refused(error);
    for (const QString& line : batch.resultLines())
        out(line);
    if (pdf) {
        std::map<QString, QString> names;
        for (const QString& code : ini.keys(QStringLiteral("banks")))
            names[code] = ini.readString(QStringLiteral("banks"), code);
        const std::vector<drcr::ReportLine> lines = drcr::loadReportLines(*db, rc.frq, rc.year, rc.run);
        const reports::PageModel model = drcr::buildCreditReport(lines, employer.companyName,
                                                                 drcr::bankSummary(lines, names),
                                                                 QDateTime::currentDateTime());
        if (!reports::writePdf(model, *pdf, &error))
            throw Refused(error);
    }
    if (batch.count == 0)
        err(drcr::kNothingProcessed);
    if (!batch.errors.isEmpty()) {
        err(QStringLiteral("Some errors have been encountered. Please Check !"));
        return 1;
    }
    if (*format != drcr::BankFormat::Hsbc && batch.count > 0) {
        if (!drcr::packArchive(files.archive, {files.detail, files.header}, password, &error))
            throw Refused(error);
        out(QDir::toNativeSeparators(files.archive));
    } else if (batch.count > 0) {
        out(QDir::toNativeSeparators(files.detail));
    }
    return 0;
}

int chequesCommand(const QStringList& words, const std::function<db::ConnectionSpec()>& company)
{
    Options opts(words);
    const RunChoice rc = takeRun(opts);
    const std::optional<QString> pdf = opts.value("pdf");
    const std::optional<QString> layoutCode = opts.value("layout");
    const std::optional<QDate> payDate = opts.date("pay-date");
    const std::optional<int> emp = opts.number("emp");
    const bool force = opts.flag("force");
    opts.done();
    if (!pdf)
        throw Usage("cheques needs --pdf FILE");
    chq::ChequeSettings settings = chq::ChequeSettings::load(ProgramFolder::file(QStringLiteral("larkchq.ini")));
    if (layoutCode) {
        const std::optional<chq::ChequeLayout> layout = chq::layoutFromCode(*layoutCode);
        if (!layout)
            throw Usage(QStringLiteral("--layout takes hsbc, bov, aps or lombard, not %1").arg(*layoutCode));
        settings.layout = *layout;
    }
    checkOutputFile(*pdf, force);
    auto db = db::openDatabase(company(), db::DatabaseKind::Payroll);
    const std::vector<int> finals = chq::finalRuns(*db, rc.frq, rc.year);
    if (std::find(finals.begin(), finals.end(), rc.run) == finals.end())
        throw Refused(QStringLiteral("Run %1/%2/%3 is not a final run.")
                          .arg(payroll::frequencyCode(rc.frq)).arg(rc.year).arg(rc.run));
    const chq::ChequeRun run = chq::buildChequeRun(*db, rc.frq, rc.year, rc.run,
                                                   payDate.value_or(QDate::currentDate()), settings, emp.value_or(-1));
    out(QStringLiteral("Cheques Needed = %1").arg(run.needed));
    out(QStringLiteral("Cheques Printed = %1").arg(run.model.pageCount()));
    for (const QString& line : run.refused)
        err(line);
    if (run.model.pageCount() > 0) {
        QString error;
        if (!reports::writePdf(run.model, *pdf, &error))
            throw db::DbError(error);
    }
    return run.refused.isEmpty() ? 0 : 1;
}

}  // namespace lark::ctl
