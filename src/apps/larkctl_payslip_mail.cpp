// larkctl's payslips by e-mail, with the company's mail settings:
//
//   payslips mail --frq X --year Y --run R [--emp E] [--resend-failed | --again] --yes
//       The payslips of the run (or of one employee), each to its
//       employee's address, as the company's settings say (PDF or picture,
//       the password rule). Nothing is asked: --yes answers the questions
//       (a run that is not final, the count to send). Payslips the log says
//       went already are sent again only with --again; without it (and
//       without --resend-failed) the command refuses, naming how many went.
//       --resend-failed sends only those that have not gone yet.
//   payslips log --frq X --year Y --run R
//       The run's mail log as CSV: EmpNo,Address,SentAt,Status,MessageId,Reply.
//   payslips settings [--attach pdf|jpeg] [--protect none|id|kept]
//       Shows (and with options, changes) the company's payslip e-mail settings.
//   payslips password EMP
//       Keeps the employee's payslip password (--protect kept) in the user's
//       secret store; the password is read from standard input (never the
//       command line); an empty line forgets it.
//   payslips hours-kind [FIELD ot|sun|ph|none]
//       The kind of hours a pay field counts as on the payslip; without
//       arguments the kinds set.
//
// The mail server is larkset.ini [Mail] with the password of the secret
// store: a server that needs a password none is kept for is refused.
#include "CommandLine.h"
#include "core/Prompter.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "database/ExclusiveLock.h"
#include "database/SchemaManager.h"
#include "mail/SmtpMailSender.h"
#include "reports/payslip/PayslipCheck.h"
#include "reports/payslip/PayslipData.h"
#include "reports/payslip/PayslipMail.h"
#include "reports/payslip/PayslipMailLog.h"
#include "reports/payslip/PayslipSettings.h"

#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace lark::ctl {
namespace {

using namespace lark::reports::payslip;

// Messages go to standard error; every question is answered Yes (the
// command runs only with --yes); nothing else can be asked.
class AnsweringPrompter : public Prompter {
public:
    void message(MessageKind, const QString& text, const QString&) override { err(terminal(text)); }
    Answer ask(MessageKind, const QString&, Buttons buttons, const QString&) override
    {
        return buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> chooseFile(const QString&, const QString&, const QString&, bool) override { return {}; }
    std::optional<QString> chooseFolder(const QString&, const QString&) override { return {}; }
};

PayslipRequest runRequest(Options& w)
{
    PayslipRequest r;
    const auto frq = w.value("frq");
    if (!frq || !QStringList{"M", "F", "W", "K"}.contains(frq->toUpper()))
        throw Usage("give --frq M, F, W or K");
    r.frq = frq->toUpper();
    const auto year = w.number("year");
    const auto run = w.number("run");
    if (!year || !run)
        throw Usage("give --year and --run");
    r.year = *year;
    r.runNo = *run;
    r.leaveInDays = Settings().get(Keys::LeaveUnit).compare(QLatin1String("Days"), Qt::CaseInsensitive) == 0;
    return r;
}

int mail(Options& w, db::Database& db)
{
    PayslipRequest request = runRequest(w);
    PayslipOptions options;
    options.sendEmail = true;
    options.minLines = Settings().get(Keys::PayslipMinLines);
    if (const auto emp = w.number("emp")) {
        options.allEmployees = false;
        options.empFrom = options.empTo = *emp;
        request.empNo = *emp;
    }
    const bool resendFailed = w.flag("resend-failed");
    const bool again = w.flag("again");
    const bool yes = w.flag("yes");
    w.done();
    if (resendFailed && again)
        throw Usage("give --resend-failed or --again, not both");
    if (!yes)
        throw Refused(QStringLiteral("mailing payslips needs --yes"));

    const Settings settings;
    const SecretStore secrets;
    const mail::SmtpServer server = mail::SmtpServer::fromSettings(settings, secrets);
    if (const QString problem = server.problem(); !problem.isEmpty())
        throw Refused(problem);
    if (server.needsPassword())
        throw Refused(QStringLiteral("No password of %1 on the mail server %2 is kept in the secret store %3.")
                          .arg(server.user, server.describe(), secrets.path()));
    mail::SmtpMailSender sender(server);

    PayslipRun run = loadRunForMail(db, request, options);
    if (!run.leaveProblem.isEmpty())
        complain(leaveLeftOutText(run.leaveProblem));
    const PayslipCurrency currency = PayslipCurrency::forState(run.eurState);
    const PayslipReport report(std::move(run), options, currency, 1.0);
    if (report.slips().empty()) {
        complain(QStringLiteral("There are no payslips to mail for this selection."));
        return 1;
    }
    for (const QString& line : missingItems(report.run()))
        err(QStringLiteral("Missing: ") + line);
    const PayslipPages pages = report.build();

    MailPlan plan;
    plan.settings = PayslipSettingsRepository(db).mailSettings();
    plan.passwords = passwordSource(plan.settings);
    plan.onlyUnsent = resendFailed;
    plan.alreadySent = again ? AlreadySent::Resend : AlreadySent::Refuse;
    AnsweringPrompter answers;
    const MailOutcome outcome = mailPayslips(db, report, pages, sender, answers, plan);
    if (!outcome.refusal.isEmpty() && outcome.sent == 0 && outcome.failures.empty()) {
        if (plan.alreadySent == AlreadySent::Refuse && outcome.alreadySent > 0)
            throw Refused(terminal(outcome.refusal) +
                          QStringLiteral("\n(--again sends them again; --resend-failed sends only those that have "
                                         "not gone)"));
        return 1;
    }
    out(QStringLiteral("Payslips mailed: %1; failed: %2").arg(outcome.sent).arg(outcome.failures.size()));
    for (const auto& [emp, why] : outcome.failures)
        out(QStringLiteral("Failed: %1: %2").arg(emp).arg(terminal(why).replace(u'\n', u' ')));
    return outcome.failures.empty() ? 0 : 1;
}

QString csvField(QString text)
{
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n')) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + text + u'"';
    }
    return text;
}

int log(Options& w, db::Database& db)
{
    const PayslipRequest r = runRequest(w);
    w.done();
    out(QStringLiteral("EmpNo,Address,SentAt,Status,MessageId,Reply"));
    for (const MailLogEntry& e : PayslipMailLog(db).entries(r.frq, r.year, r.runNo))
        out(QStringList{QString::number(e.empNo), csvField(e.address),
                        e.sentAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), mailStatusWord(e.status),
                        csvField(e.messageId), csvField(e.reply)}
                .join(u','));
    return 0;
}

int settingsCommand(Options& w, db::Database& db)
{
    const auto attach = w.value("attach");
    const auto protect = w.value("protect");
    w.done();
    PayslipSettingsRepository repo(db);
    PayslipMailSettings s = repo.mailSettings();
    if (attach || protect) {
        if (attach) {
            const auto a = attachmentFromWord(*attach);
            if (!a)
                throw Usage(QStringLiteral("--attach takes pdf or jpeg, not \"%1\"").arg(*attach));
            s.attachment = *a;
        }
        if (protect) {
            const auto r = ruleFromWord(*protect);
            if (!r)
                throw Usage(QStringLiteral("--protect takes none, id or kept, not \"%1\"").arg(*protect));
            s.rule = *r;
        }
        if (s.rule != PasswordRule::None && s.attachment == MailAttachment::Picture)
            throw Refused(QStringLiteral("a picture cannot be protected: protected payslips go as PDF"));
        s = repo.saveMailSettings(s);
    }
    out(QStringLiteral("Attach: %1").arg(attachmentWord(s.attachment)));
    out(QStringLiteral("Protect: %1 (%2)").arg(ruleWord(s.rule), ruleCaption(s.rule)));
    return 0;
}

// A line of standard input, not echoed when it is a terminal.
QString readSecretLine()
{
    termios old{};
    const bool tty = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        std::fprintf(stderr, "Payslip password: ");
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::fprintf(stderr, "\n");
    }
    QString text = QString::fromStdString(line);
    std::fill(line.begin(), line.end(), '\0');
    while (text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

int password(QStringList words, db::Database& db)
{
    if (words.size() != 1)
        throw Usage("payslips password EMP (the password on standard input)");
    bool ok = false;
    const int empNo = words.first().toInt(&ok);
    if (!ok || empNo <= 0)
        throw Usage(QStringLiteral("\"%1\" is not an employee number").arg(words.first()));
    PayslipSettingsRepository repo(db);
    PayslipMailSettings s = repo.mailSettings();
    if (s.secretsKey.isEmpty())
        s = repo.saveMailSettings(s);
    QString secret = readSecretLine();
    const bool forget = secret.isEmpty();
    QString error;
    const bool kept = keepEmployeePassword(s, empNo, secret, &error);
    secret.fill(u'\0');
    if (!kept)
        throw Refused(QStringLiteral("the password could not be kept: ") + error);
    out(forget ? QStringLiteral("Payslip password of employee %1 forgotten.").arg(empNo)
               : QStringLiteral("Payslip password of employee %1 kept.").arg(empNo));
    return 0;
}

int hoursKind(QStringList words, db::Database& db)
{
    PayslipSettingsRepository repo(db);
    if (words.isEmpty()) {
        out(QStringLiteral("FieldCode,Kind"));  // the kinds set; every other field counts by its category
        const HoursKinds kinds = repo.hoursKinds();
        for (const auto& [code, kind] : kinds.set())
            out(code + u',' + hoursKindWord(kind));
        return 0;
    }
    if (words.size() != 2)
        throw Usage("payslips hours-kind FIELD ot|sun|ph|none");
    const QString code = words[0].trimmed().toUpper();
    if (code.isEmpty() || code.size() > 5)
        throw Usage(QStringLiteral("\"%1\" is not a field code").arg(words[0]));
    const auto kind = hoursKindFromWord(words[1]);
    if (!kind)
        throw Usage(QStringLiteral("the kind is ot, sun, ph or none, not \"%1\"").arg(words[1]));
    repo.setHoursKind(code, *kind);
    out(QStringLiteral("%1 counts as %2").arg(code, hoursKindWord(*kind)));
    return 0;
}

}  // namespace

int payslipMailCommand(const QStringList& words, const db::ConnectionSpec& company)
{
    try {
        if (words.isEmpty())
            throw Usage("payslips mail|log|settings|password|hours-kind ...");
        const QString sub = words.first();
        auto db = db::openDatabase(company, db::DatabaseKind::Payroll);
        Options w(words.mid(1));
        if (sub == u"mail")
            return mail(w, *db);
        if (sub == u"log")
            return log(w, *db);
        if (sub == u"settings")
            return settingsCommand(w, *db);
        if (sub == u"password")
            return password(words.mid(1), *db);
        if (sub == u"hours-kind")
            return hoursKind(words.mid(1), *db);
        throw Usage(QStringLiteral("unknown: payslips %1 (mail, log, settings, password, hours-kind)").arg(sub));
    } catch (const Usage& u) {
        return usageFailed(u);
    } catch (const Refused& r) {
        complain(QString::fromStdString(r.what()));
        return 1;
    } catch (const db::LockBusy& e) {
        complain(e.message() + QStringLiteral(" The payslips have not been mailed."));
        return 1;
    }
}

}  // namespace lark::ctl
