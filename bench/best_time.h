#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace porlak::bench {

// The shortest of three runs, in seconds, after one that is not counted: on a virtual
// machine the first run after a quiet spell waits for idle cores to be woken, seen taking
// up to seven times as long on all cores.
inline double best_seconds(const std::function<void()>& run)
{
    run();
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

struct Timing {
    double seconds = 1e9;  // the shortest of three runs
    double cpu = 0;        // processor seconds all threads took in that run
};

// The shortest of three runs after an uncounted one, as best_seconds, with the processor
// time it took, helper threads included.
inline Timing best_timing(const std::function<void()>& run)
{
    run();
    auto cpu_seconds = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    Timing best;
    for (int i = 0; i < 3; ++i) {
        double cpu = cpu_seconds();
        auto start = std::chrono::steady_clock::now();
        run();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best.seconds)
            best = {seconds, cpu_seconds() - cpu};
    }
    return best;
}

}  // namespace porlak::bench
