#include "core/forms/DateBox.h"

#include "core/Format.h"
#include "core/Prompter.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFormLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>

namespace lark {

DateBox::DateBox(const QString& name, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(name);
    setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
    setMaxLength(10);
    QAction* cal = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    cal->setObjectName(name + QStringLiteral("Calendar"));
    cal->setToolTip(QStringLiteral("Calendar"));
    connect(cal, &QAction::triggered, this, &DateBox::showCalendar);
    // Enter shows a good date as "dd/mm/yyyy" at once; a bad one waits for
    // the clerk to leave the box.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (const auto d = parse(text()); d && text() != Format::date(*d))
            setDate(*d);
    });
}

std::optional<QDate> DateBox::parse(const QString& text)
{
    static const QRegularExpression packed(QStringLiteral(R"(^\s*(\d{2})(\d{2})(\d{4})\s*$)"));
    if (const auto m = packed.match(text); m.hasMatch()) {
        const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    return Format::parseDate(text);
}

QDate DateBox::date() const { return parse(text()).value_or(QDate()); }

bool DateBox::isValidText() const { return text().trimmed().isEmpty() || parse(text()).has_value(); }

void DateBox::setDate(const QDate& d) { setText(d.isValid() ? Format::date(d) : QString()); }

void DateBox::pick(const QDate& d)
{
    if (isReadOnly() || !isEnabled())
        return;
    setDate(d);
    Q_EMIT textEdited(text());
    Q_EMIT picked();
    Q_EMIT editingFinished();
}

QString DateBox::caption() const
{
    QString c = m_caption;
    if (c.isEmpty() && parentWidget()) {
        for (const QLabel* label : parentWidget()->findChildren<QLabel*>())
            if (label->buddy() == this) {
                c = label->text();
                break;
            }
        // A form row's label that is not made the buddy.
        if (c.isEmpty())
            if (auto* form = qobject_cast<QFormLayout*>(parentWidget()->layout()))
                if (auto* label = qobject_cast<QLabel*>(form->labelForField(const_cast<DateBox*>(this))))
                    c = label->text();
    }
    c.remove(u'&');
    c = c.trimmed();
    while (c.endsWith(u':'))
        c.chop(1);
    return c.trimmed().isEmpty() ? QStringLiteral("Date") : c.trimmed();
}

QString DateBox::problemText() const
{
    const QString how = QStringLiteral("Type the date as dd/mm/yyyy or ddmmyyyy, or pick it from the calendar.");
    if (text().trimmed().isEmpty())
        return QStringLiteral("%1: a date is needed. %2").arg(caption(), how);
    return QStringLiteral("%1: \"%2\" is not a date. %3").arg(caption(), text().trimmed(), how);
}

bool DateBox::check()
{
    if (text().trimmed().isEmpty())
        return true;
    if (const auto d = parse(text())) {
        if (text() != Format::date(*d))
            setDate(*d);
        return true;
    }
    if (m_checking)
        return false;
    m_checking = true;
    prompter().error(problemText());
    m_checking = false;
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return false;
}

bool DateBox::checkFilled()
{
    if (!text().trimmed().isEmpty())
        return check();
    prompter().error(problemText());
    setFocus(Qt::OtherFocusReason);
    return false;
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Leaving for the calendar, a menu or another program is not leaving
    // the field; the check waits until the focus has moved on.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason || m_checking ||
        isReadOnly() || !isEnabled())
        return;
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !hasFocus())
            check();
    });
}

void DateBox::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    auto* cal = new QCalendarWidget(this);
    cal->setWindowFlags(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    cal->setObjectName(objectName() + QStringLiteral("Popup"));
    cal->setFirstDayOfWeek(Qt::Monday);
    if (date().isValid())
        cal->setSelectedDate(date());
    connect(cal, &QCalendarWidget::clicked, this, [this, cal](const QDate& d) {
        cal->close();
        pick(d);
    });
    connect(cal, &QCalendarWidget::activated, this, [this, cal](const QDate& d) {
        cal->close();
        pick(d);
    });
    cal->move(mapToGlobal(QPoint(0, height())));
    cal->show();
}

}  // namespace lark
