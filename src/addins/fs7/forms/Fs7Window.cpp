/*
 * Runs the FS7 dialog: a year is chosen from the payroll years and Print reconciles that year,
 * loads the payer details and hands the built page model to showReport. No year is selected at
 * first, so Print stays disabled until one is; print() also checks this itself. Errors from
 * reading the database are shown as a message instead of leaving the dialog.
 */
#include "addins/fs7/forms/Fs7Window.h"

#include "addins/common/AddinFrame.h"
#include "addins/fs7/Fs7Report.h"
#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"
#include "payroll/PayrollCalendar.h"
#include "reports/forms/ReportPreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lark::fs7 {

Fs7Window::Fs7Window(db::Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("LARK FS7 Report (v4.1.3)"));
    setModal(true);
    // The default shows a modal print preview over this dialog; tests can replace it before
    // calling print().
    showReport = [this](reports::PageModel m) { reports::previewModally(std::move(m), this); };

    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cbYear"));
    for (int y : payroll::payrollYears())
        m_year->addItem(QString::number(y), y);
    // Starting with no selection forces a choice; the index change below enables Print once a year
    // is picked.
    m_year->setCurrentIndex(-1);
    m_print = new QPushButton(QStringLiteral("Print"), this);
    m_print->setObjectName(QStringLiteral("btnPrint"));
    m_print->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Year"), this));
    top->addWidget(m_year);
    top->addStretch();
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addLayout(buttonRow({}, {m_print, cancel}));

    connect(m_year, &QComboBox::currentIndexChanged, this, [this](int i) { m_print->setEnabled(i >= 0); });
    connect(m_print, &QPushButton::clicked, this, &Fs7Window::print);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Fs7Window::print()
{
    // This guard covers direct calls to print() as well as the disabled button.
    if (m_year->currentIndex() < 0)
        return;
    try {
        const Fs7Figures f = reconcile(m_db, m_year->currentData().toInt());
        // The printed date is the day of printing, not a date in the chosen year.
        showReport(buildFs7Form(f, fs3::PayerDetails::load(m_db), QDate::currentDate()));
    } catch (const Error& e) {
        // A database's message may carry its connection text.
        prompter().error(addins::withoutSecrets(e.message()));
    }
}

}  // namespace lark::fs7
