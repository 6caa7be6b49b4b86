#include "core/Prompter.h"

#include "core/Errors.h"

#include <cstdio>

namespace lark {
namespace {

class StderrPrompter : public Prompter {
public:
    void message(MessageKind, const QString& text, const QString&) override
    {
        std::fprintf(stderr, "%s\n", qUtf8Printable(QString(text).replace(u'\r', u'\n')));
    }
    Answer ask(MessageKind kind, const QString& text, Buttons buttons, const QString& caption) override
    {
        message(kind, text, caption);
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::No : Answer::Cancel;
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> chooseFile(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return {}; }
};

StderrPrompter g_default;
Prompter* g_current = &g_default;

}  // namespace

Prompter& prompter() { return *g_current; }

void showError(const std::exception& e, const QString& caption) { prompter().error(errorText(e), caption); }
void setPrompter(Prompter* p) { g_current = p ? p : &g_default; }

ScopedPrompter::ScopedPrompter(Prompter& p) : m_previous(g_current) { g_current = &p; }
ScopedPrompter::~ScopedPrompter() { g_current = m_previous; }

void ScriptedPrompter::message(MessageKind kind, const QString& text, const QString& caption)
{
    m_shown.push_back({kind, text, caption, false});
}

Answer ScriptedPrompter::ask(MessageKind kind, const QString& text, Buttons buttons, const QString& caption)
{
    m_shown.push_back({kind, text, caption, true, buttons});
    if (m_script.empty() || !std::holds_alternative<Answer>(m_script.front()))
        throw UnexpectedPrompt("no scripted answer for the question: " + text.toStdString());
    const Answer a = std::get<Answer>(m_script.front());
    m_script.pop_front();
    return a;
}

std::optional<QString> ScriptedPrompter::takeText(const QString& what)
{
    m_shown.push_back({MessageKind::Confirmation, what, QString(), true});
    if (m_script.empty() || !std::holds_alternative<std::optional<QString>>(m_script.front()))
        throw UnexpectedPrompt("no scripted text for: " + what.toStdString());
    auto t = std::get<std::optional<QString>>(m_script.front());
    m_script.pop_front();
    return t;
}

std::optional<QString> ScriptedPrompter::inputText(const QString& caption, const QString& prompt, const QString&, bool)
{
    return takeText(caption.isEmpty() ? prompt : caption);
}

std::optional<QString> ScriptedPrompter::chooseFile(const QString& caption, const QString&, const QString&, bool)
{
    return takeText(caption);
}

std::optional<QString> ScriptedPrompter::chooseFolder(const QString& caption, const QString&)
{
    return takeText(caption);
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        out << s.text;
    return out;
}

}  // namespace lark
