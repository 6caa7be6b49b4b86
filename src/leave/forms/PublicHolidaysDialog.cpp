#include "leave/forms/PublicHolidaysDialog.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "core/forms/ButtonRows.h"
#include "leave/Ledger.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lark::leave {
namespace {
constexpr int kDate = 0;
constexpr int kDescription = 1;
}  // namespace

QStringList PublicHolidaysDialog::years(int currentYear)
{
    QStringList list;
    for (int y = 1998; y <= std::max(2020, currentYear + 1); ++y)
        list << QString::number(y);
    return list;
}

PublicHolidaysDialog::PublicHolidaysDialog(db::Database& db, QWidget* parent) : QDialog(parent), m_holidays(db)
{
    setObjectName(QStringLiteral("frmPubHol"));
    setWindowTitle(QStringLiteral("Define Public Holidays"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Year"), this));
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("cboYear"));
    m_year->addItems(years(QDate::currentDate().year()));
    top->addWidget(m_year);
    top->addStretch();
    layout->addLayout(top);
    m_grid = new QTableWidget(0, 2, this);
    m_grid->setObjectName(QStringLiteral("grdPub"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Description")});
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(kDate, 100);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_grid, 1);
    auto* del = new QPushButton(QStringLiteral("Delete"), this);
    del->setObjectName(QStringLiteral("btnDelete"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    layout->addLayout(buttonRow({}, {del, close}));
    resize(420, 420);

    connect(m_year, &QComboBox::currentIndexChanged, this, &PublicHolidaysDialog::reload);
    connect(m_grid, &QTableWidget::itemChanged, this, &PublicHolidaysDialog::cellEdited);
    connect(del, &QPushButton::clicked, this, &PublicHolidaysDialog::deleteCurrent);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    setYear(QDate::currentDate().year());
}

int PublicHolidaysDialog::year() const { return m_year->currentText().toInt(); }

void PublicHolidaysDialog::setYear(int year)
{
    const int index = m_year->findText(QString::number(year));
    if (index >= 0 && index != m_year->currentIndex())
        m_year->setCurrentIndex(index);
    else
        reload();
}

void PublicHolidaysDialog::reload()
{
    m_filling = true;
    std::vector<PublicHoliday> list;
    try {
        list = m_holidays.ofYear(year());
    } catch (const Error& e) {
        showError(e);
    }
    m_grid->setRowCount(int(list.size()) + 1);  // a last empty row for a new holiday
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        const bool stored = r < int(list.size());
        auto* date = new QTableWidgetItem(stored ? Format::date(list[std::size_t(r)].date) : QString());
        date->setData(Qt::UserRole, stored ? list[std::size_t(r)].pubId : 0);
        m_grid->setItem(r, kDate, date);
        m_grid->setItem(r, kDescription, new QTableWidgetItem(stored ? list[std::size_t(r)].description : QString()));
    }
    m_filling = false;
}

void PublicHolidaysDialog::cellEdited(QTableWidgetItem* item)
{
    if (m_filling)
        return;
    const int r = item->row();
    QTableWidgetItem* dateItem = m_grid->item(r, kDate);
    QTableWidgetItem* descItem = m_grid->item(r, kDescription);
    const QString dateText = dateItem ? dateItem->text().trimmed() : QString();
    if (dateText.isEmpty())
        return;  // the row waits for its date
    PublicHoliday h;
    h.pubId = dateItem->data(Qt::UserRole).toInt();
    h.date = Format::parseDate(dateText).value_or(QDate());
    h.description = descItem ? descItem->text() : QString();
    try {
        m_holidays.save(h, year());
    } catch (const LeaveError& e) {
        showError(e);
        return;
    } catch (const Error& e) {
        showError(e);
        return;
    }
    m_filling = true;
    dateItem->setData(Qt::UserRole, h.pubId);
    dateItem->setText(Format::date(h.date));
    if (r == m_grid->rowCount() - 1) {  // the new row is stored: another empty one below it
        m_grid->insertRow(m_grid->rowCount());
        auto* next = new QTableWidgetItem();
        next->setData(Qt::UserRole, 0);
        m_grid->setItem(m_grid->rowCount() - 1, kDate, next);
        m_grid->setItem(m_grid->rowCount() - 1, kDescription, new QTableWidgetItem());
    }
    m_filling = false;
}

void PublicHolidaysDialog::deleteCurrent()
{
    const int r = m_grid->currentRow();
    QTableWidgetItem* dateItem = r >= 0 ? m_grid->item(r, kDate) : nullptr;
    const int pubId = dateItem ? dateItem->data(Qt::UserRole).toInt() : 0;
    if (pubId <= 0)
        return;
    if (!prompter().confirm(QStringLiteral("Delete record?")))
        return;
    try {
        m_holidays.remove(pubId);
    } catch (const Error& e) {
        showError(e);
    }
    reload();
}

}  // namespace lark::leave
