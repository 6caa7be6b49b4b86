/*
 * Shared helpers of larkctl: console output, reading options out of the argument words, and
 * writing a template database file. Options are taken out of a word list one at a time, so what is
 * left can be checked for strays at the end. writeTemplateFile() builds the database under a
 * ".new" name and renames it over the target only when the build succeeded and the target may
 * still be written.
 */
#include "CommandLine.h"

#include "core/Format.h"
#include "core/OutputFile.h"
#include "database/SchemaManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace lark::ctl {

int usageFailed(const Usage& u)
{
    std::fprintf(stderr, "larkctl: %s\n", u.what());
    // Exit status 2 marks a usage error.
    return 2;
}

void checkOutputFile(const QString& path, bool force)
{
    const QString why = OutputFile::commandLineRefusal(path, force);
    if (!why.isEmpty())
        throw Refused(why);
}

void writeTemplateFile(const QString& path, bool force, const std::function<void(db::Database&)>& fill)
{
    // The database is built under the temporary name so a failed build never leaves a half-written
    // file at path.
    const QString tmp = path + QStringLiteral(".new");
    checkOutputFile(path, force);
    checkOutputFile(tmp, force);
    // A leftover temporary file from earlier is removed first, so the new database is not created
    // on top of it.
    if (QFileInfo::exists(tmp) && !QFile::remove(tmp))
        throw Refused(QStringLiteral("\"%1\" cannot be removed.").arg(tmp));
    QDir().mkpath(QFileInfo(path).absolutePath());
    try {
        db::ConnectionSpec s;
        s.database = tmp;
        auto d = db::createDatabase(s, db::DatabaseKind::Payroll);
        fill(*d);
        // A template is a single file: fold the write-ahead log back in.
        d->exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    } catch (...) {
        // Removes the temporary file and every side file of the database that may have been made,
        // then lets the error go on to the caller.
        for (const char* end : {"", "-wal", "-shm", "-journal"})
            QFile::remove(tmp + QLatin1String(end));
        throw;
    }
    // What is at PATH now, not when the work began, decides.
    checkOutputFile(path, force);
    // The rename is the only step that touches path; if it fails the temporary file is removed and
    // the command is refused.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(tmp);
        throw Refused(QStringLiteral("Cannot write %1").arg(path));
    }
}

// Carriage returns become line feeds so text with them prints as separate lines on a terminal.
QString terminal(QString text) { return text.replace(u'\r', u'\n'); }
void out(const QString& text) { std::fprintf(stdout, "%s\n", qUtf8Printable(terminal(text))); }
void err(const QString& text) { std::fprintf(stderr, "%s\n", qUtf8Printable(terminal(text))); }
void complain(const QString& text) { err(QStringLiteral("larkctl: ") + text); }

std::optional<QString> takeOption(QStringList& words, const QString& name)
{
    const QString option = QStringLiteral("--") + name;
    // Only the first occurrence is taken; a word after it that begins with "--" is read as a
    // missing value, not as the value.
    const qsizetype i = words.indexOf(option);
    if (i < 0)
        return std::nullopt;
    if (i + 1 >= words.size() || words.at(i + 1).startsWith(u"--"))
        throw Usage(option + QStringLiteral(" needs a value"));
    const QString v = words.at(i + 1);
    // Both the option and its value are removed: from "--out a.db x" only "x" is left.
    words.remove(i, 2);
    return v;
}

// Every occurrence of the flag is removed, and it counts as given if there was at least one.
bool takeFlag(QStringList& words, const QString& name) { return words.removeAll(QStringLiteral("--") + name) > 0; }

void noOptionsLeft(const QStringList& words)
{
    for (const QString& w : words)
        if (w.startsWith(u"--"))
            throw Usage(QStringLiteral("unexpected: ") + w);
}

std::optional<int> Options::number(const char* name)
{
    const auto text = value(name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    // Text that does not convert to an int, such as "12x", is a usage error rather than being
    // ignored.
    const int n = text->toInt(&ok);
    if (!ok)
        throw Usage(QStringLiteral("--%1 takes a whole number, not %2").arg(QLatin1String(name), *text));
    return n;
}

std::optional<QDate> Options::date(const char* name)
{
    const auto text = value(name);
    if (!text)
        return std::nullopt;
    const auto d = Format::parseDate(*text);
    if (!d)
        throw Usage(QStringLiteral("--%1 takes a date dd/mm/yyyy, not %2").arg(QLatin1String(name), *text));
    return d;
}

void Options::done() const
{
    // Any words left over mean an option or argument nobody took, which is a usage error.
    if (!m_words.isEmpty())
        throw Usage(QStringLiteral("unexpected: ") + m_words.join(u' '));
}

}  // namespace lark::ctl
