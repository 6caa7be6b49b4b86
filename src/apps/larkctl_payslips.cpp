// larkctl's payslips report: the standard payslips of one run, written to
// files instead of the preview.
//
//   report payslips --frq X --year Y --run R [--emp E | --from A --to B]
//          [--department ID] [--section ID] [--no-zero-pay] [--exclude-email]
//          [--one-per-page] [--address] [--watermark] [--sick-leave]
//          [--special-leave] [--whole-year-leave] [--min-lines N]
//          [--variant standard|oakridge|brennan|lombard] [--pay-date dd/mm/yyyy]
//          [--pdf FILE] [--csv FILE] [--text FILE] [--force] [--check]
//
// --variant prints a customer's layout (the options it cannot use are
// forced as in the options dialog); --pay-date dates the Lombard cheque
// (default: the last day of the run's period).
//
// At least one of --pdf (the pages), --csv (one row per printed line, with
// the employee) and --text (every payslip as text) is needed; a file that
// exists is replaced only with --force, a database never. "Min. Lines"
// defaults to larkset.ini [PaySlip] minlines; the currency columns follow
// the company's Eur_State. Nothing is e-mailed from here.
//
// --check lists the items the law wants on each payslip that the company's
// data leaves blank ("Missing: ..." lines, or "Nothing is missing."); with
// no file to write it does only that. Writing files, the same lines go to
// standard error.
//
// Rendering needs the offscreen platform of a QGuiApplication (larkctl.cpp).
#include "CommandLine.h"
#include "core/Format.h"
#include "core/Settings.h"
#include "database/SchemaManager.h"
#include "reports/BandedReport.h"
#include "reports/Export.h"
#include "reports/Render.h"
#include "reports/payslip/PayslipCheck.h"
#include "reports/payslip/PayslipData.h"
#include "reports/payslip/PayslipVariants.h"
#include "reports/payslip/PayslipReport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStringList>

#include <optional>

namespace lark::ctl {
namespace {

using namespace lark::reports;
using namespace lark::reports::payslip;

// A number the payslips report cannot go without.
int required(Options& words, const char* name)
{
    const auto n = words.number(name);
    if (!n)
        throw Usage(QStringLiteral("the payslips report needs --%1").arg(QLatin1String(name)));
    return *n;
}

bool writeText(const QByteArray& bytes, const QString& path, bool force)
{
    checkOutputFile(path, force);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        complain(QStringLiteral("The file \"%1\" cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

}  // namespace

int payslipsCommand(const QStringList& words, const db::ConnectionSpec& company)
{
    try {
        Options w(words);
        PayslipRequest request;
        const auto frq = w.value("frq");
        if (!frq || !QStringList{"M", "F", "W", "K"}.contains(frq->toUpper()))
            throw Usage("the payslips report needs --frq M, F, W or K");
        request.frq = frq->toUpper();
        request.year = required(w, "year");
        request.runNo = required(w, "run");
        request.depId = w.number("department").value_or(-1);
        request.secId = w.number("section").value_or(-1);

        const Settings settings;
        PayslipOptions options;
        options.minLines = settings.get(Keys::PayslipMinLines);
        if (const auto emp = w.number("emp")) {
            options.allEmployees = false;
            options.empFrom = options.empTo = *emp;
        }
        const auto from = w.number("from");
        const auto to = w.number("to");
        if (from || to) {
            if (!from || !to || !options.allEmployees)
                throw Usage("give --from and --to together, or --emp");
            options.allEmployees = false;
            options.empFrom = *from;
            options.empTo = *to;
        }
        options.printZeroPay = !w.flag("no-zero-pay");
        options.excludeIfEmail = w.flag("exclude-email");
        options.onePerPage = w.flag("one-per-page");
        options.printAddress = w.flag("address");
        options.watermark = w.flag("watermark");
        options.showSickLeave = w.flag("sick-leave");
        options.showSpecialLeave = w.flag("special-leave");
        options.leaveWholeYear = w.flag("whole-year-leave");
        if (const auto lines = w.number("min-lines"))
            options.minLines = *lines;
        PayslipVariant variant = PayslipVariant::Standard;
        if (const auto name = w.value("variant")) {
            const auto v = variantFromName(*name);
            if (!v)
                throw Usage(QStringLiteral("unknown payslip variant \"%1\": give standard, oakridge, brennan or lombard")
                                .arg(*name));
            variant = *v;
        }
        if (const auto day = w.value("pay-date")) {
            const auto date = Format::parseDate(*day);
            if (!date)
                throw Usage(QStringLiteral("--pay-date takes a date as dd/mm/yyyy, not \"%1\"").arg(*day));
            options.payDate = *date;
        }
        options = optionsFor(variant, options);
        const auto pdf = w.value("pdf");
        const auto csv = w.value("csv");
        const auto text = w.value("text");
        const bool force = w.flag("force");
        const bool check = w.flag("check");
        request.leaveInDays = settings.get(Keys::LeaveUnit).compare(QLatin1String("Days"), Qt::CaseInsensitive) == 0;
        w.done();
        if (!pdf && !csv && !text && !check)
            throw Usage("the payslips report needs --pdf FILE, --csv FILE, --text FILE or --check");
        // Every file is checked before any is written: an existing one is
        // replaced only with --force, a database never.
        QStringList files;
        for (const auto& file : {pdf, csv, text}) {
            if (!file)
                continue;
            const QString absolute = QFileInfo(*file).absoluteFilePath();
            if (files.contains(absolute))
                throw Usage("give --pdf, --csv and --text a file each");
            files << absolute;
            checkOutputFile(*file, force);
        }

        auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
        PayslipRun run =
            loadPayslipRun(*db, request, options.firstEmployee(), options.lastEmployee(), options.leaveWholeYear);
        if (!run.leaveProblem.isEmpty())
            complain(leaveLeftOutText(run.leaveProblem));
        const QStringList missing = missingItems(run);
        if (check) {
            for (const QString& line : missing)
                out(QStringLiteral("Missing: ") + line);
            if (missing.isEmpty())
                out(QStringLiteral("Nothing is missing."));
            if (!pdf && !csv && !text)
                return 0;
        } else {
            for (const QString& line : missing)
                err(QStringLiteral("Missing: ") + line);
        }
        const PayslipCurrency currency = PayslipCurrency::forState(run.eurState);
        if (!options.payDate.isValid())
            options.payDate = run.to;
        const PayslipReport report(std::move(run), options, currency, 1.0, variant);
        if (report.slips().empty()) {
            complain(QStringLiteral("There are no payslips to print for this selection."));
            return 1;
        }
        if (csv && !writeText(toCsv(report.exportTable()).toUtf8(), *csv, force))
            return 1;
        if (text && !writeText(report.exportText().toUtf8(), *text, force))
            return 1;
        if (pdf) {
            if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
                complain(QStringLiteral("drawing the payslips needs the graphical application of \"larkctl report\""));
                return 1;
            }
            const PayslipPages pages = report.build();
            checkOutputFile(*pdf, force);
            QString error;
            if (!writePdf(pages.model, *pdf, &error)) {
                complain(error);
                return 1;
            }
            out(QStringLiteral("Payslips written: %1 (%2 payslips on %3 %4)")
                    .arg(QFileInfo(*pdf).absoluteFilePath())
                    .arg(report.slips().size())
                    .arg(pages.model.pageCount())
                    .arg(pages.model.pageCount() == 1 ? QStringLiteral("page") : QStringLiteral("pages")));
        } else {
            out(QStringLiteral("Payslips exported: %1 payslips").arg(report.slips().size()));
        }
        return 0;
    } catch (const Usage& u) {
        return usageFailed(u);
    } catch (const ReportError& e) {
        complain(QString::fromUtf8(e.what()));
        return 1;
    }
}

}  // namespace lark::ctl
