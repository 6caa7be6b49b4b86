// larkctl's payroll commands:
//   rates load FILE... [--yes]
//       loads default-rate files (tax bands, NI rates, bonus definitions;
//       the kind comes from each file's first line). Every file is checked
//       first (read only when it is a regular file of at most 1 MiB; every
//       line, and every rate within its range), then everything is loaded in
//       one transaction: one bad file loads nothing. A set of the same date
//       that already exists is replaced only with --yes; without it the
//       command refuses with the question and loads nothing.
//   rates status --year Y
//       each kind of rates and each tax computation, as CSV
//       (Kind,Computation,Date,Status): the set in force on 31 December of
//       the year, its date, and where it came from (official, secondary,
//       typed by the clerk, carried forward), "not of Y" when it is older.
//   rates carry --kind ni|tax|bonus --to-year Y --yes
//       carries the latest set of the kind forward to the year, recorded as
//       carried: what a run of the year is refused without, when the year's
//       own set is not published. Without --yes it refuses and changes
//       nothing.
//   year init YEAR --frq M,F,W,K [--first-monday dd/mm/yyyy]
//            [--week-start Sunday|Monday] [--k-start dd/mm/yyyy] [--yes]
//       creates the payroll calendar of the year for each frequency named.
//       Questions (re-setting a year, a lira company going into 2008 or
//       later) are answered Yes by --yes; without it the command refuses with
//       the question and writes nothing. A frequency whose re-setting is
//       refused (final runs, runs with lines) is reported and skipped, and the
//       command ends with status 1.
#include "CommandLine.h"
#include "core/Format.h"
#include "database/SchemaManager.h"
#include "payroll/DefaultRateFiles.h"
#include "payroll/RateSets.h"
#include "payroll/RateTables.h"
#include "payroll/YearInit.h"

#include <QDate>
#include <QStringList>

#include <stdexcept>
#include <variant>

namespace lark::ctl {
namespace {

using namespace lark::payroll;

// A question larkctl cannot put to anyone.
struct Refusal : std::runtime_error {
    explicit Refusal(const QString& question) : std::runtime_error(question.toStdString()), text(question) {}
    QString text;
};

QDate dateOption(QStringList& words, const QString& name)
{
    const auto text = takeOption(words, name);
    if (!text)
        return {};
    const auto d = Format::parseDate(*text);
    if (!d)
        throw Usage(("--" + name + " takes a date dd/mm/yyyy, not " + *text).toStdString());
    return *d;
}

// ------------------------------------------------------------ rates load

struct LoadItem {
    QString path;
    DefaultsFile content;
};

int ratesLoad(QStringList words, const db::ConnectionSpec& company)
{
    const bool yes = takeFlag(words, QStringLiteral("yes"));
    noOptionsLeft(words);
    if (words.isEmpty())
        throw Usage("rates load needs at least one FILE");

    // Every file is read and checked before the database is touched.
    std::vector<LoadItem> items;
    for (const QString& path : words)
        items.push_back({path, readDefaultsFile(path)});

    auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
    TaxBandRepository taxes(*db);
    NiRateRepository ni(*db);
    for (const LoadItem& item : items) {
        QString question;
        if (const auto* t = std::get_if<TaxDefaults>(&item.content); t && taxes.exists(t->bandType, t->eDate))
            question = taxOverwriteQuestion(t->eDate);
        if (const auto* n = std::get_if<NiDefaults>(&item.content); n && ni.exists(n->eDate))
            question = niOverwriteQuestion(n->eDate);
        if (!question.isEmpty() && !yes)
            throw Refusal(item.path + QStringLiteral(": ") + question);
    }

    db::Transaction t(*db);
    QStringList done;
    for (const LoadItem& item : items)
        done << loadDefaultsFile(*db, item.path, item.content);
    t.commit();
    for (const QString& line : done)
        out(line);
    out(QString::fromLatin1(kDefaultsLoaded));
    return 0;
}

// ------------------------------------------------------------ rates status, carry

int yearOption(QStringList& words, const QString& name)
{
    const auto text = takeOption(words, name);
    bool ok = false;
    const int year = text ? text->toInt(&ok) : 0;
    if (!ok || year < 1990 || year > 2100)
        throw Usage(("--" + name + " needs a year").toStdString());
    return year;
}

// A CSV field: quoted when it holds a comma or a quote.
QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"'))
        return text;
    return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

int ratesStatus(QStringList words, const db::ConnectionSpec& company)
{
    const int year = yearOption(words, QStringLiteral("year"));
    noOptionsLeft(words);
    if (!words.isEmpty())
        throw Usage("rates status takes --year Y only");
    auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
    out(QStringLiteral("Kind,Computation,Date,Status"));
    for (const RateStatusLine& l : rateStatus(*db, year))
        out(QStringList{rateKindName(l.kind), csvField(l.computation),
                        l.eDate.isValid() ? Format::date(l.eDate) : QString(), csvField(l.status)}
                .join(u','));
    return 0;
}

int ratesCarry(QStringList words, const db::ConnectionSpec& company)
{
    const bool yes = takeFlag(words, QStringLiteral("yes"));
    const auto kindText = takeOption(words, QStringLiteral("kind"));
    const int year = yearOption(words, QStringLiteral("to-year"));
    noOptionsLeft(words);
    if (!words.isEmpty())
        throw Usage("rates carry takes --kind ni|tax|bonus --to-year Y --yes");
    const auto kind = kindText ? rateKindFromName(*kindText) : std::nullopt;
    if (!kind)
        throw Usage("--kind is ni, tax or bonus");
    if (!yes)
        throw Refusal(QStringLiteral("Carry the latest %1 set forward to %2, to be used as the rates of %2 ?")
                          .arg(rateKindName(*kind))
                          .arg(year));
    auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
    out(carryForward(*db, *kind, year));
    return 0;
}

// ------------------------------------------------------------ year init

class CommandLineDialogue : public YearInitDialogue {
public:
    explicit CommandLineDialogue(bool yes) : m_yes(yes) {}
    bool confirm(const QString& question) override
    {
        if (!m_yes)
            throw Refusal(question);
        return true;
    }
    void error(const QString& text) override
    {
        err(text);
        failed = true;
    }
    void information(const QString& text) override { out(text); }
    bool failed = false;

private:
    bool m_yes;
};

int yearInit(QStringList words, const db::ConnectionSpec& company)
{
    const bool yes = takeFlag(words, QStringLiteral("yes"));
    const auto frq = takeOption(words, QStringLiteral("frq"));
    const QDate monday = dateOption(words, QStringLiteral("first-monday"));
    const auto weekStartText = takeOption(words, QStringLiteral("week-start"));
    const QDate kStart = dateOption(words, QStringLiteral("k-start"));
    noOptionsLeft(words);
    if (words.size() != 1)
        throw Usage("year init needs one YEAR");
    bool ok = false;
    YearInitRequest r;
    r.year = words.first().toInt(&ok);
    const int lastYear = QDate::currentDate().year() + 1;
    if (!ok || r.year < 2001 || r.year > lastYear)
        throw Usage(QStringLiteral("YEAR must be from 2001 to %1").arg(lastYear).toStdString());
    if (!frq)
        throw Usage("year init needs --frq M,F,W,K");
    for (const QString& code : frq->split(u',', Qt::SkipEmptyParts)) {
        const auto f = frequencyFromCode(code);
        if (!f)
            throw Usage(("unknown frequency " + code + " (M, F, W or K)").toStdString());
        r.monthly |= *f == Frequency::Monthly;
        r.fortnightly |= *f == Frequency::Fortnightly;
        r.weekly |= *f == Frequency::Weekly;
        r.fourWeekly |= *f == Frequency::FourWeekly;
    }
    WeekStart start = WeekStart::Sunday;
    if (weekStartText) {
        const auto w = weekStartFromName(*weekStartText);
        if (!w)
            throw Usage("--week-start is Sunday or Monday");
        start = *w;
    }
    if ((r.fortnightly || r.weekly) && !monday.isValid())
        throw Usage("fortnightly and weekly pay need --first-monday dd/mm/yyyy");
    if (r.fourWeekly && !kStart.isValid())
        throw Usage("4-weekly pay needs --k-start dd/mm/yyyy");
    r.dates.fortnightlyMonday = r.dates.weeklyMonday = monday;
    r.dates.fortnightlyStart = r.dates.weeklyStart = start;
    r.dates.fourWeeklyStart = kStart;

    auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
    CommandLineDialogue dialogue(yes);
    const YearInitOutcome outcome = YearInitialiser(*db).run(r, dialogue);
    return outcome.stopped || dialogue.failed ? 1 : 0;
}

template <typename F>
int guarded(F&& body)
{
    try {
        return body();
    } catch (const Refusal& r) {
        err(r.text);
        err(QStringLiteral("Refused: answer the question with --yes. Nothing was changed."));
        return 1;
    } catch (const Usage& u) {
        return usageFailed(u);
    }
}

}  // namespace

int ratesCommand(const QStringList& words, const db::ConnectionSpec& company)
{
    return guarded([&] {
        QStringList rest = words;
        const QString verb = rest.isEmpty() ? QString() : rest.takeFirst();
        if (verb == u"load")
            return ratesLoad(rest, company);
        if (verb == u"status")
            return ratesStatus(rest, company);
        if (verb == u"carry")
            return ratesCarry(rest, company);
        throw Usage("rates command: load FILE... | status --year Y | carry --kind ni|tax|bonus --to-year Y --yes");
    });
}

int yearCommand(const QStringList& words, const db::ConnectionSpec& company)
{
    return guarded([&] {
        QStringList rest = words;
        if (rest.isEmpty() || rest.takeFirst() != u"init")
            throw Usage("year command: init YEAR --frq M,F,W,K ...");
        return yearInit(rest, company);
    });
}

}  // namespace lark::ctl
