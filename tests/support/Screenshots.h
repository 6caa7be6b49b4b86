#pragma once
// Where the tests leave the pictures and documents they make, for a person to
// look at: LARK_SCREENSHOTS, by default /tmp/lark-screens.

#include <QDir>
#include <QString>

namespace lark::test {

inline QString screenshotFolder()
{
    const QString dir = qEnvironmentVariable("LARK_SCREENSHOTS", QDir::tempPath() + QStringLiteral("/lark-screens"));
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

}  // namespace lark::test
