#include "payroll/forms/FringeBenefitsWindow.h"

#include "core/Prompter.h"
#include "payroll/forms/RunEmployeePicker.h"
#include "payroll/forms/FixedDataWindow.h"
#include "payroll/forms/FormSupport.h"

#include <QCheckBox>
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

enum Column { ColCategory, ColDesc, ColAmount, ColType, ColTaxable, ColRecurring, ColYear, ColRunNo, ColumnCount };

const QStringList kColumns{QStringLiteral("Category"), QStringLiteral("Description"), QStringLiteral("Amount"),
                           QStringLiteral("Type"),     QStringLiteral("Taxable"),     QStringLiteral("Recurring"),
                           QStringLiteral("Year"),     QStringLiteral("RunNo.")};

QString yesNo(bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); }

QTableWidget* readOnlyGrid(QWidget* parent, const char* name)
{
    auto* g = new QTableWidget(0, ColumnCount, parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(kColumns);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(ColDesc, QHeaderView::Stretch);
    return g;
}

void fillRow(QTableWidget* g, int r, const QString& category, const FringeBenefitRow& b)
{
    const QString texts[ColumnCount] = {category,          b.desc,           amountText(b.amount),
                                        b.payType,         yesNo(b.taxable), yesNo(b.recurs),
                                        QString::number(b.fbYear), QString::number(b.fbRunNo)};
    for (int c = 0; c < ColumnCount; ++c) {
        auto* item = new QTableWidgetItem(texts[c]);
        if (c == ColAmount)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setItem(r, c, item);
    }
}

}  // namespace

FringeBenefitsWindow::FringeBenefitsWindow(db::Database& db, int empNo, QWidget* parent) : EmployeeEditsDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmFBV"));
    setWindowTitle(QStringLiteral("Fringe Benefits Maintenance"));

    m_heading = new QLabel(QStringLiteral("Fringe Benefits -"), this);
    m_heading->setObjectName(QStringLiteral("lblHeading"));
    QFont f = m_heading->font();
    f.setBold(true);
    m_heading->setFont(f);
    QHBoxLayout* top = employeeRow(m_db, QStringLiteral("?"), m_heading);

    m_grid = readOnlyGrid(this, "grdFBV");

    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("cmbCategory"));
    try {
        for (const auto& [code, desc] : FringeBenefitRepository(m_db).categories())
            m_category->addItem(desc, code);
    } catch (const Error& e) {
        showError(e);
    }
    m_desc = new QLineEdit(this);
    m_desc->setObjectName(QStringLiteral("edtDescription"));
    m_desc->setMaxLength(40);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("edtAmount"));
    m_amount->setValidator(new AmountValidator(m_amount));
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cmbType"));
    m_type->addItems({QStringLiteral("Cash"), QStringLiteral("Pre-Paid Cash"), QStringLiteral("Non-Cash")});
    m_taxable = new QCheckBox(QStringLiteral("Taxable"), this);
    m_taxable->setObjectName(QStringLiteral("chkTaxable"));
    m_recurring = new QCheckBox(QStringLiteral("Recurring"), this);
    m_recurring->setObjectName(QStringLiteral("chkRecurring"));
    m_year = new QLabel(this);
    m_year->setObjectName(QStringLiteral("lblYear"));
    m_runNo = new QLabel(this);
    m_runNo->setObjectName(QStringLiteral("lblRunNo"));

    auto* add = namedButton(this, "btnAdd", QStringLiteral("Add"));
    auto* del = namedButton(this, "btnDelete", QStringLiteral("Delete"));
    auto* saveButton = namedButton(this, "btnSave", QStringLiteral("Save"));
    auto* close = namedButton(this, "btnClose", QStringLiteral("Close"));
    connect(add, &QPushButton::clicked, this, &FringeBenefitsWindow::addRow);
    connect(del, &QPushButton::clicked, this, &FringeBenefitsWindow::deleteRow);
    connect(saveButton, &QPushButton::clicked, this, &FringeBenefitsWindow::save);
    connect(close, &QPushButton::clicked, this, &FringeBenefitsWindow::reject);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &FringeBenefitsWindow::rowChosen);
    connect(m_category, &QComboBox::activated, this, &FringeBenefitsWindow::editorChanged);
    connect(m_type, &QComboBox::activated, this, &FringeBenefitsWindow::editorChanged);
    connect(m_desc, &QLineEdit::editingFinished, this, &FringeBenefitsWindow::editorChanged);
    connect(m_amount, &QLineEdit::editingFinished, this, &FringeBenefitsWindow::editorChanged);
    connect(m_taxable, &QCheckBox::toggled, this, &FringeBenefitsWindow::editorChanged);
    connect(m_recurring, &QCheckBox::toggled, this, &FringeBenefitsWindow::editorChanged);

    auto* panel = new QFormLayout;
    panel->addRow(QStringLiteral("Category"), m_category);
    panel->addRow(QStringLiteral("Description"), m_desc);
    panel->addRow(QStringLiteral("Amount"), m_amount);
    panel->addRow(QStringLiteral("Type"), m_type);
    auto* flags = new QHBoxLayout;
    flags->addWidget(m_taxable);
    flags->addWidget(m_recurring);
    flags->addStretch();
    panel->addRow(QString(), flags);
    panel->addRow(QStringLiteral("Year"), m_year);
    panel->addRow(QStringLiteral("RunNo."), m_runNo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(panel);
    layout->addLayout(buttonRow({add, del}, {saveButton, close}));
    resize(720, 480);

    if (empNo > 0)
        openEmployee(empNo);
    showRows();
}

bool FringeBenefitsWindow::openEmployee(int empNo)
{
    QString name, frq;
    std::vector<FringeBenefitRow> rows;
    try {
        FringeBenefitRepository repo(m_db);
        const auto e = repo.employee(empNo);
        if (!e) {
            prompter().warning(QString::fromLatin1(kEmployeeNotOnFile));
            return false;
        }
        name = e->name;
        frq = e->frq;
        if (empNo != m_empNo && !settleEdits())
            return false;
        rows = repo.rows(empNo);
    } catch (const Error& err) {
        showError(err);
        return false;
    }
    m_empNo = empNo;
    m_frq = frq;
    m_rows = std::move(rows);
    m_deleted.clear();
    m_dirty = false;
    m_empNoEdit->setText(QString::number(empNo));
    m_heading->setText(QStringLiteral("Fringe Benefits - ") + name);
    showRows();
    return true;
}

void FringeBenefitsWindow::showRows()
{
    m_filling = true;
    const int current = m_grid->currentRow();
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const FringeBenefitRow& b = m_rows[size_t(r)];
        const int at = m_category->findData(b.category);
        fillRow(m_grid, r, at >= 0 ? m_category->itemText(at) : b.category, b);
    }
    if (!m_rows.empty())
        m_grid->setCurrentCell(qBound(0, current, int(m_rows.size()) - 1), 0);
    m_filling = false;
    rowChosen();
}

void FringeBenefitsWindow::rowChosen()
{
    if (m_filling)
        return;
    const int r = m_grid->currentRow();
    const bool have = r >= 0 && size_t(r) < m_rows.size();
    for (QWidget* w : std::initializer_list<QWidget*>{m_category, m_desc, m_amount, m_type, m_taxable, m_recurring})
        w->setEnabled(have);
    m_filling = true;
    if (!have) {
        m_desc->clear();
        m_amount->clear();
        m_year->clear();
        m_runNo->clear();
    } else {
        const FringeBenefitRow& b = m_rows[size_t(r)];
        int at = m_category->findData(b.category);
        if (at < 0 && !b.category.isEmpty()) {
            m_category->addItem(b.category, b.category);  // a code no longer described
            at = m_category->count() - 1;
        }
        m_category->setCurrentIndex(at);
        m_desc->setText(b.desc);
        m_amount->setText(amountText(b.amount));
        m_type->setCurrentIndex(qMax(0, m_type->findText(b.payType)));
        m_taxable->setChecked(b.taxable);
        m_recurring->setChecked(b.recurs);
        m_year->setText(QString::number(b.fbYear));
        m_runNo->setText(QString::number(b.fbRunNo));
    }
    m_filling = false;
}

void FringeBenefitsWindow::editorChanged()
{
    const int r = m_grid->currentRow();
    if (m_filling || r < 0 || size_t(r) >= m_rows.size())
        return;
    FringeBenefitRow& b = m_rows[size_t(r)];
    const QString text = m_amount->text().trimmed();
    const auto amount = text.isEmpty() ? std::optional<Money>(Money()) : Money::parse(text);
    if (!amount) {
        prompter().error(QStringLiteral("\"%1\" is not an amount.").arg(text));
        m_filling = true;
        m_amount->setText(amountText(b.amount));
        m_filling = false;
        return;
    }
    FringeBenefitRow edited = b;
    if (m_category->currentIndex() >= 0)
        edited.category = m_category->currentData().toString();
    edited.desc = m_desc->text();
    edited.amount = *amount;
    edited.payType = m_type->currentText();
    edited.taxable = m_taxable->isChecked();
    edited.recurs = m_recurring->isChecked();
    if (edited.category == b.category && edited.desc == b.desc && edited.amount == b.amount &&
        edited.payType == b.payType && edited.taxable == b.taxable && edited.recurs == b.recurs)
        return;
    edited.changed = true;
    b = edited;
    m_dirty = true;
    showRows();
}

void FringeBenefitsWindow::addRow()
{
    if (m_empNo <= 0) {
        prompter().warning(QString::fromLatin1(kEmployeeNotOnFile));
        return;
    }
    FringeBenefitRow b;
    b.empNo = m_empNo;
    b.category = m_category->count() > 0 ? m_category->itemData(0).toString() : QStringLiteral("A");
    b.changed = true;
    m_rows.push_back(b);
    m_dirty = true;
    showRows();
    m_grid->setCurrentCell(int(m_rows.size()) - 1, 0);
}

void FringeBenefitsWindow::deleteRow()
{
    if (!eraseHeldRow(m_rows, m_deleted, m_grid->currentRow()))
        return;
    m_dirty = true;
    showRows();
}

bool FringeBenefitsWindow::save()
{
    if (m_empNo <= 0)
        return true;
    editorChanged();  // a value still being typed
    try {
        FringeBenefitRepository(m_db).save(m_rows, m_deleted, m_frq);
    } catch (const NoOpenRun&) {
        prompter().warning(QString::fromLatin1(kNoRunsToProcess), windowTitle());
        return false;
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    m_deleted.clear();
    m_dirty = false;
    showRows();
    return true;
}

void FringeBenefitsWindow::reject()
{
    if (settleEdits())
        QDialog::reject();
}

FringeBenefitsRunWindow::FringeBenefitsRunWindow(db::Database& db, int empNo, int year, int runNo, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFBVbd"));
    setWindowTitle(QStringLiteral("Fringe Benefits Breakdown"));
    auto* heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("lblHeading"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    auto* run = new QLabel(QStringLiteral("Year %1   Run No. %2").arg(year).arg(runNo), this);
    run->setObjectName(QStringLiteral("lblRun"));
    auto* grid = readOnlyGrid(this, "grdBreakdown");
    QString name;
    try {
        if (const auto n = employeeOnFile(db, empNo))
            name = *n;
        for (const FringeBenefitRow& b : FringeBenefitRepository(db).runRows(empNo, year, runNo)) {
            const int r = grid->rowCount();
            grid->insertRow(r);
            fillRow(grid, r, b.category, b);
        }
    } catch (const Error& e) {
        showError(e);
    }
    heading->setText(QStringLiteral("Employee No. %1 - %2").arg(empNo).arg(name));
    auto* close = namedButton(this, "btnClose", QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(run);
    layout->addWidget(grid, 1);
    layout->addLayout(buttonRow({}, {close}));
    resize(720, 360);
}

}  // namespace lark::payroll
