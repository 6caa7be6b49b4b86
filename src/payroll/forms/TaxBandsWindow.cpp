#include "payroll/forms/TaxBandsWindow.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "core/forms/DateBox.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/RateChecks.h"
#include "payroll/forms/FormSupport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace lark::payroll {
namespace {

enum Column { ColFrom, ColTo, ColRate, ColRebate, ColumnCount };

QString errorLoading(const QString& why) { return QStringLiteral("Error Loading Defaults !\r\r") + why; }

Money& field(TaxBand& b, int column)
{
    switch (column) {
    case ColFrom:
        return b.fromAmt;
    case ColTo:
        return b.toAmt;
    case ColRate:
        return b.rate;
    default:
        return b.rebate;
    }
}

}  // namespace

QString TaxBandsWindow::editWarning()
{
    return QStringLiteral("ATTENTION: This is a very dangerous procedure.\r\rIf you are not sure about this action, "
                          "press Cancel.\rYou are about to Edit Tax Bands which might cause PROCESSED DATA to "
                          "change !\r\rAre You Sure ?");
}

TaxBandsWindow::TaxBandsWindow(db::Database& db, const QString& bandType, QWidget* parent, bool loadDefaultsAtOnce)
    : QDialog(parent), m_db(db), m_repo(db), m_type(bandType), m_loadAtOnce(loadDefaultsAtOnce)
{
    setObjectName(QStringLiteral("frmTaxBands"));
    setWindowTitle(QStringLiteral("Tax Bands"));

    m_title = new QLabel(QStringLiteral("FSS Tax Bands - ") + m_type, this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = m_title->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    m_title->setFont(big);

    m_types = new QComboBox(this);
    m_types->setObjectName(QStringLiteral("cmbBandType"));
    {
        QStringList stored;
        try {
            stored = m_repo.bandTypes();
        } catch (const db::DbError&) {
            // The list then holds the known computations only.
        }
        m_types->addItems(bandTypeChoices(stored + QStringList{m_type}));
        m_types->setCurrentIndex(std::max(0, m_types->findText(m_type, Qt::MatchFixedString)));
    }
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("spnDefaultsYear"));
    m_year->setRange(0, kLastRateYear);
    m_year->setSpecialValueText(QStringLiteral("Installed"));
    m_year->setValue(0);

    m_first = namedButton(this, "navFirst", QStringLiteral("|<"));
    m_prior = namedButton(this, "navPrior", QStringLiteral("<"));
    m_next = namedButton(this, "navNext", QStringLiteral(">"));
    m_last = namedButton(this, "navLast", QStringLiteral(">|"));
    for (QPushButton* b : {m_first, m_prior, m_next, m_last})
        b->setFixedWidth(36);
    auto* date = new DateBox(QStringLiteral("edtEDate"), this);
    date->setCaption(QStringLiteral("Effective Date"));
    date->setFixedWidth(120);
    m_date = date;
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("lblPosition"));

    m_grid = new QTableWidget(0, ColumnCount, this);
    m_grid->setObjectName(QStringLiteral("grdBands"));
    m_grid->setHorizontalHeaderLabels(
        {QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Rate"), QStringLiteral("Rebate")});
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_grid->setItemDelegate(new GuardedDelegate([this](const QModelIndex& i) { return mayEdit(i.row()); },
                                                [](const QModelIndex&, QObject* parent) -> QValidator* {
                                                    return new AmountValidator(parent);
                                                },
                                                m_grid));

    m_add = namedButton(this, "btnAddBand", QStringLiteral("Add Band"));
    m_delete = namedButton(this, "btnDeleteBand", QStringLiteral("Delete Band"));
    m_renew = namedButton(this, "btnRenew", QStringLiteral("Renew Tax Bands"));
    m_cancelRenewal = namedButton(this, "btnCancelRenewal", QStringLiteral("Cancel Renewal"));
    m_loadDefaults = namedButton(this, "btnLoadDefaults", QStringLiteral("Load Defaults"));
    m_carry = namedButton(this, "btnCarryForward", QStringLiteral("Carry Forward"));
    m_close = namedButton(this, "btnClose", QStringLiteral("Close"));
    m_setStatus = new QLabel(this);
    m_setStatus->setObjectName(QStringLiteral("lblSetStatus"));

    auto* dateRow = new QHBoxLayout;
    for (QPushButton* b : {m_first, m_prior, m_next, m_last})
        dateRow->addWidget(b);
    dateRow->addSpacing(16);
    dateRow->addWidget(new QLabel(QStringLiteral("Effective Date"), this));
    dateRow->addWidget(m_date);
    dateRow->addSpacing(8);
    dateRow->addWidget(m_position);
    dateRow->addSpacing(8);
    dateRow->addWidget(m_setStatus, 1);
    auto* bandButtons = new QHBoxLayout;
    bandButtons->addWidget(m_add);
    bandButtons->addWidget(m_delete);
    bandButtons->addStretch();
    QHBoxLayout* buttons =
        buttonRow({m_renew, m_cancelRenewal, m_loadDefaults, new QLabel(QStringLiteral("Defaults of"), this), m_year,
                   m_carry},
                  {m_close});
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Computation"), this));
    typeRow->addWidget(m_types);
    typeRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addLayout(typeRow);
    layout->addLayout(dateRow);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bandButtons);
    layout->addLayout(buttons);
    resize(620, 360);

    connect(m_first, &QPushButton::clicked, this, &TaxBandsWindow::moveFirst);
    connect(m_prior, &QPushButton::clicked, this, &TaxBandsWindow::movePrior);
    connect(m_next, &QPushButton::clicked, this, &TaxBandsWindow::moveNext);
    connect(m_last, &QPushButton::clicked, this, &TaxBandsWindow::moveLast);
    connect(m_add, &QPushButton::clicked, this, &TaxBandsWindow::addBand);
    connect(m_delete, &QPushButton::clicked, this, &TaxBandsWindow::deleteBand);
    connect(m_renew, &QPushButton::clicked, this, &TaxBandsWindow::renewOrSave);
    connect(m_cancelRenewal, &QPushButton::clicked, this, &TaxBandsWindow::cancelRenewal);
    connect(m_loadDefaults, &QPushButton::clicked, this, &TaxBandsWindow::loadDefaults);
    connect(m_carry, &QPushButton::clicked, this, &TaxBandsWindow::carryForward);
    connect(m_close, &QPushButton::clicked, this, &TaxBandsWindow::reject);
    connect(m_grid, &QTableWidget::cellChanged, this, &TaxBandsWindow::cellChanged);
    connect(m_types, &QComboBox::activated, this, [this](int index) { setBandType(m_types->itemText(index)); });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int, int oldRow, int) {
        if (row != oldRow)
            m_confirmedId = 0;  // another band: ask again before editing it
    });

    readDates({});
}

void TaxBandsWindow::setDefaultsYear(int year) { m_year->setValue(qBound(0, year, kLastRateYear)); }

int TaxBandsWindow::defaultsYear() const { return m_year->value(); }

void TaxBandsWindow::setBandType(const QString& bandType)
{
    if (m_renewing || bandType.compare(m_type, Qt::CaseInsensitive) == 0) {
        m_types->setCurrentIndex(std::max(0, m_types->findText(m_type, Qt::MatchFixedString)));
        return;
    }
    m_type = bandType;
    if (m_types->findText(m_type, Qt::MatchFixedString) < 0)
        m_types->addItem(m_type);
    m_types->setCurrentIndex(m_types->findText(m_type, Qt::MatchFixedString));
    m_title->setText(QStringLiteral("FSS Tax Bands - ") + m_type);
    m_fresh.clear();
    // A computation without sets shows none: "Renew Tax Bands" starts one,
    // "Load Defaults" loads the year's.
    readDates({});
}

QDate TaxBandsWindow::selectedDate() const
{
    if (m_renewing || m_index < 0 || m_index >= m_dates.size())
        return {};
    return m_dates.at(m_index);
}

void TaxBandsWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    QTimer::singleShot(0, this, [this] {
        if (m_loadAtOnce)
            loadDefaults();
        if (m_dates.isEmpty() && !m_renewing)
            startRenewal();
    });
}

void TaxBandsWindow::readDates(const QDate& select)
{
    try {
        m_dates = m_repo.dates(m_type);
    } catch (const Error& e) {
        showError(e);
        m_dates.clear();
    }
    int index = m_dates.indexOf(select);
    if (index < 0 && !m_dates.isEmpty()) {
        // The nearest date before the one asked for, else the last.
        index = int(m_dates.size()) - 1;
        if (select.isValid())
            for (int i = int(m_dates.size()) - 1; i >= 0; --i)
                if (m_dates.at(i) <= select) {
                    index = i;
                    break;
                }
    }
    moveTo(index);
}

void TaxBandsWindow::moveTo(int index)
{
    m_index = m_dates.isEmpty() ? -1 : qBound(0, index, int(m_dates.size()) - 1);
    m_confirmedId = 0;
    showBands();
}

void TaxBandsWindow::moveFirst() { moveTo(0); }
void TaxBandsWindow::movePrior() { moveTo(m_index - 1); }
void TaxBandsWindow::moveNext() { moveTo(m_index + 1); }
void TaxBandsWindow::moveLast() { moveTo(int(m_dates.size()) - 1); }

void TaxBandsWindow::showBands()
{
    const QDate date = selectedDate();
    m_bands.clear();
    if (date.isValid()) {
        try {
            m_bands = m_repo.bands(m_type, date);
        } catch (const Error& e) {
            showError(e);
        }
    }
    if (!m_renewing)
        m_date->setText(Format::date(date));
    QString origin;
    if (date.isValid() && !m_renewing) {
        try {
            origin = setStatusText(originText(RateSetRegistry(m_db).origin(RateKind::Tax, m_type, date)));
        } catch (const Error& e) {
            origin = e.message();
        }
    }
    m_setStatus->setText(origin);
    m_filling = true;
    m_grid->setRowCount(int(m_bands.size()));
    for (int r = 0; r < int(m_bands.size()); ++r) {
        TaxBand& b = m_bands[size_t(r)];
        for (int c = 0; c < ColumnCount; ++c) {
            const QString text = amountText(field(b, c));
            // Items are kept and only their text set: this also runs while
            // the grid is still inside the edit that changed one of them.
            if (QTableWidgetItem* existing = m_grid->item(r, c)) {
                existing->setText(text);
                continue;
            }
            auto* item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
    m_filling = false;
    updateControls();
}

void TaxBandsWindow::updateControls()
{
    const bool haveDate = selectedDate().isValid();
    m_first->setEnabled(!m_renewing && m_index > 0);
    m_prior->setEnabled(!m_renewing && m_index > 0);
    m_next->setEnabled(!m_renewing && m_index >= 0 && m_index < m_dates.size() - 1);
    m_last->setEnabled(!m_renewing && m_index >= 0 && m_index < m_dates.size() - 1);
    m_date->setReadOnly(!m_renewing);
    m_grid->setVisible(!m_renewing);
    m_add->setEnabled(!m_renewing && haveDate);
    m_delete->setEnabled(!m_renewing && haveDate && !m_bands.empty());
    m_renew->setText(m_renewing ? QStringLiteral("Save New Tax Bands") : QStringLiteral("Renew Tax Bands"));
    m_cancelRenewal->setEnabled(m_renewing);
    m_loadDefaults->setEnabled(!m_renewing);
    m_types->setEnabled(!m_renewing);
    m_position->setText(m_renewing || m_dates.isEmpty()
                            ? QString()
                            : QStringLiteral("Set %1 of %2").arg(m_index + 1).arg(m_dates.size()));
}

bool TaxBandsWindow::mayEdit(int row)
{
    if (m_renewing || row < 0 || size_t(row) >= m_bands.size())
        return false;
    const int id = m_bands[size_t(row)].id;
    if (m_fresh.count(id) || m_confirmedId == id)
        return true;
    if (prompter().ask(MessageKind::Warning, editWarning(), Buttons::YesCancel, windowTitle()) != Answer::Yes)
        return false;
    m_confirmedId = id;
    return true;
}

void TaxBandsWindow::cellChanged(int row, int column)
{
    if (m_filling || row < 0 || size_t(row) >= m_bands.size())
        return;
    // The band as the row shows it: a cell refused before keeps its typing
    // and is stored with the row once the row is whole.
    TaxBand band = m_bands[size_t(row)];
    for (int c = 0; c < ColumnCount; ++c) {
        const QTableWidgetItem* item = m_grid->item(row, c);
        const QString text = item ? item->text().trimmed() : QString();
        const auto value = Money::parse(text);
        if (!value) {
            prompter().error(QStringLiteral("\"%1\" is not an amount.").arg(text));
            m_grid->setCurrentCell(row, c);
            return;
        }
        field(band, c) = *value;
    }
    // A stored band always carries the window's date and band type.
    band.eDate = selectedDate();
    band.bandType = m_type;
    try {
        m_repo.update(band);
    } catch (const InvalidRate& e) {
        // Nothing stored; the row keeps what was typed, to be put right.
        prompter().error(e.message());
        m_grid->setCurrentCell(row, column);
        return;
    } catch (const Error& e) {
        showError(e);
    }
    showBands();
}

void TaxBandsWindow::addBand()
{
    const QDate date = selectedDate();
    if (!date.isValid())
        return;
    try {
        m_fresh.insert(m_repo.add(m_repo.nextBand(m_type, date)));
    } catch (const Error& e) {
        showError(e);
        return;
    }
    showBands();
    m_grid->setCurrentCell(m_grid->rowCount() - 1, ColFrom);
}

void TaxBandsWindow::deleteBand()
{
    const int row = m_grid->currentRow();
    if (m_renewing || row < 0 || size_t(row) >= m_bands.size())
        return;
    const int id = m_bands[size_t(row)].id;
    if (!m_fresh.count(id) &&
        prompter().ask(MessageKind::Warning, editWarning(), Buttons::YesCancel, windowTitle()) != Answer::Yes)
        return;
    const QDate date = selectedDate();
    try {
        m_repo.remove(id);
    } catch (const Error& e) {
        showError(e);
        return;
    }
    readDates(date);
}

void TaxBandsWindow::startRenewal()
{
    m_dateBeforeRenewal = selectedDate();
    m_renewing = true;
    m_date->clear();
    updateControls();
    m_date->setFocus();
}

void TaxBandsWindow::renewOrSave()
{
    if (!m_renewing)
        startRenewal();
    else
        saveRenewal();
}

bool TaxBandsWindow::saveRenewal()
{
    const auto date = DateBox::parse(m_date->text());
    if (!date) {
        prompter().error(QStringLiteral("Type the Effective Date of the new Tax Bands (dd/mm/yyyy) !"));
        m_date->setFocus();
        return false;
    }
    try {
        if (m_repo.exists(m_type, *date)) {
            prompter().error(QStringLiteral("Tax Rates Effective from ") + Format::date(*date) +
                             QStringLiteral(" are already defined."));
            m_date->setFocus();
            return false;
        }
        TaxBand first;
        first.bandType = m_type;
        first.eDate = *date;
        m_fresh.insert(m_repo.add(first));
    } catch (const InvalidRate& e) {
        showError(e);  // a date out of range: the typing stays
        m_date->setFocus();
        return false;
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    m_renewing = false;
    readDates(*date);  // the new set, ready for its bands
    return true;
}

void TaxBandsWindow::cancelRenewal()
{
    if (!m_renewing)
        return;
    m_renewing = false;
    if (m_dates.isEmpty()) {
        QDialog::reject();
        return;
    }
    readDates(m_dateBeforeRenewal);
}

void TaxBandsWindow::reject()
{
    if (m_renewing) {
        if (prompter().ask(MessageKind::Confirmation, QStringLiteral("Save Changes ?"), Buttons::YesNo,
                           windowTitle()) == Answer::Yes) {
            if (!saveRenewal())
                return;  // stays open on the date that could not be saved
        } else {
            m_renewing = false;
        }
    }
    QDialog::reject();
}

void TaxBandsWindow::loadDefaults()
{
    if (m_renewing) {
        m_renewing = false;  // the unsaved set is dropped; the file brings its own
        readDates(m_dateBeforeRenewal);
    }
    QString path;
    const auto defaults = readWindowDefaults(
        taxDefaultsFileName(m_type), errorLoading({}),
        [this](const QString& text) { return parseTaxDefaults(text, m_type); }, defaultsYear(), &path);
    if (!defaults)
        return;
    const QDate date = defaults->eDate;
    m_date->setText(Format::date(date));
    try {
        if (m_repo.exists(m_type, date) &&
            prompter().ask(MessageKind::Confirmation, taxOverwriteQuestion(date), Buttons::YesNo, windowTitle()) !=
                Answer::Yes) {
            m_date->setText(Format::date(selectedDate()));
            prompter().information(QString::fromLatin1(kAbortedByUser));
            return;
        }
        db::Transaction t(m_db);
        m_repo.replaceSet(m_type, date, defaults->bands);
        recordLoadedOrigin(m_db, path, RateKind::Tax, m_type, date);
        t.commit();
    } catch (const Error& e) {
        readDates(selectedDate());
        prompter().error(errorLoading(e.message()));
        return;
    }
    readDates(date);
    prompter().information(QString::fromLatin1(kDefaultsLoaded));
}

void TaxBandsWindow::carryForward()
{
    if (m_renewing) {
        m_renewing = false;
        readDates(m_dateBeforeRenewal);
    }
    const int year = defaultsYear() > 0 ? defaultsYear() : QDate::currentDate().year();
    if (askCarryForward(m_db, RateKind::Tax, QStringLiteral("tax bands"), year, windowTitle()))
        readDates(QDate(year, 1, 1));
}

}  // namespace lark::payroll
