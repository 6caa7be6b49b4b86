#include "payroll/RunSession.h"

#include "payroll/EmploymentType.h"
#include "payroll/RateSets.h"
#include "payroll/WageFloor.h"
#include "core/Format.h"
#include "core/Prompter.h"

namespace lark::payroll {
namespace {

QString yesNo(bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); }

}  // namespace

RunSession::RunSession(db::Database& db, const Settings& settings, RunMode mode, const PayrunRow& run)
    : m_db(db),
      m_settings(settings),
      m_mode(mode),
      m_run(run),
      m_frequency(frequencyFromCode(run.frq).value_or(Frequency::Monthly)),
      m_engine(db, settings)
{
    m_ctx = m_engine.loadRun(m_frequency, run.year, run.runNo);
    reloadEmployees();
}

std::optional<PayrunRow> RunSession::runToProcess(db::Database& db, Frequency f)
{
    PayrunRepository runs(db);
    auto row = runs.runToProcess(f);
    if (!row)
        prompter().warning(QString::fromLatin1(kNoRunsToProcess));
    return row;
}

QString RunSession::runTitle() const
{
    return frequencyName(m_frequency) + QStringLiteral(" Payroll - ") +
           (m_mode == RunMode::View ? QStringLiteral("(Viewing)") : QStringLiteral("(Processing)"));
}

QString RunSession::runHeader() const
{
    return QStringLiteral("%1/%2 of %3 (%4 - %5)")
        .arg(m_ctx.year)
        .arg(m_ctx.runNo)
        .arg(m_ctx.runsInYear)
        .arg(Format::date(m_ctx.from), Format::date(m_ctx.to));
}

void RunSession::reloadEmployees()
{
    m_employees.clear();
    // Processing works on the employees of the run; viewing shows whoever
    // has lines in it.
    db::Query q = m_mode == RunMode::View
        ? m_db.query(QStringLiteral("select distinct r.EmpNo, e.Name, e.Surname from tblRuns r "
                                    "left join tblEmp e on e.EmpNo = r.EmpNo "
                                    "where r.RunYear = ? and r.RunNo = ? and r.Frq = ? order by r.EmpNo"))
        : m_db.query(QStringLiteral("select EmpNo, Name, Surname from tblEmp where %1 order by EmpNo")
                         .arg(QString::fromLatin1(kRunMembership)));
    if (m_mode == RunMode::View)
        q.bind(m_ctx.year).bind(m_ctx.runNo).bind(m_ctx.frq);
    else
        q.bind(m_ctx.to).bind(m_ctx.from).bind(m_ctx.frq);
    q.exec();
    while (q.next())
        m_employees.push_back({q.integer(QStringLiteral("EmpNo")), q.text(QStringLiteral("Name")),
                               q.text(QStringLiteral("Surname"))});
}

bool RunSession::ratesReady()
{
    try {
        const auto gaps =
            rateGaps(m_db, m_ctx.year, m_ctx.to, runRateNeeds(m_db, m_ctx.frq, m_ctx.from, m_ctx.to));
        if (gaps.empty())
            return true;
        prompter().error(rateGapRefusal(m_ctx.year, gaps));
    } catch (const db::DbError& e) {
        showError(e);
    }
    return false;
}

QStringList RunSession::rateNotes() { return carriedNotes(m_db, m_ctx.year); }

QStringList RunSession::wageWarnings()
{
    return minimumWageWarnings(m_db, m_ctx.year, m_ctx.frq, m_ctx.from, m_ctx.to);
}

QString RunSession::changeStamp()
{
    db::Query q = m_db.query(QStringLiteral("select count(*) as n, sum(Amount) as total from tblRuns "
                                            "where RunYear = ? and RunNo = ? and Frq = ?"));
    q.bind(m_ctx.year).bind(m_ctx.runNo).bind(m_ctx.frq).exec();
    QString stamp;
    if (q.next())
        stamp = QStringLiteral("%1/%2").arg(q.value(QStringLiteral("n")).toLongLong()).arg(q.value(QStringLiteral("total")).toLongLong());
    const std::optional<PayrunRow> run = PayrunRepository(m_db).findById(m_run.runId);
    if (!run)
        return stamp + QStringLiteral("/gone");
    return stamp + u'/' + (run->decoy ? u'P' : u'-') + (run->final ? u'F' : u'-');
}

bool RunSession::hasLines()
{
    return m_db.scalar(QStringLiteral("select count(*) from tblRuns where RunYear = ? and RunNo = ? and Frq = ?"),
                       {m_ctx.year, m_ctx.runNo, m_ctx.frq})
               .toInt() > 0;
}

bool RunSession::fullyProcessed()
{
    if (!m_run.decoy)
        return false;
    // Every employee of the run has his NET line.
    db::Query q = m_db.query(QStringLiteral(
        "select count(distinct EmpNo) from tblRuns where RunYear = ? and RunNo = ? and Frq = ? and FieldCode = 'NET'"));
    q.bind(m_ctx.year).bind(m_ctx.runNo).bind(m_ctx.frq).exec();
    return q.next() && q.value(0).toInt() >= int(m_employees.size());
}

QString RunSession::reprocessQuestion() const
{
    return QStringLiteral("Payroll Frequency %1 - Year %2 - Run No. %3 already processed but not Finalised.")
               .arg(m_ctx.frq)
               .arg(m_ctx.year)
               .arg(m_ctx.runNo) +
           QStringLiteral("\r\rDo you want to Re-Process ?\r\rClick YES if you wish to Re-Process all Employees.\r"
                          "Click NO if you are entering this option for Payroll Data Editing.");
}

QString RunSession::currencyQuestion() const
{
    if (m_ctx.lira && m_ctx.year > 2007)
        return QStringLiteral("This database is not in EURO Currency !\r\rThe Year 2008 should be processed in EURO "
                              "Currency ... Aborting !\r\rAre You Sure ?");
    if (!m_ctx.lira && m_ctx.year < 2008)
        return QStringLiteral("This database is in EURO Currency !\r\rThe Year %1 should be processed in Maltese Lira "
                              "Currency ... Aborting !\r\rAre You Sure ?")
            .arg(m_ctx.year);
    return {};
}

std::unique_ptr<db::ExclusiveLock> RunSession::lockRun()
{
    try {
        auto lock = lockFrequency(m_db, m_frequency);
        // The run as it is now: another clerk may have finalised it since
        // this screen was opened.
        const auto now = PayrunRepository(m_db).find(m_frequency, m_ctx.year, m_ctx.runNo);
        if (!now || now->final) {
            prompter().error(now ? QStringLiteral("Payroll Run No.%1 / %2 has been Finalised.").arg(now->runNo).arg(now->year)
                                 : QStringLiteral("Run not Found !"));
            return nullptr;
        }
        return lock;
    } catch (const db::DbError& e) {
        showError(e);
        return nullptr;
    }
}

bool RunSession::processAll(const std::function<bool(int, int)>& progress)
{
    if (m_mode == RunMode::View)
        return false;
    if (!ratesReady())
        return false;
    const auto lock = lockRun();
    if (!lock)
        return false;
    PassResult pass;
    try {
        pass = m_engine.processRun(m_ctx, progress, true);
    } catch (const db::DbError& e) {
        // The run's inputs could not be read: nothing was processed.
        prompter().error(QStringLiteral("Error Processing Payroll !\r\r") + e.message() +
                         QStringLiteral("\r\rThe run is not marked processed."));
        return false;
    }
    if (!pass.failures.empty()) {
        const auto& [emp, why] = pass.failures.front();
        // A reason that names the employee already is shown as it stands.
        const QString who = why.startsWith(QStringLiteral("Employee No. %1 ").arg(emp))
            ? why
            : QStringLiteral("Employee No. %1: %2").arg(emp).arg(why);
        prompter().error(QStringLiteral("Error Processing Employee !\r\r%1\r\r"
                                        "The run is not marked processed; the employees before him are done.")
                             .arg(who));
        return false;
    }
    if (pass.cancelled)
        return false;
    if (!PayrunRepository(m_db).markProcessed(m_frequency, m_ctx.year, m_ctx.runNo, BonCode::processed(pass.bonusCode))) {
        prompter().error(QStringLiteral("Run not Found !"));
        return false;
    }
    m_run.decoy = true;
    return true;
}

bool RunSession::markProcessedEditingOnly()
{
    const auto lock = lockRun();
    if (!lock)
        return false;
    if (!PayrunRepository(m_db).markProcessed(m_frequency, m_ctx.year, m_ctx.runNo, std::nullopt)) {
        prompter().error(QStringLiteral("Run not Found !"));
        return false;
    }
    m_run.decoy = true;
    return true;
}

bool RunSession::processEmployee(int empNo, bool retainOriginalParams)
{
    if (m_mode == RunMode::View)
        return true;
    if (!ratesReady())
        return false;
    const auto lock = lockRun();
    if (!lock)
        return false;
    return processLocked(empNo, retainOriginalParams);
}

bool RunSession::processLocked(int empNo, bool retainOriginalParams)
{
    RunContext ctx = m_ctx;
    ctx.retainOriginalParams = retainOriginalParams && m_ctx.retainOriginalParams;
    try {
        const EmployeeResult r = m_engine.processEmployee(ctx, empNo, true);
        for (const QString& n : r.notices)
            prompter().information(n);
        return true;
    } catch (const db::DbError& e) {
        prompter().error(QStringLiteral("Error Processing Employee !\r\r") + e.message());
        return false;
    }
}

std::vector<GridLine> RunSession::lines(int empNo)
{
    db::Query q = m_db.query(QStringLiteral(
        "select r.TrId, r.FieldCode, f.FieldDesc, f.FieldOper, r.Hrs, r.Rate, r.Amount, r.myText from tblRuns r "
        "left join tblFields f on f.FieldCode = r.FieldCode "
        "where r.RunYear = ? and r.RunNo = ? and r.EmpNo = ? order by r.TrId"));
    q.bind(m_ctx.year).bind(m_ctx.runNo).bind(empNo).exec();
    std::vector<GridLine> out;
    while (q.next()) {
        GridLine l;
        l.trId = q.integer64(QStringLiteral("TrId"));
        l.fieldCode = q.text(QStringLiteral("FieldCode"));
        l.desc = q.text(QStringLiteral("FieldDesc"));
        l.oper = q.text(QStringLiteral("FieldOper")).trimmed();
        l.units = q.real(QStringLiteral("Hrs"));
        l.rate = q.money(QStringLiteral("Rate"));
        l.amount = q.money(QStringLiteral("Amount"));
        l.remarks = q.text(QStringLiteral("myText"));
        out.push_back(l);
    }
    return out;
}

bool RunSession::saveLine(int empNo, const GridLine& line)
{
    if (m_mode == RunMode::View)
        return false;
    if (line.remarks.size() > 30) {
        prompter().error(QStringLiteral("A remark may be at most 30 characters long."));
        return false;
    }
    const auto lock = lockRun();
    if (!lock)
        return false;
    try {
        m_db.exec(QStringLiteral("update tblRuns set Hrs = ?, Rate = ?, Amount = ?, myText = ? where TrId = ? and EmpNo = ?"),
                  {line.units, db::moneyValue(line.rate), db::moneyValue(line.amount), line.remarks, line.trId, empNo});
    } catch (const db::DbError& e) {
        showError(e);
        return false;
    }
    return processLocked(empNo, true);
}

EmployeeHeading RunSession::heading(int empNo)
{
    EmployeeHeading h;
    db::Query q = m_db.query(QStringLiteral(
        "select e.Name, e.Surname, e.DOT, s.TypId, s.Status, s.TaxStat, s.TaxRate, s.EnforcePTT, s.PayTax, s.PayNI, "
        "s.PayBon, s.EnforceNIC, s.ProbExp, s.ContractExp from tblEmp e left join tblRunsEmpSet s on s.EmpNo = e.EmpNo "
        "and s.RunYear = ? and s.RunNo = ? where e.EmpNo = ?"));
    q.bind(m_ctx.year).bind(m_ctx.runNo).bind(empNo).exec();
    if (!q.next())
        return h;
    h.title = QStringLiteral("Employee: (%1) %2 %3").arg(empNo).arg(q.text(QStringLiteral("Name")), q.text(QStringLiteral("Surname")));
    const int type = q.integer(QStringLiteral("TypId"));
    h.type = employmentTypeName(type);
    h.civilStatus = q.text(QStringLiteral("Status"));
    const bool fixed = !(type == 1 || type == 3 || type == 5) || q.boolean(QStringLiteral("EnforcePTT"));
    h.fssBand = fixed ? QStringLiteral("Fixed %1%").arg(q.integer(QStringLiteral("TaxRate"))) : q.text(QStringLiteral("TaxStat"));
    h.paysTax = yesNo(q.boolean(QStringLiteral("PayTax")));
    h.paysNi = yesNo(q.boolean(QStringLiteral("PayNI")));
    h.bonuses = yesNo(q.boolean(QStringLiteral("PayBon")));
    h.enforceNic = yesNo(q.boolean(QStringLiteral("EnforceNIC")));
    QStringList parts;
    auto within = [&](const QDate& d) { return d.isValid() && d >= m_ctx.from && d <= m_ctx.to; };
    const QDate prob = q.date(QStringLiteral("ProbExp"));
    const QDate contract = q.date(QStringLiteral("ContractExp"));
    const QDate dot = q.date(QStringLiteral("DOT"));
    if (within(prob))
        parts << QStringLiteral("Probation Expiry: ") + Format::date(prob);
    if (within(contract))
        parts << QStringLiteral("Contract Expiry: ") + Format::date(contract);
    if (within(dot))
        parts << QStringLiteral("Termination Date: ") + Format::date(dot);
    if (!parts.isEmpty())
        h.remark = QStringLiteral("Remark:   ") + parts.join(QStringLiteral("    |    "));
    return h;
}

namespace {

// A change of a run's state under the frequency's lock; the reason shown
// when the lock is held elsewhere or the change cannot be made.
bool changeRunLocked(db::Database& db, Frequency f, const std::function<bool()>& change, const QString& failed)
{
    try {
        const auto lock = lockFrequency(db, f);
        if (change())
            return true;
        prompter().error(failed);
    } catch (const db::LockBusy& busy) {
        showError(busy);
    }
    return false;
}

}  // namespace

bool finalisePayroll(db::Database& db, Frequency f)
{
    PayrunRepository runs(db);
    const auto run = runs.runToFinalise(f);
    if (!run) {
        prompter().warning(QString::fromLatin1(kNoRunsToFinalise));
        return false;
    }
    const QString which = QStringLiteral("%1 / %2").arg(run->runNo).arg(run->year);
    const QString ask = QStringLiteral("You are about to Finalise Payroll Run No.") + which + QStringLiteral("\r\rAre you Sure ?");
    // No is the default: Enter twice must not finalise. The caption names
    // the frequency; declining is the clerk's choice, not an error.
    const QString caption = QStringLiteral("Finalise %1 Payroll").arg(frequencyName(f));
    if (!prompter().confirmDefaultNo(ask, MessageKind::Warning, caption) ||
        !prompter().confirmDefaultNo(QStringLiteral("Please Re-Confirm !\r\r") + ask, MessageKind::Warning, caption)) {
        prompter().information(QStringLiteral("FINAL RUN ABORTED by User !"), caption);
        return false;
    }
    if (!changeRunLocked(db, f, [&] { return runs.finalise(run->runId); }, QStringLiteral("FINAL RUN ABORTED by System !")))
        return false;
    prompter().information(QStringLiteral("Payroll Run No.") + which + QStringLiteral(" has been Finalised !"));
    return true;
}

bool undoLastFinalRun(db::Database& db, Frequency f)
{
    PayrunRepository runs(db);
    const auto run = runs.runToUndo(f);
    if (!run) {
        prompter().warning(QString::fromLatin1(kNoFinalRunsFound));
        return false;
    }
    const QString danger = QStringLiteral(
        "Running this option may be very dangerous unless really needed.\rThis may cause changes in previous runs "
        "data.\rCorvane will not take any responsibility for any unpredicted changes.\rIn the case you are not sure "
        "about it please contact Corvane for assistance.\r\rDo you wish to continue ?");
    const QString which = QStringLiteral("This Option will UNDO Final Run No. %1 Year %2\r\rDo you want to Continue ?")
                              .arg(run->runNo)
                              .arg(run->year);
    const QString caption = QStringLiteral("UNDO %1 Payroll").arg(frequencyName(f));
    if (!prompter().confirmDefaultNo(danger, MessageKind::Warning, caption) ||
        !prompter().confirmDefaultNo(which, MessageKind::Warning, caption)) {
        prompter().information(QStringLiteral("UNDO OPERATION ABORTED by User !"), caption);
        return false;
    }
    if (!changeRunLocked(db, f, [&] { return runs.undo(run->runId); }, QStringLiteral("UNDO OPERATION ABORTED by System !")))
        return false;
    prompter().information(QStringLiteral("UNDO OPERATION COMPLETE !"));
    return true;
}

}  // namespace lark::payroll
