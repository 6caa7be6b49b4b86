#pragma once
// The desktop prompter: message boxes, the text input dialog and the file and
// folder dialogs, parented to the active window.

#include "core/Prompter.h"

namespace lark {

class MessageBoxPrompter : public Prompter {
public:
    void message(MessageKind kind, const QString& text, const QString& caption) override;
    Answer ask(MessageKind kind, const QString& text, Buttons buttons, const QString& caption) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& initial,
                                     bool secret) override;
    std::optional<QString> chooseFile(const QString& caption, const QString& startFolder, const QString& filter,
                                      bool forSaving) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) override;
};

}  // namespace lark
