/*
 * Builds the FS7 figures for one year straight from stored rows: reconcile() reads every FS3
 * statement of the year for the B, C and D boxes, sums the contributions of those statements for
 * E1, and takes one stored FS5 return per month for the payments. Fs7Figures only holds the
 * results; csvLines() turns them into "Box,Value" text and floorUnits() is the rounding the C
 * boxes use. Nothing is written back to the database.
 */
#include "addins/fs7/Fs7Reconciliation.h"

#include "core/Format.h"

namespace lark::fs7 {

Money floorUnits(Money m)
{
    // Integer division truncates toward zero, so negatives need one step down. For -2.5 units the
    // quotient is -2, the remainder is non-zero and the raw value is negative, so the result is
    // -3; for 2.5 it stays 2, and exact whole values are never changed.
    const std::int64_t r = m.raw();
    std::int64_t units = r / Money::kScale;
    if (r % Money::kScale != 0 && r < 0)
        --units;
    return Money::fromUnits(units);
}

QStringList Fs7Figures::csvLines() const
{
    // B1 is a count, so it goes in as a plain integer; every later box is a Money value printed
    // with two decimals.
    QStringList out{QStringLiteral("B1,%1").arg(b1)};
    const std::pair<const char*, Money> boxes[] = {
        {"C1", c1},           {"C2", c2},     {"C3", c3},           {"C4", c4},
        {"D1", d1},           {"D2", d2},     {"D3", d3},           {"D4", d4},
        {"E1", e1},           {"Paid", paidTax + paidNi}, {"Due", d4 + e1},
        {"Difference", taxDifference() + niDifference()}};
    for (const auto& [box, value] : boxes)
        out << QLatin1String(box) + u',' + Format::amount(value, 2);
    return out;
}

Fs7Figures reconcile(db::Database& db, int year)
{
    Fs7Figures f;
    f.year = year;
    db::Query q = db.query(QStringLiteral("select GrossFT, GrossPT, Totfbv, Taxft, Taxpt, Atax from tblfs3 "
                                          "where RYear = ?"));
    q.bind(year).exec();
    while (q.next()) {
        // Each FS3 row is one payee statement, so B1 counts the rows.
        ++f.b1;
        // The C boxes floor each statement before adding, so a year's C1 can be less than the
        // floored sum of all GrossFT; the D boxes below add the exact amounts.
        f.c1 += floorUnits(q.money(QStringLiteral("GrossFT")));
        f.c2 += floorUnits(q.money(QStringLiteral("GrossPT")));
        f.c3 += floorUnits(q.money(QStringLiteral("Totfbv")));
        f.d1 += q.money(QStringLiteral("Taxft"));
        f.d2 += q.money(QStringLiteral("Taxpt"));
        f.d3 += q.money(QStringLiteral("Atax"));
    }
    f.c4 = f.c1 + f.c2 + f.c3;
    f.d4 = f.d1 + f.d2 + f.d3;
    // The SQL sum over both contribution columns comes back as one integer that is taken as a raw
    // Money value, not as whole units.
    f.e1 = Money::fromRaw(db.scalar(QStringLiteral("select cast(sum(Empni + Employerni) as bigint) from tblfs3ss "
                                                   "where Fs3id in (select Id from tblfs3 where RYear = ?)"),
                                    {year})
                              .toLongLong());
    // Ordering by Mt then ID makes the lowest ID the first row of each month, which is the one
    // kept below.
    db::Query m = db.query(QStringLiteral("select Mt, Recno, Recdate, TotalTax, NI from tblfs5 where Yr = ? "
                                          "order by Mt, ID"));
    m.bind(year).exec();
    while (m.next()) {
        const int mt = m.integer(QStringLiteral("Mt"));
        // Rows whose month is outside 1 to 12 are ignored, so they never index past the twelve
        // slots.
        if (mt < 1 || mt > 12)
            continue;
        MonthPaid& p = f.months[std::size_t(mt - 1)];
        if (p.stored)  // the first row of a month counts
            continue;
        p.stored = true;
        p.receiptNo = m.text(QStringLiteral("Recno"));
        p.receiptDate = m.date(QStringLiteral("Recdate"));
        p.tax = m.money(QStringLiteral("TotalTax"));
        p.ni = m.money(QStringLiteral("NI"));
        // Only the kept row of a month adds to the paid totals, so a month stored twice is counted
        // once; months with no row stay unstored and add nothing.
        f.paidTax += p.tax;
        f.paidNi += p.ni;
    }
    return f;
}

}  // namespace lark::fs7
