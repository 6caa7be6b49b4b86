/*
 * Maintains an employee's fringe benefits and shows a read-only breakdown of the benefits stored
 * with one pay run. TfrmFBV reads the employee's tblFBV rows into m_rows and draws them in a
 * read-only grid. It mirrors the current row into the editor panel, and each edit is copied back
 * into that row and marks it changed, so nothing reaches the database until save. save works on a
 * copy: it fills year and run for changed rows, then deletes, updates and inserts, and adopts the
 * copy only after commit. m_filling stops the grid and the editors from feeding each other while
 * either is being filled. TfrmFBVbd reads one run's rows from tblRunsFBV once, when it is built.
 */
#include "payroll/forms/FBV.h"

#include "core/Prompter.h"
#include "payroll/forms/EmployeePick.h"
#include "payroll/forms/FixedData.h"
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

// Grid column order. ColumnCount sizes the text array in fillRow and must stay last, and kColumns
// must list the headers in the same order.
enum Column { ColCategory, ColDesc, ColAmount, ColType, ColTaxable, ColRecurring, ColYear, ColRunNo, ColumnCount };

const QStringList kColumns{QStringLiteral("Category"), QStringLiteral("Description"), QStringLiteral("Amount"),
                           QStringLiteral("Type"),     QStringLiteral("Taxable"),     QStringLiteral("Recurring"),
                           QStringLiteral("Year"),     QStringLiteral("RunNo.")};

QString yesNo(bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); }

// Builds the grid both dialogs use. Whole rows are chosen one at a time and cells are never edited
// in place, so editing goes only through the maintenance panel. The description column takes the
// spare width.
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

// Row r must already exist. The caller passes the category text, so the maintenance grid can show
// the category description while the breakdown shows the raw code.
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

// Among tblPayrun rows of this frequency whose Final is false or null, returns the first by year
// and then run number, so open runs year 5 run 3 and year 6 run 1 give (5, 3). Returns nullopt
// when there is no open run.
std::optional<std::pair<int, int>> currentRunOf(db::Database& db, const QString& frq)
{
    db::Query q = db.query(QStringLiteral("select RYear, RunNo from tblPayrun where (Final = ? or Final is null) "
                                          "and FRQ = ? order by RYear, RunNo"));
    q.bind(false).bind(frq).exec();
    if (!q.next())
        return std::nullopt;
    return std::make_pair(q.integer(QStringLiteral("RYear")), q.integer(QStringLiteral("RunNo")));
}

// Fills the category list with descriptions shown and codes as item data, and loads the employee
// only for a positive number. showRows runs either way, so an empty window starts with its editors
// disabled.
TfrmFBV::TfrmFBV(db::Database& db, int empNo, QWidget* parent) : EmployeeEditsDialog(parent), m_db(db)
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
    // A failed category read is reported but does not stop the window; rowChosen later adds any
    // code it meets as its own item.
    try {
        db::Query q = m_db.query(QStringLiteral("select FBCat, FBCatDesc from tblFBcat order by FBCat"));
        q.exec();
        while (q.next())
            m_category->addItem(q.text(QStringLiteral("FBCatDesc")), q.text(QStringLiteral("FBCat")));
    } catch (const db::DbError& e) {
        prompter().error(e.message());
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
    connect(add, &QPushButton::clicked, this, &TfrmFBV::addRow);
    connect(del, &QPushButton::clicked, this, &TfrmFBV::deleteRow);
    connect(saveButton, &QPushButton::clicked, this, &TfrmFBV::save);
    connect(close, &QPushButton::clicked, this, &TfrmFBV::reject);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &TfrmFBV::rowChosen);
    // Programmatic changes do not emit activated or editingFinished, but toggled also fires on
    // setChecked, which is why rowChosen sets m_filling while it fills the panel.
    connect(m_category, &QComboBox::activated, this, &TfrmFBV::editorChanged);
    connect(m_type, &QComboBox::activated, this, &TfrmFBV::editorChanged);
    connect(m_desc, &QLineEdit::editingFinished, this, &TfrmFBV::editorChanged);
    connect(m_amount, &QLineEdit::editingFinished, this, &TfrmFBV::editorChanged);
    connect(m_taxable, &QCheckBox::toggled, this, &TfrmFBV::editorChanged);
    connect(m_recurring, &QCheckBox::toggled, this, &TfrmFBV::editorChanged);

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
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(panel);
    layout->addLayout(buttons);
    resize(720, 480);

    if (empNo > 0)
        openEmployee(empNo);
    showRows();
}

// The employee is looked up first, so an unknown number only warns and leaves the current employee
// and its edits alone. Rows are read into a local vector, so a read error leaves the previous
// employee loaded. Members are replaced only after everything is read, and pending deletions and
// the dirty flag are reset with them.
bool TfrmFBV::openEmployee(int empNo)
{
    QString name, frq;
    std::vector<FringeBenefitRow> rows;
    try {
        db::Query e = m_db.query(QStringLiteral("select Name, Surname, FRQ from tblEmp where EmpNo = ?"));
        e.bind(empNo).exec();
        if (!e.next()) {
            prompter().warning(QString::fromLatin1(kEmployeeNotOnFile));
            return false;
        }
        name = e.text(QStringLiteral("Name")) + QLatin1Char(' ') + e.text(QStringLiteral("Surname"));
        frq = e.text(QStringLiteral("FRQ"));
        // settleEdits is asked only when the number differs from the one shown; a false answer
        // abandons the switch.
        if (empNo != m_empNo && !settleEdits())
            return false;
        db::Query q = m_db.query(QStringLiteral("select * from tblFBV where EmpNo = ? order by Id"));
        q.bind(empNo).exec();
        while (q.next()) {
            FringeBenefitRow b;
            b.id = q.integer64(QStringLiteral("Id"));
            b.empNo = empNo;
            b.category = q.text(QStringLiteral("FbCat"));
            b.desc = q.text(QStringLiteral("FbDesc"));
            b.amount = q.money(QStringLiteral("Amount"));
            b.taxable = q.boolean(QStringLiteral("Taxable"));
            b.payType = q.text(QStringLiteral("PayType"));
            b.recurs = q.boolean(QStringLiteral("Recurs"));
            b.fbYear = q.integer(QStringLiteral("FbYear"));
            b.fbRunNo = q.integer(QStringLiteral("FbRunNo"));
            rows.push_back(b);
        }
    } catch (const db::DbError& err) {
        prompter().error(err.message());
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

// Redraws the grid from m_rows and keeps the current row in range. With three rows and row 2
// current, deleting one leaves rows 0 and 1, and qBound(0, 2, 1) selects row 1; with no current
// row (-1), row 0 is chosen. m_filling mutes the rowChosen calls that setCurrentCell fires, and
// the single rowChosen at the end refreshes the panel.
void TfrmFBV::showRows()
{
    m_filling = true;
    const int current = m_grid->currentRow();
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const FringeBenefitRow& b = m_rows[size_t(r)];
        const int at = m_category->findData(b.category);
        // A category code that is not in the list is shown as the code itself.
        fillRow(m_grid, r, at >= 0 ? m_category->itemText(at) : b.category, b);
    }
    if (!m_rows.empty())
        m_grid->setCurrentCell(qBound(0, current, int(m_rows.size()) - 1), 0);
    m_filling = false;
    rowChosen();
}

// Mirrors the current row into the panel, or disables and clears the panel when no row is current.
void TfrmFBV::rowChosen()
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
        // An unknown non-empty code is added as its own item, so it survives when another field of
        // the row is edited. An empty code leaves the combo blank at index -1.
        if (at < 0 && !b.category.isEmpty()) {
            m_category->addItem(b.category, b.category);  // a code no longer described
            at = m_category->count() - 1;
        }
        m_category->setCurrentIndex(at);
        m_desc->setText(b.desc);
        m_amount->setText(amountText(b.amount));
        // A pay type outside the three choices shows as Cash, and the next editorChanged on that
        // row stores Cash because the types then differ.
        m_type->setCurrentIndex(qMax(0, m_type->findText(b.payType)));
        m_taxable->setChecked(b.taxable);
        m_recurring->setChecked(b.recurs);
        m_year->setText(QString::number(b.fbYear));
        m_runNo->setText(QString::number(b.fbRunNo));
    }
    m_filling = false;
}

// Copies the panel into the current row. An empty amount counts as a default Money. Text that does
// not parse is refused and the row's stored amount is written back under m_filling. The row is
// marked changed and the window dirty only if some value differs, so leaving a field untouched
// marks nothing; a real change redraws the grid.
void TfrmFBV::editorChanged()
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
    // With no category selected, the row keeps its code.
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

// Needs an open employee. The new row takes the first listed category, or code A when the list is
// empty, and is marked changed so that save inserts it. It becomes the current row, so the panel
// edits it at once.
void TfrmFBV::addRow()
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

void TfrmFBV::deleteRow()
{
    // Only when eraseHeldRow reports a removal does the window become dirty and redraw.
    if (!eraseHeldRow(m_rows, m_deleted, m_grid->currentRow()))
        return;
    m_dirty = true;
    showRows();
}

// Returns true when no employee is open, since there is nothing to save. Typing still in progress
// is folded in first. All work is done on a copy of m_rows, so a refusal or a database error
// leaves the rows, their changed marks and pending deletions as they were, and the save can be
// tried again.
bool TfrmFBV::save()
{
    if (m_empNo <= 0)
        return true;
    editorChanged();  // a value still being typed
    std::vector<FringeBenefitRow> saved = m_rows;
    try {
        // Year and run of what is saved: recurring 0 and 0; a one-off keeps
        // the run it was given, a new one takes the current run.
        std::optional<std::optional<std::pair<int, int>>> current;
        // The outer optional is empty until the run is looked up, and the inner one is empty when
        // there is no open run. Two new one-off rows therefore cost one query.
        for (FringeBenefitRow& b : saved) {
            if (!b.changed)
                continue;
            if (b.recurs) {
                b.fbYear = 0;
                b.fbRunNo = 0;
            } else if (b.fbYear == 0 || b.fbRunNo == 0) {
                if (!current)
                    current = currentRunOf(m_db, m_frq);
                // Nothing has been written yet, because the transaction starts only after this
                // loop.
                if (!*current) {
                    prompter().warning(QString::fromLatin1(kNoRunsToProcess), windowTitle());
                    return false;
                }
                b.fbYear = (*current)->first;
                b.fbRunNo = (*current)->second;
            }
        }
        // Deletions, updates and inserts are sent inside one transaction, which is committed only
        // after the last row.
        db::Transaction tx(m_db);
        for (qint64 id : m_deleted)
            m_db.exec(QStringLiteral("delete from tblFBV where Id = ?"), {id});
        for (FringeBenefitRow& b : saved) {
            if (!b.changed)
                continue;
            // The value order matches both the update's column list and the insert's; the update
            // appends Id for its where clause.
            const QVariantList values{b.empNo,   b.category,     b.desc,   db::moneyValue(b.amount), b.taxable,
                                      b.fbYear, b.fbRunNo, b.payType, b.recurs};
            // Rows that already have an id are updated. Others are inserted and keep the returned
            // Id, so the adopted copy updates them on the next save instead of inserting them
            // again.
            if (b.id > 0) {
                QVariantList withId = values;
                withId << b.id;
                m_db.exec(QStringLiteral("update tblFBV set EmpNo = ?, FbCat = ?, FbDesc = ?, Amount = ?, Taxable = ?, "
                                         "FbYear = ?, FbRunNo = ?, PayType = ?, Recurs = ? where Id = ?"),
                          withId);
            } else {
                b.id = m_db.insert(QStringLiteral("tblFBV"),
                                   {QStringLiteral("EmpNo"), QStringLiteral("FbCat"), QStringLiteral("FbDesc"),
                                    QStringLiteral("Amount"), QStringLiteral("Taxable"), QStringLiteral("FbYear"),
                                    QStringLiteral("FbRunNo"), QStringLiteral("PayType"), QStringLiteral("Recurs")},
                                   values, QStringLiteral("Id"));
            }
        }
        tx.commit();
    } catch (const db::DbError& e) {
        prompter().error(e.message());
        return false;
    }
    // Only after commit does the copy, with its new ids, replace m_rows, and only then are the
    // changed marks cleared.
    for (FringeBenefitRow& b : saved)
        b.changed = false;
    m_rows = std::move(saved);
    m_deleted.clear();
    m_dirty = false;
    showRows();
    return true;
}

// Close and Escape both pass through settleEdits, and the dialog stays open when it answers false.
void TfrmFBV::reject()
{
    if (settleEdits())
        QDialog::reject();
}

// Lists the benefits stored in tblRunsFBV for one employee, run number and year, ordered by Id,
// with the category shown by code. A read error is reported and the dialog still opens with the
// rows read so far. The name stays blank when employeeOnFile finds no employee.
TfrmFBVbd::TfrmFBVbd(db::Database& db, int empNo, int year, int runNo, QWidget* parent) : QDialog(parent)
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
        db::Query q = db.query(QStringLiteral("select FbCat, FbDesc, Amount, Taxable, PayType, Recurs, FbYear, FbRunNo "
                                              "from tblRunsFBV where EmpNo = ? and RunNo = ? and RYear = ? order by Id"));
        q.bind(empNo).bind(runNo).bind(year).exec();
        while (q.next()) {
            FringeBenefitRow b;
            b.category = q.text(QStringLiteral("FbCat"));
            b.desc = q.text(QStringLiteral("FbDesc"));
            b.amount = q.money(QStringLiteral("Amount"));
            b.taxable = q.boolean(QStringLiteral("Taxable"));
            b.payType = q.text(QStringLiteral("PayType"));
            b.recurs = q.boolean(QStringLiteral("Recurs"));
            b.fbYear = q.integer(QStringLiteral("FbYear"));
            b.fbRunNo = q.integer(QStringLiteral("FbRunNo"));
            const int r = grid->rowCount();
            grid->insertRow(r);
            fillRow(grid, r, b.category, b);
        }
    } catch (const db::DbError& e) {
        prompter().error(e.message());
    }
    heading->setText(QStringLiteral("Employee No. %1 - %2").arg(empNo).arg(name));
    auto* close = namedButton(this, "btnClose", QStringLiteral("Close"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(run);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    resize(720, 360);
}

}  // namespace lark::payroll
