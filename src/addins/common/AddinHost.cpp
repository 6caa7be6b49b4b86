#include "addins/common/AddinHost.h"

#include "core/IniFile.h"
#include "database/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>

namespace lark::addins {
namespace {

bool plainName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(name).hasMatch();
}

QString infoFile(const QString& programFolder, const QString& id) { return QDir(programFolder).filePath(id); }

}  // namespace

QString addinListFolder(const QString& programFolder)
{
    if (QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("addins"))) || !QCoreApplication::instance())
        return programFolder;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("addins"));
}

AddinList readAddinList(const QString& programFolder)
{
    AddinList out;
    const QString listPath = QDir(programFolder).filePath(QStringLiteral("addins"));
    if (!QFileInfo::exists(listPath))
        return out;
    const IniFile list(listPath);
    for (int n = 1;; ++n) {
        const QString id = list.readString(QString::number(n), QStringLiteral("id")).trimmed();
        if (id.isEmpty())
            break;
        if (!plainName(id)) {
            out.error = QStringLiteral("Add-in %1 of the add-ins list, \"%2\", is not a plain name (letters, digits, "
                                       "\"_\" and \"-\").")
                            .arg(n)
                            .arg(id);
            break;
        }
        const QString info = infoFile(programFolder, id);
        if (!QFileInfo(info).isFile())
            continue;
        const IniFile ini(info);
        const QString section = QStringLiteral("Info");
        out.entries.push_back({id, ini.readString(section, QStringLiteral("Group")).trimmed(),
                               ini.readString(section, QStringLiteral("Desc")),
                               ini.readString(section, QStringLiteral("File")).trimmed()});
    }
    return out;
}

std::optional<QString> addinLibraryName(const QString& programFolder, const QString& id)
{
    if (!plainName(id))
        return std::nullopt;
    const QString info = infoFile(programFolder, id);
    if (!QFileInfo(info).isFile())
        return std::nullopt;
    return IniFile(info).readString(QStringLiteral("Info"), QStringLiteral("File")).trimmed();
}

std::optional<QString> libraryPath(const QString& installFolder, const QString& file, QString* error)
{
    QString base = file.trimmed();
    for (const QString& suffix : {QStringLiteral(".so"), QStringLiteral(".dll")})
        if (base.endsWith(suffix, Qt::CaseInsensitive))
            base.chop(suffix.size());
    if (!plainName(base)) {
        if (error)
            *error = QStringLiteral("The add-in library \"%1\" is not a plain library name: add-ins are loaded only "
                                    "from the program's installation folder.")
                         .arg(file);
        return std::nullopt;
    }
    return QDir(installFolder).filePath(base + QStringLiteral(".so"));
}

AddinLoader::AddinLoader(QString installFolder) : m_folder(std::move(installFolder))
{
    if (m_folder.isEmpty())
        m_folder = QCoreApplication::applicationDirPath();
}

QString AddinLoader::call(const QString& file, AddinMode mode, const LarkAddinOwner& owner,
                          const QString& argument) const
{
    QString problem;
    const std::optional<QString> path = libraryPath(m_folder, file, &problem);
    if (!path)
        return problem;
    if (!QFileInfo(*path).isFile())
        return QStringLiteral("The add-in library %1 is not installed (looked for %2).")
            .arg(QFileInfo(*path).fileName(), *path);
    // Types an add-in puts in QVariants are registered by the host first, so
    // Qt's registry never points into a library that is unloaded.
    qRegisterMetaType<lark::Money>();
    QLibrary library(*path);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load())
        return QStringLiteral("The add-in library %1 cannot be loaded:\r%2").arg(*path, library.errorString());
    const QString name = QFileInfo(*path).fileName();
    auto version = reinterpret_cast<LarkAddinContractFn>(library.resolve(LARK_ADDIN_CONTRACT_SYMBOL));
    const char* entry = mode == AddinMode::Connection ? LARK_ADDIN_CALL_SYMBOL : LARK_ADDIN_CALL_DAO_SYMBOL;
    QFunctionPointer function = library.resolve(entry);
    if (!version)
        problem = QStringLiteral("The add-in %1 does not say which add-in contract it was built to (it has no %2).")
                      .arg(name, QLatin1String(LARK_ADDIN_CONTRACT_SYMBOL));
    else if (const int v = version(); v != LARK_ADDIN_CONTRACT)
        problem = QStringLiteral("The add-in %1 was built to add-in contract %2; this program needs contract %3.")
                      .arg(name)
                      .arg(v)
                      .arg(LARK_ADDIN_CONTRACT);
    else if (!function)
        problem = QStringLiteral("The add-in %1 has no entry point %2.").arg(name, QLatin1String(entry));
    else {
        const QByteArray text = argument.toUtf8();
        if (mode == AddinMode::Connection)
            reinterpret_cast<LarkCallAddinFn>(function)(&owner, text.constData());
        else
            reinterpret_cast<LarkCallAddinDaoFn>(function)(&owner, text.constData(), "");
    }
    if (!library.unload() && problem.isEmpty())
        problem = QStringLiteral("The add-in %1 could not be unloaded: %2").arg(name, library.errorString());
    return problem;
}

}  // namespace lark::addins
