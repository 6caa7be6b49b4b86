#include "reports/print/ReportPrinter.h"

#include "reports/Render.h"

#include <QPainter>
#include <QPrinterInfo>

namespace lark::reports {

bool meansSystemDefault(const QString& setting)
{
    const QString s = setting.trimmed();
    return s.isEmpty() || s.compare(u"Windows Default", Qt::CaseInsensitive) == 0;
}

PrinterChoice choosePrinter(const QString& setting, const QStringList& installed, const QString& systemDefault)
{
    if (meansSystemDefault(setting)) {
        if (!systemDefault.isEmpty())
            return {systemDefault, {}};
        if (installed.isEmpty())
            return {{}, QStringLiteral("No printer is installed on this computer.")};
        return {{},
                QStringLiteral("No default printer is set on this computer. Choose the payroll printer in the options.")};
    }
    const QString wanted = setting.trimmed();
    if (installed.contains(wanted))
        return {wanted, {}};
    for (const QString& name : installed)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return {name, {}};
    return {{},
            QStringLiteral("The payroll printer \"%1\" is not installed on this computer. Choose another in the options.")
                .arg(wanted)};
}

ReportPrinterScope::ReportPrinterScope(const QString& setting)
    : m_owned(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_printer(m_owned.get())
{
    choose(setting);
}

ReportPrinterScope::ReportPrinterScope(const Settings& settings) : ReportPrinterScope(settings.get(Keys::DefaultPrinter))
{
}

ReportPrinterScope::ReportPrinterScope(QPrinter& printer, const QString& setting) : m_printer(&printer)
{
    choose(setting);
}

void ReportPrinterScope::choose(const QString& setting)
{
    QPrinter& p = *m_printer;
    m_saved = {p.outputFormat(), p.printerName(), p.outputFileName(), p.pageLayout(),
               p.fullPage(),     p.copyCount(),   p.docName()};
    if (p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty())
        return;  // printing to a file: no printer to choose
    const PrinterChoice choice =
        choosePrinter(setting, QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName());
    if (!choice.ok()) {
        m_error = choice.error;
        return;
    }
    p.setPrinterName(choice.name);
    if (p.printerName() != choice.name || p.outputFormat() != QPrinter::NativeFormat) {
        m_error = QStringLiteral("The printer \"%1\" cannot be used.").arg(choice.name);
        return;
    }
    m_name = choice.name;
}

ReportPrinterScope::~ReportPrinterScope()
{
    if (m_owned)
        return;
    QPrinter& p = *m_printer;
    if (p.printerState() == QPrinter::Active)
        p.abort();
    // The file name first: setting it also switches the output format.
    p.setOutputFileName(m_saved.fileName);
    p.setOutputFormat(m_saved.format);
    if (m_saved.format == QPrinter::NativeFormat && !m_saved.printerName.isEmpty() &&
        p.printerName() != m_saved.printerName)
        p.setPrinterName(m_saved.printerName);
    p.setPageLayout(m_saved.layout);
    p.setFullPage(m_saved.fullPage);
    p.setCopyCount(m_saved.copies);
    p.setDocName(m_saved.docName);
}

bool printPages(const PageModel& model, QPrinter& printer, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (model.pages.empty())
        return fail(QStringLiteral("The report has no pages to print."));
    const QString where = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                         : printer.printerName();
    printer.setDocName(model.title.isEmpty() ? QStringLiteral("LARK report") : model.title);
    printer.setPageLayout(model.pages.front().layout());
    printer.setFullPage(true);
    QPainter p;
    if (!p.begin(&printer))
        return fail(QStringLiteral("Printing to \"%1\" could not start.").arg(where));
    const qreal scale = qreal(printer.resolution()) / kUnitsPerInch;
    for (std::size_t i = 0; i < model.pages.size(); ++i) {
        const Page& page = model.pages[i];
        if (i > 0) {
            if (!printer.pageLayout().isEquivalentTo(page.layout()))
                printer.setPageLayout(page.layout());
            if (!printer.newPage()) {
                printer.abort();
                p.end();
                return fail(QStringLiteral("Printing to \"%1\" stopped at page %2.").arg(where).arg(i + 1));
            }
        }
        drawPage(p, page, scale);
    }
    if (!p.end())
        return fail(QStringLiteral("Printing to \"%1\" could not be finished.").arg(where));
    return true;
}

bool printPages(const PageModel& model, ReportPrinterScope& scope, QString* error)
{
    if (!scope.ready()) {
        if (error)
            *error = scope.error();
        return false;
    }
    return printPages(model, scope.printer(), error);
}

}  // namespace lark::reports
