#include "core/ProgramFolder.h"

#include <QDir>

namespace lark::ProgramFolder {
namespace {
QString& folder()
{
    static QString f;
    return f;
}
}  // namespace

void init(const QString& overridePath)
{
    QString p = overridePath;
    if (p.isEmpty())
        p = qEnvironmentVariable("LARK_HOME");
    if (p.isEmpty())
        p = QDir::currentPath();
    folder() = QDir(p).absolutePath();
}

QString path()
{
    if (folder().isEmpty())
        init();
    return folder();
}

QString file(const QString& relative)
{
    if (QDir::isAbsolutePath(relative))
        return QDir::cleanPath(relative);
    return QDir::cleanPath(path() + u'/' + relative);
}

}  // namespace lark::ProgramFolder
