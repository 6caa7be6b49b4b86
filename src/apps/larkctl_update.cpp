// larkctl's update command:
//   update check [--url URL] [--forced]
//       fetches the update control file (the address of update.ini, or URL),
//       verifies its signature with the suite's built-in key, and when it
//       offers a newer version downloads and checks its files into update/
//       of the program folder. Prints each status line; exit 1 when the
//       file is missing, refused or a download fails.
#include "CommandLine.h"
#include "core/ProgramFolder.h"
#include "core/SecretStore.h"
#include "updates/UpdateCheck.h"

#include <QCoreApplication>

namespace lark::ctl {

int updateCommand(const QStringList& words)
{
    if (words.isEmpty() || words.first() != u"check")
        throw Usage("update command (check [--url URL] [--forced])");
    Options o(words.mid(1));
    const std::optional<QString> url = o.value("url");
    const bool forced = o.flag("forced");
    o.done();
    SecretStore secrets;
    const updates::UpdateSettings s =
        updates::UpdateSettings::load(ProgramFolder::file(QStringLiteral("update.ini")), secrets);
    updates::UpdateCheck::Options options;
    options.url = url ? updates::normaliseUrl(*url) : s.url;
    options.proxy = s.proxy;
    options.proxyUser = s.proxyUser;
    options.proxyPass = s.proxyPass;
    options.forced = forced;
    options.currentVersion = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral(LARK_VERSION)
                                                                            : QCoreApplication::applicationVersion();
    options.stagingFolder = ProgramFolder::file(QStringLiteral("update"));
    updates::UpdateCheck check(options);
    check.onStatus = [](const QString& text) { out(text); };
    const auto result = check.run();
    return result == updates::UpdateCheck::Result::UpToDate || result == updates::UpdateCheck::Result::Downloaded ? 0 : 1;
}

}  // namespace lark::ctl
