#pragma once
// Every message and question the suite puts to its user goes through the
// current Prompter. Desktop programs install the message-box prompter
// (core/forms/MessageBoxPrompter.h); tests install ScriptedPrompter, which
// records each text and answers from a script; larkctl installs one that
// prints and never waits. Texts are kept as written ("\r" is a line break;
// the desktop prompter shows it as one).

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

namespace lark {

enum class MessageKind { Information, Warning, Error, Confirmation };
// YesNoDefaultNo: Yes and No with No as the default button, for questions
// where Enter must not do something that is hard to undo. YesNoCancel: a
// three-way question whose Cancel stops the whole command.
enum class Buttons { Ok, YesNo, YesCancel, OkCancel, RetryCancel, YesNoDefaultNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel, Retry };

class Prompter {
public:
    virtual ~Prompter() = default;

    virtual void message(MessageKind kind, const QString& text, const QString& caption) = 0;
    virtual Answer ask(MessageKind kind, const QString& text, Buttons buttons, const QString& caption) = 0;
    // nullopt when cancelled. `secret` hides what is typed.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& initial, bool secret) = 0;
    virtual std::optional<QString> chooseFile(const QString& caption, const QString& startFolder,
                                              const QString& filter, bool forSaving) = 0;
    virtual std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) = 0;

    // Conveniences over the above.
    void information(const QString& text, const QString& caption = {}) { message(MessageKind::Information, text, caption); }
    void warning(const QString& text, const QString& caption = {}) { message(MessageKind::Warning, text, caption); }
    void error(const QString& text, const QString& caption = {}) { message(MessageKind::Error, text, caption); }
    // Yes/No question; true for Yes.
    bool confirm(const QString& text, MessageKind kind = MessageKind::Confirmation, const QString& caption = {})
    {
        return ask(kind, text, Buttons::YesNo, caption) == Answer::Yes;
    }
    // The same with No as the default button.
    bool confirmDefaultNo(const QString& text, MessageKind kind = MessageKind::Warning, const QString& caption = {})
    {
        return ask(kind, text, Buttons::YesNoDefaultNo, caption) == Answer::Yes;
    }
};

// The prompter in use; a program installs its own at start. Until then a
// prompter that writes messages to standard error and answers every
// question with No / Cancel is in place.
Prompter& prompter();

// Tells the user of a failure, as an error message: the text of one of the
// suite's errors (Error::message()), or what() of any other exception.
void showError(const std::exception& e, const QString& caption = {});
void setPrompter(Prompter* p);  // nullptr restores the default

// Installs a prompter for the lifetime of the guard, then puts back the one before.
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter& p);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    Prompter* m_previous;
};

// For tests: records every message and question, and answers from a script
// given beforehand. A question with no scripted answer, or an answer of the
// wrong kind, throws UnexpectedPrompt so the test fails at the spot.
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        MessageKind kind;
        QString text;
        QString caption;
        bool question = false;
        Buttons buttons = Buttons::Ok;  // of a question
    };
    struct UnexpectedPrompt : std::logic_error {
        using std::logic_error::logic_error;
    };

    ScriptedPrompter& answer(Answer a) { m_script.emplace_back(a); return *this; }
    ScriptedPrompter& answerText(const QString& t) { m_script.emplace_back(std::optional<QString>(t)); return *this; }
    ScriptedPrompter& cancelText() { m_script.emplace_back(std::optional<QString>()); return *this; }

    void message(MessageKind kind, const QString& text, const QString& caption) override;
    Answer ask(MessageKind kind, const QString& text, Buttons buttons, const QString& caption) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& initial,
                                     bool secret) override;
    std::optional<QString> chooseFile(const QString& caption, const QString& startFolder, const QString& filter,
                                      bool forSaving) override;
    std::optional<QString> chooseFolder(const QString& caption, const QString& startFolder) override;

    const std::vector<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.empty() ? QString() : m_shown.back().text; }
    bool scriptUsedUp() const { return m_script.empty(); }
    void clear() { m_shown.clear(); m_script.clear(); }

private:
    using Reply = std::variant<Answer, std::optional<QString>>;
    std::optional<QString> takeText(const QString& what);

    std::vector<Shown> m_shown;
    std::deque<Reply> m_script;
};

}  // namespace lark
