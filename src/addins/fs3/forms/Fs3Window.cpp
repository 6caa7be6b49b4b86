#include "addins/fs3/forms/Fs3Window.h"

#include "addins/fs3/Fs3Report.h"
#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"
#include "payroll/EmployeeLookup.h"
#include "payroll/PayrollCalendar.h"
#include "reports/forms/ReportPreview.h"
#include "search/forms/SearchWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lark::fs3 {

Fs3Window::Fs3Window(db::Database& db, const QString& wildcard, QWidget* parent)
    : QDialog(parent), m_db(db), m_wildcard(wildcard)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("LARK FS3 Report"));
    setModal(true);
    findEmployee = [this] {
        const QVariant key = search::SearchEmployee(this, m_db, QString::fromLatin1(search::kEmployeeSelect),
                                                    QString::fromLatin1(search::kEmployeeKey));
        return key.isValid() ? key.toInt() : -1;
    };
    showReport = [this](reports::PageModel m) { reports::previewModally(std::move(m), this); };

    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cbYear"));
    for (int y : payroll::payrollYears())
        m_year->addItem(QString::number(y), y);
    m_year->setCurrentIndex(-1);
    m_empNo = new QLineEdit(this);
    m_empNo->setObjectName(QStringLiteral("edtEmpNo"));
    m_search = new QPushButton(QStringLiteral("..."), this);
    m_search->setObjectName(QStringLiteral("btnSearch"));
    m_search->setFixedWidth(30);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("lblEmpName"));
    m_name->setMinimumWidth(180);
    m_all = new QCheckBox(QStringLiteral("All Employees"), this);
    m_all->setObjectName(QStringLiteral("chkAll"));
    m_range = new QCheckBox(QStringLiteral("Employee Range (nnn-nnn)"), this);
    m_range->setObjectName(QStringLiteral("chkRange"));
    m_ignorePt = new QCheckBox(QStringLiteral("Ignore checks for P/Timers paying N.I."), this);
    m_ignorePt->setObjectName(QStringLiteral("chkIgnorePT"));
    m_working = new QLabel(QStringLiteral("Working .........."), this);
    m_working->setObjectName(QStringLiteral("lblWorking"));
    m_working->setStyleSheet(QStringLiteral("font-weight: bold; color: navy;"));
    m_working->hide();
    m_print = new QPushButton(QStringLiteral("Print"), this);
    m_print->setObjectName(QStringLiteral("btnPrint"));
    m_print->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Year"), this), 0, 0);
    grid->addWidget(m_year, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Employee No."), this), 1, 0);
    auto* empRow = new QHBoxLayout;
    empRow->addWidget(m_empNo);
    empRow->addWidget(m_search);
    empRow->addWidget(m_name, 1);
    grid->addLayout(empRow, 1, 1);
    grid->addWidget(m_all, 2, 1);
    grid->addWidget(m_range, 3, 1);
    grid->addWidget(m_ignorePt, 4, 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(buttonRow({m_working}, {m_print, cancel}));

    connect(m_year, &QComboBox::currentIndexChanged, this, [this](int i) { m_print->setEnabled(i >= 0); });
    connect(m_all, &QCheckBox::toggled, this, &Fs3Window::allToggled);
    connect(m_range, &QCheckBox::toggled, this, &Fs3Window::rangeToggled);
    connect(m_ignorePt, &QCheckBox::clicked, this, [](bool on) {
        if (on)
            prompter().warning(QStringLiteral("Warning! By Selecting this option, the system will not consider Gross "
                                              "Pay and Tax as Full-Time for any Part-Timers who paid N.I. during the "
                                              "year."));
    });
    connect(m_empNo, &QLineEdit::editingFinished, this, [this] {
        if (!m_range->isChecked() && !m_empNo->text().trimmed().isEmpty())
            lookUpEmployee();
    });
    connect(m_search, &QPushButton::clicked, this, [this] {
        const int n = findEmployee();
        if (n < 0)
            return;
        m_empNo->setText(QString::number(n));
        lookUpEmployee();
    });
    connect(m_print, &QPushButton::clicked, this, &Fs3Window::print);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Fs3Window::allToggled(bool on)
{
    if (on) {
        m_empNo->clear();
        m_name->clear();
        m_range->setChecked(false);
    }
    m_empNo->setEnabled(!on);
    m_search->setEnabled(!on && !m_range->isChecked());
}

void Fs3Window::rangeToggled(bool on)
{
    if (on)
        m_all->setChecked(false);
    m_name->clear();
    m_search->setEnabled(!on && !m_all->isChecked());
}

bool Fs3Window::lookUpEmployee()
{
    bool ok = false;
    const int n = m_empNo->text().trimmed().toInt(&ok);
    std::optional<QString> name;
    try {
        if (ok)
            name = payroll::employeeOnFile(m_db, n);
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    m_name->setText(name.value_or(QString()));
    if (!name) {
        prompter().error(QStringLiteral("Employee Not Found !"));
        return false;
    }
    return true;
}

void Fs3Window::print()
{
    if (m_year->currentIndex() < 0)
        return;
    const int year = m_year->currentData().toInt();
    try {
        QString error;
        const std::optional<Fs3Selection> sel =
            parseSelection(m_db, m_empNo->text(), m_all->isChecked(), m_range->isChecked(), &error);
        if (!sel) {
            prompter().error(error);
            return;
        }
        m_working->show();
        QApplication::processEvents();
        const Fs3Compilation c = Fs3Compiler(m_db, m_wildcard).compile(year, *sel, m_ignorePt->isChecked());
        for (const QString& w : c.warnings)
            prompter().warning(w);
        const bool all = sel->mode == Fs3Selection::Mode::All;
        const std::vector<PrintedStatement> printed =
            printedStatements(m_db, year, all ? -1 : sel->from, all ? -1 : sel->to);
        m_working->hide();
        if (!printed.empty())
            showReport(buildFs3Forms(printed, PayerDetails::load(m_db)));
        if (c.otherEmpNo) {
            m_empNo->setText(QString::number(*c.otherEmpNo));
            lookUpEmployee();
        }
    } catch (const Error& e) {
        m_working->hide();
        prompter().error(e.message());
    }
}

}  // namespace lark::fs3
