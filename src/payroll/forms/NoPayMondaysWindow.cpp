#include "payroll/forms/NoPayMondaysWindow.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "payroll/forms/FormSupport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lark::payroll {
namespace {

constexpr int kId = Qt::UserRole;  // tblNoPayMon.Id of a grid row
const QDate kShowAllFrom(1990, 1, 1);

}  // namespace

MondaysWithoutNiWindow::MondaysWithoutNiWindow(db::Database& db, Kind kind, Frequency f, int year, int runNo, int empNo,
                                 QWidget* parent)
    : QDialog(parent), m_db(db), m_repo(db), m_kind(kind), m_empNo(empNo)
{
    const bool noPay = kind == Kind::NoPay;
    setObjectName(noPay ? QStringLiteral("frmNoPayMon") : QStringLiteral("frmPTNONI"));
    setWindowTitle(noPay ? QStringLiteral("Mondays without PAY") : QStringLiteral("Part-Timers Mondays with No N.I."));

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("lblCurrentProcess"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_mondays = new QListWidget(this);
    m_mondays->setObjectName(QStringLiteral("clbMondays"));
    m_mondays->setFixedWidth(140);
    m_add = namedButton(this, "btnAdd", noPay ? QStringLiteral("<<< Add") : QStringLiteral("Add >>"));
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("grdNoPayMon"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Monday"), QStringLiteral("Reason")});
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 110);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setItemDelegate(new GuardedDelegate(
        {},
        [](const QModelIndex& i, QObject* parent) -> QValidator* {
            return i.column() == 1
                ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,50}")), parent)
                : nullptr;
        },
        this));
    m_showAll = new QCheckBox(QStringLiteral("Show All Records"), this);
    m_showAll->setObjectName(QStringLiteral("chkShowAll"));
    m_delete = namedButton(this, "btnDelete", QStringLiteral("Delete"));
    m_save = namedButton(this, "btnSave", QStringLiteral("Save"));
    m_close = namedButton(this, "btnClose", QStringLiteral("Close"));

    auto* gridSide = new QVBoxLayout;
    gridSide->addWidget(m_grid);
    gridSide->addWidget(m_showAll);
    auto* addSide = new QVBoxLayout;
    addSide->addStretch();
    addSide->addWidget(m_add);
    addSide->addStretch();
    auto* middle = new QHBoxLayout;
    if (noPay) {  // the grid on the left, "<<< Add" pointing at it
        middle->addLayout(gridSide, 1);
        middle->addLayout(addSide);
        middle->addWidget(m_mondays);
    } else {
        middle->addWidget(m_mondays);
        middle->addLayout(addSide);
        middle->addLayout(gridSide, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addLayout(middle);
    layout->addLayout(buttonRow({m_delete, m_save}, {m_close}));
    resize(560, 360);

    connect(m_add, &QPushButton::clicked, this, &MondaysWithoutNiWindow::addTicked);
    connect(m_save, &QPushButton::clicked, this, &MondaysWithoutNiWindow::save);
    connect(m_delete, &QPushButton::clicked, this, &MondaysWithoutNiWindow::deleteRow);
    connect(m_close, &QPushButton::clicked, this, &MondaysWithoutNiWindow::reject);
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling) {
            if (item->column() == 0)
                tidyDateCell(item);
            m_dirty.insert(item->row());
            updateControls();
        }
    });
    connect(m_showAll, &QCheckBox::toggled, this, [this] {
        if (!m_dirty.empty() && prompter().confirm(QString::fromLatin1(NoNiText::kSaveEdits)) && !save())
            return;  // the refused row stays in the grid
        reload();
    });

    try {
        m_run = openRun(db, f, year, runNo);
        if (!m_run) {
            m_refusal = QStringLiteral("Run not Found !");
        } else {
            const bool reduced = employmentType(db, empNo, year, runNo) == 5;
            if (noPay && reduced)
                m_refusal = QString::fromLatin1(NoNiText::kUseLessThan8);
            else if (!noPay && !reduced)
                m_refusal = QString::fromLatin1(NoNiText::kOnlyReduced);
            m_heading->setText(QStringLiteral("Current Process: ") + Format::date(m_run->dateFrom) + QStringLiteral("  -  ") +
                               Format::date(m_run->dateTo));
            for (const QDate& mon : mondaysBetween(m_run->dateFrom, m_run->dateTo)) {
                auto* item = new QListWidgetItem(Format::date(mon), m_mondays);
                item->setData(Qt::UserRole, mon);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
            reload();
        }
    } catch (const Error& e) {
        m_refusal = QString::fromLatin1(ExtraNiText::kErrorOpening) + e.message();
    }
    updateControls();
}

int MondaysWithoutNiWindow::exec()
{
    if (!m_refusal.isEmpty()) {
        prompter().warning(m_refusal);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void MondaysWithoutNiWindow::reload()
{
    m_filling = true;
    m_grid->setRowCount(0);
    if (m_run) {
        const std::vector<NoNiMonday> rows =
            m_showAll->isChecked() ? m_repo.rows(m_empNo, kShowAllFrom, std::nullopt)
                                   : m_repo.rows(m_empNo, m_run->dateFrom, m_run->dateTo);
        for (const NoNiMonday& r : rows) {
            const int row = m_grid->rowCount();
            m_grid->insertRow(row);
            auto* date = new QTableWidgetItem(Format::date(r.mon));
            date->setData(kId, r.id);
            m_grid->setItem(row, 0, date);
            m_grid->setItem(row, 1, new QTableWidgetItem(r.reason));
        }
    }
    m_dirty.clear();
    m_filling = false;
    updateControls();
}

void MondaysWithoutNiWindow::updateControls()
{
    const bool open = m_run.has_value();
    m_add->setEnabled(open);
    m_save->setEnabled(open && !m_dirty.empty());
    m_delete->setEnabled(open && m_grid->rowCount() > 0);
}

QList<QDate> MondaysWithoutNiWindow::mondays() const
{
    QList<QDate> out;
    for (int i = 0; i < m_mondays->count(); ++i)
        out << m_mondays->item(i)->data(Qt::UserRole).toDate();
    return out;
}

void MondaysWithoutNiWindow::tick(const QDate& mon, bool on)
{
    for (int i = 0; i < m_mondays->count(); ++i)
        if (m_mondays->item(i)->data(Qt::UserRole).toDate() == mon)
            m_mondays->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void MondaysWithoutNiWindow::addTicked()
{
    if (!m_run)
        return;
    if (!m_dirty.empty() && prompter().confirm(QString::fromLatin1(NoNiText::kSaveEdits)) && !save())
        return;
    const QString reason = QString::fromLatin1(m_kind == Kind::NoPay ? NoNiText::kNoPayReason : NoNiText::kUnder8Reason);
    try {
        for (int i = 0; i < m_mondays->count(); ++i) {
            QListWidgetItem* item = m_mondays->item(i);
            if (item->checkState() != Qt::Checked)
                continue;
            const QDate mon = item->data(Qt::UserRole).toDate();
            if (m_repo.exists(m_empNo, mon))
                prompter().warning(NoNiText::alreadyDefined(mon));
            else
                m_repo.add(m_empNo, mon, reason);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const Error& e) {
        showError(e);
    }
    reload();
}

bool MondaysWithoutNiWindow::save()
{
    if (!m_run)
        return false;
    // Every changed row is checked before any is written.
    std::vector<NoNiMonday> rows;
    for (int row : m_dirty) {
        const QTableWidgetItem* date = m_grid->item(row, 0);
        const QTableWidgetItem* reason = m_grid->item(row, 1);
        NoNiMonday r;
        r.id = date ? date->data(kId).toInt() : 0;
        r.empNo = m_empNo;
        r.mon = Format::parseDate(date ? date->text().trimmed() : QString()).value_or(QDate());
        r.reason = reason ? reason->text().trimmed() : QString();
        const QString why = noNiMondayRefusal(r.mon, m_run->dateFrom);
        if (!why.isEmpty()) {
            prompter().error(why);
            m_grid->setCurrentCell(row, 0);
            return false;
        }
        for (const NoNiMonday& other : m_repo.rows(m_empNo, r.mon, r.mon))
            if (other.id != r.id) {
                prompter().warning(NoNiText::alreadyDefined(r.mon));
                m_grid->setCurrentCell(row, 0);
                return false;
            }
        rows.push_back(r);
    }
    try {
        db::Transaction tx(m_db);
        for (const NoNiMonday& r : rows)
            m_repo.update(r);
        tx.commit();
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    reload();
    return true;
}

void MondaysWithoutNiWindow::deleteRow()
{
    const int row = m_grid->currentRow();
    if (!m_run || row < 0)
        return;
    const QTableWidgetItem* date = m_grid->item(row, 0);
    const QDate stored = [&] {
        for (const NoNiMonday& r : m_repo.rows(m_empNo, kShowAllFrom, std::nullopt))
            if (date && r.id == date->data(kId).toInt())
                return r.mon;
        return QDate();
    }();
    if (stored.isValid() && stored < m_run->dateFrom) {
        prompter().error(QString::fromLatin1(NoNiText::kProcessed));
        return;
    }
    if (!prompter().confirm(QStringLiteral("Delete Record ?")))
        return;
    try {
        m_repo.remove(date->data(kId).toInt());
    } catch (const Error& e) {
        showError(e);
    }
    reload();
}

void MondaysWithoutNiWindow::reject()
{
    if (!m_dirty.empty() && prompter().confirm(QString::fromLatin1(NoNiText::kSaveEdits)) && !save())
        return;
    QDialog::reject();
}

std::vector<NoNiMonday> MondaysWithoutNiWindow::shownRows() const
{
    std::vector<NoNiMonday> out;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        NoNiMonday r;
        r.id = m_grid->item(row, 0)->data(kId).toInt();
        r.empNo = m_empNo;
        r.mon = Format::parseDate(m_grid->item(row, 0)->text()).value_or(QDate());
        r.reason = m_grid->item(row, 1) ? m_grid->item(row, 1)->text() : QString();
        out.push_back(r);
    }
    return out;
}

}  // namespace lark::payroll
