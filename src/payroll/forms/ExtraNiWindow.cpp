/*
 * Edits the extra N.I. rows of one employee and one run, one grid row at a time. A row changed in
 * the grid becomes the dirty row, and it is written through the repository when the user posts it,
 * moves to another row, inserts a new one or closes the window. Each write or delete is followed
 * by reload, which rebuilds the grid from the database. Problems met while opening are kept, and
 * exec shows them instead of the window.
 */
#include "payroll/forms/ExtraNiWindow.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "payroll/EmployeeLookup.h"
#include "payroll/forms/FormSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lark::payroll {
namespace {

// A stored row is found by this date, so replace can still reach it after its date cell has been
// edited. An empty value marks a row not yet stored, which postRow then adds.
constexpr int kOriginal = Qt::UserRole;  // the stored date of a row; null for a new one

}  // namespace

ExtraNiWindow::ExtraNiWindow(db::Database& db, Frequency f, int year, int runNo, int empNo, bool viewing, QWidget* parent)
    : QDialog(parent), m_db(db), m_repo(db), m_empNo(empNo), m_viewing(viewing)
{
    setObjectName(QStringLiteral("frmExtraNI"));
    setWindowTitle(QStringLiteral("Insert Extra N.I. Contributions"));

    m_empNoLabel = new QLabel(this);
    m_empNoLabel->setObjectName(QStringLiteral("lblEmpNo"));
    m_empName = new QLabel(this);
    m_empName->setObjectName(QStringLiteral("lblEmpName"));
    m_runYear = new QLabel(QStringLiteral("Run Year: %1").arg(year), this);
    m_runYear->setObjectName(QStringLiteral("lblRunYear"));
    m_runNo = new QLabel(QStringLiteral("Run No.: %1").arg(runNo), this);
    m_runNo->setObjectName(QStringLiteral("lblRunNo"));
    QFont bold = m_empName->font();
    bold.setBold(true);
    m_empName->setFont(bold);

    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("grdExtraNi"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Monday"), QStringLiteral("Reason")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 110);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A reason holds 60 characters: the editor takes no more.
    m_grid->setItemDelegate(new GuardedDelegate(
        [this](const QModelIndex&) { return mayEdit(); },
        [](const QModelIndex& i, QObject* parent) -> QValidator* {
            // Only the reason column gets a validator. The Monday column is edited freely and
            // tidied by tidyDateCell after the change. Opening any editor first goes through
            // mayEdit, which refuses silently in viewing mode and with an error for an unknown
            // employee.
            return i.column() == 1
                ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,60}")), parent)
                : nullptr;
        },
        this));

    m_insert = namedButton(this, "btnInsert", QStringLiteral("Insert"));
    m_delete = namedButton(this, "btnDelete", QStringLiteral("Delete"));
    m_post = namedButton(this, "btnPost", QStringLiteral("Post"));
    m_cancel = namedButton(this, "btnCancel", QStringLiteral("Cancel"));
    m_close = namedButton(this, "btnClose", QStringLiteral("Close"));

    auto* head = new QGridLayout;
    head->addWidget(m_empNoLabel, 0, 0);
    head->addWidget(m_empName, 0, 1);
    head->addWidget(m_runYear, 1, 0);
    head->addWidget(m_runNo, 1, 1);
    head->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(m_grid);
    layout->addLayout(buttonRow({m_insert, m_delete, m_post, m_cancel}, {m_close}));
    resize(520, 360);

    connect(m_insert, &QPushButton::clicked, this, &ExtraNiWindow::insertRow);
    connect(m_delete, &QPushButton::clicked, this, &ExtraNiWindow::deleteRow);
    connect(m_post, &QPushButton::clicked, this, &ExtraNiWindow::postRow);
    connect(m_cancel, &QPushButton::clicked, this, &ExtraNiWindow::cancelRow);
    connect(m_close, &QPushButton::clicked, this, &ExtraNiWindow::reject);
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling) {
            // Changes made while filling are skipped. A user change marks its row as the one to
            // post and enables Post and Cancel.
            if (item->column() == 0)
                tidyDateCell(item);
            m_dirtyRow = item->row();
            updateControls();
        }
    });
    // Leaving a changed row stores it; a refused row keeps the cursor.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int oldRow, int) {
        // Only leaving the dirty row for another row posts it. Moving within the row, or arriving
        // at the dirty row from elsewhere, does nothing.
        if (m_filling || m_dirtyRow < 0 || row == oldRow || oldRow != m_dirtyRow)
            return;
        const int back = m_dirtyRow;
        if (!postRow())
            QTimer::singleShot(0, this, [this, back] {
                if (back < m_grid->rowCount())
                    m_grid->setCurrentCell(back, 0);
            });
    });

    m_empNoLabel->setText(QStringLiteral("Employee No.: %1").arg(empNo));
    try {
        const QString name = employeeOnFile(db, empNo).value_or(QString());
        // An employee counts as valid only with a positive number and a name on file. Otherwise
        // the grid is shown, but edits and posts are refused.
        m_validEmployee = empNo > 0 && !name.isEmpty();
        m_empName->setText(name);
        m_run = PayrunRepository(db).find(f, year, runNo);
        if (!m_run)
            m_openError = QString::fromLatin1(ExtraNiText::kErrorOpening) + QStringLiteral("Run not Found !");
        else
            reload();
    } catch (const Error& e) {
        m_openError = QString::fromLatin1(ExtraNiText::kErrorOpening) + e.message();
    }
    updateControls();
}

int ExtraNiWindow::exec()
{
    // When opening failed, this returns Rejected without showing the window.
    if (!m_openError.isEmpty()) {
        prompter().error(m_openError);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void ExtraNiWindow::reload(const std::optional<QDate>& keep)
{
    // Rebuilding under m_filling keeps the itemChanged handler from marking rows dirty. The dirty
    // row is cleared, so unposted edits are dropped. `keep` reselects the row with that date, for
    // example the row just posted.
    m_filling = true;
    m_grid->setRowCount(0);
    if (m_run) {
        int current = -1;
        for (const ExtraNiRow& r : m_repo.rows(m_empNo, m_run->year, m_run->runNo)) {
            const int row = m_grid->rowCount();
            m_grid->insertRow(row);
            auto* date = new QTableWidgetItem(Format::date(r.mon));
            date->setData(kOriginal, r.mon);
            m_grid->setItem(row, 0, date);
            m_grid->setItem(row, 1, new QTableWidgetItem(r.reason));
            if (keep && *keep == r.mon)
                current = row;
        }
        if (current >= 0)
            m_grid->setCurrentCell(current, 0);
    }
    m_dirtyRow = -1;
    m_filling = false;
    updateControls();
}

void ExtraNiWindow::updateControls()
{
    // Editing needs a found run and viewing mode off. Delete also needs a row, and Post and Cancel
    // need a dirty row.
    const bool edit = !m_viewing && m_run.has_value();
    m_grid->setEditTriggers(edit ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
    m_insert->setEnabled(edit);
    m_delete->setEnabled(edit && m_grid->rowCount() > 0);
    m_post->setEnabled(edit && m_dirtyRow >= 0);
    m_cancel->setEnabled(edit && m_dirtyRow >= 0);
}

bool ExtraNiWindow::mayEdit()
{
    if (m_viewing)
        return false;
    if (!m_validEmployee) {
        prompter().error(QString::fromLatin1(ExtraNiText::kNoEmployee));
        return false;
    }
    return true;
}

void ExtraNiWindow::insertRow()
{
    if (!mayEdit())
        return;
    // A pending row is posted first. If it is refused, no new row is added and the refused one
    // stays current.
    if (m_dirtyRow >= 0 && !postRow())
        return;
    // Blank items are set while filling, so creating them marks nothing. The new row is then made
    // dirty by hand, which keeps Post available before anything is typed.
    m_filling = true;
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    m_grid->setItem(row, 0, new QTableWidgetItem);
    m_grid->setItem(row, 1, new QTableWidgetItem);
    m_filling = false;
    m_dirtyRow = row;
    m_grid->setCurrentCell(row, 0);
    m_grid->editItem(m_grid->item(row, 0));
    updateControls();
}

bool ExtraNiWindow::postRow()
{
    // Nothing pending counts as success, which lets reject and insertRow go on.
    if (m_dirtyRow < 0 || !m_run)
        return true;
    if (!m_validEmployee) {
        prompter().error(QString::fromLatin1(ExtraNiText::kNoEmployee));
        return false;
    }
    const int row = m_dirtyRow;
    const QTableWidgetItem* dateItem = m_grid->item(row, 0);
    const QTableWidgetItem* reasonItem = m_grid->item(row, 1);
    const QVariant original = dateItem ? dateItem->data(kOriginal) : QVariant();
    // A date that does not parse becomes a null QDate and is passed on as it is.
    const auto parsed = Format::parseDate(dateItem ? dateItem->text().trimmed() : QString());
    ExtraNiRow r;
    r.mon = parsed.value_or(QDate());
    r.reason = reasonItem ? reasonItem->text().trimmed() : QString();
    try {
        if (original.isValid() && !original.isNull())
            m_repo.replace(m_empNo, *m_run, original.toDate(), r);
        else
            m_repo.add(m_empNo, *m_run, r);
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    // On failure m_dirtyRow is kept, so the row stays pending. On success the grid is rebuilt with
    // the posted row selected by its new date.
    reload(r.mon);
    return true;
}

void ExtraNiWindow::cancelRow()
{
    reload();
}

void ExtraNiWindow::deleteRow()
{
    if (!mayEdit())
        return;
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    const QTableWidgetItem* dateItem = m_grid->item(row, 0);
    const QVariant original = dateItem ? dateItem->data(kOriginal) : QVariant();
    // A row not yet stored is discarded by rebuilding the grid, without asking.
    if (!original.isValid() || original.isNull()) {
        reload();  // a row not stored yet
        return;
    }
    if (!prompter().confirm(QStringLiteral("Delete Record ?")))
        return;
    try {
        m_repo.remove(m_empNo, m_run->year, m_run->runNo, original.toDate());
    } catch (const Error& e) {
        showError(e);
    }
    // The grid is rebuilt whether or not the delete succeeded, so it shows what is stored.
    reload();
}

void ExtraNiWindow::reject()
{
    if (m_dirtyRow >= 0 && !postRow())
        return;  // the refused row stays to be put right or cancelled
    QDialog::reject();
}

std::vector<ExtraNiRow> ExtraNiWindow::shownRows() const
{
    std::vector<ExtraNiRow> out;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        ExtraNiRow row;
        // Reads the grid text as shown, posted or not. An unparsable date gives a null QDate.
        row.mon = Format::parseDate(m_grid->item(r, 0) ? m_grid->item(r, 0)->text() : QString()).value_or(QDate());
        row.reason = m_grid->item(r, 1) ? m_grid->item(r, 1)->text() : QString();
        out.push_back(row);
    }
    return out;
}

}  // namespace lark::payroll
