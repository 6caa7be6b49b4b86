/*
 * Shows an employee's salary rows in a two-column grid and lets the selected row be edited in the
 * date and amount boxes beside it. m_lines holds all the data: setRows fills it from stored rows,
 * showLines redraws the grid from it, rowChosen copies the current line into the boxes, and typed
 * copies edits back into that line and marks it changed. changed() and changes() read the marked
 * lines for the window to store, and the text is parsed only in changes(). Every edit path checks
 * that the model is editing and that the rights carry no salary restriction.
 */
#include "records/forms/SalaryHistoryPage.h"

#include "core/Format.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace lark::records {

SalaryHistoryPage::SalaryHistoryPage(EmployeeModel& model) : EmployeePage(model, QStringLiteral("tsSalHist"))
{
    auto* box = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_changeSal = new QPushButton(QStringLiteral("Change Annual Salary"), this);
    m_changeSal->setObjectName(QStringLiteral("btnChangeSal"));
    m_changeSal->setAutoDefault(false);
    connect(m_changeSal, &QPushButton::clicked, this, &SalaryHistoryPage::addRow);
    top->addWidget(m_changeSal);
    top->addStretch();
    box->addLayout(top);
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("grdSalaries"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Effective Date"), QStringLiteral("Annual Salary")});
    setBrowseGrid(m_grid);
    m_grid->setColumnWidth(0, 140);
    m_grid->setColumnWidth(1, 160);
    m_grid->setMaximumWidth(340);
    // Moving to another cell refills the date and amount boxes from that line, or clears them when
    // no row is current.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { rowChosen(); });
    auto* mid = new QHBoxLayout;
    mid->addWidget(m_grid, 0);
    auto* strip = new QGroupBox(QStringLiteral("Salary Row"), this);
    auto* fs = formOf(strip);
    m_date = new DateBox(QStringLiteral("dteEDate"), strip);
    m_date->setMinimumWidth(130);
    m_date->setMaximumWidth(150);
    m_amount = new QLineEdit(strip);
    m_amount->setObjectName(QStringLiteral("edtSalAmount"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amount->setMaximumWidth(140);
    fs->addRow(QStringLiteral("Effective Date"), m_date);
    fs->addRow(QStringLiteral("Annual Salary"), m_amount);
    // textEdited comes only from the user's typing, not from setText, so rowChosen filling the
    // boxes never marks a line changed.
    connect(m_date, &QLineEdit::textEdited, this, &SalaryHistoryPage::typed);
    connect(m_amount, &QLineEdit::textEdited, this, &SalaryHistoryPage::typed);
    mid->addWidget(strip, 0, Qt::AlignTop);
    mid->addStretch();
    box->addLayout(mid, 1);
}

void SalaryHistoryPage::applyMode()
{
    // The button is enabled only while editing and without the salary restriction; an employee is
    // checked later, in addRow.
    m_changeSal->setEnabled(m_model.editing() && !m_model.rights().salaryRestricted);
}

void SalaryHistoryPage::updateControls()
{
    // With an empty grid currentRow is -1, so both boxes stay read-only even in edit mode.
    const bool editable = m_model.editing() && !m_model.rights().salaryRestricted && m_grid->currentRow() >= 0;
    m_date->setReadOnly(!editable);
    m_amount->setReadOnly(!editable);
}

void SalaryHistoryPage::setRows(const std::vector<SalaryRow>& rows)
{
    m_lines.clear();
    for (const SalaryRow& s : rows)
        m_lines.push_back({s, Format::date(s.eDate), s.aSal ? money2(*s.aSal) : QString(), false});
    showLines();
}

bool SalaryHistoryPage::changed() const
{
    return std::any_of(m_lines.begin(), m_lines.end(), [](const Line& s) { return s.changed; });
}

std::vector<SalaryRow> SalaryHistoryPage::changes(QString* problem) const
{
    std::vector<SalaryRow> out;
    for (const Line& s : m_lines) {
        if (!s.changed)
            continue;
        // The text is parsed only here. One changed line that fails drops the whole result: with
        // three changed lines where the second's amount is "abc", the result is empty and
        // `problem` is set.
        const auto d = Format::parseDate(s.dateText);
        const auto a = Money::parse(s.amountText);
        if (!d || !a) {
            *problem = QStringLiteral("Each salary row needs an effective date (dd/mm/yyyy) and an annual salary !");
            return {};
        }
        // The stored id is kept, so an existing row is updated. A line from addRow keeps the id of
        // a default SalaryRow, which addRow treats as 0.
        out.push_back({s.row.id, *d, *a});
    }
    return out;
}

void SalaryHistoryPage::addRow()
{
    if (!m_model.editing() || m_model.rights().salaryRestricted || !m_model.hasEmployee())
        return;
    // A new row waits in the grid, where an undated row sorts; it is stored
    // only once it has both its date and its salary.
    const bool pending = !m_lines.empty() && m_lines.front().row.id == 0;
    if (!pending) {
        m_lines.insert(m_lines.begin(), Line{SalaryRow{}, QString(), QString(), true});
        showLines();
    }
    // rowChosen is called directly because setCurrentCell emits nothing when row 0 is already
    // current, and the boxes must show the new line.
    m_grid->setCurrentCell(0, 0);
    rowChosen();
    m_date->setFocus();
    // Lets the window update, since a blank changed line now exists.
    Q_EMIT stateChanged();
}

void SalaryHistoryPage::showLines()
{
    // The current row is kept so the selection survives the redraw.
    const int keep = m_grid->currentRow();
    // Blocking stops rowChosen from running during the rebuild, while the lines and the grid rows
    // do not yet match.
    QSignalBlocker block(m_grid);
    m_grid->setRowCount(int(m_lines.size()));
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line& s = m_lines[i];
        auto* d = new QTableWidgetItem(s.dateText);
        auto* a = new QTableWidgetItem(s.amountText);
        a->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Italics mark lines that wait to be stored.
        if (s.changed) {
            QFont f = d->font();
            f.setItalic(true);
            d->setFont(f);
            a->setFont(f);
        }
        m_grid->setItem(int(i), 0, d);
        m_grid->setItem(int(i), 1, a);
    }
    // The old row is clamped to the new size. If row 5 was current and 3 lines remain, row 2 is
    // chosen; with no current row (-1) and some lines, row 0 is chosen; with no lines, -1 clears
    // the selection.
    const int row = m_lines.empty() ? -1 : qBound(0, keep, int(m_lines.size()) - 1);
    m_grid->setCurrentCell(row, 0);
    block.unblock();
    // Runs once after unblocking, so the boxes and the read-only state match the final selection.
    rowChosen();
}

void SalaryHistoryPage::rowChosen()
{
    const int r = m_grid->currentRow();
    {
        // typed returns while the model is loading, so filling the boxes inside this scope is
        // never taken as an edit.
        EmployeeModel::Loading loading(m_model);
        const bool have = r >= 0 && r < int(m_lines.size());
        m_date->setText(have ? m_lines[size_t(r)].dateText : QString());
        m_amount->setText(have ? m_lines[size_t(r)].amountText : QString());
    }
    updateControls();
}

void SalaryHistoryPage::typed()
{
    const int r = m_grid->currentRow();
    // Edits with no valid current row are ignored, as are edits made while loading, outside edit
    // mode or under the salary restriction.
    if (m_model.loading() || !m_model.editing() || m_model.rights().salaryRestricted || r < 0 || r >= int(m_lines.size()))
        return;
    Line& s = m_lines[size_t(r)];
    // Trimmed text is stored. The grid cell takes the same text, but its italic font appears only
    // when showLines next redraws.
    s.dateText = m_date->text().trimmed();
    s.amountText = m_amount->text().trimmed();
    s.changed = true;
    m_grid->item(r, 0)->setText(s.dateText);
    m_grid->item(r, 1)->setText(s.amountText);
    Q_EMIT stateChanged();
}

}  // namespace lark::records
