#include "punch/PunchRules.h"

#include <QRegularExpression>

#include <cmath>

namespace lark::punch {
namespace {

constexpr int kDaySeconds = 24 * 60 * 60;

// A quotient's fraction, ignoring the noise of binary fractions.
bool hasFraction(double q) { return std::fabs(q - std::round(q)) > 1e-7; }

// The minutes of a row's time: the rounded text when it holds digits, else
// the raw one.
std::optional<int> usableTime(const QString& rounded, const QString& raw)
{
    return parseTime(holdsDigits(rounded) ? rounded : raw);
}

}  // namespace

std::optional<int> parseTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,2}):(\d{2})\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int n = m.captured(2).toInt();
    if (h > 23 || n > 59)
        return std::nullopt;
    return h * 60 + n;
}

bool holdsDigits(const QString& text)
{
    for (QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

QString formatTime(int minutes)
{
    minutes = ((minutes % 1440) + 1440) % 1440;
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString hoursAsTime(double hours) { return formatTime(int(std::lround(hours * 60))); }

int roundTime(const QString& mode, int step, int t)
{
    const int s = std::max(step, 1);
    if (mode == kNearest)
        return (2 * t + s) / (2 * s) * s;  // halves up (t >= 0)
    if (mode == kPrevious)
        return t / s * s;
    if (mode == kNext)
        return (t / s + (s > 1 && t % s != 0 ? 1 : 0)) * s;
    return t;
}

double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

double roundHours(const QString& mode, int step, double hours)
{
    const int s = std::max(step, 1);
    const double q = hours * 60.0 / s;  // h / u with u = s / 60
    const double unit = s / 60.0;
    double r = 0;
    if (mode == kNearest)
        r = std::floor(q + 0.5 + 1e-9) * unit;
    else if (mode == kPrevious)
        r = std::trunc(hasFraction(q) ? q : std::round(q)) * unit;
    else if (mode == kNext)
        r = (hasFraction(q) ? std::trunc(q) + 1 : std::round(q)) * unit;
    return round4(r);
}

std::optional<double> spanHours(PunchRow& row, const Rounding& r)
{
    bool failed = false;
    const std::optional<int> in = usableTime(row.rndTimeIn, row.timeIn);
    const std::optional<int> out = usableTime(row.rndTimeOut, row.timeOut);
    int inSec = 0;
    int outSec = 0;
    if (in) {
        const int m = roundTime(r.inMode, r.inStep, *in);
        row.rndTimeIn = formatTime(m);
        inSec = m * 60;
    } else if (r.nights) {
        inSec = kDaySeconds;
    } else {
        failed = true;
    }
    if (out) {
        const int m = roundTime(r.outMode, r.outStep, *out);
        row.rndTimeOut = formatTime(m);
        outSec = m * 60;
    } else if (r.nights) {
        outSec = inSec % kDaySeconds == 0 ? 0 : kDaySeconds;
    } else {
        failed = true;
    }
    // No times at all, or both at midnight: nothing to count.
    if (failed || (!in && !out) || (inSec == 0 && outSec == 0))
        return std::nullopt;
    if (inSec % kDaySeconds == 0 && outSec < kDaySeconds)
        inSec = 0;
    if (outSec % kDaySeconds == 0)
        outSec = kDaySeconds - 1;
    return round4((outSec - inSec) / 3600.0);
}

bool processRow(PunchRow& row, const Rounding& r)
{
    const std::optional<double> span = spanHours(row, r);
    const double hours = span ? *span : (row.type == kTiming || row.hours == 0) ? 0.0 : row.hours;
    row.hours = roundHours(r.hoursMode, r.hoursStep, hours);
    return span.has_value();
}

void processCard(std::vector<PunchRow>& rows, const Rounding& r)
{
    for (PunchRow& row : rows)
        processRow(row, r);
    if (!r.nights)
        return;
    for (PunchRow& row : rows) {
        if (row.type != kTiming)
            continue;
        const bool in = holdsDigits(row.rndTimeIn);
        const bool out = holdsDigits(row.rndTimeOut);
        if (in && !out)
            row.rndTimeOut = QStringLiteral("00:00");
        else if (out && !in)
            row.rndTimeIn = QStringLiteral("00:00");
    }
}

QString tagFor(double hours)
{
    const double h = std::floor(hours * 100.0 + 0.5 + 1e-9) / 100.0;
    if (h == 0)
        return QStringLiteral("-");
    if (h < 0)
        return QStringLiteral("ERR");
    if (h > 12)
        return QStringLiteral("OVR");
    return {};
}

QString dayText(const QDate& date)
{
    static const char* const names[] = {"MON", "TUE", "WED", "THR", "FRI", "SAT", "SUN"};
    return date.isValid() ? QString::fromLatin1(names[date.dayOfWeek() - 1]) : QString();
}

bool periodAllowed(const QDate& from, const QDate& to) { return from.daysTo(to) <= 30; }

const QStringList& importedDescriptions()
{
    static const QStringList d{QStringLiteral("normal"), QStringLiteral("break")};
    return d;
}

std::vector<Clocking> inShiftOrder(const std::vector<Clocking>& clockings)
{
    // An OUT at 00:00 ends its date (24:00): it closes that date's last span,
    // never opens the date before its INs.
    const auto endsDay = [](const Clocking& c) {
        return c.inOut.trimmed().toUpper() == u"OUT" && parseTime(c.time) == 0;
    };
    std::vector<Clocking> ordered;
    ordered.reserve(clockings.size());
    for (std::size_t first = 0; first < clockings.size();) {
        std::size_t end = first;
        while (end < clockings.size() && clockings[end].date == clockings[first].date)
            ++end;
        for (std::size_t i = first; i < end; ++i)
            if (!endsDay(clockings[i]))
                ordered.push_back(clockings[i]);
        for (std::size_t i = first; i < end; ++i)
            if (endsDay(clockings[i]))
                ordered.push_back(clockings[i]);
        first = end;
    }
    return ordered;
}

std::vector<PunchRow> rowsFromClockings(const std::vector<Clocking>& clockings, int empNo)
{
    std::vector<PunchRow> rows;
    bool inSeen = false;
    for (const Clocking& c : inShiftOrder(clockings)) {
        const QString kind = c.inOut.trimmed().toUpper();
        const QString desc = c.description.trimmed().toLower();
        const QString type = importedDescriptions().contains(desc) ? kTiming : c.description.trimmed();
        auto startRow = [&] {
            PunchRow r;
            r.empNo = empNo;
            r.date = c.date;
            r.type = type;
            r.manual = false;
            rows.push_back(r);
            return &rows.back();
        };
        if (kind == u"IN") {
            startRow()->timeIn = c.time.trimmed();
            inSeen = true;
        } else if (kind == u"OUT") {
            if (!inSeen)
                continue;
            PunchRow* row = nullptr;
            if (rows.empty() || rows.back().date != c.date || holdsDigits(rows.back().timeOut))
                row = startRow();
            else
                row = &rows.back();
            row->timeOut = c.time.trimmed();
        }
    }
    return rows;
}

std::vector<PunchRow> fillRows(const std::vector<PunchRow>& existing, const QDate& from, const QDate& to,
                               const std::function<double(const QDate&)>& leaveHours,
                               const QSet<QDate>& holidays, int perDay, int empNo)
{
    std::vector<PunchRow> added;
    for (QDate d = from; d.isValid() && d <= to; d = d.addDays(1)) {
        bool hasAway = false;
        bool hasTiming = false;
        for (const PunchRow& r : existing)
            if (r.date == d) {
                hasAway = hasAway || r.type == kAway;
                hasTiming = hasTiming || r.type == kTiming;
            }
        const double leave = leaveHours ? leaveHours(d) : 0.0;
        if (leave != 0 && !hasAway) {
            PunchRow r;
            r.empNo = empNo;
            r.date = d;
            r.type = kAway;
            r.timeIn = QStringLiteral("00:00");
            r.timeOut = hoursAsTime(leave);
            added.push_back(r);
        }
        if (!hasTiming)
            for (int i = 0; i < perDay; ++i) {
                PunchRow r;
                r.empNo = empNo;
                r.date = d;
                if (i == 0 && holidays.contains(d)) {
                    r.timeIn = QStringLiteral("00:00");
                    r.timeOut = QStringLiteral("08:00");
                }
                added.push_back(r);
            }
    }
    return added;
}

LoggedHours loggedHours(const std::vector<PunchRow>& rows, const QSet<QDate>& holidays)
{
    LoggedHours h;
    for (const PunchRow& r : rows) {
        if (!r.date.isValid())
            continue;
        const int dow = r.date.dayOfWeek();
        if (dow == 7)
            h.sunday += r.hours;
        else if (dow == 6)
            h.saturday += r.hours;
        else
            h.week += r.hours;
        if (holidays.contains(r.date))
            h.holidays += r.hours;
    }
    h.sunday = round4(h.sunday);
    h.saturday = round4(h.saturday);
    h.week = round4(h.week);
    h.holidays = round4(h.holidays);
    return h;
}

double expectedHours(const EmployeeTerms& e, const QDate& runFrom, const QDate& runTo)
{
    if (!runFrom.isValid() || !runTo.isValid())
        return 0;
    const int days = 7 - (e.paySun ? 0 : 1) - (e.paySat ? 0 : 1);
    const double daily = round4(e.weekHours / days);
    QDate from = runFrom;
    if (e.engaged.isValid() && e.engaged > from)
        from = e.engaged;
    QDate to = runTo;
    if (e.terminated.isValid() && e.terminated < to)
        to = e.terminated;
    double sum = 0;
    for (QDate d = from; d <= to; d = d.addDays(1)) {
        const int dow = d.dayOfWeek();
        if (dow <= 5 || (dow == 6 && e.paySat) || (dow == 7 && e.paySun))
            sum += daily;
    }
    return round4(sum);
}

QString hoursText(double hours) { return QString::number(hours, 'f', 2); }

}  // namespace lark::punch
