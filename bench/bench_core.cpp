// Money against plain 64-bit integers: parsing, summing and rounding the
// amounts of a large run.
#include "Harness.h"

#include "core/Money.h"

#include <QStringList>

#include <vector>

using lark::Money;

int main()
{
    // The test texts have an integer part of i × 7 % 100000 and a four-digit zero-padded fraction,
    // so i = 3 gives "21.0003".
    constexpr int n = 200000;
    QStringList texts;
    texts.reserve(n);
    for (int i = 0; i < n; ++i)
        texts << QStringLiteral("%1.%2").arg(i * 7 % 100000).arg(i % 10000, 4, 10, QLatin1Char('0'));

    std::vector<Money> amounts(n);
    const double parse = bench::timePerItem(n, [&] {
        for (int i = 0; i < n; ++i)
            amounts[std::size_t(i)] = *Money::parse(texts[i]);
    });
    std::vector<qint64> ints(n);
    const double toInt = bench::timePerItem(n, [&] {
        // The baseline converts only the digits before the dot, not the fraction.
        for (int i = 0; i < n; ++i)
            ints[std::size_t(i)] = QStringView(texts[i]).left(texts[i].indexOf(u'.')).toLongLong();
    });
    bench::report("Money::parse", parse, "QStringView::toLongLong", toInt);

    const double sumMoney = bench::timePerItem(n, [&] {
        Money s;
        for (const Money& m : amounts)
            s += m;
        bench::keep(s);
    });
    const double sumInt = bench::timePerItem(n, [&] {
        // The baseline adds the raw values with no checks of any kind.
        qint64 s = 0;
        for (const Money& m : amounts)
            s += m.raw();
        bench::keep(s);
    });
    bench::report("Money sum (checked)", sumMoney, "int64 sum", sumInt);

    // The rate is parsed once, outside every timed loop.
    const Money rate = *Money::parse(QStringLiteral("0.1000"));
    const double mulRound = bench::timePerItem(n, [&] {
        Money s;
        for (const Money& m : amounts)
            s += m.mul(rate).roundCents();
        bench::keep(s);
    });
    const double mulInt = bench::timePerItem(n, [&] {
        qint64 s = 0;
        // Plain integer scaling: raw × 1000 / 10000, then the last two digits are cut by /100 ×
        // 100. For example, 123456 becomes 12345 and then 12300.
        for (const Money& m : amounts)
            s += (m.raw() * 1000 / 10000) / 100 * 100;
        bench::keep(s);
    });
    bench::report("Money mul + roundCents", mulRound, "int64 mul/div", mulInt);
    return 0;
}
