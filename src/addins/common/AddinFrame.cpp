#include "addins/common/AddinFrame.h"

#include "core/Prompter.h"
#include "database/DataSources.h"
#include "database/SchemaManager.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QStringList>

#include <memory>
#include <optional>

namespace lark::addins {

QString connectionTextFor(AddinPath path, const QString& passed)
{
    if (path == AddinPath::Connection)
        return passed;
    QString file = passed;
    file.remove(u'"');
    return db::ConnectionText::forFile(file);
}

QString withoutSecrets(QString text)
{
    static const QRegularExpression keyed(QStringLiteral(R"(\b(password|passwd|pwd|pass)(\s*[=:]\s*)('[^']*'|"[^"]*"|[^\s;'"]+))"),
                                          QRegularExpression::CaseInsensitiveOption);
    text.replace(keyed, QStringLiteral("\\1\\2***"));
    static const QRegularExpression url(QStringLiteral(R"(([a-z][a-z0-9+.-]*://[^\s:/@]+):[^\s@/]+@)"),
                                        QRegularExpression::CaseInsensitiveOption);
    text.replace(url, QStringLiteral("\\1:***@"));
    return text;
}

namespace {

void showFailure(const QString& what, const QString& connection)
{
    prompter().error(withoutSecrets(what + QStringLiteral("\r\r") + connection));
}

}  // namespace

void runAddin(const LarkAddinOwner* owner, AddinPath path, const char* passed, const AddinWork& work) noexcept
{
    try {
        std::optional<ScopedPrompter> messages;
        if (owner && owner->prompter)
            messages.emplace(*static_cast<Prompter*>(owner->prompter));
        const QString connection = connectionTextFor(path, QString::fromUtf8(passed ? passed : ""));
        const QStringList before = QSqlDatabase::connectionNames();
        try {
            const db::DataSourceRegistry sources;
            std::unique_ptr<db::Database> database =
                db::openDatabase(db::ConnectionText::resolve(connection, sources), db::DatabaseKind::Payroll);
            AddinCall call{*database, owner ? owner->window : nullptr, connection};
            work(call);
        } catch (const db::DbError& e) {
            showFailure(e.message(), connection);
        } catch (const std::exception& e) {
            showFailure(QString::fromLocal8Bit(e.what()), connection);
        } catch (...) {
            showFailure(QStringLiteral("The add-in stopped on an unexpected error."), connection);
        }
        // Whatever the work left open goes before the library can go.
        for (const QString& name : QSqlDatabase::connectionNames())
            if (!before.contains(name))
                QSqlDatabase::removeDatabase(name);
    } catch (...) {
        // Nothing leaves an entry point, not even a failure to report one.
    }
}

}  // namespace lark::addins
