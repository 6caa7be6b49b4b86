#include "leave/forms/TimeSpaceLeaveWindow.h"

#include "core/Settings.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lark::leave {
namespace {

QTableWidgetItem* cell(const QString& text, bool number)
{
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

}  // namespace

TimeSpaceLeaveWindow::TimeSpaceLeaveWindow(Settings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), m_settings(settings)
{
    setObjectName(QStringLiteral("frmTSLeave"));
    setWindowTitle(QStringLiteral("Time & Space Leave"));
    auto* layout = new QVBoxLayout(this);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblEmp"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    layout->addWidget(m_caption);

    auto* controls = new QHBoxLayout;
    auto* fetch = new QPushButton(QStringLiteral("Fetch Leave"), this);
    fetch->setObjectName(QStringLiteral("btnFetch"));
    controls->addWidget(fetch);
    controls->addSpacing(20);
    controls->addWidget(new QLabel(QStringLiteral("Round Leave"), this));
    m_round = new QSpinBox(this);
    m_round->setObjectName(QStringLiteral("spnRound"));
    m_round->setRange(1, 1440);  // a step of 0 minutes cannot round
    m_round->setValue(std::max(1, m_settings.get(Keys::LeaveRound)));
    controls->addWidget(m_round);
    controls->addWidget(new QLabel(QStringLiteral("mins"), this));
    m_next = new QRadioButton(QStringLiteral("Next"), this);
    m_next->setObjectName(QStringLiteral("optNext"));
    m_previous = new QRadioButton(QStringLiteral("Previous"), this);
    m_previous->setObjectName(QStringLiteral("optPrevious"));
    (roundTypeFrom(m_settings.get(Keys::LeaveRoundType)) == RoundType::Previous ? m_previous : m_next)->setChecked(true);
    controls->addWidget(m_next);
    controls->addWidget(m_previous);
    controls->addStretch();
    layout->addLayout(controls);

    m_grid = new QTableWidget(0, 1 + kFetchedTypeCount, this);
    m_grid->setObjectName(QStringLiteral("grdTSLeave"));
    QStringList titles{QStringLiteral("Date")};
    for (const FetchedType& t : fetchedTypes())
        titles << QLatin1String(t.caption);
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->verticalHeader()->hide();
    m_grid->setColumnWidth(0, 120);
    for (int c = 1; c <= kFetchedTypeCount; ++c)
        m_grid->setColumnWidth(c, 72);
    layout->addWidget(m_grid, 1);
    connect(fetch, &QPushButton::clicked, this, &TimeSpaceLeaveWindow::fetchRequested);
    resize(900, 420);
}

void TimeSpaceLeaveWindow::setEmployee(int empNo, const QString& name)
{
    m_caption->setText(QStringLiteral("Emp# ") + QString::number(empNo) + QStringLiteral(" : ") + name);
}

int TimeSpaceLeaveWindow::roundStep() const { return m_round->value(); }

RoundType TimeSpaceLeaveWindow::roundType() const
{
    return m_previous->isChecked() ? RoundType::Previous : RoundType::Next;
}

void TimeSpaceLeaveWindow::showResult(const FetchResult& r)
{
    m_grid->setRowCount(0);
    auto addRow = [&](const QString& first, const std::array<int, kFetchedTypeCount>* minutes, bool bold) {
        const int row = m_grid->rowCount();
        m_grid->insertRow(row);
        m_grid->setItem(row, 0, cell(first, false));
        for (int i = 0; i < kFetchedTypeCount; ++i) {
            QTableWidgetItem* item = cell(minutes ? hoursText((*minutes)[i]) : QString(), true);
            if (bold) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            m_grid->setItem(row, 1 + i, item);
        }
    };
    for (const FetchRow& row : r.rows)
        addRow(QLocale::c().toString(row.day, QStringLiteral("ddd dd/MM/yyyy")), &row.minutes, false);
    addRow(QString(), nullptr, false);
    addRow(QStringLiteral("TOTALS"), &r.totals, true);
}

void TimeSpaceLeaveWindow::closeEvent(QCloseEvent* e)
{
    m_settings.set(Keys::LeaveRound, m_round->value());
    m_settings.set(Keys::LeaveRoundType, roundTypeName(roundType()));
    QWidget::closeEvent(e);
}

}  // namespace lark::leave
