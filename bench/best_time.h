#pragma once

#include <sys/resource.h>

#include <chrono>
#include <functional>

namespace porlak::bench {

struct Timing {
    double seconds = 1e9;  // the shortest of three runs
    double cpu = 0;        // processor seconds all threads took in that run
};

// The shortest of three runs, with the processor time it took, helper threads included, after
// a run that is not counted: on a virtual machine the first run after a quiet spell waits for
// idle cores to be woken, seen taking up to seven times as long on all cores.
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

// The same, in seconds alone.
inline double best_seconds(const std::function<void()>& run)
{
    return best_timing(run).seconds;
}

}  // namespace porlak::bench
