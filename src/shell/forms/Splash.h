#pragma once
#include <QWidget>

namespace lark::shell {

// The window shown while the program loads.
class TfrmSPlash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSPlash(QWidget* parent = nullptr);
};

}  // namespace lark::shell
