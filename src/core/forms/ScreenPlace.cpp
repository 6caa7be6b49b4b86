#include "core/forms/ScreenPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace lark {

void placeOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame the window manager adds is not known before the window is
    // shown: the title bar's usual height is kept free.
    constexpr int kTitleBar = 32;
    const QSize size = window->size();
    const int x = area.x() + std::max(0, (area.width() - size.width()) / 2);
    const int y = area.y() + std::max(0, (area.height() - size.height() - kTitleBar) / 2);
    window->move(x, y);
}

}  // namespace lark
