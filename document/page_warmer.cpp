#include "page_warmer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace porlak {
namespace {

constexpr std::size_t kSmallest = std::size_t(8) << 20;  // below this, starting a thread costs more
constexpr std::size_t kAhead = std::size_t(4) << 20;     // how far ahead of the writer pages are warmed
constexpr std::size_t kStep = std::size_t(1) << 20;      // one request to the kernel

}  // namespace

PageWarmer::PageWarmer(void* begin, void* end, bool warm) : reached_(static_cast<const char*>(begin))
{
#ifdef MADV_POPULATE_WRITE
    auto* first = static_cast<char*>(begin);
    auto* last = static_cast<char*>(end);
    if (!warm || std::size_t(last - first) < kSmallest || std::thread::hardware_concurrency() < 2)
        return;
    // madvise wants a page boundary; the page the result starts in is the result's too.
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    first = reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(first) & ~(page - 1));
    try {
        thread_ = std::thread(&PageWarmer::warm, this, first, last);
    } catch (const std::system_error&) {
        // No thread to spare: the writer faults its pages in itself.
    }
#else
    (void)begin;
    (void)end;
    (void)warm;
#endif
}

PageWarmer::~PageWarmer()
{
    if (!thread_.joinable())
        return;
    done_.store(true);
    reached_.store(nullptr);
    reached_.notify_one();
    thread_.join();
}

void PageWarmer::warm(char* next, char* end)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    auto page_of = [page](const char* p) { return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) & ~(page - 1)); };
    while (next < end && !done_.load()) {
        const char* reached = reached_.load();
        if (reached && next >= reached + kAhead) {
            reached_.wait(reached, std::memory_order_relaxed);
            continue;
        }
        // Where the writer has caught up, it faults in its own pages; two threads on the same
        // pages would only wait for each other, so the help goes on a step further.
        if (reached && next < reached + kStep)
            next = page_of(reached + kStep);
        if (next >= end)
            return;
        std::size_t size = std::min(kStep, std::size_t(end - next));
        // Populating writes nothing the writer sees; a kernel without it just ends the help.
        if (madvise(next, size, MADV_POPULATE_WRITE) != 0)
            return;
        next += size;
    }
#else
    (void)next;
    (void)end;
#endif
}

}  // namespace porlak
