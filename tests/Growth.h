#pragma once
// Guards against slow algorithms without asserting a time: a routine is timed on an input of size n
// and of size 8n in the same run, so that a busy machine slows both alike. A linear routine takes
// about 8 times as long on the larger input, an n log n one a little more, a quadratic one 64 times.

#include <algorithm>
#include <chrono>
#include <functional>

namespace qd::test {

// How far above linear the time of 8n may grow before a test calls the routine too slow: three times
// linear, well below quadratic's 64.
constexpr double kLinearGrowthLimit = 8.0 * 3.0;

// The time of `run(8)` divided by that of `run(1)`, each the fastest of `tries` runs (the fastest is
// the one least disturbed by the rest of the machine). `run(scale)` works on an input `scale` times
// the small one, made before the timing, and does the same work each time.
inline double GrowthOf(const std::function<void(int scale)>& run, int tries = 3)
{
    const auto fastest = [&](int size) {
        double best = 1e300;
        for (int i = 0; i < tries; ++i) {
            const auto start = std::chrono::steady_clock::now();
            run(size);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        return std::max(best, 1e-9);
    };
    const double small = fastest(1);
    return fastest(8) / small;
}

} // namespace qd::test
