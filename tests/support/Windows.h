#pragma once
// Driving windows in a headless test: finding a named control, and acting on
// a top-level window once it shows (a modal dialog runs its own loop, so the
// test's work is queued before the call that opens it, or watched for while
// it is open).

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace lark::test {

// The control named `name` inside `w`; a test cannot go on without it.
template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no widget %s in %s", name, qPrintable(w->objectName()));
    return c;
}

template <class T>
T* child(QWidget& w, const char* name)
{
    return child<T>(&w, name);
}

inline void click(QWidget* w, const char* button) { child<QPushButton>(w, button)->click(); }

// Leaving a box as a user does (Tab or a click elsewhere): its
// editingFinished, whatever has the focus in a headless run.
inline void leaveBox(QWidget* w, const char* box) { Q_EMIT child<QLineEdit>(w, box)->editingFinished(); }

// Entering a box by Tab (focus that comes back after a message box is not an
// entry, and a headless run may give no focus at all).
inline void enterBox(QWidget* w, const char* box)
{
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(child<QWidget>(w, box), &in);
}

// The order Tab visits the controls of `names` in `window` (each that takes
// focus by Tab, once, in the window's focus chain); compare it with `names`
// written in the order of the window's layout.
inline QStringList tabOrder(QWidget* window, const QStringList& names)
{
    QStringList out;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && names.contains(w->objectName()) && !out.contains(w->objectName()))
            out << w->objectName();
    return out;
}

// Types into a grid cell as a user does: opens the editor (which may be
// refused), types, presses Enter. False when no editor opened.
inline bool typeInCell(QTableWidget* grid, int row, int column, const QString& text)
{
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    // Editors closed before may still wait for their deletion: take the open one.
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    if (!editor)
        return false;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

// Runs `work` on the top-level window named `name` once it shows; a window
// that never shows ends the wait after 30 s with every window closed, so a
// test fails rather than hangs.
inline void whenShown(const QString& name, std::function<void(QWidget*)> work, int waited = 0)
{
    QTimer::singleShot(20, qApp, [name, work, waited] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) {
                work(w);
                return;
            }
        if (waited > 30000) {
            qWarning("window %s never showed", qPrintable(name));
            for (QWidget* w : QApplication::topLevelWidgets())
                w->close();
            return;
        }
        whenShown(name, work, waited + 20);
    });
}

// Runs `open` (which shows a modal window and returns when it closes) and,
// meanwhile, `work` on the top-level window named `name` once it shows (and
// `ready` says it is ready for work). Returns whether it showed; a window
// left open by a failed check is closed so the test goes on. The watch ends
// with the call, so it never fires into a later step.
inline bool whileOpen(const char* name, const std::function<void()>& open, const std::function<void(QWidget*)>& work,
                      const std::function<bool(QWidget*)>& ready = {})
{
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && t->objectName() == QLatin1String(name))
                w = t;
        if (!w || (ready && !ready(w)))
            return;
        watch.stop();
        shown = true;
        work(w);
        if (w->isVisible())
            w->close();
    });
    watch.start(10);
    open();
    return shown;
}

}  // namespace lark::test
