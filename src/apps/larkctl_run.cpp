// larkctl's run commands (with --company CODE):
//   run process --frq X [--year Y --run R] [--emp E] [--yes]
//       processes the current run of the frequency (or the run named): every
//       employee, one transaction each; the run is marked processed only
//       when every employee is done. Questions (re-processing a processed
//       run, the currency check) are answered Yes by --yes; without it the
//       command refuses with the question and changes nothing. A run whose
//       year lacks a rate set it needs is refused, naming what is missing
//       (RateSets.h). After the pass: the sets carried forward to the year,
//       and a warning for each employee paid below the minimum wage.
//   run finalise --frq X [--year Y --run R] [--yes]
//       finalises the earliest processed run (which must be the one named)
//   run undo --frq X [--year Y --run R] [--yes]
//       reopens the latest final run (which must be the one named)
//   run show --frq X --year Y --run R [--emp E]
//       the run lines as CSV: EmpNo,FieldCode,Hrs,Rate,Amount
#include "CommandLine.h"
#include "core/Prompter.h"
#include "core/Settings.h"
#include "database/SchemaManager.h"
#include "payroll/RunSession.h"

#include <QStringList>

#include <cstdio>
#include <stdexcept>

namespace lark::ctl {
namespace {

using namespace lark::payroll;

struct Refusal : std::runtime_error {
    explicit Refusal(const QString& q) : std::runtime_error(q.toStdString()) {}
};

// Messages go to standard error; a question is answered Yes with --yes and
// refused otherwise: nobody is there to answer it.
class ConsolePrompter : public Prompter {
public:
    explicit ConsolePrompter(bool yes) : m_yes(yes) {}
    void message(MessageKind kind, const QString& text, const QString&) override
    {
        if (kind == MessageKind::Error)
            m_lastError = text;
        std::fprintf(stderr, "%s\n", qUtf8Printable(terminal(text)));
    }
    Answer ask(MessageKind, const QString& text, Buttons buttons, const QString&) override
    {
        if (!m_yes)
            throw Refusal(text);
        return buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }
    std::optional<QString> inputText(const QString& caption, const QString&, const QString&, bool) override
    {
        throw Refusal(caption);
    }
    std::optional<QString> chooseFile(const QString& caption, const QString&, const QString&, bool) override
    {
        throw Refusal(caption);
    }
    std::optional<QString> chooseFolder(const QString& caption, const QString&) override { throw Refusal(caption); }
    const QString& lastError() const { return m_lastError; }

private:
    bool m_yes;
    QString m_lastError;
};

int number(const std::optional<QString>& text, const char* what)
{
    bool ok = false;
    const int v = text ? text->toInt(&ok) : 0;
    if (!text || !ok)
        throw Usage(std::string("--") + what + " needs a number");
    return v;
}

int show(db::Database& db, Frequency f, QStringList& words)
{
    const int year = number(takeOption(words, QStringLiteral("year")), "year");
    const int runNo = number(takeOption(words, QStringLiteral("run")), "run");
    const auto emp = takeOption(words, QStringLiteral("emp"));
    if (!words.isEmpty())
        throw Usage("unexpected: " + words.join(u' ').toStdString());
    if (!PayrunRepository(db).find(f, year, runNo))
        throw db::DbError(QStringLiteral("Run not Found !"));
    db::Query q = db.query(QStringLiteral("select r.EmpNo, r.FieldCode, r.Hrs, r.Rate, r.Amount from tblRuns r "
                                          "left join tblFields f on f.FieldCode = r.FieldCode "
                                          "where r.RunYear = ? and r.RunNo = ? and r.Frq = ?%1 "
                                          "order by r.EmpNo, f.Fieldorder, r.TrId")
                               .arg(emp ? QStringLiteral(" and r.EmpNo = ?") : QString()));
    q.bind(year).bind(runNo).bind(frequencyCode(f));
    if (emp)
        q.bind(number(emp, "emp"));
    q.exec();
    std::printf("EmpNo,FieldCode,Hrs,Rate,Amount\n");
    while (q.next())
        std::printf("%d,%s,%s,%s,%s\n", q.integer(QStringLiteral("EmpNo")),
                    qUtf8Printable(q.text(QStringLiteral("FieldCode"))),
                    qUtf8Printable(QString::number(q.real(QStringLiteral("Hrs")), 'f', 2)),
                    qUtf8Printable(q.money(QStringLiteral("Rate")).toString(2)),
                    qUtf8Printable(q.money(QStringLiteral("Amount")).toString(2)));
    return 0;
}

int process(db::Database& db, Frequency f, QStringList& words)
{
    const auto year = takeOption(words, QStringLiteral("year"));
    const auto runNo = takeOption(words, QStringLiteral("run"));
    const auto emp = takeOption(words, QStringLiteral("emp"));
    if (!words.isEmpty())
        throw Usage("unexpected: " + words.join(u' ').toStdString());
    std::optional<PayrunRow> run;
    if (year || runNo) {
        run = PayrunRepository(db).find(f, number(year, "year"), number(runNo, "run"));
        if (!run)
            throw db::DbError(QStringLiteral("Run not Found !"));
        const QString why = PayrunRepository(db).outOfOrder(*run);
        if (!why.isEmpty())
            throw db::DbError(why);
    } else {
        run = RunSession::runToProcess(db, f);
        if (!run)
            return 1;
    }
    Settings settings;
    RunSession session(db, settings, RunMode::Process, *run);
    if (emp) {
        const int e = number(emp, "emp");
        if (!session.processEmployee(e))
            return 1;
        std::printf("Employee No. %d processed in %s run %d of %d\n", e, qUtf8Printable(frequencyName(f)), run->runNo,
                    run->year);
        return 0;
    }
    if (session.hasLines() && session.fullyProcessed())
        prompter().confirm(session.reprocessQuestion());  // --yes re-processes; larkctl never edits
    const QString currency = session.currencyQuestion();
    if (!currency.isEmpty())
        prompter().confirm(currency, MessageKind::Warning);
    if (!session.processAll())
        return 1;
    std::printf("%s run %d of %d processed: %d employees\n", qUtf8Printable(frequencyName(f)), run->runNo, run->year,
                int(session.employees().size()));
    for (const QString& note : session.rateNotes())
        std::printf("%s\n", qUtf8Printable(note));
    for (const QString& warning : session.wageWarnings())
        std::printf("Warning: %s\n", qUtf8Printable(warning));
    return 0;
}

}  // namespace

int runCommand(const QStringList& wordsIn, const db::ConnectionSpec& company)
{
    QStringList words = wordsIn;
    const bool yes = words.removeAll(QStringLiteral("--yes")) > 0;
    ConsolePrompter console(yes);
    ScopedPrompter use(console);
    try {
        if (words.isEmpty())
            throw Usage("run process|finalise|undo|show");
        const QString verb = words.takeFirst();
        const auto frq = takeOption(words, QStringLiteral("frq"));
        const auto f = frq ? frequencyFromCode(*frq) : std::nullopt;
        if (!f)
            throw Usage("--frq M, F, W or K");
        auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
        if (verb == u"show")
            return show(*db, *f, words);
        if (verb == u"process")
            return process(*db, *f, words);
        if (verb == u"finalise" || verb == u"undo") {
            // --year and --run name the run the command must find; another
            // run of the frequency is never taken in its place.
            const auto year = takeOption(words, QStringLiteral("year"));
            const auto runNo = takeOption(words, QStringLiteral("run"));
            if (!words.isEmpty())
                throw Usage("unexpected: " + words.join(u' ').toStdString());
            const bool finalise = verb == u"finalise";
            if (year || runNo) {
                const int y = number(year, "year");
                const int r = number(runNo, "run");
                PayrunRepository runs(*db);
                const auto due = finalise ? runs.runToFinalise(*f) : runs.runToUndo(*f);
                if (due && (due->year != y || due->runNo != r))
                    throw db::DbError(QStringLiteral("Payroll Run No.%1 / %2 cannot be %3: the run to %4 is Run No.%5 / %6.")
                                          .arg(r)
                                          .arg(y)
                                          .arg(finalise ? QStringLiteral("finalised") : QStringLiteral("undone"))
                                          .arg(finalise ? QStringLiteral("finalise") : QStringLiteral("undo"))
                                          .arg(due->runNo)
                                          .arg(due->year));
            }
            return (finalise ? finalisePayroll(*db, *f) : undoLastFinalRun(*db, *f)) ? 0 : 1;
        }
        throw Usage("unknown run command: " + verb.toStdString());
    } catch (const Refusal& r) {
        std::fprintf(stderr, "larkctl: this needs an answer (give --yes to answer Yes):\n%s\n",
                     qUtf8Printable(terminal(QString::fromStdString(r.what()))));
        return 1;
    } catch (const Usage& u) {
        return usageFailed(u);
    }
}

}  // namespace lark::ctl
