#include "codec/chunk_threads.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace porlak::cp932 {

namespace {

// About 0.2 ms of looking on a recent x86 core, where a pause takes some 140 cycles.
constexpr int kLooksBeforeSleep = 4096;

// Lets the core's other thread run while this one waits on a value.
inline void pause_briefly()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

Split machine_split(std::size_t chunk)
{
    return {chunk, usable_cores()};
}

void prefer_huge_pages(void* begin, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const auto from = (reinterpret_cast<std::uintptr_t>(begin) + kHuge - 1) & ~(kHuge - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(kHuge - 1);
    // Only advice: where the kernel has none to give, the pages stay small.
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)begin;
    (void)bytes;
#endif
}

std::vector<std::size_t>
place_chunks(std::size_t count, unsigned threads, std::size_t buffer_bytes,
             const std::function<std::size_t(std::size_t k, void* buffer)>& convert,
             const std::function<void(std::size_t k, std::size_t start, const void* buffer, std::size_t size)>& put)
{
    constexpr std::size_t kUnknown = ~std::size_t(0);
    enum : int { kToDo, kConverted, kPlaced };
    threads = std::max(1u, threads);
    const auto states = std::make_unique<std::atomic<int>[]>(count);
    const auto ends = std::make_unique<std::atomic<std::size_t>[]>(count);
    // How many threads sleep on each end: an end is announced to them only, since announcing
    // costs a system call whenever any thread sleeps on any end.
    const auto waiting = std::make_unique<std::atomic<int>[]>(count);
    std::vector<std::size_t> sizes(count);
    for (std::size_t k = 0; k < count; ++k) {
        states[k].store(kToDo, std::memory_order_relaxed);
        ends[k].store(kUnknown, std::memory_order_relaxed);
        waiting[k].store(0, std::memory_order_relaxed);
    }
    auto start_of = [&](std::size_t k) { return k == 0 ? 0 : ends[k - 1].load(); };

    // Gives chunk k, and those after it that are converted, their ends, for as long as the
    // one before has its end. Cheap, so whoever gets there does it. A thread stores a chunk
    // as converted before it reads the end before it, and an end before it reads the state
    // after it: of two threads doing so at once, at least one sees the other's.
    auto place_from = [&](std::size_t k) {
        for (; k < count; ++k) {
            const std::size_t start = start_of(k);
            if (start == kUnknown)
                return;
            int converted = kConverted;
            if (!states[k].compare_exchange_strong(converted, kPlaced))
                return;
            ends[k].store(start + sizes[k]);
            if (waiting[k].load() > 0)
                ends[k].notify_all();
        }
    };
    std::atomic<std::size_t> next{0};
    // Each thread converts into two buffers of its own, in turn, and copies a chunk to its
    // place itself once the chunk has its start: the copies run on all threads at once, and a
    // thread waits only when both of its buffers still hold chunks without a start.
    // Allocated here, where running out of memory throws to the caller, in one block on huge
    // pages: a buffer of its own for each would be mapped afresh on every call (it is above
    // malloc's threshold for that) and faulted in a small page at a time, every thread at once.
    const std::size_t workers = std::min<std::size_t>(threads, count);
    const std::size_t per_worker = (2 * buffer_bytes + 63) & ~std::size_t(63);
    const auto all_buffers = std::make_unique_for_overwrite<char[]>(workers * per_worker);
    prefer_huge_pages(all_buffers.get(), workers * per_worker);
    auto work = [&](unsigned worker) {
        char* const buffers = all_buffers.get() + worker * per_worker;
        std::size_t held[2] = {kUnknown, kUnknown};  // the chunk in each buffer, not yet put
        auto put_held = [&](int b, bool wait) {
            const std::size_t k = held[b];
            if (k == kUnknown)
                return;
            std::size_t start = start_of(k);
            if (start == kUnknown && !wait)
                return;
            // The start is mostly a few microseconds away, while a thread put to sleep for it
            // wakes far later, so it looks again for a while first.
            for (int look = 0; look < kLooksBeforeSleep && start == kUnknown; ++look) {
                pause_briefly();
                start = start_of(k);
            }
            if (start == kUnknown) {
                waiting[k - 1].fetch_add(1);
                while ((start = start_of(k)) == kUnknown)
                    ends[k - 1].wait(kUnknown);
                waiting[k - 1].fetch_sub(1);
            }
            put(k, start, buffers + b * buffer_bytes, sizes[k]);
            held[b] = kUnknown;
        };
        for (int b = 0;; b = 1 - b) {
            put_held(b, true);
            const std::size_t k = next.fetch_add(1, std::memory_order_relaxed);
            if (k >= count)
                break;
            sizes[k] = convert(k, buffers + b * buffer_bytes);
            held[b] = k;
            states[k].store(kConverted);
            place_from(k);
            put_held(b, false);
            put_held(1 - b, false);
        }
        put_held(0, true);
        put_held(1, true);
    };
    run_on_threads(std::min<std::size_t>(threads, count), work);
    std::vector<std::size_t> starts(count + 1, 0);
    for (std::size_t k = 0; k < count; ++k)
        starts[k + 1] = ends[k].load();
    return starts;
}

}  // namespace porlak::cp932
