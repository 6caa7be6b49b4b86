#include "records/forms/EmployeePage.h"

#include "core/Format.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace lark::records {

namespace {

// Where each column of the master row lives in an EmployeeRecord.
template <class T>
T* field(EmployeeRecord& r, const std::map<QString, T EmployeeRecord::*>& fields, const QString& column)
{
    const auto it = fields.find(column);
    return it == fields.end() ? nullptr : &(r.*(it->second));
}

QString* textField(EmployeeRecord& r, const QString& column)
{
    static const std::map<QString, QString EmployeeRecord::*> fields = {
        {"IDno", &EmployeeRecord::idNo},         {"Name", &EmployeeRecord::name},
        {"Surname", &EmployeeRecord::surname},   {"address", &EmployeeRecord::address},
        {"street", &EmployeeRecord::street},     {"Locality", &EmployeeRecord::locality},
        {"Country", &EmployeeRecord::country},   {"PostCode", &EmployeeRecord::postCode},
        {"Tel", &EmployeeRecord::tel},           {"Mobile", &EmployeeRecord::mobile},
        {"Email", &EmployeeRecord::email},       {"HName", &EmployeeRecord::hName},
        {"MSurname", &EmployeeRecord::mSurname}, {"HID", &EmployeeRecord::hid},
        {"WorkBookNo", &EmployeeRecord::workBookNo}, {"NINo", &EmployeeRecord::niNo},
        {"EmpPos", &EmployeeRecord::empPos},     {"Bank", &EmployeeRecord::bank},
        {"BankAcName", &EmployeeRecord::bankAcName}, {"BankAcNo", &EmployeeRecord::bankAcNo},
        {"BIC", &EmployeeRecord::bic},
        {"BadgeNo", &EmployeeRecord::badgeNo}};
    return field(r, fields, column);
}

QDate* dateField(EmployeeRecord& r, const QString& column)
{
    static const std::map<QString, QDate EmployeeRecord::*> fields = {
        {"DOB", &EmployeeRecord::dob},         {"DOE", &EmployeeRecord::doe},
        {"DOT", &EmployeeRecord::dot},         {"ProbExp", &EmployeeRecord::probExp},
        {"ContractExp", &EmployeeRecord::contractExp}, {"PermitExp", &EmployeeRecord::permitExp}};
    return field(r, fields, column);
}

Money* moneyField(EmployeeRecord& r, const QString& column)
{
    static const std::map<QString, Money EmployeeRecord::*> fields = {
        {"ArrearsTaxAmt", &EmployeeRecord::arrearsTaxAmt}, {"NiRate", &EmployeeRecord::niRate},
        {"defComRate", &EmployeeRecord::defComRate},       {"defOTRate", &EmployeeRecord::defOTRate},
        {"FSSEXAMT", &EmployeeRecord::fssExAmt},           {"PrevEmol", &EmployeeRecord::prevEmol},
        {"PrevTax", &EmployeeRecord::prevTax}};
    return field(r, fields, column);
}

bool* tickField(EmployeeRecord& r, const QString& column)
{
    static const std::map<QString, bool EmployeeRecord::*> fields = {
        {"PayBon", &EmployeeRecord::payBon},         {"PayNI", &EmployeeRecord::payNI},
        {"PayTax", &EmployeeRecord::payTax},         {"PaySat", &EmployeeRecord::paySat},
        {"PaySun", &EmployeeRecord::paySun},         {"IsDirector", &EmployeeRecord::isDirector},
        {"EnforcePTT", &EmployeeRecord::enforcePTT}, {"EnforceNIC", &EmployeeRecord::enforceNIC},
        {"DONotPayLve", &EmployeeRecord::doNotPayLve}};
    return field(r, fields, column);
}

bool isBankColumn(const QString& column)
{
    return column == u"Bank" || column == u"BankAcName" || column == u"BankAcNo" || column == u"BIC";
}

bool isSalaryColumn(const QString& column) { return column == u"PrevEmol" || column == u"PrevTax"; }

}  // namespace

// ============================================================ EmployeeFields

QLineEdit* EmployeeFields::lineBox(const QString& column, int maxLength, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("edt") + column);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    QObject::connect(e, &QLineEdit::textEdited, &m_model, &EmployeeModel::markDirty);
    return e;
}

QLineEdit* EmployeeFields::text(const QString& column, int maxLength, QWidget* parent)
{
    return m_text[column] = lineBox(column, maxLength, parent);
}

QLineEdit* EmployeeFields::amount(const QString& column, QWidget* parent)
{
    QLineEdit* e = m_money[column] = lineBox(column, 20, parent);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setMaximumWidth(140);
    return e;
}

DateBox* EmployeeFields::date(const QString& column, QWidget* parent)
{
    auto* d = new DateBox(QStringLiteral("dte") + column, parent);
    d->setMinimumWidth(130);
    d->setMaximumWidth(150);
    QObject::connect(d, &QLineEdit::textEdited, &m_model, &EmployeeModel::markDirty);
    m_dates[column] = d;
    return d;
}

QCheckBox* EmployeeFields::tick(const QString& column, const QString& caption, QWidget* parent)
{
    auto* t = new QCheckBox(caption, parent);
    t->setObjectName(QStringLiteral("chk") + column);
    QObject::connect(t, &QCheckBox::clicked, &m_model, &EmployeeModel::markDirty);
    m_ticks[column] = t;
    return t;
}

bool EmployeeFields::withheld(const QString& column) const
{
    return isSalaryColumn(column) && m_model.rights().salaryRestricted;
}

void EmployeeFields::show(const EmployeeRecord& source)
{
    EmployeeRecord r = source;
    for (auto& [column, e] : m_text)
        if (QString* v = textField(r, column))
            e->setText(*v);
    for (auto& [column, d] : m_dates)
        if (QDate* v = dateField(r, column))
            d->setDate(*v);
    for (auto& [column, e] : m_money) {
        if (withheld(column))
            e->clear();
        else if (Money* v = moneyField(r, column))
            e->setText(money2(*v));
    }
    for (auto& [column, t] : m_ticks)
        if (bool* v = tickField(r, column))
            t->setChecked(*v);
}

bool EmployeeFields::read(EmployeeRecord& r, FieldProblem& problem) const
{
    for (const auto& [column, e] : m_text)
        if (QString* v = textField(r, column))
            *v = e->text().trimmed();
    for (const auto& [column, d] : m_dates) {
        if (!d->isValidText()) {
            problem = {d, QStringLiteral("'%1' is not a valid date.").arg(d->text())};
            return false;
        }
        if (QDate* v = dateField(r, column))
            *v = d->date();
    }
    for (const auto& [column, e] : m_money) {
        if (withheld(column))
            continue;
        const QString t = e->text().trimmed();
        const auto m = t.isEmpty() ? std::optional<Money>(Money()) : Money::parse(t);
        if (!m) {
            problem = {e, QStringLiteral("'%1' is not a valid amount.").arg(t)};
            return false;
        }
        if (Money* v = moneyField(r, column))
            *v = *m;
    }
    for (const auto& [column, t] : m_ticks)
        if (bool* v = tickField(r, column))
            *v = t->isChecked();
    return true;
}

void EmployeeFields::applyMode()
{
    const bool editable = !m_model.viewing();
    for (auto& [column, e] : m_text)
        setEditable(e, editable && !(isBankColumn(column) && m_model.rights().directCreditRestricted));
    for (auto& [column, e] : m_money)
        setEditable(e, editable && !withheld(column));
    for (auto& [column, d] : m_dates)
        setEditable(d, editable);
    for (auto& [column, t] : m_ticks)
        setEditable(t, editable);
}

// ============================================================== EmployeePage

EmployeePage::EmployeePage(EmployeeModel& model, const QString& objectName) : m_model(model), m_fields(model)
{
    setObjectName(objectName);
}

// ==================================================================== pieces

QGroupBox* groupBox(const QString& title, QWidget* parent) { return new QGroupBox(title, parent); }

QFormLayout* formOf(QGroupBox* g)
{
    auto* f = new QFormLayout(g);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    f->setVerticalSpacing(5);
    return f;
}

QComboBox* listBox(EmployeeModel& model, const QString& name, const QStringList& items, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    QObject::connect(c, &QComboBox::activated, &model, &EmployeeModel::markDirty);
    return c;
}

void setComboText(QComboBox* c, const QString& text)
{
    const int i = c->findText(text, Qt::MatchFixedString);
    c->setCurrentIndex(i >= 0 ? i : 0);
}

void setComboData(QComboBox* c, const std::optional<int>& id)
{
    const int i = id ? c->findData(*id) : -1;
    c->setCurrentIndex(i >= 0 ? i : 0);
}

std::optional<int> comboData(const QComboBox* c)
{
    const QVariant v = c->currentData();
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toInt();
}

QString money2(Money m) { return Format::amount(m, 2); }

void setBrowseGrid(QTableWidget* grid)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setAlternatingRowColors(true);
}

}  // namespace lark::records
