#include "payroll/forms/RunEmployeePicker.h"

#include "core/Prompter.h"
#include "payroll/forms/FormSupport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lark::payroll {

RunEmployeePicker::RunEmployeePicker(db::Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmPayPickEmp"));
    setWindowTitle(QStringLiteral("Find Employee"));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("edtFilter"));
    m_filter->setPlaceholderText(QStringLiteral("Name or surname"));
    m_list = new QTableWidget(0, 3, this);
    m_list->setObjectName(QStringLiteral("grdEmployees"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("No."), QStringLiteral("Name"), QStringLiteral("Surname")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    auto* ok = namedButton(this, "btnOK", QStringLiteral("OK"));
    auto* cancel = namedButton(this, "btnCancel", QStringLiteral("Cancel"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    connect(m_filter, &QLineEdit::textChanged, this, &RunEmployeePicker::refresh);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_filter);
    layout->addWidget(m_list);
    layout->addLayout(buttonRow({}, {ok, cancel}));
    resize(420, 420);
    refresh();
}

void RunEmployeePicker::refresh()
{
    m_list->setRowCount(0);
    try {
        for (const EmployeeBrief& e : employeesByName(m_db, m_filter->text())) {
            const int r = m_list->rowCount();
            m_list->insertRow(r);
            m_list->setItem(r, 0, new QTableWidgetItem(QString::number(e.empNo)));
            m_list->setItem(r, 1, new QTableWidgetItem(e.name));
            m_list->setItem(r, 2, new QTableWidgetItem(e.surname));
        }
    } catch (const Error& e) {
        showError(e);
    }
    if (m_list->rowCount() > 0)
        m_list->setCurrentCell(0, 0);
}

int RunEmployeePicker::chosen() const
{
    const int r = m_list->currentRow();
    return r < 0 || !m_list->item(r, 0) ? -1 : m_list->item(r, 0)->text().toInt();
}

int RunEmployeePicker::pick(db::Database& db, QWidget* parent)
{
    RunEmployeePicker w(db, parent);
    return w.exec() == QDialog::Accepted ? w.chosen() : -1;
}

}  // namespace lark::payroll
