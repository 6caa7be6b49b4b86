#pragma once
// The button rows at the foot of the suite's dialogs, written once: each
// button named for its object name (btnOK, btnCancel, btnPrint, btnClose),
// not taking Enter unless it is the row's default, right-aligned.

#include <QString>

#include <functional>
#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace lark {

// A button with its object name that does not take Enter of its own accord:
// Enter, even with the focus on it, presses the dialog's default button.
QPushButton* namedButton(QWidget* parent, const char* objectName, const QString& caption);

// "OK" (the default, btnOK) and "Cancel" (btnCancel): OK calls the dialog's
// accept(), Cancel reject().
QHBoxLayout* okCancelRow(QDialog* dialog);

// "Print" (the default, btnPrint) running `print`, and "Close" (btnClose)
// calling the dialog's reject(); Enter on the focused Close closes.
QHBoxLayout* printCloseRow(QDialog* dialog, std::function<void()> print);

// The row of a window whose buttons are its own (more of them, kept to be
// enabled later, slots of their own, or plain buttons that take Enter when
// they have the focus): `left` from the left edge, a stretch, then `right`
// against the right edge, each in the order given.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right);

}  // namespace lark
