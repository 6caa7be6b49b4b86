#include "payroll/forms/NiBreakdownWindow.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "payroll/EmployeeLookup.h"
#include "payroll/NiBreakdown.h"
#include "payroll/forms/FormSupport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lark::payroll {

NiBreakdownWindow::NiBreakdownWindow(db::Database& db, int empNo, int year, int runNo, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNIBD"));
    setWindowTitle(QStringLiteral("N.I Breakdown"));
    m_employee = new QLabel(this);
    m_employee->setObjectName(QStringLiteral("lblEmployee"));
    QFont bold = m_employee->font();
    bold.setBold(true);
    m_employee->setFont(bold);
    m_run = new QLabel(QStringLiteral("Year %1   Run No. %2").arg(year).arg(runNo), this);
    m_run->setObjectName(QStringLiteral("lblRun"));
    m_grid = new QTableWidget(0, 5, this);
    m_grid->setObjectName(QStringLiteral("grdNIBD"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("Date"), QStringLiteral("Cat."), QStringLiteral("Employee"), QStringLiteral("Employer"),
         QStringLiteral("Extra")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto* close = namedButton(this, "btnClose", QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_employee);
    layout->addWidget(m_run);
    layout->addWidget(m_grid);
    layout->addLayout(buttonRow({}, {close}));
    resize(480, 420);

    QString name;
    try {
        auto cell = [](const QString& text, Qt::Alignment align) {
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(align | Qt::AlignVCenter);
            return item;
        };
        for (const NiBreakdownRow& r : niBreakdownOf(db, empNo, year, runNo)) {
            const int row = m_grid->rowCount();
            m_grid->insertRow(row);
            m_grid->setItem(row, 0, cell(Format::date(r.monday), Qt::AlignLeft));
            m_grid->setItem(row, 1, cell(r.category, Qt::AlignHCenter));
            m_grid->setItem(row, 2, cell(Format::amount(r.employee, 2), Qt::AlignRight));
            m_grid->setItem(row, 3, cell(Format::amount(r.employer, 2), Qt::AlignRight));
            auto* extra = cell(QString(), Qt::AlignHCenter);
            extra->setFlags(Qt::ItemIsEnabled);
            extra->setCheckState(r.extra ? Qt::Checked : Qt::Unchecked);
            m_grid->setItem(row, 4, extra);
        }
        name = employeeOnFile(db, empNo).value_or(QString());
    } catch (const Error& e) {
        prompter().error(QStringLiteral("Error Opening Form !\r\r") + e.message());
    }
    m_employee->setText(QStringLiteral("Employee No. %1 - %2").arg(empNo).arg(name));
    m_grid->resizeColumnsToContents();
}

int NiBreakdownWindow::rowCount() const { return m_grid->rowCount(); }

}  // namespace lark::payroll
