#include "payroll/PayrollCalendar.h"

#include "core/General.h"

#include <algorithm>

namespace lark::payroll {
namespace {

// Periods of `days` days from `start`; another follows while 31 December of
// `year` is on or after its start + 1, up to `maxRuns` (0: no limit).
std::vector<Period> fixedLengthPeriods(int year, QDate start, int days, int maxRuns)
{
    std::vector<Period> out;
    if (!start.isValid())
        return out;
    const QDate lastDay(year, 12, 31);
    int runNo = 0;
    do {
        out.push_back({++runNo, start, start.addDays(days - 1)});
        start = start.addDays(days);
    } while (lastDay >= start.addDays(1) && (maxRuns == 0 || runNo < maxRuns));
    return out;
}

QDate weekStartOf(const QDate& monday, WeekStart w)
{
    if (!monday.isValid())
        return {};
    return w == WeekStart::Sunday ? monday.addDays(-1) : monday;
}

}  // namespace

QString weekStartName(WeekStart w) { return w == WeekStart::Sunday ? QStringLiteral("Sunday") : QStringLiteral("Monday"); }

std::optional<WeekStart> weekStartFromName(const QString& name)
{
    const QString n = name.trimmed();
    if (n.compare(u"Sunday", Qt::CaseInsensitive) == 0)
        return WeekStart::Sunday;
    if (n.compare(u"Monday", Qt::CaseInsensitive) == 0)
        return WeekStart::Monday;
    return std::nullopt;
}

std::vector<Period> generatePeriods(int year, Frequency f, const CalendarInputs& in)
{
    switch (f) {
    case Frequency::Monthly: {
        std::vector<Period> out;
        for (int month = 1; month <= 12; ++month)
            out.push_back({month, QDate(year, month, 1), QDate(year, month, DaysInMonth(month, year))});
        return out;
    }
    case Frequency::Fortnightly:
        return fixedLengthPeriods(year, weekStartOf(in.fortnightlyMonday, in.fortnightlyStart), 14, 0);
    case Frequency::Weekly:
        return fixedLengthPeriods(year, weekStartOf(in.weeklyMonday, in.weeklyStart), 7, 0);
    case Frequency::FourWeekly:
        return fixedLengthPeriods(year, in.fourWeeklyStart, 28, 13);
    }
    return {};
}

QList<int> payrollYears(const QDate& today)
{
    QList<int> out;
    for (int y = 2001; y <= today.year() + 1; ++y)
        out << y;
    return out;
}

QList<int> offeredYears(db::Database& db, const QDate& today)
{
    QList<int> out = PayrunRepository(db).years();
    for (const int y : {today.year(), today.year() + 1})
        if (!out.contains(y))
            out << y;
    std::sort(out.begin(), out.end());
    return out;
}

namespace BonCode {

QString processed(const QString& found)
{
    return found.isEmpty() ? QString() : QStringLiteral("d-") + found;
}

QString finalised(const QString& stored)
{
    return stored.contains(u'-') ? stored.mid(2) : stored;
}

QString undone(const QString& stored)
{
    if (stored.isEmpty())
        return stored;
    // A final run holds the bare code; a prefix left by older data is
    // replaced rather than stacked ("u-d-SEP" would not fit the column).
    const QString bare = (stored.size() > 2 && stored.at(1) == u'-') ? stored.mid(2) : stored;
    return QStringLiteral("u-") + bare;
}

}  // namespace BonCode

// ------------------------------------------------------------ repository

namespace {

const QString kColumns = QStringLiteral("RunId, RYear, RunNo, FRQ, Decoy, Final, BonCode, Datefrom, Dateto");

// An empty code is kept as no code at all.
QVariant codeValue(const QString& code) { return code.isEmpty() ? QVariant() : QVariant(code); }

PayrunRow readRow(const db::Query& q)
{
    PayrunRow r;
    r.runId = q.integer(QStringLiteral("RunId"));
    r.year = q.integer(QStringLiteral("RYear"));
    r.runNo = q.integer(QStringLiteral("RunNo"));
    r.frq = q.text(QStringLiteral("FRQ"));
    r.decoy = q.boolean(QStringLiteral("Decoy"));
    r.final = q.boolean(QStringLiteral("Final"));
    r.bonCode = q.text(QStringLiteral("BonCode"));
    r.dateFrom = q.date(QStringLiteral("Datefrom"));
    r.dateTo = q.date(QStringLiteral("Dateto"));
    return r;
}

}  // namespace

std::optional<PayrunRow> PayrunRepository::first(const QString& sql, const QVariantList& values)
{
    db::Query q(m_db, sql);
    for (const QVariant& v : values)
        q.bind(v);
    q.exec();
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

std::vector<PayrunRow> PayrunRepository::all(const QString& sql, const QVariantList& values)
{
    db::Query q(m_db, sql);
    for (const QVariant& v : values)
        q.bind(v);
    q.exec();
    std::vector<PayrunRow> out;
    while (q.next())
        out.push_back(readRow(q));
    return out;
}

std::optional<PayrunRow> PayrunRepository::runToProcess(Frequency f)
{
    return first(QStringLiteral("select %1 from tblPayrun where Final = ? and FRQ = ? "
                                "order by RYear, RunNo, RunId")
                     .arg(kColumns),
                 {false, frequencyCode(f)});
}

std::optional<PayrunRow> PayrunRepository::runToFinalise(Frequency f)
{
    return first(QStringLiteral("select %1 from tblPayrun where Final = ? and Decoy = ? and FRQ = ? "
                                "order by RYear, RunNo, RunId")
                     .arg(kColumns),
                 {false, true, frequencyCode(f)});
}

std::optional<PayrunRow> PayrunRepository::runToUndo(Frequency f)
{
    return first(QStringLiteral("select %1 from tblPayrun where Final = ? and FRQ = ? "
                                "order by RYear desc, RunNo desc, RunId desc")
                     .arg(kColumns),
                 {true, frequencyCode(f)});
}

std::optional<PayrunRow> PayrunRepository::find(Frequency f, int year, int runNo)
{
    return first(QStringLiteral("select %1 from tblPayrun where FRQ = ? and RYear = ? and RunNo = ? order by RunId")
                     .arg(kColumns),
                 {frequencyCode(f), year, runNo});
}

std::optional<PayrunRow> PayrunRepository::finalRunOn(Frequency f, const QDate& day)
{
    return first(QStringLiteral("select %1 from tblPayrun where FRQ = ? and Final = ? and Datefrom <= ? and Dateto >= ? "
                                "order by RunId")
                     .arg(kColumns),
                 {frequencyCode(f), true, day, day});
}

std::optional<PayrunRow> PayrunRepository::findById(int runId)
{
    return first(QStringLiteral("select %1 from tblPayrun where RunId = ?").arg(kColumns), {runId});
}

std::vector<PayrunRow> PayrunRepository::runs(Frequency f, int year)
{
    return all(QStringLiteral("select %1 from tblPayrun where FRQ = ? and RYear = ? order by RunNo, RunId").arg(kColumns),
               {frequencyCode(f), year});
}

QList<int> PayrunRepository::processedRunNumbers(Frequency f, int year)
{
    db::Query q(m_db, QStringLiteral("select RunNo from tblPayrun where FRQ = ? and RYear = ? and Decoy = ? "
                                     "order by RunNo"));
    q.bind(frequencyCode(f)).bind(year).bind(true).exec();
    QList<int> out;
    while (q.next())
        out << q.integer(QStringLiteral("RunNo"));
    return out;
}

int PayrunRepository::runsInYear(int year, Frequency f)
{
    const QVariant v = m_db.scalar(QStringLiteral("select max(RunNo) as totr from tblPayrun where RYear = ? and FRQ = ?"),
                                   {year, frequencyCode(f)});
    return v.isNull() ? 0 : v.toInt();
}

bool PayrunRepository::yearHasRuns(int year)
{
    return m_db.scalar(QStringLiteral("select count(*) from tblPayrun where RYear = ?"), {year}).toInt() > 0;
}

QList<int> PayrunRepository::years()
{
    db::Query q(m_db, QStringLiteral("select distinct RYear from tblPayrun where RYear is not null order by RYear"));
    q.exec();
    QList<int> out;
    while (q.next())
        out << q.integer(QStringLiteral("RYear"));
    return out;
}

std::optional<std::pair<Frequency, int>> PayrunRepository::firstProcessed()
{
    QList<int> all = years();
    std::reverse(all.begin(), all.end());
    for (const Frequency f : kFrequencies)
        for (const int y : all)
            if (!processedRunNumbers(f, y).isEmpty())
                return std::pair{f, y};
    return std::nullopt;
}

QString PayrunRepository::outOfOrder(const PayrunRow& run)
{
    const auto f = frequencyFromCode(run.frq);
    if (!f)
        return QStringLiteral("Run not Found !");
    if (run.final)
        return QStringLiteral("Payroll Run No.%1 / %2 has been Finalised.").arg(run.runNo).arg(run.year);
    const auto next = runToProcess(*f);
    if (next && next->runId != run.runId)
        return QStringLiteral("Payroll Run No.%1 / %2 cannot be processed yet: runs are processed in date order, and "
                              "Run No.%3 / %4 is not Finalised.")
            .arg(run.runNo)
            .arg(run.year)
            .arg(next->runNo)
            .arg(next->year);
    return {};
}

bool PayrunRepository::markProcessed(Frequency f, int year, int runNo, const std::optional<QString>& bonCode)
{
    db::Transaction t(m_db);
    const auto row = first(QStringLiteral("select %1 from tblPayrun where FRQ = ? and RYear = ? and RunNo = ? "
                                          "order by RunId%2")
                               .arg(kColumns, m_db.forUpdate()),
                           {frequencyCode(f), year, runNo});
    if (!row || row->final)
        return false;
    db::Query q(m_db, bonCode ? QStringLiteral("update tblPayrun set Decoy = ?, BonCode = ? "
                                               "where RYear = ? and FRQ = ? and RunNo = ? and Final = ?")
                              : QStringLiteral("update tblPayrun set Decoy = ? "
                                               "where RYear = ? and FRQ = ? and RunNo = ? and Final = ?"));
    q.bind(true);
    if (bonCode)
        q.bind(*bonCode);
    q.bind(year).bind(frequencyCode(f)).bind(runNo).bind(false).exec();
    const bool done = q.rowsAffected() > 0;
    t.commit();
    return done;
}

bool PayrunRepository::finalise(int runId)
{
    db::Transaction t(m_db);
    const auto row = first(QStringLiteral("select %1 from tblPayrun where RunId = ?%2").arg(kColumns, m_db.forUpdate()),
                           {runId});
    if (!row || row->final || !row->decoy)
        return false;
    // No earlier run of the frequency may still be open.
    const QVariant earlier = m_db.scalar(
        QStringLiteral("select count(*) from tblPayrun where FRQ = ? and Final = ? "
                       "and (RYear < ? or (RYear = ? and RunNo < ?))"),
        {row->frq, false, row->year, row->year, row->runNo});
    if (earlier.toInt() > 0)
        return false;
    m_db.exec(QStringLiteral("update tblPayrun set Final = ?, BonCode = ? where RunId = ?"),
              {true, codeValue(BonCode::finalised(row->bonCode)), runId});
    t.commit();
    return true;
}

bool PayrunRepository::undo(int runId)
{
    db::Transaction t(m_db);
    const auto row = first(QStringLiteral("select %1 from tblPayrun where RunId = ?%2").arg(kColumns, m_db.forUpdate()),
                           {runId});
    if (!row || !row->final)
        return false;
    // Only the latest final run of the frequency is reopened.
    const QVariant later = m_db.scalar(
        QStringLiteral("select count(*) from tblPayrun where FRQ = ? and Final = ? "
                       "and (RYear > ? or (RYear = ? and RunNo > ?))"),
        {row->frq, true, row->year, row->year, row->runNo});
    if (later.toInt() > 0)
        return false;
    m_db.exec(QStringLiteral("update tblPayrun set Final = ?, BonCode = ? where RunId = ?"),
              {false, codeValue(BonCode::undone(row->bonCode)), runId});
    t.commit();
    return true;
}

std::unique_ptr<db::ExclusiveLock> lockFrequency(db::Database& db, Frequency f)
{
    const QString name = frequencyName(f);
    return std::make_unique<db::ExclusiveLock>(
        db, QStringLiteral("payroll-") + frequencyCode(f), [&](const db::LockHolder& who) {
            QString text = QStringLiteral("The %1 payroll is in use by %2").arg(name, who.holder);
            if (who.since.isValid())
                text += QStringLiteral(" since %1").arg(who.since.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
            return text + QStringLiteral(": a run is being processed, finalised or undone.\r\r"
                                         "Try again when that work is done.");
        });
}

}  // namespace lark::payroll
