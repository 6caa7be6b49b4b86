#include "addins/fs5/forms/Fs5Window.h"

#include "payroll/RateSets.h"

#include "addins/fs5/Fs5Report.h"
#include "core/Format.h"
#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"
#include "payroll/PayrollCalendar.h"
#include "reports/forms/ReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace lark::fs5 {
namespace {

struct BoxSpec {
    const char* column;
    const char* caption;
};
const BoxSpec kBoxes[] = {
    {"Noeft", "B1 Payees (FSS Main/Other)"}, {"Noept", "B2 Payees (FSS Part-time)"},
    {"Emolft", "C1 Gross Emoluments (Main/Other)"}, {"Emolpt", "C2 Gross Emoluments (Part-time)"},
    {"TaxFbv", "C3 Taxable Fringe Benefits"}, {"Totalemol", "C4 Total Emoluments"},
    {"Taxft", "D1 Tax (Main/Other)"}, {"Taxpt", "D2 Tax (Part-time)"},
    {"Atax", "D3 Tax Arrears"}, {"TotalTax", "D4 Total Tax"},
    {"NI", "D5 Social Security"}, {"TotNiTax", "D6 Total Due"},
};

void preview(reports::PageModel model, QWidget* parent) { reports::previewModally(std::move(model), parent); }

}  // namespace

std::optional<QStringList> showRunRanges(const Fs5Ranges& ranges, bool editable, QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("dlgRuns"));
    d.setWindowTitle(QStringLiteral("LARK - FS5"));
    auto* box = new QVBoxLayout(&d);
    box->addWidget(new QLabel(editable ? QStringLiteral("Recommended Runs to Include in this FS5")
                                       : QStringLiteral("Runs Included in this FS5"),
                              &d));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("from Run No."), &d), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("to Run No."), &d), 0, 2);
    const char* names[] = {"Monthly", "F/Nightly", "Weekly", "4-Weekly"};
    std::vector<QLineEdit*> edits;
    for (std::size_t i = 0; i < payroll::kFrequencies.size(); ++i) {
        const payroll::Frequency f = payroll::kFrequencies[i];
        grid->addWidget(new QLabel(QLatin1String(names[i]), &d), int(i) + 1, 0);
        for (int col = 0; col < 2; ++col) {
            auto* e = new QLineEdit(QString::number(col == 0 ? ranges.of(f).from : ranges.of(f).to), &d);
            e->setObjectName((col == 0 ? QStringLiteral("edtFrom") : QStringLiteral("edtTo")) + payroll::frequencyCode(f));
            e->setReadOnly(!editable);
            grid->addWidget(e, int(i) + 1, col + 1);
            edits.push_back(e);
        }
    }
    box->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    box->addWidget(buttons);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList out;
    for (QLineEdit* e : edits)
        out << e->text();
    return out;
}

Fs5Window::Fs5Window(db::Database& db, const Settings& settings, QWidget* parent)
    : QDialog(parent), m_db(db), m_settings(settings), m_compiler(db)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("LARK FS5 Report (v4.2.1)"));
    setModal(true);
    askRanges = [this](const Fs5Ranges& r, bool editable) { return showRunRanges(r, editable, this); };
    showReport = [this](reports::PageModel m) { preview(std::move(m), this); };

    auto* top = new QHBoxLayout;
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cbYear"));
    for (int y : payroll::payrollYears())
        m_year->addItem(QString::number(y), y);
    m_year->setCurrentIndex(-1);
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("cbMonth"));
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(QLocale(QLocale::English).standaloneMonthName(m), m);
    m_month->setCurrentIndex(-1);
    top->addWidget(new QLabel(QStringLiteral("Year"), this));
    top->addWidget(m_year);
    top->addWidget(new QLabel(QStringLiteral("Month"), this));
    top->addWidget(m_month);
    top->addStretch();

    auto* figures = new QGroupBox(QStringLiteral("FS5"), this);
    auto* grid = new QGridLayout(figures);
    int i = 0;
    for (const BoxSpec& b : kBoxes) {
        auto* e = new QLineEdit(figures);
        e->setObjectName(QStringLiteral("edt") + QLatin1String(b.column));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        grid->addWidget(new QLabel(QLatin1String(b.caption), figures), i % 6, (i / 6) * 2);
        grid->addWidget(e, i % 6, (i / 6) * 2 + 1);
        m_boxes[QLatin1String(b.column)] = e;
        ++i;
    }

    auto* payment = new QGroupBox(QStringLiteral("Payment"), this);
    auto* form = new QFormLayout(payment);
    auto edit = [&](const char* name, const char* caption, int maxLength) {
        auto* e = new QLineEdit(payment);
        e->setObjectName(QLatin1String(name));
        if (maxLength > 0)
            e->setMaxLength(maxLength);
        form->addRow(QLatin1String(caption), e);
        return e;
    };
    m_recno = edit("edtRecno", "Receipt No.", 20);
    m_recdate = edit("edtRecdate", "Receipt Date", 10);
    m_cno = edit("edtcno", "Cheque No.", 15);
    m_payDate = edit("edtPayDate", "Payment Date", 10);
    auto* nav = new QHBoxLayout;
    auto* post = new QPushButton(QStringLiteral("Post"), payment);
    post->setObjectName(QStringLiteral("btnPost"));
    auto* cancelEdit = new QPushButton(QStringLiteral("Cancel"), payment);
    cancelEdit->setObjectName(QStringLiteral("btnCancelEdit"));
    nav->addWidget(post);
    nav->addWidget(cancelEdit);
    form->addRow(nav);

    m_draft = new QCheckBox(QStringLiteral("Validate for DRAFT Copy (recommended)"), this);
    m_draft->setObjectName(QStringLiteral("chkDraft"));
    m_draft->setChecked(true);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->hide();
    m_print = new QPushButton(QStringLiteral("Print"), this);
    m_print->setObjectName(QStringLiteral("btnPrint"));
    m_print->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Cancel"), this);
    close->setObjectName(QStringLiteral("btnCancel"));

    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(figures);
    box->addWidget(payment);
    box->addWidget(m_status);
    box->addLayout(buttonRow({m_draft}, {m_print, close}));

    auto chosen = [this] {
        if (m_year->currentIndex() >= 0 && m_month->currentIndex() >= 0)
            monthChosen();
    };
    connect(m_year, &QComboBox::activated, this, chosen);
    connect(m_month, &QComboBox::activated, this, chosen);
    connect(post, &QPushButton::clicked, this, &Fs5Window::postPayment);
    connect(cancelEdit, &QPushButton::clicked, this, &Fs5Window::cancelPayment);
    connect(m_print, &QPushButton::clicked, this, &Fs5Window::print);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void Fs5Window::monthChosen()
{
    const int year = m_year->currentData().toInt();
    const int month = m_month->currentData().toInt();
    m_print->setEnabled(true);
    try {
        const bool exists = m_compiler.stored(year, month).has_value();
        const bool compile =
            !exists || prompter().ask(MessageKind::Warning, QStringLiteral("FS5 already compiled.  Re-Compile ?"),
                                      Buttons::YesNo, {}) == Answer::Yes;
        if (compile)
            m_status->setText(QStringLiteral("Compiling ...."));
        // The checks run either way: a kept return is marked draft as well.
        Fs5Ranges ranges = m_compiler.recommendedRanges(year, month);
        const QStringList warnings = m_compiler.checkRuns(year, month, ranges);
        if (compile) {
            for (const QString& w : warnings)
                prompter().warning(w);
            const std::optional<QStringList> boxes = askRanges(ranges, m_settings.get(Keys::Fs5SelectRunsEnabled));
            if (!boxes) {
                m_status->hide();
                showFigures();
                return;
            }
            QString error;
            const std::optional<Fs5Ranges> chosenRanges = parseRanges(*boxes, &error);
            if (!chosenRanges) {
                prompter().error(error);
                m_status->hide();
                showFigures();
                return;
            }
            ranges = *chosenRanges;
            m_compiler.store(m_compiler.compute(year, month, ranges));
        }
        m_ranges = ranges;
        m_warned = !warnings.isEmpty();
        setStatus(m_warned);
        // The clerk is told when the month's figures rest on rates carried
        // forward from an earlier year.
        const QStringList notes = payroll::carriedNotes(m_db, year);
        if (!notes.isEmpty())
            m_status->setText(m_status->text() + u'\n' + notes.join(u'\n'));
    } catch (const Error& e) {
        showError(e);
    }
    showFigures();
}

void Fs5Window::setStatus(bool warnings)
{
    m_status->setText(warnings ? QStringLiteral("FS5 compiled with Warnings !")
                               : QStringLiteral("No Warnings - FS5 State is clear !"));
    m_status->setStyleSheet(warnings ? QStringLiteral("background: red; color: white; font-weight: bold; padding: 4px;")
                                     : QStringLiteral("background: navy; color: white; font-weight: bold; padding: 4px;"));
    m_status->show();
}

void Fs5Window::showFigures()
{
    std::optional<Fs5Stored> s;
    if (m_year->currentIndex() >= 0 && m_month->currentIndex() >= 0)
        s = m_compiler.stored(m_year->currentData().toInt(), m_month->currentData().toInt());
    const Fs5Figures f = s ? s->figures : Fs5Figures();
    const std::pair<const char*, QString> values[] = {
        {"Noeft", QString::number(f.payeesFullTime)}, {"Noept", QString::number(f.payeesPartTime)},
        {"Emolft", Format::amount(f.c1)}, {"Emolpt", Format::amount(f.c2)}, {"TaxFbv", Format::amount(f.c3)},
        {"Totalemol", Format::amount(f.c4)}, {"Taxft", Format::amount(f.d1)}, {"Taxpt", Format::amount(f.d2)},
        {"Atax", Format::amount(f.d3)}, {"TotalTax", Format::amount(f.d4)}, {"NI", Format::amount(f.d5)},
        {"TotNiTax", Format::amount(f.d6)},
    };
    for (const auto& [column, text] : values)
        m_boxes[QLatin1String(column)]->setText(s ? text : QString());
    const Fs5Payment p = s ? s->payment : Fs5Payment();
    m_recno->setText(p.receiptNo);
    m_recdate->setText(Format::date(p.receiptDate));
    m_cno->setText(p.chequeNo);
    m_payDate->setText(Format::date(p.paymentDate));
}

void Fs5Window::postPayment()
{
    if (m_year->currentIndex() < 0 || m_month->currentIndex() < 0)
        return;
    Fs5Payment p;
    p.receiptNo = m_recno->text().trimmed();
    p.chequeNo = m_cno->text().trimmed();
    for (auto [edit, date] : {std::pair{m_recdate, &p.receiptDate}, std::pair{m_payDate, &p.paymentDate}}) {
        if (edit->text().trimmed().isEmpty())
            continue;
        const std::optional<QDate> d = Format::parseDate(edit->text());
        if (!d) {
            prompter().error(QStringLiteral("'%1' is not a valid date").arg(edit->text()));
            edit->setFocus();
            return;
        }
        *date = *d;
    }
    try {
        m_compiler.savePayment(m_year->currentData().toInt(), m_month->currentData().toInt(), p);
    } catch (const Error& e) {
        showError(e);
    }
    showFigures();
}

void Fs5Window::cancelPayment() { showFigures(); }

void Fs5Window::print()
{
    const int year = m_year->currentData().toInt();
    const int month = m_month->currentData().toInt();
    try {
        const std::optional<Fs5Stored> s = m_compiler.stored(year, month);
        if (!s)
            return;
        showReport(buildFs5Form(*s, Payer::load(m_db), m_draft->isChecked() && m_warned,
                                payroll::carriedNotes(m_db, year)));
        const Fs5Ranges ranges = m_ranges ? *m_ranges : m_compiler.recommendedRanges(year, month);
        showReport(buildBreakdownReport(m_compiler.breakdown(year, month, ranges), year, month,
                                        QDateTime::currentDateTime()));
    } catch (const Error& e) {
        showError(e);
    } catch (const std::exception& e) {
        prompter().error(QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace lark::fs5
