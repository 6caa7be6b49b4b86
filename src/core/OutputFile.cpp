#include "core/OutputFile.h"

#include "core/IniFile.h"
#include "core/LiveFiles.h"
#include "core/SqliteProbe.h"
#include "core/ProgramFolder.h"
#include "core/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace lark::OutputFile {
namespace {

// Where `path` leads: absolute, symbolic links followed (a link at the end
// too, even one whose target does not exist yet, since writing through it
// creates the target), `..` resolved against the folders that exist. The
// part that does not exist yet is cleaned as written.
QString resolved(const QString& path)
{
    QString p = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 32 && QFileInfo(p).isSymLink(); ++hops)
        p = QFileInfo(p).symLinkTarget();
    QString head = p;
    QStringList tail;
    while (!QFileInfo::exists(head)) {
        const QFileInfo fi(head);
        const QString parent = fi.path();
        if (parent == head)
            break;
        tail.prepend(fi.fileName());
        head = parent;
    }
    const QString canonical = QFileInfo(head).canonicalFilePath();
    const QString base = canonical.isEmpty() ? head : canonical;
    return QDir::cleanPath(tail.isEmpty() ? base : base + u'/' + tail.join(u'/'));
}

bool inside(const QString& path, const QString& folder)
{
    return path == folder || path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// The database a companion file belongs to: "x.db-wal" -> "x.db".
QString databaseOfCompanion(const QString& path)
{
    for (const char* ending : {"-wal", "-shm", "-journal"}) {
        const QLatin1String e(ending);
        if (path.endsWith(e))
            return path.left(path.size() - e.size());
    }
    return {};
}

}  // namespace

bool isSqliteDatabase(const QString& path)
{
    return probeSqliteFile(path).kind == SqliteFileKind::Database;
}

namespace {

// A write-ahead log or a rollback journal of SQLite, by its first bytes: a
// hard link or a copy under another name is found as well.
bool isSqliteCompanion(const QString& path)
{
    const QByteArray head = LiveFiles::head(path, 8).value_or(QByteArray());
    return head.startsWith(QByteArray("\x37\x7f\x06\x82", 4)) || head.startsWith(QByteArray("\x37\x7f\x06\x83", 4)) ||
           head == QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
}

// The suite's own settings: the program folder's .ini files and the
// per-user configuration folder (data sources, secrets, remembered folders).
bool isSettingsFile(const QString& target)
{
    const QFileInfo fi(target);
    if (fi.suffix().compare(QLatin1String("ini"), Qt::CaseInsensitive) == 0 &&
        fi.absolutePath() == resolved(ProgramFolder::path()))
        return true;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return inside(target, resolved(config + QStringLiteral("/lark")));
}

// A folder that holds a company's database (its lark.db, or the registry's
// larkc.db), wherever a data source put it.
QString databaseFolderOf(const QString& target)
{
    const QDir folder = QFileInfo(target).absoluteDir();
    for (const char* name : {"lark.db", "larkc.db"})
        if (const QString db = folder.filePath(QLatin1String(name)); db != target && isSqliteDatabase(db))
            return db;
    return {};
}

}  // namespace

Verdict check(const QString& path)
{
    Verdict v;
    v.path = path;
    const QString target = resolved(path);
    const QString dbFolder = resolved(ProgramFolder::file(QStringLiteral("db")));
    const QFileInfo fi(target);
    if (fi.isDir()) {
        v.status = Status::Refused;
        v.reason = QStringLiteral("\"%1\" is a folder, not a file.").arg(path);
    } else if (inside(target, dbFolder)) {
        v.status = Status::Refused;
        v.reason = QStringLiteral("\"%1\" is in the folder of the companies' databases (%2): nothing else is written there.")
                       .arg(path, dbFolder);
    } else if (isSettingsFile(target)) {
        v.status = Status::Refused;
        v.reason = QStringLiteral("\"%1\" is a settings file of LARK: it is never overwritten.").arg(path);
    } else if (const QString db = databaseFolderOf(target); !db.isEmpty()) {
        v.status = Status::Refused;
        v.reason = QStringLiteral("\"%1\" is in the folder of the database %2: nothing else is written there.").arg(path, db);
    } else if (isSqliteDatabase(target)) {
        v.status = Status::Refused;
        v.reason = QStringLiteral("\"%1\" is a database: it is never overwritten.").arg(path);
    } else if (const QString db = databaseOfCompanion(target); !db.isEmpty() && isSqliteDatabase(db)) {
        v.status = Status::Refused;
        v.reason = QStringLiteral("\"%1\" belongs to the database \"%2\": it is never overwritten.").arg(path, db);
    } else if (isSqliteCompanion(target)) {
        v.status = Status::Refused;
        v.reason = QStringLiteral("\"%1\" is the log of a database: it is never overwritten.").arg(path);
    } else if (LiveFiles::heldHere(target)) {
        // The shared-memory file of a database open here, under another
        // name, has no mark of its own: it is known by being held.
        v.status = Status::Refused;
        v.reason = QStringLiteral("\"%1\" is open in this program: it is never overwritten.").arg(path);
    } else if (fi.exists() || fi.isSymLink()) {
        v.status = Status::Existing;
    }
    return v;
}

QString commandLineRefusal(const QString& path, bool force)
{
    const Verdict v = check(path);
    switch (v.status) {
    case Status::Free: return {};
    case Status::Existing:
        return force ? QString() : QStringLiteral("The file \"%1\" already exists; give --force to replace it.").arg(path);
    case Status::Refused: return v.reason;
    }
    return {};
}

QString replaceQuestion(const QString& path)
{
    return QStringLiteral("The file \"%1\" already exists.\rDo you want to replace it?").arg(path);
}

std::optional<QString> chooseForSaving(const QString& caption, const QString& startPath, const QString& filter,
                                       const QString& suffix)
{
    QString start = startPath;
    for (;;) {
        const auto chosen = prompter().chooseFile(caption, start, filter, true);
        if (!chosen || chosen->trimmed().isEmpty())
            return std::nullopt;
        QString path = *chosen;
        bool agreed = true;  // the save dialog asked about the name it returned
        if (!suffix.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
            path += u'.' + suffix;
            agreed = false;
        }
        const Verdict v = check(path);
        if (v.status == Status::Refused) {
            prompter().error(v.reason, caption);
            start = path;
            continue;
        }
        if (v.status == Status::Existing && !agreed && !prompter().confirm(replaceQuestion(path)))
            return std::nullopt;
        return path;
    }
}

namespace {

QString foldersFile()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/lark/folders.ini");
}

}  // namespace

QString saveFolder()
{
    const QString last = IniFile(foldersFile()).readString(QStringLiteral("Save"), QStringLiteral("Folder"));
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void rememberSaveFolder(const QString& savedFile)
{
    const QString folder = QFileInfo(savedFile).absolutePath();
    QDir().mkpath(QFileInfo(foldersFile()).absolutePath());
    IniFile ini(foldersFile());
    ini.writeString(QStringLiteral("Save"), QStringLiteral("Folder"), QDir::toNativeSeparators(folder));
    ini.save();  // a folder not remembered is no reason to fail the save
}

QString savedMessage(const QString& path)
{
    return QStringLiteral("The file was saved as ") + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

}  // namespace lark::OutputFile
