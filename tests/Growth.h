#pragma once
// Guards against slow algorithms without asserting a time: a routine is timed on an input of size n
// and of size 8n in the same run, so that a busy machine slows both alike. A linear routine takes
// about 8 times as long on the larger input, an n log n one a little more, a quadratic one 64 times.

#include <algorithm>
#include <chrono>
#include <functional>

namespace qd::test {

// How far above linear the time of 8n may grow before a test calls the routine too slow: four times
// linear (the memory of a machine shared with others gives a linear routine up to three), half of
// quadratic's 64.
constexpr double kLinearGrowthLimit = 8.0 * 4.0;

// The time of `run(8)` divided by that of `run(1)`, each the fastest of `tries` runs (the fastest is
// the one least disturbed by the rest of the machine). The small and the large runs take turns, so
// that a change in the machine's load meets both. `run(scale)` works on an input `scale` times the
// small one, made before the timing, and does the same work each time.
inline double GrowthOf(const std::function<void(int scale)>& run, int tries = 5)
{
    const auto timed = [&](int scale) {
        const auto start = std::chrono::steady_clock::now();
        run(scale);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double small = 1e300, large = 1e300;
    for (int i = 0; i < tries; ++i) {
        small = std::min(small, timed(1));
        large = std::min(large, timed(8));
    }
    return large / std::max(small, 1e-9);
}

} // namespace qd::test
