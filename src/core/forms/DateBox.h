#pragma once
// The one date box of every window: "dd/mm/yyyy" or "ddmmyyyy" typed, or a
// day picked from the calendar beside it. Enter or leaving the box shows a
// typed "ddmmyyyy" as "dd/mm/yyyy"; leaving it with a text that is no date
// is refused with a message naming the field (the box's caption, else the
// text of the label it is the buddy of), and the focus goes back to it.

#include <QDate>
#include <QLineEdit>

#include <optional>

class QFocusEvent;

namespace lark {

class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(const QString& name, QWidget* parent = nullptr);

    // "dd/mm/yyyy" (one-digit day and month too, "/", "." or "-" between)
    // or "ddmmyyyy"; nullopt for anything else, or a day that does not exist.
    static std::optional<QDate> parse(const QString& text);

    // The date typed; null when the box is empty or holds no date.
    QDate date() const;
    // True when the box is empty or holds a real date.
    bool isValidText() const;
    void setDate(const QDate& d);
    // Writes the picked date as if typed (the calendar's choice).
    void pick(const QDate& d);

    // The field's name in messages; by default the text of the label whose
    // buddy the box is, without its "&" and ":".
    void setCaption(const QString& caption) { m_caption = caption; }
    QString caption() const;
    // The message for a text that is no date.
    QString problemText() const;

    // Checks the text as leaving the box does: a good date is written as
    // "dd/mm/yyyy"; a bad one is told to the user and the focus goes back
    // to the box. True when the box is empty or holds a date.
    bool check();
    // As check(), and an empty box is refused too.
    bool checkFilled();

Q_SIGNALS:
    void picked();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showCalendar();

    QString m_caption;
    bool m_checking = false;
};

}  // namespace lark
