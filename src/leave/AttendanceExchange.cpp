#include "leave/AttendanceExchange.h"

#include "attendance/Clockings.h"
#include "attendance/TimeSpaceClient.h"
#include "core/Format.h"
#include "core/Prompter.h"
#include "core/Settings.h"

#include <cmath>
#include <map>

namespace lark::leave {
namespace {

constexpr int kVac = 0;
constexpr int kSick = 1;

// The types that make up "Other" in a clocking, with the start of their
// offset question.
struct OtherType {
    int index;
    const char* prefix;
};
constexpr OtherType kOtherTypes[] = {{2, "Half-Sick: "}, {3, "Special: "}, {4, "Study: "},  {5, "Marriage: "},
                                     {6, "Bereavement: "}, {7, "Injury: "}, {8, "Un-Paid: "}, {9, "Other: "}};

QString offsetQuestion(const char* prefix, double offset)
{
    return QLatin1String(prefix) + QStringLiteral("Include ") + QString::number(offset, 'f', 2) +
           QStringLiteral(" Hours for Attendance purposes ?");
}

double round4(double v)
{
    const double r = std::round(v * 10000.0) / 10000.0;
    return r == 0.0 ? 0.0 : r;
}

}  // namespace

double offsetValue(const QString& setting)
{
    bool ok = false;
    const double v = setting.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

LeaveOffsets readOffsets(const Settings& settings)
{
    return {offsetValue(settings.get(Keys::SickOffset)), offsetValue(settings.get(Keys::LeaveOffset))};
}

LeaveClocking clockingFor(const Amounts& stored, const LeaveOffsets& offsets, OffsetChoice choice,
                          const std::function<bool(const QString& question)>& include)
{
    // Hours of one type: the stored amount is negative (leave taken); an
    // included offset enlarges it. The clocking carries the hours positive.
    auto hoursOf = [&](int index, double offset, const char* prefix) {
        double hours = std::abs(stored[index]);
        if (offset > 0) {
            const bool yes = choice == OffsetChoice::IncludeAll ||
                             (choice == OffsetChoice::AskPerType && include(offsetQuestion(prefix, offset)));
            if (yes)
                hours += offset;
        }
        return hours;
    };
    LeaveClocking c;
    if (stored[kVac] != 0) {
        c.eventDesc = QStringLiteral("Vacation");
        c.hours = hoursOf(kVac, offsets.leave, "");
    }
    if (stored[kSick] != 0) {
        if (!c.eventDesc.isEmpty()) {
            c.vacationAndSick = true;
        } else {
            c.eventDesc = QStringLiteral("Sick");
            c.hours = hoursOf(kSick, offsets.sick, "");
        }
    }
    if (c.eventDesc.isEmpty()) {
        c.eventDesc = QStringLiteral("Other");
        // A type with nothing taken gets no offset: the question would be
        // about leave the row does not carry.
        for (const OtherType& t : kOtherTypes)
            if (stored[t.index] != 0)
                c.hours += hoursOf(t.index, offsets.leave, t.prefix);
    }
    c.hours = round4(c.hours);
    return c;
}

QString externalIdFor(int trid) { return QStringLiteral("LKH") + QString::number(trid); }

ClockingsWriter::ClockingsWriter(db::Database& ledger, db::Database& clockings, LeaveOffsets offsets)
    : m_ledger(ledger), m_clockings(clockings), m_offsets(offsets)
{
}

bool ClockingsWriter::writeBack(int trid, bool isNew)
{
    std::optional<Posting> row;
    try {
        row = LeaveLedger(m_ledger).find(trid);
    } catch (const db::DbError& e) {
        prompter().error(QStringLiteral("Error updating Time & Attendance !\r\r") + e.message());
        return false;
    }
    if (!row) {
        prompter().error(QStringLiteral("Record not Found! Could Not Update T&&A Database !"));
        return false;
    }
    return write(*row, isNew, OffsetChoice::AskPerType, false);
}

bool ClockingsWriter::writeBackCopied(const Posting& row, bool isNew, bool includeOffsets)
{
    return write(row, isNew, includeOffsets ? OffsetChoice::IncludeAll : OffsetChoice::IncludeNone, true);
}

void ClockingsWriter::removeFor(int trid)
{
    m_clockings.exec(QStringLiteral("delete from tblClocks where ExternalID = ?"), {externalIdFor(trid)});
}

bool ClockingsWriter::write(const Posting& row, bool isNew, OffsetChoice choice, bool bulk)
{
    Prompter& ask = prompter();
    auto failed = [&](const QString& text) {
        if (bulk)
            ask.error(QStringLiteral("Error updating Time & Attendance !\r\rEmp. No: ") + QString::number(row.empNo) +
                      QStringLiteral("  Date: ") + Format::date(row.leaveDate) + QStringLiteral("\r\r") + text);
        else
            ask.error(QStringLiteral("Error updating Time & Attendance !\r\r") + text);
        return false;
    };
    try {
        db::Transaction tx(m_clockings);
        // A changed row replaces what its earlier version wrote, whatever
        // it has become.
        if (!isNew)
            removeFor(row.trid);
        if (storedOper(row.oper) != kApplied) {
            tx.commit();
            return false;
        }
        db::Query emp = m_clockings.query(
            QStringLiteral("select EmpId, punchcardno, name, surname from TblEmp where IdCardNo = ? order by EmpId"));
        emp.bind(QString::number(row.empNo)).exec();
        if (!emp.next()) {
            tx.commit();
            ask.warning(bulk ? QStringLiteral("T&A not updated. Cannot locate Employee !")
                             : QStringLiteral("T&&A not updated. Cannot locate Employee !"));
            return false;
        }
        const LeaveClocking c = clockingFor(row.amounts, m_offsets, choice,
                                            [&](const QString& q) { return ask.confirm(q); });
        if (c.vacationAndSick)
            ask.warning(QStringLiteral("Cannot Post Vacation and Sick leave in the same transaction !\r\r"
                                       "Only Vacation leave will be recorded in Attendance !"));
        m_clockings.insert(
            QStringLiteral("tblClocks"),
            {QStringLiteral("cardid"), QStringLiteral("EventDesc"), QStringLiteral("event"), QStringLiteral("trTime"),
             QStringLiteral("origin"), QStringLiteral("InOut"), QStringLiteral("state"), QStringLiteral("empno"),
             QStringLiteral("empname"), QStringLiteral("trdisabled"), QStringLiteral("valid"), QStringLiteral("trDate"),
             QStringLiteral("lveHrs"), QStringLiteral("lveHrsBNT"), QStringLiteral("EmpRef"),
             QStringLiteral("ExternalID")},
            {emp.text(QStringLiteral("punchcardno")), c.eventDesc, QStringLiteral("0"), QStringLiteral("00:00"),
             QStringLiteral("MN(lhr)"), QStringLiteral("LVE"), QStringLiteral("PC"),
             attendance::clockingsEmployeeRef(emp.integer(QStringLiteral("EmpId")), row.empNo),
             emp.text(QStringLiteral("name")) + u' ' + emp.text(QStringLiteral("surname")), QVariant(false),
             QVariant(true), QVariant::fromValue(row.leaveDate), c.hours, 0.0, row.empNo, externalIdFor(row.trid)},
            QStringLiteral("Id"));
        tx.commit();
        return true;
    } catch (const db::DbError& e) {
        return failed(e.message());
    }
}

// ---- Fetching ----

const std::array<FetchedType, kFetchedTypeCount>& fetchedTypes()
{
    static const std::array<FetchedType, kFetchedTypeCount> types{{
        {"ANL", 0, "Vacation"},
        {"SCK", 1, "Sick"},
        {"HSK", 2, "1/2 Sick"},
        {"LVS", 3, "Special"},
        {"LST", 4, "Study"},
        {"LVM", 5, "Marriage"},
        {"LVB", 6, "Bereav."},
        {"LVI", 7, "Injury"},
        {"LVO", 9, "Other"},
    }};
    return types;
}

RoundType roundTypeFrom(const QString& setting)
{
    return setting.trimmed().compare(u"Previous", Qt::CaseInsensitive) == 0 ? RoundType::Previous : RoundType::Next;
}

QString roundTypeName(RoundType t) { return t == RoundType::Previous ? QStringLiteral("Previous") : QStringLiteral("Next"); }

int roundMinutes(int minutes, int step, RoundType type)
{
    const int s = std::max(1, step);
    if (type == RoundType::Previous)
        return s * (minutes / s);
    return minutes % s == 0 ? minutes : s * (minutes / s + 1);
}

QDate leaveDayOf(const QDateTime& at, bool nightShift)
{
    const QDate d = at.date();
    return nightShift && at.time() < QTime(11, 0) ? d.addDays(-1) : d;
}

QString FetchResult::notice() const
{
    if (!ok)
        return {};
    if (scanned == 0)
        return QStringLiteral("No Transactions have been Scanned !");
    if (edited == 0)
        return QStringLiteral("Transactions have been Scanned but none found for Editing!");
    return {};
}

QString hoursText(int minutes) { return QString::number(minutes / 60.0, 'f', 2); }

FetchResult TimeSpaceFetch::fetch(const FetchRequest& r)
{
    FetchResult result;
    const QString refreshError = QStringLiteral("Error Updating Leave from Time && Space !\r\r");
    db::Database* ts = nullptr;
    try {
        ts = &m_client.database();
    } catch (const Error& e) {
        result.errors << QStringLiteral("Cannot open Time & Attendance Database !\r\r") + e.message()
                      << QStringLiteral("Could not Access Time && Space Database!");
        return result;
    }
    struct Transaction {
        int id;
        QDateTime at;
        QString action;
        QString categ;
        int event;
    };
    try {
        ts->exec(QStringLiteral("delete from LRK_Lvetrans where trCateg <> ?"), {QStringLiteral("GRP_Leave")});
        m_client.logOn(r.appUser, r.appPassword);
        if (!m_client.connected()) {
            result.errors << QStringLiteral("Cannot Connect to Time && Space Database !");
            return result;
        }
        const QVariant userNo = ts->scalar(QStringLiteral("select no from users where id = ?"), {r.empNo});
        if (!userNo.isValid()) {
            result.errors << QStringLiteral("Employee not found in Time && Space !");
            return result;
        }
        // The period runs up to the start of the day after To, so a
        // transaction in To's last minute is not lost.
        db::Query q = ts->query(QStringLiteral("select Id, trDate, trAction, trCateg, trEvTransId from LRK_Lvetrans "
                                               "where UserNo = ? and trDate >= ? and trDate < ? and trProcessed = 0 "
                                               "order by trDate, Id"));
        q.bind(userNo.toInt()).bind(QDateTime(r.from, QTime(0, 0))).bind(QDateTime(r.to.addDays(1), QTime(0, 0))).exec();
        std::vector<Transaction> list;
        while (q.next())
            list.push_back({q.integer(QStringLiteral("Id")), q.dateTime(QStringLiteral("trDate")),
                            q.text(QStringLiteral("trAction")), q.text(QStringLiteral("trCateg")),
                            q.integer(QStringLiteral("trEvTransId"))});
        result.scanned = int(list.size());

        // The category codes, read once.
        std::map<int, QString> codes;
        db::Query cats = ts->query(QStringLiteral("select categid, short_name from Category"));
        cats.exec();
        while (cats.next())
            codes[cats.integer(QStringLiteral("categid"))] = cats.text(QStringLiteral("short_name")).trimmed().toUpper();

        LeaveLedger ledger(m_ledger);
        for (const Transaction& t : list) {
            if (m_pump)
                m_pump();
            // An earlier import of the same event goes, unless it was locked.
            m_ledger.exec(QStringLiteral("delete from tblLveTrans where Third_Party = ? and Locked = ? "
                                         "and EmpNo = ? and ext_id = ?"),
                          {true, false, r.empNo, t.event});
            if (t.action.trimmed().compare(u"DEL", Qt::CaseInsensitive) == 0 || t.categ.trimmed() != u"GRP_Leave")
                continue;
            ++result.edited;
            const QDate day = leaveDayOf(t.at, r.nightShift);
            m_client.computeAttendance(userNo.toInt(), day, day);
            FetchRow row;
            row.day = day;
            int collected = 0;
            for (const attendance::CategoryTotal& total : m_client.categoryTotals()) {
                const auto code = codes.find(total.categoryId);
                if (code == codes.end() || code->second == QLatin1String(kUnpostedCategory))
                    continue;
                for (int i = 0; i < kFetchedTypeCount; ++i)
                    if (code->second == QLatin1String(fetchedTypes()[i].code)) {
                        row.minutes[i] += roundMinutes(total.minutes, r.roundStep, r.roundType);
                        collected += row.minutes[i];
                    }
            }
            if (collected < 1) {
                result.warnings << QStringLiteral("WARNING! Date Found with Zero Leave Total");
                continue;
            }
            const QVariant existing = m_ledger.scalar(
                QStringLiteral("select trid from tblLveTrans where (Third_Party = ? or RunNo = 100) and ext_id = ? "
                               "and EmpNo = ?"),
                {true, t.event, r.empNo});
            if (!existing.isValid()) {
                Posting p;
                p.oper = kApplied;
                p.thirdParty = true;
                p.leaveDate = day;
                p.runNo = 100;
                p.extId = t.event;
                for (int i = 0; i < kFetchedTypeCount; ++i)
                    p.amounts[fetchedTypes()[i].ledgerIndex] = round4(-(row.minutes[i] / 60.0));
                ledger.post(p, r.empNo, r.from, r.to);
                row.posted = true;
                ++result.posted;
                if (m_afterPost)
                    m_afterPost(p);
                ts->exec(QStringLiteral("update LRK_Lvetrans set trProcessed = 1 where Id = ?"), {t.id});
            }
            for (int i = 0; i < kFetchedTypeCount; ++i)
                result.totals[i] += row.minutes[i];
            result.rows.push_back(row);
        }
    } catch (const LeaveError& e) {
        result.errors << refreshError + e.message();
        return result;
    } catch (const Error& e) {
        result.errors << refreshError + e.message();
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace lark::leave
