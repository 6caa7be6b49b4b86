#include "shell/forms/UsersWindow.h"

#include "core/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lark::shell {

UsersWindow::UsersWindow(UserAccounts& accounts, FingerprintReader* reader, QWidget* parent)
    : QDialog(parent), m_accounts(accounts), m_reader(reader)
{
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(QStringLiteral("LARK - User Setup"));
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("grdUsers"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("User"), QStringLiteral("Level")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setMinimumHeight(160);

    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("edtUserId"));
    m_id->setMaxLength(25);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(QStringLiteral("(unchanged)"));
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("cmbLevel"));
    m_level->addItems(userLevels());
    m_reqFP = new QCheckBox(QStringLiteral("Requires Fingerprint"), this);
    m_reqFP->setObjectName(QStringLiteral("chkReqFP"));
    m_salary = new QCheckBox(QStringLiteral("Restrict Master File Annual Salary Aceess"), this);
    m_salary->setObjectName(QStringLiteral("chkMFAsal"));
    m_directCredit = new QCheckBox(QStringLiteral("Restrict Editing of  Master File Direct Credits Details"), this);
    m_directCredit->setObjectName(QStringLiteral("chkMFDRCREdit"));
    m_capture = new QPushButton(QStringLiteral("Capture Fingerprint"), this);
    m_capture->setObjectName(QStringLiteral("btnCaptureFP"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User ID"), m_id);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(QStringLiteral("Level"), m_level);
    form->addRow(QString(), m_reqFP);
    form->addRow(QString(), m_salary);
    form->addRow(QString(), m_directCredit);

    auto* nav = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption, void (UsersWindow::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        nav->addWidget(b);
    };
    button("btnInsert", QStringLiteral("Insert"), &UsersWindow::btnInsertClick);
    button("btnDelete", QStringLiteral("Delete"), &UsersWindow::btnDeleteClick);
    button("btnPost", QStringLiteral("Post"), &UsersWindow::btnPostClick);
    button("btnCancel", QStringLiteral("Cancel"), &UsersWindow::btnCancelClick);
    button("btnRefresh", QStringLiteral("Refresh"), &UsersWindow::refresh);
    nav->addStretch();
    nav->addWidget(m_capture);
    connect(m_capture, &QPushButton::clicked, this, &UsersWindow::btnCaptureFPClick);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* box = new QVBoxLayout(this);
    box->addWidget(m_grid);
    box->addLayout(nav);
    box->addLayout(form);
    box->addWidget(close);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { showRow(row); });
    refresh();
}

void UsersWindow::refresh()
{
    m_users = m_accounts.list();
    m_grid->blockSignals(true);
    m_grid->setRowCount(int(m_users.size()));
    for (int i = 0; i < m_users.size(); ++i) {
        m_grid->setItem(i, 0, new QTableWidgetItem(m_users[i].userId));
        m_grid->setItem(i, 1, new QTableWidgetItem(m_users[i].level));
    }
    m_grid->blockSignals(false);
    m_grid->setCurrentCell(m_users.isEmpty() ? -1 : 0, 0);
    showRow(m_users.isEmpty() ? -1 : 0);
}

void UsersWindow::showRow(int row)
{
    const bool has = row >= 0 && row < m_users.size();
    const UserRecord u = has ? m_users[row] : UserRecord();
    m_editing = has ? u.userId : QString();
    m_id->setText(u.userId);
    m_password->clear();
    m_level->setCurrentIndex(has ? int(userLevels().indexOf(u.level)) : -1);
    m_reqFP->setChecked(u.requiresFingerprint);
    m_salary->setChecked(u.salaryRestricted);
    m_directCredit->setChecked(u.directCreditRestricted);
    m_capture->setEnabled(has && u.requiresFingerprint);
}

void UsersWindow::btnInsertClick()
{
    m_grid->clearSelection();
    showRow(-1);
    m_level->setCurrentIndex(int(userLevels().size()) - 1);
    m_id->setFocus();
}

void UsersWindow::btnPostClick()
{
    UserRecord u;
    u.userId = m_id->text().trimmed();
    u.level = m_level->currentText();
    u.requiresFingerprint = m_reqFP->isChecked();
    u.salaryRestricted = m_salary->isChecked();
    u.directCreditRestricted = m_directCredit->isChecked();
    try {
        m_accounts.save(m_editing, u, m_password->text().isEmpty() ? std::nullopt : std::optional(m_password->text()));
    } catch (const std::exception& e) {
        showError(e);
        return;
    }
    refresh();
    for (int i = 0; i < m_users.size(); ++i)
        if (m_users[i].userId.compare(u.userId, Qt::CaseInsensitive) == 0)
            m_grid->setCurrentCell(i, 0);
}

void UsersWindow::btnDeleteClick()
{
    if (m_editing.isEmpty())
        return;
    if (!prompter().confirm(QStringLiteral("Delete the user %1 ?").arg(m_editing)))
        return;
    m_accounts.remove(m_editing);
    refresh();
}

void UsersWindow::btnCancelClick() { showRow(m_grid->currentRow()); }

void UsersWindow::btnCaptureFPClick()
{
    if (!m_reader || m_editing.isEmpty())
        return;
    if (m_reader->ready() && m_reader->ready())
        m_reader->enrol(QStringLiteral("LARK_") + m_editing);
}

MenuSecurityWindow::MenuSecurityWindow(db::Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmMenuSec"));
    setWindowTitle(QStringLiteral("Menu Security Maintenance"));
    m_rows = menuSecurityRows(db);
    m_grid = new QTableWidget(int(m_rows.size()), 2, this);
    m_grid->setObjectName(QStringLiteral("grdMenuSec"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Item / Function"), QStringLiteral("Security Level")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 0; i < m_rows.size(); ++i) {
        auto* item = new QTableWidgetItem(m_rows[i].itemName);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        m_grid->setItem(i, 0, item);
        auto* level = new QSpinBox(m_grid);
        level->setRange(0, 6);
        level->setValue(qBound(0, m_rows[i].level, 6));
        m_grid->setCellWidget(i, 1, level);
    }
    auto* buttons = new QDialogButtonBox(this);
    auto* post = buttons->addButton(QStringLiteral("Post"), QDialogButtonBox::AcceptRole);
    post->setObjectName(QStringLiteral("btnPost"));
    buttons->addButton(QDialogButtonBox::Close);
    connect(post, &QPushButton::clicked, this, &MenuSecurityWindow::btnPostClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_grid);
    box->addWidget(buttons);
    resize(620, 520);
}

void MenuSecurityWindow::btnPostClick()
{
    QList<MenuSecurityRow> rows = m_rows;
    for (int i = 0; i < rows.size(); ++i)
        rows[i].level = static_cast<QSpinBox*>(m_grid->cellWidget(i, 1))->value();
    try {
        saveMenuSecurity(m_db, rows);
        m_rows = rows;
    } catch (const Error& e) {
        showError(e);
    }
}

}  // namespace lark::shell
