#include "records/forms/BadgeNumbersWindow.h"

#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"
#include "records/Validators.h"
#include "records/forms/FormKit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lark::records {

BadgeNumbersWindow::BadgeNumbersWindow(db::Database& db, EmployeeSearchFn search, QWidget* parent)
    : QDialog(parent), m_db(db), m_repo(db), m_search(searchOrList(db, std::move(search)))
{
    setObjectName(QStringLiteral("frmInputPCN"));
    setWindowTitle(QStringLiteral("Badge Nos. Fast Input"));
    auto* box = new QVBoxLayout(this);
    m_nav = new DbNavigator(QStringLiteral("nav"), this);
    m_nav->setVisibleButtons({DbNavigator::First, DbNavigator::Prior, DbNavigator::Next, DbNavigator::Last,
                              DbNavigator::Edit, DbNavigator::Post, DbNavigator::Cancel});
    box->addWidget(m_nav);
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    auto line = [&](const char* name, bool readOnly) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        return e;
    };
    m_num = line("edtEmpNo", true);
    m_num->setMaximumWidth(100);
    m_name = line("edtName", true);
    m_surname = line("edtSurname", true);
    m_badge = line("edtBadgeNo", false);
    m_badge->setMaxLength(20);
    m_badge->setMaximumWidth(160);
    QFont big = m_badge->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    m_badge->setFont(big);
    form->addRow(QStringLiteral("Employee No."), m_num);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Surname"), m_surname);
    form->addRow(QStringLiteral("Punch Card No."), m_badge);
    box->addLayout(form);
    auto* find = new QPushButton(QStringLiteral("Search"), this);
    find->setObjectName(QStringLiteral("btnSearch"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    box->addLayout(buttonRow({find}, {close}));

    connect(m_nav, &DbNavigator::clicked, this, [this](DbNavigator::Button b) {
        switch (b) {
        case DbNavigator::First: first(); break;
        case DbNavigator::Prior: prior(); break;
        case DbNavigator::Next: next(); break;
        case DbNavigator::Last: last(); break;
        case DbNavigator::Edit: edit(); break;
        case DbNavigator::Post: post(); break;
        case DbNavigator::Cancel: cancel(); break;
        default: break;
        }
    });
    connect(m_badge, &QLineEdit::textEdited, this, [this] {
        if (!m_editing && m_empNo >= 0) {
            m_editing = true;
            updateControls();
        }
    });
    connect(m_badge, &QLineEdit::returnPressed, this, [this] { post(); });
    connect(find, &QPushButton::clicked, this, &BadgeNumbersWindow::btnSearchClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(420, 220);

    try {
        if (const auto f = m_repo.first())
            m_empNo = *f;
        showEmployee();
    } catch (const Error& e) {
        showError(e);
    }
}

void BadgeNumbersWindow::showEmployee()
{
    m_filling = true;
    std::optional<EmployeeRef> ref;
    if (m_empNo >= 0)
        ref = m_repo.ref(m_empNo);
    m_storedBadge.clear();
    if (ref) {
        m_num->setText(formatEmpNo(ref->empNo));
        m_name->setText(ref->name);
        m_surname->setText(ref->surname);
        m_storedBadge = m_repo.badgeNo(m_empNo);
        m_num->setStyleSheet(ref->dot.isValid() ? QStringLiteral("color: red; font-weight: bold;") : QString());
    } else {
        m_empNo = -1;
        for (QLineEdit* e : {m_num, m_name, m_surname})
            e->clear();
        m_num->setStyleSheet({});
    }
    m_badge->setText(m_storedBadge);
    m_editing = false;
    m_filling = false;
    updateControls();
    if (ref && ref->dot.isValid())
        prompter().warning(QStringLiteral("WARNING ! Employee is Terminated !"));
}

void BadgeNumbersWindow::updateControls()
{
    m_nav->setButtonEnabled(DbNavigator::Post, m_editing);
    m_nav->setButtonEnabled(DbNavigator::Cancel, m_editing);
    m_nav->setButtonEnabled(DbNavigator::Edit, !m_editing && m_empNo >= 0);
    m_badge->setEnabled(m_empNo >= 0);
}

bool BadgeNumbersWindow::moveTo(int empNo)
{
    if (m_editing && !post())
        return false;
    try {
        if (!m_repo.ref(empNo))
            return false;
        m_empNo = empNo;
        showEmployee();
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    return true;
}

void BadgeNumbersWindow::first()
{
    if (const auto n = m_repo.first())
        moveTo(*n);
}
void BadgeNumbersWindow::prior()
{
    if (m_empNo < 0)
        return;
    if (const auto n = m_repo.prior(m_empNo))
        moveTo(*n);
}
void BadgeNumbersWindow::next()
{
    if (m_empNo < 0)
        return;
    if (const auto n = m_repo.next(m_empNo))
        moveTo(*n);
}
void BadgeNumbersWindow::last()
{
    if (const auto n = m_repo.last())
        moveTo(*n);
}

void BadgeNumbersWindow::edit()
{
    if (m_empNo < 0)
        return;
    m_editing = true;
    updateControls();
    m_badge->setFocus();
    m_badge->selectAll();
}

bool BadgeNumbersWindow::post()
{
    if (!m_editing)
        return true;
    try {
        m_repo.setBadgeNo(m_empNo, m_badge->text());
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    m_editing = false;
    m_storedBadge = padBadge(m_badge->text());
    m_badge->setText(m_storedBadge);
    updateControls();
    return true;
}

void BadgeNumbersWindow::cancel()
{
    m_badge->setText(m_storedBadge);
    m_editing = false;
    updateControls();
}

void BadgeNumbersWindow::btnSearchClick()
{
    const int chosen =
        m_search(this, QString::fromLatin1(kBadgeSearchSelect),
                 QStringLiteral("empno"));
    if (chosen >= 0)
        moveTo(chosen);
}

void BadgeNumbersWindow::done(int r)
{
    if (m_editing && !post())
        return;
    QDialog::done(r);
}

}  // namespace lark::records
