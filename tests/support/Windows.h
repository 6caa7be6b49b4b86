#pragma once
// Driving windows in a headless test: finding a named control, and acting on
// a top-level window once it shows (a modal dialog runs its own loop, so the
// test's work is queued before the call that opens it).

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace lark::test {

template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        qFatal("no widget named %s", name);
    return c;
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

}  // namespace lark::test
