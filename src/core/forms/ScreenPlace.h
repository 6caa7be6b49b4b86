#pragma once
// Where a main window of a companion program opens: on the screen's free
// area (without task bars), centred, its top-left corner never above or
// left of that area, so that a window that fits the screen is seen whole.

class QWidget;

namespace lark {

void placeOnScreen(QWidget* window);

}  // namespace lark
