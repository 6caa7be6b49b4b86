#pragma once
// The update information window and the closing notice.

#include "core/Settings.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace lark::shell {

// Shows the lines of an update notes file; "Close" stays disabled, and the
// window will not close, until "I have read ..." is ticked.
class ReadMeWindow : public QDialog {
    Q_OBJECT
public:
    ReadMeWindow(const QStringList& lines, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    QCheckBox* m_read;
    QPushButton* m_close;
};

// Shows `file` (relative to the program folder) in ReadMeWindow when it
// exists. With `fresh`, the notes are new: [popup] active is set to 1 and
// the file is deleted once read. Returns false when there is no file.
bool showUpdateNotes(const QString& file, bool fresh, Settings& settings, QWidget* parent);

// The closing notice: "Close" keeps [popup] active = 0 when "Don't show this
// message anymore" is ticked, 1 otherwise.
class PopupNoteWindow : public QDialog {
    Q_OBJECT
public:
    PopupNoteWindow(Settings& settings, QWidget* parent = nullptr);

private:
    Settings& m_settings;
    QCheckBox* m_dontShow;
};

}  // namespace lark::shell
