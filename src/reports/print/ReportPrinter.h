#pragma once
// Printing a page model. Each job is sent to the payroll printer chosen in
// the options (larkset.ini [System] DefPrn, Keys::DefaultPrinter), set on the
// job with QPrinter::setPrinterName; "Windows Default" or an empty setting
// means the system default printer. The system default is never changed.

#include "core/Settings.h"
#include "reports/PageModel.h"

#include <QPageLayout>
#include <QPrinter>

#include <memory>

namespace lark::reports {

struct PrinterChoice {
    QString name;   // the printer to set on the job; empty when there is none
    QString error;  // why no printer can be used, in words for the user
    bool ok() const { return error.isEmpty(); }
};

// True for the settings that mean "the system default": empty, or "Windows
// Default" in any case, surrounding spaces ignored.
bool meansSystemDefault(const QString& setting);

// Which printer a job uses, from the setting and the printers installed. A
// named printer must be installed (its installed spelling is returned); the
// system default must exist. Never falls back to another printer.
PrinterChoice choosePrinter(const QString& setting, const QStringList& installed, const QString& systemDefault);

// The printer of one print job. It borrows a printer (the program's shared
// one, whose options the user may have set) or makes a high-resolution one,
// and sets the payroll printer on it. When the scope ends, however it ends
// (a report that throws included), a borrowed printer gets back its printer
// name, output format and file, page layout, full-page flag, copy count and
// document name; a job left open is aborted first.
//
// A borrowed printer that prints to a PDF file (output format PdfFormat with
// a file name) keeps doing so: no printer name is set on it.
class ReportPrinterScope {
public:
    explicit ReportPrinterScope(const QString& setting);
    explicit ReportPrinterScope(const Settings& settings);
    ReportPrinterScope(QPrinter& printer, const QString& setting);
    ~ReportPrinterScope();
    ReportPrinterScope(const ReportPrinterScope&) = delete;
    ReportPrinterScope& operator=(const ReportPrinterScope&) = delete;

    // False when no printer can be used; error() then says why.
    bool ready() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    QPrinter& printer() { return *m_printer; }
    // The printer the job goes to; empty when printing to a file.
    const QString& printerName() const { return m_name; }

private:
    void choose(const QString& setting);

    std::unique_ptr<QPrinter> m_owned;
    QPrinter* m_printer;
    QString m_name;
    QString m_error;
    struct Saved {
        QPrinter::OutputFormat format;
        QString printerName;
        QString fileName;
        QPageLayout layout;
        bool fullPage;
        int copies;
        QString docName;
    } m_saved;
};

// Prints every page of the model, each with its own size and orientation,
// the page's corner at the paper's corner. False with the reason in *error.
bool printPages(const PageModel& model, QPrinter& printer, QString* error = nullptr);
// The same through a scope: refuses with the scope's error when it is not ready.
bool printPages(const PageModel& model, ReportPrinterScope& scope, QString* error = nullptr);

}  // namespace lark::reports
