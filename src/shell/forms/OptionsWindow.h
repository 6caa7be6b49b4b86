#pragma once
// The system options window: the printer reports go to. It keeps
// [System] DefPrn ("Windows Default" means the system's default printer,
// which the suite never changes) and the hidden DisablePrintPreview.

#include "core/Settings.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;

namespace lark::shell {

class OptionsWindow : public QDialog {
    Q_OBJECT
public:
    // `printers` lists the installed printers; by default the system's.
    explicit OptionsWindow(Settings& settings, QWidget* parent = nullptr, std::optional<QStringList> printers = {});

    // Reloads the printer list and the saved choice (on every showing).
    void loadPrinterList();
    // Writes the choice back (on closing).
    void saveOptions();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    Settings& m_settings;
    std::optional<QStringList> m_printers;
    QComboBox* m_printer;
    QCheckBox* m_disablePreview;
};

}  // namespace lark::shell
