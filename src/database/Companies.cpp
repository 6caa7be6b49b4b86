#include "database/Companies.h"

#include "core/LiveFiles.h"
#include "core/ProgramFolder.h"
#include "database/SchemaManager.h"
#include "database/Seeds.h"
#include "core/SqliteProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QStorageInfo>
#include <QThread>

#include <sys/file.h>

#include <cerrno>
#include <cstring>

namespace lark::db {
namespace {

CompanyEntry entryFrom(const Query& q)
{
    CompanyEntry e;
    e.name = q.text(QStringLiteral("CMPNAM"));
    e.dbPath = q.text(QStringLiteral("DBPATH"));
    e.dbPass = q.text(QStringLiteral("dbpass"));
    e.hidden = q.boolean(QStringLiteral("hideMe"));
    return e;
}

ConnectionSpec sqliteSpec(const QString& file)
{
    ConnectionSpec s;
    s.backend = Backend::SQLite;
    s.database = file;
    return s;
}

}  // namespace

std::unique_ptr<Database> CompanyRegistry::openOrCreate(const QString& path, bool* hidingAdded)
{
    if (hidingAdded)
        *hidingAdded = false;
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        createDatabase(sqliteSpec(path), DatabaseKind::Registry);
        return openDatabase(sqliteSpec(path), DatabaseKind::Registry);
    }
    // Whether the opening upgrade is about to add the hiding column: read
    // before it, on a connection of its own that writes nothing.
    // A file that cannot be read here is left to the opening below, which
    // says what is wrong with it.
    bool hidingMissing = false;
    if (hidingAdded) {
        try {
            auto before = Database::open(sqliteSpec(path));
            const bool hasTable = before->scalar(QStringLiteral("select count(*) from sqlite_master "
                                                                "where type = 'table' and name = 'tblConfig'"))
                                      .toInt() > 0;
            hidingMissing = hasTable && compareSchema(*before, DatabaseKind::Registry)
                                            .contains(QStringLiteral("missing column tblConfig.hideMe"));
        } catch (const DbError&) {
            hidingMissing = false;
        }
    }
    auto db = openDatabase(sqliteSpec(path), DatabaseKind::Registry);
    if (hidingAdded)
        *hidingAdded = hidingMissing;
    return db;
}

QList<CompanyEntry> CompanyRegistry::list(bool showAll) const
{
    Query q = m_db.query(QStringLiteral("select CMPNAM, DBPATH, dbpass, hideMe from tblConfig "
                                        "where (? or hideMe is null or not hideMe) order by CMPNAM"));
    q.bind(showAll).exec();
    QList<CompanyEntry> out;
    while (q.next())
        out << entryFrom(q);
    return out;
}

bool CompanyRegistry::isEmpty() const
{
    return m_db.scalar(QStringLiteral("select count(*) from tblConfig")).toInt() == 0;
}

std::optional<CompanyEntry> CompanyRegistry::findByName(const QString& name) const
{
    Query q = m_db.query(QStringLiteral("select CMPNAM, DBPATH, dbpass, hideMe from tblConfig where CMPNAM = ?"));
    q.bind(name).exec();
    if (!q.next())
        return std::nullopt;
    return entryFrom(q);
}

std::optional<CompanyEntry> CompanyRegistry::findByCode(const QString& code) const
{
    Query q = m_db.query(QStringLiteral("select CMPNAM, DBPATH, dbpass, hideMe from tblConfig where DBPATH = ?"));
    q.bind(code).exec();
    if (!q.next())
        return std::nullopt;
    return entryFrom(q);
}

void CompanyRegistry::add(const CompanyEntry& e)
{
    m_db.exec(QStringLiteral("insert into tblConfig (CMPNAM, DBPATH, dbpass, hideMe) values (?, ?, ?, ?)"),
              {e.name, e.dbPath, e.dbPass, e.hidden});
}

void CompanyRegistry::update(const QString& oldName, const CompanyEntry& e)
{
    m_db.exec(QStringLiteral("update tblConfig set CMPNAM = ?, DBPATH = ?, dbpass = ?, hideMe = ? where CMPNAM = ?"),
              {e.name, e.dbPath, e.dbPass, e.hidden, oldName});
}

void CompanyRegistry::setHidden(const QString& name, bool hidden)
{
    m_db.exec(QStringLiteral("update tblConfig set hideMe = ? where CMPNAM = ?"), {hidden, name});
}

QString templatePath()
{
    const QString local = ProgramFolder::file(QStringLiteral("dbi/lark.dbi"));
    if (QFileInfo::exists(local))
        return local;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/dbi/lark.dbi");
}

namespace {

QString cannotCreate(const QString& why) { return QStringLiteral("Cannot Create Database File.\r\r") + why; }

// Why nothing can be written in `folder`, as the end of a sentence, or empty
// when the file system gives no reason.
QString folderProblem(const QString& folder)
{
    const QStorageInfo volume(folder);
    if (volume.isValid() && volume.isReadOnly())
        return QStringLiteral(": the disk %1 is mounted read-only").arg(volume.rootPath());
    if (QFileInfo(folder).isDir() && !QFileInfo(folder).isWritable())
        return QStringLiteral(": it is read-only");
    if (volume.isValid() && volume.bytesAvailable() < (1 << 20))
        return QStringLiteral(": the disk is full");
    return {};
}

// Copies the template to `file`, which does not exist, in a folder that does;
// with no template installed, builds the same database there.
void copyTemplate(const QString& file)
{
    const QString tpl = templatePath();
    if (QFileInfo::exists(tpl)) {
        if (LiveFiles::heldHere(tpl))
            throw DbError(cannotCreate(QStringLiteral("The template %1 is open in this program.").arg(tpl)));
        // opens-file: the installed template, held by no connection of this process (checked above)
        if (!QFile::copy(tpl, file)) {
            QFile::remove(file);
            throw DbError(QStringLiteral("Cannot Create Database File.\r\rThe template %1 cannot be copied to %2%3.")
                              .arg(tpl, QFileInfo(file).absolutePath(), folderProblem(QFileInfo(file).absolutePath())));
        }
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        return;
    }
    try {
        createDatabase(sqliteSpec(file), DatabaseKind::Payroll);
    } catch (...) {
        QFile::remove(file);
        throw;
    }
}

const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

// A SQLite file with its write-ahead log, shared memory and journal.
void removeDatabaseFiles(const QString& file)
{
    QFile::remove(file);
    for (const char* end : kCompanions)
        QFile::remove(file + QLatin1String(end));
}

// A path as the user knows it: under the program folder, relative to it.
QString shown(const QString& path)
{
    const QString home = ProgramFolder::path();
    if (path.startsWith(home + u'/'))
        return path.mid(home.size() + 1);
    return path;
}

bool sameFile(const ConnectionSpec& location, const QString& file)
{
    if (location.backend != Backend::SQLite)
        return false;
    const QFileInfo a(location.database);
    const QFileInfo b(file);
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

// What a database that no registry row names holds.
struct Contents {
    QString problem;   // not a LARK payroll database: why
    bool empty = false;  // no tables at all
    qint64 employees = 0;
    qint64 runLines = 0;
    QStringList extraTables;

    // Nothing a user put there: the template's rows at most.
    bool onlyTemplate() const { return problem.isEmpty() && employees == 0 && runLines == 0 && extraTables.isEmpty(); }

    QString what() const
    {
        QStringList parts;
        if (employees)
            parts << QStringLiteral("%1 %2").arg(employees).arg(employees == 1 ? QStringLiteral("employee") : QStringLiteral("employees"));
        if (runLines)
            parts << QStringLiteral("%1 payroll run %2").arg(runLines).arg(runLines == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
        if (!extraTables.isEmpty())
            parts << QStringLiteral("the tables %1, which LARK does not make").arg(extraTables.join(QStringLiteral(", ")));
        return parts.join(QStringLiteral(" and "));
    }
};

// Reads what `db` holds, writing nothing.
Contents inspect(Database& db)
{
    Contents c;
    try {
        const Recognition r = recognise(db, DatabaseKind::Payroll);
        if (r.empty) {
            c.empty = true;
            return c;
        }
        c.employees = db.scalar(QStringLiteral("select count(*) from tblEmp")).toLongLong();
        c.runLines = db.scalar(QStringLiteral("select count(*) from tblRuns")).toLongLong();
        for (const QString& line : compareSchema(db, DatabaseKind::Payroll))
            if (line.startsWith(QLatin1String("extra table ")))
                c.extraTables << line.mid(12);
    } catch (const DbError& e) {
        c.problem = e.message();
    }
    return c;
}

// The temporary files of creations of `file` that were killed: no one else
// makes them, and the creation lock is held, so they are never in use.
void clearUnfinished(const QString& file, QStringList& cleared)
{
    const QFileInfo fi(file);
    const QDir folder = fi.absoluteDir();
    if (!folder.exists())
        return;
    const QStringList names =
        folder.entryList({fi.fileName() + QStringLiteral(".creating-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& n : names) {
        if (!QFile::remove(folder.filePath(n)))
            throw DbError(cannotCreate(QStringLiteral("%1 cannot be removed.").arg(shown(folder.filePath(n)))));
        cleared << shown(folder.filePath(n));
    }
}

// A database file at `file` with no registry row under `key`: removed when
// it holds nothing beyond the template; otherwise DbError says what it holds.
void clearLeftoverFile(const QString& file, const QString& key, const QString& registerHint, QStringList& cleared)
{
    const QFileInfo fi(file);
    const QString path = shown(file);
    const QString noRow = QStringLiteral("no company is registered under %1").arg(key);
    if (!fi.exists() && !fi.isSymLink()) {
        // A log or journal without its database: it belongs to a database
        // that was moved, and is not ours to remove.
        for (const char* end : {"-wal", "-journal"})
            if (QFileInfo::exists(file + QLatin1String(end)))
                throw DbError(cannotCreate(QStringLiteral("%1%2 is there without its database, and %3: move it away.")
                                               .arg(path, QLatin1String(end), noRow)));
        QFile::remove(file + QStringLiteral("-shm"));  // an index of a log, holds no data
        return;
    }
    if (fi.isDir() || fi.isSymLink())
        throw DbError(cannotCreate(QStringLiteral("%1 is there and is not a database file, and %2: move it away.").arg(path, noRow)));
    Contents c;
    if (fi.size() == 0) {
        c.empty = true;
    } else {
        // Asked of SQLite: a descriptor of our own would, closed, drop the
        // locks of any connection this process has on the file.
        if (probeSqliteFile(file).kind != SqliteFileKind::Database)
            throw DbError(cannotCreate(QStringLiteral("%1 is there and is not a database, and %2: move it away.").arg(path, noRow)));
        auto db = Database::open(sqliteSpec(file));
        c = inspect(*db);
    }
    if (!c.problem.isEmpty())
        throw DbError(cannotCreate(QStringLiteral("%1 is there and is not a LARK company payroll database, and %2: move it away.\r(%3)")
                                       .arg(path, noRow, c.problem)));
    if (!c.onlyTemplate())
        throw DbError(cannotCreate(QStringLiteral("%1 holds %2 but %3: register it with %4 or move it away (with its -wal and -shm files).")
                                       .arg(path, c.what(), noRow, registerHint)));
    removeDatabaseFiles(file);
    if (QFileInfo::exists(file))
        throw DbError(cannotCreate(QStringLiteral("%1 cannot be removed.").arg(path)));
    cleared << path + QStringLiteral(" (nothing but the template)");
}

QString clearedNote(const QString& key, const QStringList& cleared)
{
    if (cleared.isEmpty())
        return {};
    return QStringLiteral("Cleared what an unfinished creation of %1 left: %2.").arg(key, cleared.join(QStringLiteral(", ")));
}

void checkNotRegistered(CompanyRegistry& registry, const QString& name, const QString& key, const char* keyWord)
{
    if (registry.findByName(name))
        throw DbError(QStringLiteral("A company named %1 already exists.").arg(name));
    if (registry.findByCode(key))
        throw DbError(QStringLiteral("A company with the %1 %2 already exists.").arg(QLatin1String(keyWord), key));
}

QString checkedName(const QString& name)
{
    const QString why = checkCompanyName(name);
    if (!why.isEmpty())
        throw DbError(why);
    return name.trimmed();
}

// The payroll database as a SQLite file: built under a temporary name beside
// `file`, named `file` in the registry's transaction just before it commits.
// Every point a kill can stop it at leaves either a whole company, or no
// registry row and files that the next creation clears.
QString createFileCompany(Database& registryDb, DataSourceRegistry& sources, const QString& name, const QString& key,
                          const QString& file, bool writeSource)
{
    const QString registerHint = writeSource
        ? QStringLiteral("\"larkctl company register %1 NAME\"").arg(key)
        : QStringLiteral("\"larkctl company register %1 NAME --datasource %1\"").arg(key);
    if (writeSource) {
        if (const auto ds = sources.find(key); ds && !sameFile(ds->location, file))
            throw DbError(QStringLiteral("A data source named %1 already exists (it leads to %2), and no company is "
                                         "registered under %1: register it with \"larkctl company register %1 NAME "
                                         "--datasource %1\" or remove the data source.")
                              .arg(key, ds->location.describe()));
    }
    QStringList cleared;
    clearUnfinished(file, cleared);
    clearLeftoverFile(file, key, registerHint, cleared);

    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        throw DbError(cannotCreate(QStringLiteral("The folder %1 cannot be made.").arg(folder)));
    const QString temp = file + QStringLiteral(".creating-%1").arg(QCoreApplication::applicationPid());
    bool wroteSource = false;
    bool renamed = false;
    try {
        copyTemplate(temp);
        {
            auto db = openDatabase(sqliteSpec(temp), DatabaseKind::Payroll);
            db->exec(QStringLiteral("update tblCmp set CmpName = ?"), {name});
            // One file, nothing in a log, before it takes its name.
            db->exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
        }
        if (writeSource) {
            sources.write({key, sqliteSpec(file)});
            wroteSource = true;
        }
        Transaction tx(registryDb);
        CompanyRegistry(registryDb).add({name, key, QString(), false});
        if (!QFile::rename(temp, file))
            throw DbError(cannotCreate(QStringLiteral("%1 cannot take the name %2.").arg(shown(temp), shown(file))));
        renamed = true;
        tx.commit();
    } catch (...) {
        removeDatabaseFiles(temp);
        if (renamed)
            removeDatabaseFiles(file);
        if (wroteSource)
            sources.remove(key);
        throw;
    }
    return clearedNote(key, cleared);
}

// The payroll database in the PostgreSQL database of a data source: schema,
// template rows and name in one transaction, then the registry row. A kill
// between the two leaves a database with nothing but the template, which
// the next creation clears.
QString createServerCompany(Database& registryDb, const QString& name, const DataSource& ds)
{
    auto db = Database::open(ds.location);
    const QString where = QStringLiteral("The database %1 of the data source %2").arg(ds.location.describe(), ds.name);
    const QString noRow = QStringLiteral("no company is registered under %1").arg(ds.name);
    const Contents c = inspect(*db);
    QStringList cleared;
    if (!c.problem.isEmpty())
        throw DbError(cannotCreate(QStringLiteral("%1 holds tables but is not a LARK company payroll database, and %2: "
                                                  "empty it or name another database.\r(%3)")
                                       .arg(where, noRow, c.problem)));
    if (!c.empty) {
        if (!c.onlyTemplate())
            throw DbError(cannotCreate(QStringLiteral("%1 holds %2 but %3: register it with \"larkctl company register "
                                                      "%4 NAME --datasource %4\" or name another database.")
                                           .arg(where, c.what(), noRow, ds.name)));
        Transaction tx(*db);
        for (const QString& table : db->tables())
            db->exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\" CASCADE").arg(QString(table).replace(u'"', QStringLiteral("\"\""))));
        tx.commit();
        cleared << QStringLiteral("the tables of %1 (nothing but the template)").arg(ds.location.describe());
    }
    {
        Transaction tx(*db);
        createSchema(*db, DatabaseKind::Payroll);
        loadSeeds(*db);
        db->exec(QStringLiteral("update tblCmp set CmpName = ?"), {name});
        tx.commit();
    }
    CompanyRegistry(registryDb).add({name, ds.name, QString(), false});
    return clearedNote(ds.name, cleared);
}

}  // namespace

CreationLock::CreationLock()
{
    const QString folder = ProgramFolder::file(QStringLiteral("db"));
    if (!QDir().mkpath(folder))
        throw DbError(cannotCreate(QStringLiteral("The folder %1 cannot be made%2.").arg(folder, folderProblem(folder))));
    m_file.setFileName(folder + QStringLiteral("/.creating.lock"));
    // opens-file: the creation lock of the db folder (flock, not POSIX locks), never a database
    if (!m_file.open(QIODevice::ReadWrite))
        throw DbError(cannotCreate(QStringLiteral("Nothing can be written in the folder %1%2.").arg(folder, folderProblem(folder))));
    QDeadlineTimer deadline(60000);
    while (::flock(m_file.handle(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            throw DbError(cannotCreate(QStringLiteral("%1 cannot be locked: %2").arg(m_file.fileName(), QString::fromLocal8Bit(std::strerror(errno)))));
        if (deadline.hasExpired())
            throw DbError(QStringLiteral("Another company is being created or converted in %1; try again when it has finished.").arg(folder));
        QThread::msleep(50);
    }
}

CreationLock::~CreationLock() { ::flock(m_file.handle(), LOCK_UN); }

void createDatabaseFileFromTemplate(const QString& file)
{
    if (QFileInfo::exists(file))
        throw DbError(QStringLiteral("Cannot Create Database File."));
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw DbError(QStringLiteral("Cannot Create Database File.\r\rThe folder %1 cannot be made.")
                          .arg(QFileInfo(file).absolutePath()));
    copyTemplate(file);
}

QString checkCompanyName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("A company name cannot be empty.");
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar ch = name.at(i);
        const auto cat = ch.category();
        if (cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Separator_Line ||
            cat == QChar::Separator_Paragraph) {
            QString which;
            if (ch == u'\n' || ch == u'\r' || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
                which = QStringLiteral("a line break");
            else if (ch == u'\t')
                which = QStringLiteral("a tab");
            else
                which = QStringLiteral("a control character (U+%1)")
                            .arg(QString::number(ch.unicode(), 16).toUpper().rightJustified(4, u'0'));
            return QStringLiteral("A company name cannot hold %1 (found after \"%2\").").arg(which, name.left(i));
        }
    }
    if (trimmed.size() > 50)
        return QStringLiteral("A company name may be at most 50 characters long.");
    return {};
}

QString createCompany(Database& registryDb, DataSourceRegistry& sources, const NewCompany& c)
{
    const QString name = checkedName(c.name);
    CompanyRegistry registry(registryDb);
    if (c.dataSource.isEmpty()) {
        if (const QString why = checkCompanyCode(c.code); !why.isEmpty())
            throw DbError(why);
        CreationLock lock;
        checkNotRegistered(registry, name, c.code, "code");
        return createFileCompany(registryDb, sources, name, c.code,
                                 ProgramFolder::file(QStringLiteral("db/%1/lark.db").arg(c.code)), true);
    }
    const auto ds = sources.find(c.dataSource);
    if (!ds)
        throw DbError(QStringLiteral("There is no data source named %1.").arg(c.dataSource));
    CreationLock lock;
    checkNotRegistered(registry, name, ds->name, "data source");
    if (ds->location.backend == Backend::SQLite)
        return createFileCompany(registryDb, sources, name, ds->name, ds->location.database, false);
    return createServerCompany(registryDb, name, *ds);
}

void registerCompany(Database& registryDb, DataSourceRegistry& sources, const NewCompany& c)
{
    const QString name = checkedName(c.name);
    CompanyRegistry registry(registryDb);
    QString key;
    ConnectionSpec location;
    const bool writeSource = c.dataSource.isEmpty();
    if (writeSource) {
        if (const QString why = checkCompanyCode(c.code); !why.isEmpty())
            throw DbError(why);
        key = c.code;
        location = sqliteSpec(ProgramFolder::file(QStringLiteral("db/%1/lark.db").arg(c.code)));
    } else {
        const auto ds = sources.find(c.dataSource);
        if (!ds)
            throw DbError(QStringLiteral("There is no data source named %1.").arg(c.dataSource));
        key = ds->name;
        location = ds->location;
    }
    CreationLock lock;
    checkNotRegistered(registry, name, key, writeSource ? "code" : "data source");
    if (writeSource) {
        if (!QFileInfo::exists(location.database))
            throw DbError(QStringLiteral("There is no database %1 to register.").arg(shown(location.database)));
        if (const auto ds = sources.find(key); ds && !sameFile(ds->location, location.database))
            throw DbError(QStringLiteral("A data source named %1 already exists and leads to %2, not to %3.")
                              .arg(key, ds->location.describe(), shown(location.database)));
    }
    openDatabase(location, DatabaseKind::Payroll);  // a LARK payroll database, brought up to this layout
    const bool hadSource = sources.exists(key);
    if (writeSource)
        sources.write({key, location});
    try {
        registry.add({name, key, QString(), false});
    } catch (...) {
        if (writeSource && !hadSource)
            sources.remove(key);
        throw;
    }
}

}  // namespace lark::db
