/*
 * Shows a searchable list of employees and returns the key of the one the user picks. Each
 * keystroke in the filter box reruns the repository search and rebuilds the grid. Each row keeps
 * its raw employee number in the first cell, and chosen reads it back from the current row.
 * searchOrList hands back the caller's own search when one is given, and otherwise a function that
 * runs this dialog modally.
 */
#include "records/forms/EmployeeSearch.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"
#include "records/Employee.h"
#include "records/Validators.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lark::records {

// Builds a filter row, a read-only four-column grid that selects one whole row at a time, and
// OK/Cancel buttons. OK, Enter (OK is the default button) and a double-click on a cell all accept.
// Every filter change reruns refresh. Refresh is also called once at the end, so the list is
// filled before the dialog is first shown.
EmployeePickDialog::EmployeePickDialog(db::Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmPickEmployee"));
    setWindowTitle(QStringLiteral("Find Employee"));
    auto* box = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Search Text"), this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("edtFilter"));
    m_filter->setClearButtonEnabled(true);
    row->addWidget(m_filter, 1);
    box->addLayout(row);
    m_list = new QTableWidget(0, 4, this);
    m_list->setObjectName(QStringLiteral("grdEmployees"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Employee No."), QStringLiteral("Name"), QStringLiteral("Surname"),
                                       QStringLiteral("Terminated")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->setVisible(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    box->addWidget(m_list, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    box->addLayout(buttonRow({}, {ok, cancel}));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    connect(m_filter, &QLineEdit::textChanged, this, &EmployeePickDialog::refresh);
    refresh();
    resize(520, 420);
}

// If the search throws, the error is shown and rows stays empty, so setRowCount(0) clears the
// grid. A failing search therefore leaves an empty list rather than the previous results.
void EmployeePickDialog::refresh()
{
    std::vector<EmployeeRef> rows;
    try {
        rows = EmployeeRepository(m_db).find(m_filter->text());
    } catch (const Error& e) {
        showError(e);
    }
    m_list->setRowCount(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const EmployeeRef& r = rows[i];
        // The cell shows the formatted number, while Qt::UserRole holds the plain integer so
        // chosen never has to parse display text.
        auto* num = new QTableWidgetItem(formatEmpNo(r.empNo));
        num->setData(Qt::UserRole, r.empNo);
        m_list->setItem(int(i), 0, num);
        m_list->setItem(int(i), 1, new QTableWidgetItem(r.name));
        m_list->setItem(int(i), 2, new QTableWidgetItem(r.surname));
        m_list->setItem(int(i), 3, new QTableWidgetItem(Format::date(r.dot)));
        // Rows with a valid dot date in the Terminated column are shaded grey across all four
        // cells.
        if (r.dot.isValid())
            for (int c = 0; c < 4; ++c)
                m_list->item(int(i), c)->setBackground(QColor(0xe0, 0xe0, 0xe0));
    }
    // Selecting the first row means pressing OK straight after typing returns the top match.
    if (!rows.empty())
        m_list->selectRow(0);
}

int EmployeePickDialog::chosen() const
{
    const int r = m_list->currentRow();
    // An empty grid, or no current row, gives -1, the same value a cancelled search returns.
    if (r < 0 || !m_list->item(r, 0))
        return -1;
    return m_list->item(r, 0)->data(Qt::UserRole).toInt();
}

EmployeeSearchFn searchOrList(db::Database& db, EmployeeSearchFn search)
{
    if (search)
        return search;
    // The statement and key arguments are ignored by the plain list. The database is captured by
    // reference, so it must outlive the returned function.
    return [&db](QWidget* owner, const QString&, const QString&) {
        EmployeePickDialog pick(db, owner);
        return pick.exec() == QDialog::Accepted ? pick.chosen() : -1;
    };
}

}  // namespace lark::records
