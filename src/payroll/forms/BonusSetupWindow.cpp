/*
 * Edits copies of the bonus rows held in m_rows and writes them only on OK. The grid and the Pay
 * Every list both draw from m_rows. Each edit updates the held row, then showRows repaints the
 * grid from it, and m_filling keeps that repaint from being taken as a further edit. The combo
 * follows the current grid row. Load Defaults overwrites the matching held rows from a defaults
 * file.
 */
#include "payroll/forms/BonusSetupWindow.h"

#include "core/Prompter.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/RateChecks.h"
#include "payroll/forms/FormSupport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lark::payroll {
namespace {

enum Column { ColCode, ColDesc, ColRate, ColPayEvery, ColIssueDay, ColumnCount };

QString errorLoading(const QString& why) { return QStringLiteral("Error Loading Defaults !\r\r") + why; }

}  // namespace

BonusSetupWindow::BonusSetupWindow(db::Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmBonSet"));
    setWindowTitle(QStringLiteral("Government Bonuses Setup"));

    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("grdBonuses"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Rate"),
                                       QStringLiteral("Pay Every"), QStringLiteral("Issue when Day Of Month is")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Validators by column: the rate takes an amount, and the issue day takes 0 to maxIssueDay of
    // that row's code, so the bound can differ per row. Other columns, and an index past m_rows,
    // get none.
    m_grid->setItemDelegate(new GuardedDelegate(
        {},
        [this](const QModelIndex& index, QObject* parent) -> QValidator* {
            if (index.column() == ColRate)
                return new AmountValidator(parent);
            if (index.column() == ColIssueDay && size_t(index.row()) < m_rows.size())
                return new QIntValidator(0, maxIssueDay(m_rows[size_t(index.row())].code), parent);
            return nullptr;
        },
        m_grid));

    m_payEvery = new QComboBox(this);
    m_payEvery->setObjectName(QStringLiteral("cmbPayEvery"));
    m_payEvery->addItems(payDayNames());

    auto* load = namedButton(this, "btnLoadDefaults", QStringLiteral("Load Defaults"));
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("spnDefaultsYear"));
    m_year->setRange(0, kLastRateYear);
    m_year->setSpecialValueText(QStringLiteral("Installed"));
    m_year->setValue(0);
    auto* ok = namedButton(this, "btnOK", QStringLiteral("OK"));
    auto* cancel = namedButton(this, "btnCancel", QStringLiteral("Cancel"));
    connect(load, &QPushButton::clicked, this, &BonusSetupWindow::loadDefaults);
    connect(ok, &QPushButton::clicked, this, &BonusSetupWindow::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* payRow = new QFormLayout;
    payRow->addRow(QStringLiteral("Pay Every"), m_payEvery);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(payRow);
    layout->addLayout(buttonRow({load, m_year}, {ok, cancel}));
    resize(640, 300);

    // A load failure is shown and the window opens with no rows.
    try {
        m_rows = BonusRepository(m_db).all();
    } catch (const Error& e) {
        showError(e);
    }
    showRows();
    // Signals are connected only after the first fill, so building the grid calls no handler.
    // currentRowChanged is called by hand to set the combo for the first row, or to disable it
    // when there are none.
    connect(m_grid, &QTableWidget::cellChanged, this, &BonusSetupWindow::cellChanged);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &BonusSetupWindow::currentRowChanged);
    connect(m_payEvery, &QComboBox::activated, this, &BonusSetupWindow::payEveryChosen);
    if (!m_rows.empty())
        m_grid->setCurrentCell(0, ColRate);
    currentRowChanged();
}

void BonusSetupWindow::showRows()
{
    m_filling = true;
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const BonusDef& b = m_rows[size_t(r)];
        const QString texts[ColumnCount] = {b.code, b.desc, amountText(b.rate), payDayName(b.payDay),
                                            QString::number(b.issueDay)};
        for (int c = 0; c < ColumnCount; ++c) {
            // Items are kept and only their text set: this runs while the grid
            // is still inside the edit that changed one of them.
            if (QTableWidgetItem* existing = m_grid->item(r, c)) {
                existing->setText(texts[c]);
                continue;
            }
            auto* item = new QTableWidgetItem(texts[c]);
            // Only the rate and the issue day are editable. The pay day changes through the combo,
            // and the code and description not at all.
            if (c != ColRate && c != ColIssueDay)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == ColRate || c == ColIssueDay)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
    m_filling = false;
}

void BonusSetupWindow::cellChanged(int row, int column)
{
    // Changes made by showRows itself are ignored, so a repaint does not re-parse the text it just
    // set.
    if (m_filling || row < 0 || size_t(row) >= m_rows.size())
        return;
    BonusDef& b = m_rows[size_t(row)];
    const QString text = m_grid->item(row, column)->text().trimmed();
    if (column == ColRate) {
        if (const auto rate = Money::parse(text))
            b.rate = *rate;
        else
            prompter().error(QStringLiteral("\"%1\" is not an amount.").arg(text));
    } else if (column == ColIssueDay) {
        bool ok = false;
        const int day = text.toInt(&ok);
        // Non-numeric or out-of-range input keeps the held day. For example, 99 where maxIssueDay
        // is smaller shows the error, and showRows puts the old value back in the cell.
        if (ok && day >= 0 && day <= maxIssueDay(b.code))
            b.issueDay = day;
        else
            prompter().error(QStringLiteral("The issue day of %1 must be from 0 to %2 (0 is the 12th).")
                                 .arg(b.code)
                                 .arg(maxIssueDay(b.code)));
    }
    showRows();  // the held value, as it will be saved
}

void BonusSetupWindow::currentRowChanged()
{
    const int row = m_grid->currentRow();
    m_payEvery->setEnabled(row >= 0);
    if (row >= 0 && size_t(row) < m_rows.size())
        m_payEvery->setCurrentIndex(qBound(0, m_rows[size_t(row)].payDay, 7));
}

void BonusSetupWindow::payEveryChosen(int index)
{
    const int row = m_grid->currentRow();
    if (row < 0 || size_t(row) >= m_rows.size() || index < 0)
        return;
    m_rows[size_t(row)].payDay = index;
    showRows();
}

void BonusSetupWindow::setDefaultsYear(int year) { m_year->setValue(qBound(0, year, kLastRateYear)); }

int BonusSetupWindow::defaultsYear() const { return m_year->value(); }

void BonusSetupWindow::loadDefaults()
{
    const auto defaults = readWindowDefaults(
        QString::fromLatin1(kBonusDefaultsFileName), errorLoading({}),
        [](const QString& text) { return parseBonusDefaults(text); }, defaultsYear());
    if (!defaults)
        return;
    // Each held row takes the values of the file row with the same code, ignoring case. Held rows
    // the file lacks keep their values, and extra file rows are ignored. Nothing reaches the
    // database until OK.
    for (BonusDef& row : m_rows)
        for (const BonusDef& def : defaults->rows)
            if (row.code.compare(def.code, Qt::CaseInsensitive) == 0) {
                row.desc = def.desc;
                row.rate = def.rate;
                row.payDay = def.payDay;
                row.issueDay = def.issueDay;
            }
    showRows();
    currentRowChanged();
    prompter().information(QString::fromLatin1(kDefaultsLoaded));
}

void BonusSetupWindow::accept()
{
    try {
        BonusRepository(m_db).save(m_rows);
    } catch (const InvalidRate& e) {
        // Nothing stored; the window stays open on the held rows, the cell
        // at fault selected.
        prompter().error(e.message());
        const RateProblem& p = e.problem();
        // The problem's column name picks the cell to select: IssueDay and BonPayDay map to their
        // own columns, and any other name maps to Rate. A row outside the grid moves nothing.
        const int column = p.column == u"IssueDay" ? ColIssueDay : p.column == u"BonPayDay" ? ColPayEvery : ColRate;
        if (p.row >= 0 && p.row < m_grid->rowCount())
            m_grid->setCurrentCell(p.row, column);
        return;
    } catch (const Error& e) {
        showError(e);
        return;
    }
    // Reached only when save threw nothing, so the dialog closes only after the rows are stored.
    QDialog::accept();
}

}  // namespace lark::payroll
