// larkctl's paying commands: the banks' direct-credit files of a processed
// run and the salary cheques of a final run.
//
//   credits --frq X --year Y --run R --format bov|aps|hsbc --pay-date dd/mm/yyyy --dir DIR
//           [--bank-code CC] [--account N] [--sub-id ID] [--text T] [--password-file FILE]
//           [--pdf FILE] [--force]
//   credits --frq X --year Y --run R --format sepa [--pain 03|09] --execution-date dd/mm/yyyy
//           --dir DIR [--debtor-iban IBAN] [--debtor-bic BIC] [--text T] [--pdf FILE] [--force]
//   cheques --frq X --year Y --run R --pdf FILE [--layout hsbc|bov|aps|lombard]
//           [--pay-date dd/mm/yyyy] [--emp E] [--force]
//
// credits takes the employer's bank code, account, subscription ID and
// transaction text from drs.ini in the program folder (as the window does),
// each overridable here; the archive password comes from the suite's secret
// store, or from the first line of --password-file, never from the command
// line. A SEPA file takes the company's IBAN, BIC and account holder from
// the company row; --debtor-iban and --debtor-bic give others for this file
// (checked as the company window checks them). It prints the results lines, then the paths written; it
// exits 1 when there are error lines, and then writes nothing. The files are
// written whole or not at all (FileJob.h); one that exists is replaced only
// with --force (which also lets --pdf replace its file), and nothing is ever
// written in the program's db folder. --pdf writes the direct credits
// report once the bank's files are in place.
// cheques takes the layout and offsets from larkchq.ini and prints one
// line per employee refused (exit 1 when any was).
#include "CommandLine.h"
#include "addins/chq/Cheques.h"
#include "addins/drcr/BankFile.h"
#include "addins/drcr/CreditArchive.h"
#include "addins/drcr/CreditReport.h"
#include "addins/drcr/DirectCredits.h"
#include "core/BankAccount.h"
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
    const std::optional<QDate> executionDate = opts.date("execution-date");
    const std::optional<QString> painCode = opts.value("pain");
    const std::optional<QString> debtorIban = opts.value("debtor-iban");
    const std::optional<QString> debtorBic = opts.value("debtor-bic");
    const std::optional<QString> dir = opts.value("dir");
    const std::optional<QString> bankCode = opts.value("bank-code");
    const std::optional<QString> account = opts.value("account");
    const std::optional<QString> subId = opts.value("sub-id");
    const std::optional<QString> text = opts.value("text");
    const std::optional<QString> passwordFile = opts.value("password-file");
    const std::optional<QString> pdf = opts.value("pdf");
    const bool force = opts.flag("force");
    opts.done();
    if (!formatCode || !dir)
        throw Usage("credits needs --format bov|aps|hsbc|sepa and --dir DIR");
    const drcr::BankFile* format = drcr::bankFileFor(*formatCode);
    if (!format)
        throw Usage(QStringLiteral("--format takes bov, aps, hsbc or sepa, not %1").arg(*formatCode));
    const bool sepa = format->code() == u"sepa";
    if (sepa && !executionDate)
        throw Usage("a SEPA file needs --execution-date dd/mm/yyyy");
    if (!sepa && !payDate)
        throw Usage("credits needs --pay-date dd/mm/yyyy");
    if (!sepa && (executionDate || painCode || debtorIban || debtorBic))
        throw Usage("--execution-date, --pain, --debtor-iban and --debtor-bic are for --format sepa");
    for (const QString& p : {debtorIban ? bank::ibanProblem(QStringLiteral("--debtor-iban"), *debtorIban) : QString(),
                             debtorBic ? bank::bicProblem(QStringLiteral("--debtor-bic"), *debtorBic) : QString()})
        if (!p.isEmpty())
            throw Refused(p);
    std::optional<drcr::PainVersion> pain = drcr::PainVersion::V03;
    if (painCode) {
        pain = drcr::painFromCode(*painCode);
        if (!pain)
            throw Usage(QStringLiteral("--pain takes 03 or 09, not %1").arg(*painCode));
    }

    const IniFile ini(ProgramFolder::file(QStringLiteral("drs.ini")));
    const drcr::CreditSettings kept = drcr::CreditSettings::load(ini.path());
    drcr::CreditJob job;
    job.frq = rc.frq;
    job.year = rc.year;
    job.runNo = rc.run;
    job.payDate = sepa ? *executionDate : *payDate;
    job.pain = *pain;
    job.created = QDateTime::currentDateTime();
    job.employer.bankCode = bankCode.value_or(kept.bankCode);
    job.employer.account = account.value_or(kept.account);
    job.employer.subscriptionId = subId.value_or(kept.subscriptionId);
    job.employer.transactionText = text.value_or(kept.transactionText);
    if (!sepa) {
        const QString problem = drcr::checkEmployer(job.employer);
        if (!problem.isEmpty())
            throw Refused(problem);
        job.archivePassword = passwordFile ? readPasswordFile(*passwordFile) : drcr::archivePassword(SecretStore());
    }
    if (pdf)
        checkOutputFile(*pdf, force);

    auto db = db::openDatabase(company(), db::DatabaseKind::Payroll);
    if (!drcr::runProcessed(*db, rc.frq, rc.year, rc.run))
        throw Refused(QStringLiteral("Run %1/%2/%3 has not been processed.")
                          .arg(payroll::frequencyCode(rc.frq)).arg(rc.year).arg(rc.run));
    drcr::readCompany(*db, job.employer);
    if (debtorIban)
        job.employer.debtorIban = bank::compact(*debtorIban);
    if (debtorBic)
        job.employer.debtorBic = bank::compact(*debtorBic);
    drcr::CreditBatch batch;
    try {
        batch = format->build(job, drcr::loadPayees(*db, rc.frq, rc.year, rc.run));
    } catch (const std::invalid_argument& e) {
        throw Refused(QString::fromStdString(e.what()));
    }
    for (const QString& line : batch.resultLines())
        out(line);
    if (!batch.errors.isEmpty()) {
        err(drcr::kSomeErrors);
        return 1;
    }
    if (batch.count == 0) {
        err(drcr::kNothingProcessed);
        return 0;
    }
    // Whole or absent: every check before anything is made.
    drcr::FileJob files = format->files(batch, job, *dir);
    if (const QString refused = files.refusal(); !refused.isEmpty())
        throw Refused(refused);
    if (!force && !files.existing().isEmpty())
        throw Refused(QStringLiteral("The file \"%1\" already exists; give --force to replace it.")
                          .arg(files.existing().first()));
    if (!QDir().mkpath(*dir))
        throw Refused(QStringLiteral("Cannot create the folder %1.").arg(*dir));
    QString error;
    if (!files.commit(&error))
        throw Refused(error);
    for (const QString& path : files.paths())
        out(QDir::toNativeSeparators(path));
    if (pdf) {
        std::map<QString, QString> names;
        for (const QString& code : ini.keys(QStringLiteral("banks")))
            names[code] = ini.readString(QStringLiteral("banks"), code);
        const std::vector<drcr::ReportLine> lines = drcr::loadReportLines(*db, rc.frq, rc.year, rc.run);
        const reports::PageModel model = drcr::buildCreditReport(lines, job.employer.companyName,
                                                                 drcr::bankSummary(lines, names),
                                                                 QDateTime::currentDateTime());
        if (!reports::writePdf(model, *pdf, &error))
            throw Refused(error);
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
    for (const QString& line : run.unpaid)
        out(line);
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
