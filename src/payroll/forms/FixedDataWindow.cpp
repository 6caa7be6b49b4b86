/*
 * Maintains an employee's fixed payroll data, which gives each pay field either an amount or a
 * rate. Rows come from FixedDataRepository into m_rows, are drawn in a read-only grid and are
 * edited through the three editors below it. editorChanged writes each edit into the current row
 * and marks the window dirty, and save hands all rows and pending deletions to the repository in
 * one call. The field choices are the repository's code and description pairs, with the code kept
 * as item data. m_filling keeps rowChosen quiet while showRows rebuilds the grid.
 */
#include "payroll/forms/FixedDataWindow.h"

#include "core/Prompter.h"
#include "payroll/forms/FormSupport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lark::payroll {
namespace {
// Grid column order; ColumnCount sizes the text array in showRows and must stay last.
enum Column { ColField, ColType, ColValue, ColumnCount };
}

FixedDataWindow::FixedDataWindow(db::Database& db, int empNo, QWidget* parent) : EmployeeEditsDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmFixedData"));
    setWindowTitle(QStringLiteral("Fixed Payroll Data"));

    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("lblEmpName"));
    QHBoxLayout* top = employeeRow(m_db, QStringLiteral("?"), m_name);

    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("grdFixedData"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Amount / Rate"), QStringLiteral("Value")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(ColField, QHeaderView::Stretch);

    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("cmbField"));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cmbType"));
    m_type->addItems({QStringLiteral("Amount"), QStringLiteral("Rate")});
    m_value = new QLineEdit(this);
    m_value->setObjectName(QStringLiteral("edtValue"));
    m_value->setValidator(new AmountValidator(m_value));

    // A failed read of the field list is shown and leaves the combo empty, which makes addRow
    // refuse.
    try {
        for (const auto& [code, desc] : FixedDataRepository(m_db).fields())
            m_field->addItem(desc, code);
    } catch (const Error& e) {
        showError(e);
    }

    auto* add = namedButton(this, "btnAdd", QStringLiteral("Add"));
    auto* del = namedButton(this, "btnDelete", QStringLiteral("Delete"));
    auto* saveButton = namedButton(this, "btnSave", QStringLiteral("Save"));
    auto* close = namedButton(this, "btnClose", QStringLiteral("Close"));
    connect(add, &QPushButton::clicked, this, &FixedDataWindow::addRow);
    connect(del, &QPushButton::clicked, this, &FixedDataWindow::deleteRow);
    connect(saveButton, &QPushButton::clicked, this, &FixedDataWindow::save);
    connect(close, &QPushButton::clicked, this, &FixedDataWindow::reject);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &FixedDataWindow::rowChosen);
    connect(m_field, &QComboBox::activated, this, &FixedDataWindow::editorChanged);
    connect(m_type, &QComboBox::activated, this, &FixedDataWindow::editorChanged);
    connect(m_value, &QLineEdit::editingFinished, this, &FixedDataWindow::editorChanged);

    auto* editor = new QFormLayout;
    editor->addRow(QStringLiteral("Field"), m_field);
    editor->addRow(QStringLiteral("Amount / Rate"), m_type);
    editor->addRow(QStringLiteral("Value"), m_value);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(editor);
    layout->addLayout(buttonRow({add, del}, {saveButton, close}));
    resize(520, 420);

    if (empNo > 0)
        openEmployee(empNo);
    showRows();
}

// employeeToOpen gives the name or refuses. A refusal or a failed row read leaves the current
// employee shown. State is replaced only after the rows are read, and pending deletions and the
// dirty flag are reset with it.
bool FixedDataWindow::openEmployee(int empNo)
{
    const std::optional<QString> name = employeeToOpen(m_db, empNo);
    if (!name)
        return false;
    std::vector<FixedDataRow> rows;
    try {
        rows = FixedDataRepository(m_db).rows(empNo);
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    m_empNo = empNo;
    m_rows = std::move(rows);
    m_deleted.clear();
    m_dirty = false;
    m_empNoEdit->setText(QString::number(empNo));
    m_name->setText(*name);
    showRows();
    return true;
}

// Redraws the grid and clamps the current row into range, so row 2 becomes row 1 when only two
// rows remain. rowChosen runs once at the end instead of once for each setCurrentCell.
void FixedDataWindow::showRows()
{
    m_filling = true;
    const int current = m_grid->currentRow();
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const FixedDataRow& row = m_rows[size_t(r)];
        // A code that is not among the fields is shown as the raw code.
        const int at = m_field->findData(row.fieldCode);
        const QString texts[ColumnCount] = {at >= 0 ? m_field->itemText(at) : row.fieldCode,
                                            row.isRate ? QStringLiteral("Rate") : QStringLiteral("Amount"),
                                            amountText(row.amount)};
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c == ColValue)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
    if (!m_rows.empty())
        m_grid->setCurrentCell(qBound(0, current, int(m_rows.size()) - 1), 0);
    m_filling = false;
    rowChosen();
}

// No m_filling guard is needed here, because setCurrentIndex does not emit activated and setText
// does not emit editingFinished. A field code missing from the list leaves the combo at -1, and
// editorChanged then ignores that row because the chosen code is empty.
void FixedDataWindow::rowChosen()
{
    if (m_filling)
        return;
    const int r = m_grid->currentRow();
    const bool have = r >= 0 && size_t(r) < m_rows.size();
    m_field->setEnabled(have);
    m_type->setEnabled(have);
    m_value->setEnabled(have);
    if (!have) {
        m_value->clear();
        return;
    }
    const FixedDataRow& row = m_rows[size_t(r)];
    m_field->setCurrentIndex(m_field->findData(row.fieldCode));
    // Index 1 is Rate, matching the item order set in the constructor.
    m_type->setCurrentIndex(row.isRate ? 1 : 0);
    m_value->setText(amountText(row.amount));
}

// An empty value counts as a default Money, and text that fails to parse is refused and the row's
// amount is written back. Nothing changes when no field is chosen or when all three values equal
// the row's, so only a real edit sets the dirty flag.
void FixedDataWindow::editorChanged()
{
    const int r = m_grid->currentRow();
    if (m_filling || r < 0 || size_t(r) >= m_rows.size())
        return;
    FixedDataRow& row = m_rows[size_t(r)];
    const QString text = m_value->text().trimmed();
    const auto value = text.isEmpty() ? std::optional<Money>(Money()) : Money::parse(text);
    if (!value) {
        prompter().error(QStringLiteral("\"%1\" is not an amount.").arg(text));
        m_value->setText(amountText(row.amount));
        return;
    }
    const QString code = m_field->currentData().toString();
    const bool isRate = m_type->currentIndex() == 1;
    if (code.isEmpty() || (code == row.fieldCode && isRate == row.isRate && *value == row.amount))
        return;
    row.fieldCode = code;
    row.isRate = isRate;
    row.amount = *value;
    m_dirty = true;
    showRows();
}

// A row needs a field code, so adding is refused without an open employee or with an empty field
// list. The new row takes the first field.
void FixedDataWindow::addRow()
{
    if (m_empNo <= 0) {
        prompter().warning(QString::fromLatin1(kEmployeeNotOnFile));
        return;
    }
    if (m_field->count() == 0) {
        prompter().warning(QStringLiteral("There are no pay fields that take fixed data."));
        return;
    }
    FixedDataRow row;
    row.empNo = m_empNo;
    row.fieldCode = m_field->itemData(0).toString();
    m_rows.push_back(row);
    m_dirty = true;
    showRows();
    m_grid->setCurrentCell(int(m_rows.size()) - 1, 0);
}

void FixedDataWindow::deleteRow()
{
    if (!eraseHeldRow(m_rows, m_deleted, m_grid->currentRow()))
        return;
    m_dirty = true;
    showRows();
}

// Returns true when no employee is open. On failure both the rows and the pending deletions are
// kept, so the save can be repeated.
bool FixedDataWindow::save()
{
    if (m_empNo <= 0)
        return true;
    editorChanged();  // a value still being typed
    try {
        FixedDataRepository(m_db).save(m_rows, m_deleted);
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    m_deleted.clear();
    m_dirty = false;
    return true;
}

// The dialog closes only when settleEdits agrees.
void FixedDataWindow::reject()
{
    if (settleEdits())
        QDialog::reject();
}

}  // namespace lark::payroll
