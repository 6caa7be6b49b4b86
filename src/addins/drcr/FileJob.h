#pragma once
// The files of one bank job, written whole or not at all.
//
// Each file (or archive) is first written complete to a hidden temporary
// name in the destination folder (".<name>.lark-<random>"), flushed to the
// disk, and only when every one of the job is complete are they renamed over
// their real names, one after the other with nothing else in between (a
// rename within one folder replaces the old file in one step). Then older
// files the job retires (the detail and header files an archive now holds)
// are removed. A failure on the way (a full disk, a folder that cannot be
// written) removes the temporaries and leaves every file that was there
// before as it was; a writer killed on the way leaves at most its hidden
// temporaries, never a part-written bank file under a real name.
//
// Before anything is written the paths are checked as every output of the
// suite is (OutputFile): nothing is written in the program's db folder (a
// company's folder among it) or over a database, and a file that exists is
// replaced only when the caller says so (larkctl --force, or the window's
// question answered Yes).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace lark::drcr {

class FileJob {
public:
    explicit FileJob(QString folder);

    // A file of `bytes` named `name` in the folder.
    void addFile(const QString& name, QByteArray bytes);
    // A password-protected archive named `name` holding `entries` (name,
    // bytes), stored as the bank's software takes it (see CreditArchive.h).
    void addArchive(const QString& name, std::vector<std::pair<QString, QByteArray>> entries, QString password);
    // A file of an earlier job under `name` that goes once the new files are
    // in place.
    void retire(const QString& name);

    QString folder() const { return m_folder; }
    // The full paths the job writes, in order.
    QStringList paths() const;
    // The first reason the job may not write (a refused path; an existing
    // file when `replace` is false, with the question's or the command
    // line's wording chosen by the caller from existing()); empty when free.
    QString refusal() const;
    // The paths the job would replace or remove that exist now.
    QStringList existing() const;

    // Writes everything whole, as described above. False with the reason in
    // *error; the folder is then as it was.
    bool commit(QString* error);

private:
    struct Part {
        QString name;
        QByteArray bytes;
        bool archive = false;
        std::vector<std::pair<QString, QByteArray>> entries;
        QString password;
    };
    QString path(const QString& name) const;

    QString m_folder;
    std::vector<Part> m_parts;
    QStringList m_retired;
};

}  // namespace lark::drcr
