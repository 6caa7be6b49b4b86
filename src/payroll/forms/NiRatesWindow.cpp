#include "payroll/forms/NiRatesWindow.h"

#include "core/Format.h"
#include "core/Prompter.h"
#include "core/forms/DateBox.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/RateChecks.h"
#include "payroll/forms/FormSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace lark::payroll {
namespace {

QString errorLoading(const QString& why) { return QStringLiteral("Error Loading Default N.I. Rates !\r\r") + why; }

// Index in kNiColumns of a column name.
int columnIndex(const char* name)
{
    for (size_t k = 0; k < kNiColumns.size(); ++k)
        if (qstrcmp(kNiColumns[k].column, name) == 0)
            return int(k);
    return -1;
}

}  // namespace

void NiRatesWindow::setDefaultsYear(int year) { m_year->setValue(qBound(0, year, kLastRateYear)); }

int NiRatesWindow::defaultsYear() const { return m_year->value(); }

QString NiRatesWindow::editWarning()
{
    return QStringLiteral("ATTENTION: This is a very dangerous procedure.\r\rIf you are not sure about this action, "
                          "press Cancel.\rYou are about to Edit NI Rates which might cause PROCESSED DATA to "
                          "change !\r\rAre You Sure ?");
}

NiRatesWindow::NiRatesWindow(db::Database& db, QWidget* parent, bool loadDefaultsAtOnce)
    : QDialog(parent), m_db(db), m_repo(db), m_loadAtOnce(loadDefaultsAtOnce)
{
    setObjectName(QStringLiteral("frmNiRates"));
    setWindowTitle(QStringLiteral("NI Rates"));

    auto makeEdit = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(96);
        return e;
    };
    auto* date = new DateBox(QStringLiteral("edtEDate"), this);
    date->setCaption(QStringLiteral("Effective From"));
    date->setFixedWidth(120);
    m_date = date;
    connect(m_date, &QLineEdit::textEdited, this, [this] { fieldEdited(0); });
    for (size_t k = 0; k < kNiColumns.size(); ++k) {
        m_amounts[k] = makeEdit(QStringLiteral("edt") + QString::fromLatin1(kNiColumns[k].column));
        m_amounts[k]->setValidator(new AmountValidator(m_amounts[k]));
        connect(m_amounts[k], &QLineEdit::textEdited, this, [this, k] { fieldEdited(int(k) + 1); });
    }
    QGridLayout* grid = buildRateGrid();

    m_first = namedButton(this, "navFirst", QStringLiteral("|<"));
    m_prior = namedButton(this, "navPrior", QStringLiteral("<"));
    m_next = namedButton(this, "navNext", QStringLiteral(">"));
    m_last = namedButton(this, "navLast", QStringLiteral(">|"));
    for (QPushButton* b : {m_first, m_prior, m_next, m_last})
        b->setFixedWidth(36);
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("lblPosition"));
    m_setStatus = new QLabel(this);
    m_setStatus->setObjectName(QStringLiteral("lblSetStatus"));
    m_carry = namedButton(this, "btnCarryForward", QStringLiteral("Carry Forward"));
    m_renew = namedButton(this, "btnRenew", QStringLiteral("Renew NI Rates"));
    m_cancelRenewal = namedButton(this, "btnCancelRenewal", QStringLiteral("Cancel Renewal"));
    m_loadDefaults = namedButton(this, "btnLoadDefaults", QStringLiteral("Load Defaults"));
    m_close = namedButton(this, "btnClose", QStringLiteral("Close"));

    auto* nav = new QHBoxLayout;
    for (QPushButton* b : {m_first, m_prior, m_next, m_last})
        nav->addWidget(b);
    nav->addSpacing(12);
    nav->addWidget(m_position);
    nav->addSpacing(12);
    nav->addWidget(m_setStatus, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_renew);
    buttons->addWidget(m_cancelRenewal);
    buttons->addWidget(m_loadDefaults);
    buttons->addWidget(m_carry);
    m_year = new QSpinBox(this);
    m_year->setObjectName(QStringLiteral("spnDefaultsYear"));
    m_year->setRange(0, kLastRateYear);
    m_year->setSpecialValueText(QStringLiteral("Installed"));
    m_year->setValue(0);
    buttons->addWidget(new QLabel(QStringLiteral("Defaults of"), this));
    buttons->addWidget(m_year);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nav);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_first, &QPushButton::clicked, this, &NiRatesWindow::moveFirst);
    connect(m_prior, &QPushButton::clicked, this, &NiRatesWindow::movePrior);
    connect(m_next, &QPushButton::clicked, this, &NiRatesWindow::moveNext);
    connect(m_last, &QPushButton::clicked, this, &NiRatesWindow::moveLast);
    connect(m_renew, &QPushButton::clicked, this, &NiRatesWindow::renewOrSave);
    connect(m_cancelRenewal, &QPushButton::clicked, this, &NiRatesWindow::cancelRenewal);
    connect(m_loadDefaults, &QPushButton::clicked, this, &NiRatesWindow::loadDefaults);
    connect(m_carry, &QPushButton::clicked, this, &NiRatesWindow::carryForward);
    connect(m_close, &QPushButton::clicked, this, &NiRatesWindow::reject);

    readRows({});
}

QGridLayout* NiRatesWindow::buildRateGrid()
{
    auto amount = [this](const char* column) { return m_amounts[size_t(columnIndex(column))]; };

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("Effective From"), this), row, 0);
    grid->addWidget(m_date, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Minimum Wage"), this), row, 0);
    grid->addWidget(amount("MinWage"), row, 1);
    grid->addWidget(new QLabel(QStringLiteral("Cieling Wage"), this), row, 2, Qt::AlignRight);
    grid->addWidget(amount("MaxWage"), row++, 3);
    grid->setRowMinimumHeight(row++, 8);
    const QStringList heads{QStringLiteral("Employee"), QStringLiteral("Employer"), QStringLiteral("Employee Max."),
                            QStringLiteral("Employer Max.")};
    for (int c = 0; c < heads.size(); ++c) {
        auto* h = new QLabel(heads.at(c), this);
        h->setAlignment(Qt::AlignCenter);
        grid->addWidget(h, row, c + 1);
    }
    ++row;
    const struct {
        const char* caption;
        std::array<const char*, 4> columns;
    } categories[] = {
        {"Category A", {"NIA", "NIAE", nullptr, nullptr}},   {"Category B", {"NIB", "NIBE", nullptr, nullptr}},
        {"Category C", {"NIC", "NICE", nullptr, nullptr}},   {"Category D", {"NID", "NIDE", nullptr, nullptr}},
        {"Category E", {"NIE", "NIEE", "NIEmax", "NIEEmax"}}, {"Category F", {"NIF", "NIFE", "NIFmax", "NIFEmax"}},
    };
    for (const auto& cat : categories) {
        grid->addWidget(new QLabel(QString::fromLatin1(cat.caption), this), row, 0);
        for (int c = 0; c < 4; ++c)
            if (cat.columns[size_t(c)])
                grid->addWidget(amount(cat.columns[size_t(c)]), row, c + 1);
        ++row;
    }
    // The C/D set of persons born up to 31/12/1961 (the rows above are the
    // set of persons born from 1962; a ceiling of 0 means one set for all),
    // and the employer's maternity fund.
    grid->setRowMinimumHeight(row++, 8);
    auto* older = new QLabel(QStringLiteral("Born up to 31/12/1961"), this);
    older->setObjectName(QStringLiteral("lblBorn1961"));
    grid->addWidget(older, row, 0);
    grid->addWidget(new QLabel(QStringLiteral("Cieling Wage"), this), row, 2, Qt::AlignRight);
    grid->addWidget(amount("MaxWage61"), row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Category C"), this), row, 0);
    grid->addWidget(amount("NIC61"), row, 1);
    grid->addWidget(amount("NICE61"), row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Category D"), this), row, 0);
    grid->addWidget(amount("NID61"), row, 1);
    grid->addWidget(amount("NIDE61"), row++, 2);
    grid->setRowMinimumHeight(row++, 8);
    grid->addWidget(new QLabel(QStringLiteral("Maternity Fund"), this), row, 0);
    grid->addWidget(amount("MatRate"), row, 2);
    grid->addWidget(new QLabel(QStringLiteral("of the employer's N.I."), this), row++, 3, 1, 2);
    grid->setColumnStretch(5, 1);
    return grid;
}

void NiRatesWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_loadAtOnce)
        QTimer::singleShot(0, this, &NiRatesWindow::loadDefaults);
}

void NiRatesWindow::readRows(const QDate& select)
{
    try {
        m_rows = m_repo.all();
    } catch (const Error& e) {
        showError(e);
        m_rows.clear();
    }
    int index = int(m_rows.size()) - 1;  // the latest row unless asked for another
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (select.isValid() && m_rows[size_t(i)].eDate == select) {
            index = i;
            break;
        }
    m_index = index;
    showRow();
}

bool NiRatesWindow::moveTo(int index)
{
    if (m_renewing || m_rows.empty())
        return false;
    if (!postEdits())
        return false;
    m_index = qBound(0, index, int(m_rows.size()) - 1);
    showRow();
    return true;
}

void NiRatesWindow::moveFirst() { moveTo(0); }
void NiRatesWindow::movePrior() { moveTo(m_index - 1); }
void NiRatesWindow::moveNext() { moveTo(m_index + 1); }
void NiRatesWindow::moveLast() { moveTo(int(m_rows.size()) - 1); }

void NiRatesWindow::showRow()
{
    m_filling = true;
    m_dirty.clear();
    m_editConfirmed = false;
    const bool have = !m_renewing && m_index >= 0 && size_t(m_index) < m_rows.size();
    const NiRate r = have ? m_rows[size_t(m_index)] : NiRate{};
    m_date->setText(have ? Format::date(r.eDate) : QString());
    for (size_t k = 0; k < kNiColumns.size(); ++k)
        m_amounts[k]->setText(have ? Format::amount(r.*kNiColumns[k].member, 2) : QString());
    QString origin;
    if (have) {
        try {
            origin = setStatusText(originText(RateSetRegistry(m_db).origin(RateKind::Ni, {}, r.eDate)));
        } catch (const Error& e) {
            origin = e.message();
        }
    }
    m_setStatus->setText(origin);
    m_filling = false;
    updateControls();
}

void NiRatesWindow::updateControls()
{
    const bool have = m_index >= 0 && size_t(m_index) < m_rows.size();
    const bool editable = m_renewing || have;
    m_date->setEnabled(editable);
    for (QLineEdit* e : m_amounts)
        e->setEnabled(editable);
    m_first->setEnabled(!m_renewing && m_index > 0);
    m_prior->setEnabled(!m_renewing && m_index > 0);
    m_next->setEnabled(!m_renewing && have && m_index < int(m_rows.size()) - 1);
    m_last->setEnabled(!m_renewing && have && m_index < int(m_rows.size()) - 1);
    m_renew->setText(m_renewing ? QStringLiteral("Save New NI Rates") : QStringLiteral("Renew NI Rates"));
    m_cancelRenewal->setEnabled(m_renewing);
    m_loadDefaults->setEnabled(!m_renewing);
    m_position->setText(m_renewing ? QStringLiteral("New row")
                        : have     ? QStringLiteral("Row %1 of %2").arg(m_index + 1).arg(m_rows.size())
                                   : QStringLiteral("No NI rates"));
}

void NiRatesWindow::fieldEdited(int field)
{
    if (m_filling)
        return;
    if (!m_renewing && !m_editConfirmed) {
        if (prompter().ask(MessageKind::Warning, editWarning(), Buttons::YesCancel, windowTitle()) != Answer::Yes) {
            showRow();  // the edit is refused: the stored values come back
            return;
        }
        m_editConfirmed = true;
    }
    m_dirty.insert(field);
}

std::optional<NiRate> NiRatesWindow::rowFromFields(const NiRate& base, bool allFields)
{
    NiRate r = base;
    if (allFields || m_dirty.count(0)) {
        const auto date = DateBox::parse(m_date->text());
        if (!date) {
            prompter().error(QStringLiteral("Type the Effective Date of the NI Rates (dd/mm/yyyy) !"));
            m_date->setFocus();
            return std::nullopt;
        }
        r.eDate = *date;
    }
    for (size_t k = 0; k < kNiColumns.size(); ++k) {
        if (!allFields && !m_dirty.count(int(k) + 1))
            continue;  // untouched: the stored value, with all its decimals
        const QString text = m_amounts[k]->text().trimmed();
        const auto v = text.isEmpty() ? std::optional<Money>(Money()) : Money::parse(text);
        if (!v) {
            prompter().error(QStringLiteral("\"%1\" is not an amount.").arg(text));
            m_amounts[k]->setFocus();
            return std::nullopt;
        }
        r.*kNiColumns[k].member = *v;
    }
    return r;
}

void NiRatesWindow::refused(const InvalidRate& e)
{
    // Nothing was stored; the fields keep what was typed and the one at
    // fault gets the focus.
    prompter().error(e.message());
    const QString column = e.problem().column;
    if (column == u"EDate") {
        m_date->setFocus();
        return;
    }
    for (size_t k = 0; k < kNiColumns.size(); ++k)
        if (column == QLatin1String(kNiColumns[k].column))
            m_amounts[k]->setFocus();
}

bool NiRatesWindow::postEdits()
{
    if (m_dirty.empty() || m_index < 0 || size_t(m_index) >= m_rows.size())
        return true;
    const auto r = rowFromFields(m_rows[size_t(m_index)], false);
    if (!r)
        return false;
    try {
        m_repo.update(*r);
    } catch (const InvalidRate& e) {
        refused(e);
        return false;
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    m_rows[size_t(m_index)] = *r;
    m_dirty.clear();
    m_editConfirmed = false;
    return true;
}

void NiRatesWindow::renewOrSave()
{
    if (m_renewing) {
        saveRenewal();
        return;
    }
    if (!postEdits())
        return;
    m_indexBeforeRenewal = m_index;
    m_renewing = true;
    showRow();
    m_date->setFocus();
}

bool NiRatesWindow::saveRenewal()
{
    const auto r = rowFromFields(NiRate{}, true);
    if (!r)
        return false;
    try {
        if (m_repo.exists(r->eDate)) {
            prompter().error(QStringLiteral("N.I. Rates Effective from ") + Format::date(r->eDate) +
                             QStringLiteral(" already defined."));
            m_date->setFocus();
            return false;
        }
        m_repo.add(*r);
    } catch (const InvalidRate& e) {
        refused(e);
        return false;
    } catch (const Error& e) {
        showError(e);
        return false;
    }
    m_renewing = false;
    readRows(r->eDate);
    return true;
}

void NiRatesWindow::cancelRenewal()
{
    if (!m_renewing)
        return;
    m_renewing = false;
    m_index = m_indexBeforeRenewal;
    showRow();
}

void NiRatesWindow::reject()
{
    if (m_renewing || !m_dirty.empty()) {
        if (prompter().ask(MessageKind::Confirmation, QStringLiteral("Save Changes ?"), Buttons::YesNo,
                           windowTitle()) == Answer::Yes) {
            if (m_renewing ? !saveRenewal() : !postEdits())
                return;  // stays open on what could not be saved
        }
        m_renewing = false;
        m_dirty.clear();
    }
    QDialog::reject();
}

void NiRatesWindow::loadDefaults()
{
    if (m_renewing)
        cancelRenewal();
    if (!postEdits())
        return;
    bool lira = false;
    try {
        lira = companyWorksInLira(m_db);
    } catch (const Error& e) {
        prompter().error(errorLoading(e.message()));
        return;
    }
    QString path;
    const auto defaults =
        readWindowDefaults(
            niDefaultsFileName(lira), errorLoading({}), [](const QString& text) { return parseNiDefaults(text); },
            defaultsYear(), &path);
    if (!defaults)
        return;
    const QDate date = defaults->eDate;
    try {
        if (m_repo.exists(date) &&
            prompter().ask(MessageKind::Confirmation, niOverwriteQuestion(date), Buttons::YesNo, windowTitle()) !=
                Answer::Yes) {
            prompter().information(QString::fromLatin1(kAbortedByUser));
            return;
        }
        db::Transaction t(m_db);
        m_repo.replaceDate(date, defaults->rows);
        recordLoadedOrigin(m_db, path, RateKind::Ni, {}, date);
        t.commit();
    } catch (const Error& e) {
        prompter().error(errorLoading(e.message()));
        readRows({});
        return;
    }
    readRows(date);
    prompter().information(QString::fromLatin1(kDefaultsLoaded));
}

void NiRatesWindow::carryForward()
{
    if (m_renewing)
        cancelRenewal();
    if (!postEdits())
        return;
    const int year = defaultsYear() > 0 ? defaultsYear() : QDate::currentDate().year();
    if (askCarryForward(m_db, RateKind::Ni, QStringLiteral("N.I. rates"), year, windowTitle()))
        readRows(QDate(year, 1, 1));
}

}  // namespace lark::payroll
