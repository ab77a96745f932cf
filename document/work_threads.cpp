/*
 * Spreads a pass over big data across short-lived threads. run_chunks hands out chunk numbers from
 * one shared counter, and run_on_threads starts the helpers, works alongside them and joins them
 * before returning.
 */
#include "work_threads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace porlak {

unsigned usable_cores()
{
    // Worked out on the first call only; a later change of affinity goes unseen.
    static const unsigned cores = [] {
        unsigned machine = std::max(1u, std::thread::hardware_concurrency());
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            machine = std::min(machine, unsigned(std::max(1, CPU_COUNT(&allowed))));
        return machine;
    }();
    return cores;
}

unsigned memory_bound_threads(std::size_t size, std::size_t part)
{
    // Rounds down: 40 MiB in 16 MiB parts gives 2, and 10 MiB gives 0, which run_on_threads still
    // runs on the caller.
    return unsigned(std::min<std::size_t>({size / part, 8, usable_cores()}));
}

void run_on_threads(std::size_t wanted, const std::function<void(unsigned worker)>& work)
{
    std::vector<std::thread> helpers;
    for (unsigned worker = 1; worker < wanted; ++worker) {
        try {
            helpers.emplace_back(work, worker);
        } catch (const std::system_error&) {
            break;  // the threads started so far share the work
        }
    }
    work(0);
    for (std::thread& helper : helpers)
        helper.join();
}

void run_chunks(std::size_t first, std::size_t count, unsigned threads,
                const std::function<void(std::size_t chunk, unsigned worker)>& job)
{
    std::atomic<std::size_t> next{first};
    auto work = [&](unsigned worker) {
        for (std::size_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < count;)
            job(k, worker);
    };
    // The inner min keeps the subtraction from wrapping when first is past count.
    run_on_threads(std::min<std::size_t>(threads, count - std::min(first, count)), work);
}

}  // namespace porlak
