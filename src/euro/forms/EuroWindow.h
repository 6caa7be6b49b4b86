#pragma once
// eurofix's window: the list of companies (hidden ones too), "Update" to
// convert the selected one to euro, "Cancel" to close, and a progress bar
// shown while the tables are converted.

#include "euro/EuroConversion.h"

#include <QDialog>

class QListWidget;
class QProgressBar;
class QPushButton;

namespace lark::euro {

class EuroCompanyChooser : public QDialog {
    Q_OBJECT
public:
    explicit EuroCompanyChooser(EuroConversion& conversion, QWidget* parent = nullptr);

    // Converts the selected company, as "Update" does.
    Outcome updateSelected();

private:
    void reload();
    void updateButtons();

    EuroConversion& m_conversion;
    QListWidget* m_list = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_cancel = nullptr;
    QProgressBar* m_progress = nullptr;
};

}  // namespace lark::euro
