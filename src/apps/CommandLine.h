#pragma once
// What every larkctl command shares: its output, the "--name value" options
// and flags it takes, and the mistakes in how it was written (exit code 2).

#include "database/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace lark::ctl {

// A command written wrongly; reported as "larkctl: <what>" with exit code 2.
struct Usage : std::runtime_error {
    using std::runtime_error::runtime_error;
    explicit Usage(const QString& what) : std::runtime_error(what.toStdString()) {}
};
// Reports `u` on standard error and returns the exit code 2.
int usageFailed(const Usage& u);

// A command that was written rightly but may not go on (a file it would
// overwrite, ...); reported as "larkctl: <what>" with exit code 1.
struct Refused : std::runtime_error {
    explicit Refused(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// Throws Refused unless `path` may be written: a new file, or an existing
// one with `force` (--force). A database, a folder or a path in the
// program's db folder is refused even with `force`.
void checkOutputFile(const QString& path, bool force);

// Writes a template database to `path`: a new payroll database is built
// under PATH.new and filled by `fill`, folded into one file, and put in
// PATH's place by one rename once PATH and PATH.new have both passed
// checkOutputFile. A failure leaves PATH as it was.
void writeTemplateFile(const QString& path, bool force, const std::function<void(db::Database&)>& fill);

// A message's carriage returns as line breaks.
QString terminal(QString text);
// A line on standard output.
void out(const QString& text);
// A line on standard error, as it stands.
void err(const QString& text);
// A line on standard error, "larkctl: " first.
void complain(const QString& text);

// Takes "--name value" out of `words`; nullopt when absent. A missing value
// is a Usage error.
std::optional<QString> takeOption(QStringList& words, const QString& name);
// Takes "--name" out of `words`; true when it was there.
bool takeFlag(QStringList& words, const QString& name);
// Usage error "unexpected: --x" for an option nobody took.
void noOptionsLeft(const QStringList& words);

// The words of one command, taken option by option; done() refuses any left.
class Options {
public:
    explicit Options(QStringList words) : m_words(std::move(words)) {}

    std::optional<QString> value(const char* name) { return takeOption(m_words, QLatin1String(name)); }
    bool flag(const char* name) { return takeFlag(m_words, QLatin1String(name)); }
    // A whole number ("--N takes a whole number, not X").
    std::optional<int> number(const char* name);
    // A date dd/mm/yyyy ("--N takes a date dd/mm/yyyy, not X").
    std::optional<QDate> date(const char* name);
    // Usage error "unexpected: ..." when words are left.
    void done() const;

private:
    QStringList m_words;
};

}  // namespace lark::ctl
