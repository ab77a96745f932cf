#pragma once

#include <algorithm>
#include <chrono>
#include <functional>

namespace porlak::bench {

// The shortest of three runs, in seconds.
inline double best_seconds(const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace porlak::bench
