/*
 * Carries a year's initialisation from the request to the calendar rows. checkRequest refuses a
 * request outright. run then asks, for each ticked frequency, whether existing rows may be re-set,
 * reading through state() whether the year has rows, final runs or pay lines, and gathers the
 * frequencies let through into a plan. apply writes that plan in one transaction, checking each
 * frequency's state again first. Only after apply returns does run report each frequency as
 * initialised.
 */
#include "payroll/YearInit.h"

#include "payroll/RateTables.h"

namespace lark::payroll {

// The order is always monthly, fortnightly, weekly, 4-weekly, whatever order the boxes were ticked
// in. The list is empty when nothing is ticked, and checkRequest turns that into "Nothing to
// Initialise !".
std::vector<Frequency> YearInitRequest::ticked() const
{
    std::vector<Frequency> out;
    if (monthly)
        out.push_back(Frequency::Monthly);
    if (fortnightly)
        out.push_back(Frequency::Fortnightly);
    if (weekly)
        out.push_back(Frequency::Weekly);
    if (fourWeekly)
        out.push_back(Frequency::FourWeekly);
    return out;
}

namespace YearInitText {

QString euroQuestion()
{
    return QStringLiteral("This database is not in EURO Currency !\r\rNormally the Year 2008 should be initialised in "
                          "EURO Currency !\r\rAre You Sure ?");
}
QString aborted() { return QStringLiteral("Aborted !"); }
QString nothingToInitialise() { return QStringLiteral("Nothing to Initialise !"); }
QString notAMonday() { return QStringLiteral("ERROR: Not a Valid Monday !"); }

// The 4-weekly start may fall in the year before. For 2026 the message names 2025 or 2026, the
// range checkRequest accepts.
QString dateOutsideYear(Frequency f, int year)
{
    if (f == Frequency::FourWeekly)
        return QStringLiteral("ERROR: The 1st Day for 4-Weekly Pay must fall in %1 or %2 !").arg(year - 1).arg(year);
    return QStringLiteral("ERROR: The 1st Monday for %1 Pay must fall in %2 !").arg(frequencyName(f)).arg(year);
}

QString resetQuestion(int year, Frequency f)
{
    return QStringLiteral("Year ") + QString::number(year) + QStringLiteral(" has already been set for ") +
           frequencyName(f) + QStringLiteral(" payroll.\r\rDO YOU WANT TO RE-SET ?");
}

QString finalisedCannotReset() { return QStringLiteral("Some Runs have been Finalised. Cannot Re-Set !"); }

QString processedCannotReset()
{
    return QStringLiteral("Some Runs have been Processed. Cannot Re-Set !");
}

QString initialised(int year, Frequency f)
{
    return QStringLiteral("Year ") + QString::number(year) + QStringLiteral(" [") + frequencyName(f) +
           QStringLiteral(" Payroll], Initialised !");
}

}  // namespace YearInitText

QString checkRequest(const YearInitRequest& r)
{
    const auto ticked = r.ticked();
    if (ticked.empty())
        return YearInitText::nothingToInitialise();
    // An invalid, unset date counts as not a Monday, so a blank date is refused here before the
    // year test.
    const auto isMonday = [](const QDate& d) { return d.isValid() && d.dayOfWeek() == Qt::Monday; };
    if ((r.fortnightly && !isMonday(r.dates.fortnightlyMonday)) || (r.weekly && !isMonday(r.dates.weeklyMonday)))
        return YearInitText::notAMonday();
    if (r.fortnightly && r.dates.fortnightlyMonday.year() != r.year)
        return YearInitText::dateOutsideYear(Frequency::Fortnightly, r.year);
    if (r.weekly && r.dates.weeklyMonday.year() != r.year)
        return YearInitText::dateOutsideYear(Frequency::Weekly, r.year);
    // For 2026, a start of 29 Dec 2025 passes and one of 30 Dec 2024 is refused. Monthly has no
    // date to check.
    if (r.fourWeekly) {
        const QDate& k = r.dates.fourWeeklyStart;
        if (!k.isValid() || k.year() < r.year - 1 || k.year() > r.year)
            return YearInitText::dateOutsideYear(Frequency::FourWeekly, r.year);
    }
    return {};
}

FrequencyState YearInitialiser::state(int year, Frequency f)
{
    FrequencyState s;
    const QString code = frequencyCode(f);
    s.exists = m_db.scalar(QStringLiteral("select count(*) from tblPayrun where RYear = ? and FRQ = ?"), {year, code})
                   .toInt() > 0;
    // Without rows there is nothing to re-set, so the other two queries are skipped and both flags
    // stay false.
    if (!s.exists)
        return s;
    s.hasFinal = m_db.scalar(QStringLiteral("select count(*) from tblPayrun where RYear = ? and Final = ? and FRQ = ?"),
                             {year, true, code})
                     .toInt() > 0;
    s.hasLines = m_db.scalar(QStringLiteral("select count(*) from tblRuns where RunYear = ? and Frq = ?"), {year, code})
                     .toInt() > 0;
    return s;
}

YearInitOutcome YearInitialiser::run(const YearInitRequest& r, YearInitDialogue& dialogue)
{
    YearInitOutcome out;
    // This is asked before the request is checked. No ends the run with nothing written and
    // out.stopped set.
    if (companyWorksInLira(m_db) && r.year > 2007 && !dialogue.confirm(YearInitText::euroQuestion())) {
        dialogue.information(YearInitText::aborted());
        out.stopped = true;
        return out;
    }
    if (const QString refusal = checkRequest(r); !refusal.isEmpty()) {
        dialogue.error(refusal);
        out.stopped = true;
        return out;
    }
    std::vector<Frequency> plan;
    for (Frequency f : r.ticked()) {
        const FrequencyState s = state(r.year, f);
        // A frequency with no rows goes straight into the plan. For one with rows the user is
        // asked first, and only a Yes leads to the checks, where a final run is reported ahead of
        // pay lines.
        if (s.exists) {
            if (!dialogue.confirm(YearInitText::resetQuestion(r.year, f))) {
                out.skipped.push_back(f);
                continue;
            }
            if (s.hasFinal) {
                dialogue.error(YearInitText::finalisedCannotReset());
                out.refused.push_back(f);
                continue;
            }
            if (s.hasLines) {
                dialogue.error(YearInitText::processedCannotReset());
                out.refused.push_back(f);
                continue;
            }
        }
        plan.push_back(f);
    }
    // An empty plan writes nothing. If apply throws, the exception leaves run here, so no
    // frequency is reported as initialised.
    apply(r.year, plan, r.dates);
    for (Frequency f : plan) {
        out.initialised.push_back(f);
        dialogue.information(YearInitText::initialised(r.year, f));
    }
    return out;
}

void YearInitialiser::apply(int year, const std::vector<Frequency>& plan, const CalendarInputs& dates)
{
    if (plan.empty())
        return;
    // The commit is the last step. A DbError thrown for any frequency leaves it uncommitted, so
    // the earlier frequencies of the plan are not kept either.
    db::Transaction t(m_db);
    for (Frequency f : plan) {
        // Checked again inside the transaction: another program may have
        // processed or finalised a run since the questions were asked.
        const FrequencyState s = state(year, f);
        if (s.hasFinal)
            throw db::DbError(YearInitText::finalisedCannotReset());
        if (s.hasLines)
            throw db::DbError(YearInitText::processedCannotReset());
        const QString code = frequencyCode(f);
        // Existing rows are deleted before the periods are inserted, so a re-set replaces the
        // year's calendar rather than adding to it. Every new row starts as neither decoy nor
        // final.
        m_db.exec(QStringLiteral("delete from tblPayrun where RYear = ? and FRQ = ?"), {year, code});
        for (const Period& p : generatePeriods(year, f, dates))
            m_db.exec(QStringLiteral("insert into tblPayrun (RYear, RunNo, FRQ, Decoy, Final, Datefrom, Dateto) "
                                     "values (?, ?, ?, ?, ?, ?, ?)"),
                      {year, p.runNo, code, false, false, p.from, p.to});
    }
    t.commit();
}

}  // namespace lark::payroll
