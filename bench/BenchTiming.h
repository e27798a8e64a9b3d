#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>

namespace tavrine::bench {

// Best of several runs, in seconds. The runs' results are summed and used, so the optimiser
// cannot drop the work.
inline double bestTime(const std::function<std::size_t()>& run, int repetitions) {
    double best = 1e300;
    std::size_t sink = 0;
    for (int r = 0; r < repetitions; ++r) {
        const auto start = std::chrono::steady_clock::now();
        sink += run();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    if (sink == 0) std::puts("");
    return best;
}

}  // namespace tavrine::bench
