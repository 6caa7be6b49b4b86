#include "payroll/forms/FormSupport.h"

#include "core/Format.h"
#include "core/forms/DateBox.h"
#include "payroll/Frequency.h"
#include "payroll/PayrollCalendar.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>

namespace lark::payroll {

QString amountText(Money m, int minPlaces)
{
    QString t = Format::amount(m, 4);
    const qsizetype point = t.indexOf(u'.');
    while (t.size() - point - 1 > minPlaces && t.endsWith(u'0'))
        t.chop(1);
    if (t.endsWith(u'.'))
        t.chop(1);
    return t;
}

void tidyDateCell(QTableWidgetItem* item)
{
    if (!item)
        return;
    const auto date = DateBox::parse(item->text());
    if (!date || Format::date(*date) == item->text())
        return;
    QSignalBlocker quiet(item->tableWidget());
    item->setText(Format::date(*date));
}

void fillYears(QComboBox* box, db::Database& db, int chosen)
{
    box->clear();
    for (int y : offeredYears(db))
        box->addItem(QString::number(y), y);
    box->setCurrentIndex(chosen ? box->findData(chosen) : -1);
}

void fillFrequencies(QComboBox* box)
{
    box->clear();
    for (Frequency f : kFrequencies)
        box->addItem(frequencyName(f), frequencyCode(f));
    box->setCurrentIndex(-1);
}

QValidator::State AmountValidator::validate(QString& input, int&) const
{
    const QString t = input.trimmed();
    if (t.isEmpty() || t == u"-" || t == u"+" || t == u"." || t == u"-.")
        return Intermediate;
    if (Money::parse(t))
        return Acceptable;
    // A number still being typed ("1,23" before "1,234").
    static const QRegularExpression partial(QStringLiteral(R"(^[+-]?[0-9,]*(\.[0-9]{0,4})?$)"));
    return partial.match(t).hasMatch() ? Intermediate : Invalid;
}

GuardedDelegate::GuardedDelegate(Gate mayEdit, ValidatorFor validatorFor, QObject* parent)
    : QStyledItemDelegate(parent), m_mayEdit(std::move(mayEdit)), m_validatorFor(std::move(validatorFor))
{
}

QWidget* GuardedDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    if (m_mayEdit && !m_mayEdit(index))
        return nullptr;
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && m_validatorFor)
        if (QValidator* v = m_validatorFor(index, line))
            line->setValidator(v);
    return editor;
}

QString setStatusText(const QString& origin) { return QStringLiteral("Set: ") + origin; }

bool askCarryForward(db::Database& db, RateKind kind, const QString& what, int year, const QString& caption)
{
    const QString question =
        QStringLiteral("Carry the latest %1 forward to %2, to be used as the %1 of %2 until the year's own are "
                       "loaded ?\r\rThe run screen, the payslip run list and the FS5 of %2 will say that they were "
                       "carried forward.")
            .arg(what)
            .arg(year);
    if (prompter().ask(MessageKind::Confirmation, question, Buttons::YesNo, caption) != Answer::Yes)
        return false;
    try {
        prompter().information(carryForward(db, kind, year));
        return true;
    } catch (const Error& e) {
        prompter().error(e.message());
        return false;
    }
}

}  // namespace lark::payroll
