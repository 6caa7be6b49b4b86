#include "payroll/forms/RunSettingsWindow.h"

#include "payroll/EmploymentType.h"
#include "core/Prompter.h"
#include "payroll/forms/FixedDataWindow.h"
#include "payroll/forms/FormSupport.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lark::payroll {
namespace {
enum Column { ColRun, ColBand, ColType, ColStatus, ColTax, ColNi, ColBonus, ColumnCount };
}

RunSettingsWindow::RunSettingsWindow(db::Database& db, QWidget* parent) : EmployeeEditsDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmEmpsetBD"));
    setWindowTitle(QStringLiteral("Employee Runs Setting Breakdown"));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("lblEmpName"));
    QHBoxLayout* top = employeeRow(m_db, QStringLiteral("Find"), m_name);
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cmbYear"));
    fillYears(m_year, m_db, QDate::currentDate().year());

    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("grdRuns"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Run No."), QStringLiteral("Tax Band Type"),
                                       QStringLiteral("Employment Type"), QStringLiteral("Civil Status"),
                                       QStringLiteral("Tax"), QStringLiteral("N.I."), QStringLiteral("Bonus")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* saveButton = namedButton(this, "btnSave", QStringLiteral("Save"));
    auto* cancel = namedButton(this, "btnCancel", QStringLiteral("Cancel"));
    auto* close = namedButton(this, "btnClose", QStringLiteral("Close"));
    connect(m_year, &QComboBox::currentIndexChanged, this, [this] {
        if (settleEdits())
            load();
    });
    connect(m_grid, &QTableWidget::cellChanged, this, &RunSettingsWindow::cellChanged);
    connect(saveButton, &QPushButton::clicked, this, &RunSettingsWindow::save);
    connect(cancel, &QPushButton::clicked, this, &RunSettingsWindow::cancelEdits);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    top->addWidget(new QLabel(QStringLiteral("Year"), this));
    top->addWidget(m_year);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttonRow({}, {saveButton, cancel, close}));
    resize(640, 420);
}

bool RunSettingsWindow::openEmployee(int empNo)
{
    const std::optional<QString> name = employeeToOpen(m_db, empNo);
    if (!name)
        return false;
    m_empNo = empNo;
    m_empNoEdit->setText(QString::number(empNo));
    m_name->setText(*name);
    load();
    return true;
}

void RunSettingsWindow::setYear(int year)
{
    const int at = m_year->findText(QString::number(year));
    if (at >= 0)
        m_year->setCurrentIndex(at);
    else {
        m_year->addItem(QString::number(year));
        m_year->setCurrentIndex(m_year->count() - 1);
    }
}

void RunSettingsWindow::load()
{
    std::vector<RunSettingRow> rows;
    if (m_empNo > 0) {
        try {
            rows = runSettings(m_db, m_empNo, m_year->currentText().toInt());
        } catch (const Error& e) {
            showError(e);
            return;
        }
    }
    m_rows = std::move(rows);
    m_dirty = false;
    showRows();
}

void RunSettingsWindow::showRows()
{
    m_filling = true;
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const RunSettingRow& row = m_rows[size_t(r)];
        const QString texts[ColTax] = {QString::number(row.runNo), row.taxStat, employmentTypeName(row.typId),
                                       row.status};
        for (int c = 0; c < ColTax; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            m_grid->setItem(r, c, item);
        }
        const bool flags[3] = {row.payTax, row.payNi, row.payBon};
        for (int c = ColTax; c <= ColBonus; ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(flags[c - ColTax] ? Qt::Checked : Qt::Unchecked);
            m_grid->setItem(r, c, item);
        }
    }
    m_filling = false;
}

void RunSettingsWindow::cellChanged(int row, int column)
{
    if (m_filling || row < 0 || size_t(row) >= m_rows.size() || column < ColTax)
        return;
    RunSettingRow& r = m_rows[size_t(row)];
    const bool on = m_grid->item(row, column)->checkState() == Qt::Checked;
    bool& flag = column == ColTax ? r.payTax : column == ColNi ? r.payNi : r.payBon;
    if (flag != on) {
        flag = on;
        m_dirty = true;
    }
}

bool RunSettingsWindow::save()
{
    try {
        saveRunFlags(m_db, m_rows);
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    m_dirty = false;
    return true;
}

void RunSettingsWindow::cancelEdits() { load(); }

}  // namespace lark::payroll
