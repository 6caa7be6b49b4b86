#include "records/forms/OrgCodesWindows.h"

#include "core/Prompter.h"
#include "records/forms/FormKit.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace lark::records {

OrgCodesWindow::OrgCodesWindow(db::Database& db, OrgCodeRepository::Kind kind, QWidget* parent)
    : QDialog(parent), m_repo(db, kind)
{
    const bool sections = kind == OrgCodeRepository::Kind::Section;
    setObjectName(sections ? QStringLiteral("frmSections") : QStringLiteral("frmDepts"));
    setWindowTitle(sections ? QStringLiteral("Sections") : QStringLiteral("Departments"));
    auto* box = new QVBoxLayout(this);
    m_grid = new RecordGrid(QStringLiteral("grdCodes"),
                            {{QStringLiteral("Code"), QStringLiteral("edtCode"), false, 4, 80},
                             {QStringLiteral("Description"), QStringLiteral("edtDescription"), false, 20, 220}},
                            this);
    m_grid->setButtons({DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last,
                        DbNavigator::Insert, DbNavigator::Delete, DbNavigator::Edit, DbNavigator::Post,
                        DbNavigator::Cancel, DbNavigator::Refresh});
    m_grid->load = [this] {
        std::vector<GridRow> rows;
        for (const OrgCode& c : m_repo.list())
            rows.push_back({c.id, {c.code, c.description}});
        return rows;
    };
    m_grid->post = [this](const GridRow& row, bool inserting) -> QVariant {
        OrgCode c{inserting ? 0 : row.key.toInt(), row.cells.value(0).toUpper(), row.cells.value(1)};
        return m_repo.save(c);
    };
    m_grid->remove = [this](const GridRow& row) { m_repo.remove(row.key.toInt()); };
    box->addWidget(m_grid);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    box->addWidget(close, 0, Qt::AlignRight);
    try {
        m_grid->reload();
    } catch (const Error& e) {
        showError(e);
    }
    resize(460, 380);
}

void OrgCodesWindow::done(int r)
{
    // A pending edit is posted on the way out; a refused one keeps the window.
    if (m_grid->editing() && !m_grid->postEdit())
        return;
    QDialog::done(r);
}

SectionsWindow::SectionsWindow(db::Database& db, QWidget* parent) : OrgCodesWindow(db, OrgCodeRepository::Kind::Section, parent) {}
DepartmentsWindow::DepartmentsWindow(db::Database& db, QWidget* parent) : OrgCodesWindow(db, OrgCodeRepository::Kind::Department, parent) {}

}  // namespace lark::records
