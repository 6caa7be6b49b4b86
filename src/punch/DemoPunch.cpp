#include "punch/DemoPunch.h"

#include "punch/PunchCard.h"

namespace lark::punch {

int fillDemoPunchCards(db::Database& db, int employees)
{
    PunchCards cards(db);
    const std::optional<OpenRun> run = cards.openRun(QStringLiteral("M"));
    if (!run || !run->from.isValid() || !periodAllowed(run->from, run->to))
        return 0;
    db::Query q = db.query(QStringLiteral("select EmpNo from tblEmp where FRQ = ? and DOE <= ? "
                                          "and (DOT is null or DOT >= ?) order by EmpNo"));
    q.bind(QStringLiteral("M")).bind(run->from).bind(run->to).exec();
    std::vector<int> chosen;
    while (q.next() && int(chosen.size()) < employees)
        chosen.push_back(q.value(0).toInt());

    Rounding rounding;
    rounding.inMode = kNearest;
    rounding.inStep = 15;
    rounding.outMode = kNearest;
    rounding.outStep = 15;
    rounding.hoursMode = kNearest;
    rounding.hoursStep = 1;
    int written = 0;
    db::Transaction tx(db);
    for (int emp : chosen) {
        std::vector<PunchRow> rows;
        for (QDate d = run->from; d <= run->to; d = d.addDays(1)) {
            const int day = int(run->from.daysTo(d));
            const int jitter = (emp * 31 + day * 7) % 11;  // 0..10 minutes
            const int dow = d.dayOfWeek();
            auto add = [&](int in, int out) {
                PunchRow r;
                r.empNo = emp;
                r.date = d;
                r.manual = false;
                r.timeIn = in >= 0 ? formatTime(in) : QString();
                r.timeOut = out >= 0 ? formatTime(out) : QString();
                rows.push_back(r);
            };
            if (dow <= 5) {
                // A morning and an afternoon span; one day in nine he forgot
                // to clock out at noon.
                add(7 * 60 + 52 + jitter, (emp + day) % 9 == 0 ? -1 : 12 * 60 + 28 + jitter);
                add(13 * 60 + jitter / 2, 17 * 60 + 3 + jitter + (day % 4 == 0 ? 75 : 0));
            } else if (dow == 6 && (emp + day) % 2 == 0) {
                add(8 * 60 + jitter, 12 * 60 + 5 + jitter);
            }
        }
        for (PunchRow& r : rows) {
            cards.save(r);
            ++written;
        }
        written += cards.fillDays(emp, run->from, run->to, 1);
        cards.process(emp, run->from, run->to, rounding);
        // The first week confirmed, as a clerk would have done.
        cards.confirmAll(emp, run->from, run->from.addDays(6));
    }
    tx.commit();
    return written;
}

}  // namespace lark::punch
