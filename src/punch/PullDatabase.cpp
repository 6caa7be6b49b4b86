#include "punch/PullDatabase.h"

#include "database/SqliteBackup.h"

#include <QFileInfo>

namespace lark::punch {

bool sameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return ca == cb;
}

QString pullDatabase(const QString& source, const QString& target)
{
    if (sameFile(source, target))
        return kSameFiles;
    if (!QFileInfo(source).isFile())
        return QStringLiteral("%1 is not a file.").arg(source);
    return db::backupSqliteFile(source, target);
}

}  // namespace lark::punch
