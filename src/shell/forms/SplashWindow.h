#pragma once
#include <QWidget>

namespace lark::shell {

// The window shown while the program loads.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);
};

}  // namespace lark::shell
