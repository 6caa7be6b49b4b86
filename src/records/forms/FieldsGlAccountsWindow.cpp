#include "records/forms/FieldsGlAccountsWindow.h"

#include "records/forms/FormKit.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace lark::records {

FieldsGlAccountsWindow::FieldsGlAccountsWindow(db::Database& db, QWidget* parent) : QDialog(parent), m_repo(db)
{
    setObjectName(QStringLiteral("frmFieldsGlac"));
    setWindowTitle(QStringLiteral("Define Ledger A/Cs @ Field Level"));
    auto* box = new QVBoxLayout(this);
    m_grid = new RecordGrid(QStringLiteral("grdFields"),
                            {{QStringLiteral("Field Description"), {}, false, 0, 260},
                             {QStringLiteral("Ledger a/c No."), QStringLiteral("edtGlac"), false, 20, 160}},
                            this);
    m_grid->setButtons({DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last,
                        DbNavigator::Edit, DbNavigator::Post, DbNavigator::Cancel, DbNavigator::Refresh});
    m_grid->load = [this] {
        std::vector<GridRow> rows;
        for (const FieldLedger& f : m_repo.list())
            rows.push_back({f.fieldId, {f.fieldDesc, f.glac}});
        return rows;
    };
    m_grid->post = [this](const GridRow& row, bool inserting) -> QVariant {
        if (inserting)  // fields are not added here
            return {};
        m_repo.setGlac(row.key.toInt(), row.cells.value(1));
        return row.key;
    };
    box->addWidget(m_grid);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    box->addWidget(close, 0, Qt::AlignRight);
    m_grid->reload();
    resize(520, 520);
}

void FieldsGlAccountsWindow::done(int r)
{
    if (m_grid->editing() && !m_grid->postEdit())
        return;
    QDialog::done(r);
}

}  // namespace lark::records
