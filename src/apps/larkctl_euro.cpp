// larkctl's euro command:
//   euro convert CODE --yes
//       makes the euro copy of the lira company CODE (its code or name), as
//       eurofix's "Update" does, answering its questions with Yes; without
//       --yes it refuses and says what it would do.
#include "CommandLine.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "database/Companies.h"
#include "database/DataSources.h"
#include "euro/EuroConversion.h"

namespace lark::ctl {

namespace {

// Prints every message (errors on standard error) and answers Yes: the
// clerk said --yes.
class YesPrompter : public Prompter {
public:
    void message(MessageKind kind, const QString& text, const QString&) override
    {
        if (kind == MessageKind::Error || kind == MessageKind::Warning)
            complain(terminal(text));
        else
            out(terminal(text));
    }
    Answer ask(MessageKind, const QString& text, Buttons buttons, const QString&) override
    {
        out(terminal(text));
        return buttons == Buttons::OkCancel || buttons == Buttons::Ok ? Answer::Ok : Answer::Yes;
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&, bool) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseFile(const QString&, const QString&, const QString&, bool) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return std::nullopt; }
};

}  // namespace

int euroCommand(const QStringList& words)
{
    if (words.isEmpty() || words.first() != u"convert")
        throw Usage("euro command (convert CODE --yes)");
    Options o(words.mid(1));
    const bool yes = o.flag("yes");
    QStringList rest = words.mid(1);
    rest.removeAll(QStringLiteral("--yes"));
    if (rest.size() != 1 || rest.first().startsWith(u"--"))
        throw Usage("euro convert needs the company's code: euro convert CODE --yes");
    const QString code = rest.first();

    Settings settings;
    auto registryDb = db::CompanyRegistry::openOrCreate(settings.registryDatabasePath());
    db::CompanyRegistry registry(*registryDb);
    std::optional<db::CompanyEntry> company = registry.findByCode(code);
    if (!company)
        company = registry.findByName(code);
    if (!company)
        throw Refused(QStringLiteral("There is no company %1.").arg(code));
    if (!yes)
        throw Refused(QStringLiteral("Convert company %1 to euro? The conversion makes a euro copy of it; "
                                     "run the command again with --yes.")
                          .arg(company->name));
    db::DataSourceRegistry sources;
    euro::EuroConversion conversion(*registryDb, sources);
    YesPrompter answers;
    ScopedPrompter guard(answers);
    const euro::Outcome outcome = conversion.convert(company->name);
    return outcome.result == euro::Outcome::Result::Completed ? 0 : 1;
}

}  // namespace lark::ctl
