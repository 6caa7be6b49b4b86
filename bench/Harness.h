#pragma once
// A small timing harness: each figure is printed beside a baseline measured in
// the same run on the same data, so the ratio holds on a noisy machine.

#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace bench {

// Best of `rounds` timings of `work`, in nanoseconds per item.
inline double timePerItem(long items, const std::function<void()>& work, int rounds = 5)
{
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        const double ns = double(t.nsecsElapsed()) / double(items);
        if (ns < best)
            best = ns;
    }
    return best;
}

inline void report(const char* name, double ns, const char* baselineName, double baselineNs)
{
    std::printf("%-36s %10.1f ns/item   baseline %-28s %10.1f ns/item   ratio %6.2f\n", name, ns, baselineName,
                baselineNs, baselineNs > 0 ? ns / baselineNs : 0.0);
    std::fflush(stdout);
}

// Keeps the optimiser from dropping a result.
template <class T>
inline void keep(const T& value)
{
    asm volatile("" : : "g"(&value) : "memory");
}

}  // namespace bench
