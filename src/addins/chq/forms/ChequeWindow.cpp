#include "addins/chq/forms/ChequeWindow.h"

#include "core/Prompter.h"
#include "payroll/PayrollCalendar.h"
#include "core/forms/DateBox.h"
#include "core/Settings.h"
#include "reports/Render.h"
#include "reports/forms/ReportPreview.h"
#include "reports/print/ReportPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

namespace lark::chq {

namespace {

constexpr int kOffsetLimit = 999;  // layout units either way

QSpinBox* offsetBox(const char* name, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(-kOffsetLimit, kOffsetLimit);
    return box;
}

}  // namespace

ChequeWindow::ChequeWindow(db::Database& db, QString settingsPath, QWidget* parent)
    : QDialog(parent), m_db(db), m_settingsPath(std::move(settingsPath))
{
    setObjectName(QStringLiteral("Tfrmchqdialog"));
    setWindowTitle(QStringLiteral("LARK Cheque Printing  (Version 3.4.5)"));
    printPage = [this](const reports::Page& page, QString* error) { return printOne(page, error); };
    showPreview = [this](reports::PageModel m) { reports::previewModally(std::move(m), this); };

    auto* form = new QFormLayout(this);
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cbYear"));
    for (const int y : payroll::offeredYears(m_db))
        m_year->addItem(QString::number(y));
    m_year->setCurrentText(QString::number(QDate::currentDate().year()));
    m_frequency = new QComboBox(this);
    m_frequency->setObjectName(QStringLiteral("cbFrequency"));
    m_frequency->addItems(payroll::frequencyNames());
    m_run = new QComboBox(this);
    m_run->setObjectName(QStringLiteral("cbRunNo"));
    m_payDate = new DateBox(QStringLiteral("edtPayDate"), this);
    m_payDate->setDate(QDate::currentDate());
    m_payDate->setCaption(QStringLiteral("Payment Date"));
    m_payDate->setFixedWidth(120);
    m_layout = new QComboBox(this);
    m_layout->setObjectName(QStringLiteral("cbChqType"));
    for (const ChequeLayout l : {ChequeLayout::Hsbc, ChequeLayout::BankOfValletta, ChequeLayout::Aps, ChequeLayout::Lombard})
        m_layout->addItem(layoutName(l));

    m_all = new QCheckBox(QStringLiteral("All Employees"), this);
    m_all->setObjectName(QStringLiteral("chkAllEmployees"));
    m_all->setChecked(true);
    m_empBox = new QLineEdit(this);
    m_empBox->setObjectName(QStringLiteral("edtEmpNo"));
    m_empBox->setEnabled(false);
    m_empBox->setMaximumWidth(90);
    m_empName = new QLabel(this);
    m_empName->setObjectName(QStringLiteral("lblEmpName"));
    auto* employeeRow = new QHBoxLayout;
    employeeRow->addWidget(m_empBox);
    employeeRow->addWidget(m_empName, 1);

    m_needed = new QLineEdit(QStringLiteral("0"), this);
    m_needed->setObjectName(QStringLiteral("edtChequesNeeded"));
    m_needed->setReadOnly(true);
    m_needed->setMaximumWidth(90);
    m_manualFeed = new QCheckBox(QStringLiteral("Manual Feed"), this);
    m_manualFeed->setObjectName(QStringLiteral("chkManualFeed"));
    m_manualFeed->setChecked(true);
    m_x = offsetBox("spnX", this);
    m_y = offsetBox("spnY", this);
    auto* offsetRow = new QHBoxLayout;
    offsetRow->addWidget(new QLabel(QStringLiteral("X"), this));
    offsetRow->addWidget(m_x);
    offsetRow->addWidget(new QLabel(QStringLiteral("Y"), this));
    offsetRow->addWidget(m_y);
    offsetRow->addStretch(1);

    form->addRow(QStringLiteral("Year"), m_year);
    form->addRow(QStringLiteral("Frequency"), m_frequency);
    form->addRow(QStringLiteral("Run No"), m_run);
    form->addRow(QStringLiteral("Payment Date"), m_payDate);
    form->addRow(QStringLiteral("Cheque Format"), m_layout);
    form->addRow(m_all);
    form->addRow(QStringLiteral("Employee No."), employeeRow);
    form->addRow(QStringLiteral("Cheques Needed"), m_needed);
    form->addRow(m_manualFeed);
    form->addRow(QStringLiteral("Offsets"), offsetRow);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setAutoDefault(false);
    m_preview = buttons->addButton(QStringLiteral("Preview"), QDialogButtonBox::ActionRole);
    m_preview->setObjectName(QStringLiteral("btnPreview"));
    m_preview->setAutoDefault(false);
    m_pdf = buttons->addButton(QStringLiteral("PDF..."), QDialogButtonBox::ActionRole);
    m_pdf->setObjectName(QStringLiteral("btnPdf"));
    m_pdf->setAutoDefault(false);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    form->addRow(buttons);

    const ChequeSettings s = ChequeSettings::load(m_settingsPath);
    m_x->setValue(s.x);
    m_y->setValue(s.y);
    m_layout->setCurrentIndex(int(s.layout));

    connect(m_year, &QComboBox::currentIndexChanged, this, &ChequeWindow::loadRuns);
    connect(m_frequency, &QComboBox::currentIndexChanged, this, &ChequeWindow::loadRuns);
    connect(m_run, &QComboBox::currentIndexChanged, this, [this] {
        // The cheques are dated the run's last day unless the clerk says
        // otherwise.
        if (m_run->currentIndex() >= 0)
            if (const auto run = payroll::PayrunRepository(m_db).find(frequency(), m_year->currentText().toInt(),
                                                                      m_run->currentText().toInt());
                run && run->dateTo.isValid())
                m_payDate->setDate(run->dateTo);
        recount();
    });
    connect(m_layout, &QComboBox::currentIndexChanged, this, &ChequeWindow::saveSettings);
    connect(m_x, &QSpinBox::editingFinished, this, &ChequeWindow::saveSettings);
    connect(m_y, &QSpinBox::editingFinished, this, &ChequeWindow::saveSettings);
    connect(m_all, &QCheckBox::toggled, this, [this](bool all) {
        m_empBox->setEnabled(!all);
        if (all) {
            m_empBox->clear();
            m_empName->clear();
            m_empNo.reset();
        }
        recount();
    });
    connect(m_empBox, &QLineEdit::editingFinished, this, &ChequeWindow::lookUpEmployee);
    connect(m_ok, &QPushButton::clicked, this, &ChequeWindow::print);
    connect(m_preview, &QPushButton::clicked, this, &ChequeWindow::preview);
    connect(m_pdf, &QPushButton::clicked, this, &ChequeWindow::writePdf);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    loadRuns();
}

payroll::Frequency ChequeWindow::frequency() const
{
    return payroll::kFrequencies[std::size_t(std::max(0, m_frequency->currentIndex()))];
}

void ChequeWindow::loadRuns()
{
    {
        const QSignalBlocker quiet(m_run);
        m_run->clear();
        for (const int r : finalRuns(m_db, frequency(), m_year->currentText().toInt()))
            m_run->addItem(QString::number(r));
        m_run->setCurrentIndex(-1);
    }
    recount();
}

void ChequeWindow::lookUpEmployee()
{
    if (m_all->isChecked())
        return;
    const EmployeeChoice choice = chq::lookUpEmployee(m_db, m_empBox->text());
    m_empNo = choice.empNo;
    m_empName->setText(choice.name);
    if (choice.clearBox)
        m_empBox->clear();
    recount();
    if (!choice.message.isEmpty())
        prompter().warning(choice.message);
}

void ChequeWindow::recount()
{
    int needed = 0;
    const bool someone = m_all->isChecked() || m_empNo;
    if (m_run->currentIndex() >= 0 && someone) {
        needed = int(chequesNeeded(m_db, frequency(), m_year->currentText().toInt(), m_run->currentText().toInt(),
                                   m_all->isChecked() ? -1 : *m_empNo)
                         .size());
    }
    m_needed->setText(QString::number(needed));
    updateOk();
}

void ChequeWindow::updateOk()
{
    const bool chosen = m_run->currentIndex() >= 0;
    m_ok->setEnabled(chosen);
    m_preview->setEnabled(chosen);
    m_pdf->setEnabled(chosen);
}

void ChequeWindow::saveSettings()
{
    const ChequeSettings s{m_x->value(), m_y->value(), ChequeLayout(std::max(0, m_layout->currentIndex()))};
    QString error;
    if (!s.save(m_settingsPath, &error))
        prompter().error(error);
}

ChequeRun ChequeWindow::chequeRun()
{
    const ChequeSettings s{m_x->value(), m_y->value(), ChequeLayout(std::max(0, m_layout->currentIndex()))};
    if (m_run->currentIndex() < 0 || (!m_all->isChecked() && !m_empNo))
        return {};
    return buildChequeRun(m_db, frequency(), m_year->currentText().toInt(), m_run->currentText().toInt(),
                          m_payDate->date(), s, m_all->isChecked() ? -1 : *m_empNo);
}

void ChequeWindow::tellRefused(const ChequeRun& run)
{
    const QStringList lines = run.refused + run.unpaid;
    if (!lines.isEmpty())
        prompter().warning(QStringLiteral("No cheque was made for these employees:\r") + lines.join(u'\r'));
}

bool ChequeWindow::printOne(const reports::Page& page, QString* error)
{
    reports::PageModel one;
    one.title = QStringLiteral("Cheque");
    one.pages.push_back(page);
    if (m_printer) {
        reports::ReportPrinterScope scope(*m_printer, Settings().get(Keys::DefaultPrinter));
        return reports::printPages(one, scope, error);
    }
    reports::ReportPrinterScope scope{Settings()};
    return reports::printPages(one, scope, error);
}

void ChequeWindow::print()
{
    if (!m_payDate->checkFilled())
        return;
    const ChequeRun run = chequeRun();
    QString error;
    const auto insert = [](int n) {
        return prompter().ask(MessageKind::Confirmation, QStringLiteral("Insert Cheque Sequence No. %1").arg(n),
                              Buttons::OkCancel, {})
               == Answer::Ok;
    };
    const auto printOnePage = [&](const reports::Page& page) { return printPage(page, &error); };
    printCheques(run, m_manualFeed->isChecked(), insert, printOnePage);
    if (!error.isEmpty())
        prompter().error(error);
    tellRefused(run);
}

void ChequeWindow::preview()
{
    if (!m_payDate->checkFilled())
        return;
    ChequeRun run = chequeRun();
    tellRefused(run);
    if (run.model.pageCount() == 0) {
        prompter().information(QStringLiteral("There are no cheques to print."));
        return;
    }
    showPreview(std::move(run.model));
}

void ChequeWindow::writePdf()
{
    if (!m_payDate->checkFilled())
        return;
    const ChequeRun run = chequeRun();
    if (run.model.pageCount() == 0) {
        tellRefused(run);
        prompter().information(QStringLiteral("There are no cheques to print."));
        return;
    }
    std::optional<QString> path =
        prompter().chooseFile(QStringLiteral("Save the Cheques as PDF"), QDir::homePath(),
                              QStringLiteral("PDF files (*.pdf)"), true);
    if (!path || path->isEmpty())
        return;
    if (!path->endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        *path += QStringLiteral(".pdf");
    QString error;
    if (!reports::writePdf(run.model, *path, &error)) {
        prompter().error(error);
        return;
    }
    tellRefused(run);
    prompter().information(QStringLiteral("%1 cheque(s) saved in %2.")
                               .arg(run.model.pageCount())
                               .arg(QDir::toNativeSeparators(*path)));
}

}  // namespace lark::chq
