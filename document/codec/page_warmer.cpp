#include "codec/page_warmer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace porlak {
namespace {

constexpr std::size_t kSmallest = std::size_t(8) << 20;  // below this a thread costs more than it saves
constexpr std::size_t kAhead = std::size_t(4) << 20;     // how far ahead of the writer pages are warmed
constexpr std::size_t kStep = std::size_t(1) << 20;      // one request to the kernel

char* page_of(const void* p)
{
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    return reinterpret_cast<char*>(reinterpret_cast<std::uintptr_t>(p) & ~(page - 1));
}

}  // namespace

PageWarmer::PageWarmer(void* begin, void* end, bool warm) : reached_(static_cast<const char*>(begin))
{
#ifdef MADV_POPULATE_WRITE
    if (!warm || std::size_t(static_cast<char*>(end) - static_cast<char*>(begin)) < kSmallest ||
        std::thread::hardware_concurrency() < 2)
        return;
    try {
        // madvise wants a page boundary; the page the result starts in is the result's too.
        thread_ = std::thread(&PageWarmer::warm, this, page_of(begin), static_cast<char*>(end));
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
    reached_.store(nullptr);
    reached_.notify_one();
    thread_.join();
}

void PageWarmer::warm([[maybe_unused]] char* next, [[maybe_unused]] char* end)
{
#ifdef MADV_POPULATE_WRITE
    while (next < end) {
        const char* reached = reached_.load();
        if (!reached)
            return;
        if (next >= reached + kAhead) {
            reached_.wait(reached);
            continue;
        }
        // Where the writer has caught up, it faults in its own pages; two threads on the same
        // pages would only wait for each other, so the help goes on a step further.
        next = std::max(next, page_of(reached + kStep));
        if (next >= end)
            return;
        std::size_t size = std::min(kStep, std::size_t(end - next));
        // Populating writes nothing the writer sees; a kernel without it just ends the help.
        if (madvise(next, size, MADV_POPULATE_WRITE) != 0)
            return;
        next += size;
    }
#endif
}

}  // namespace porlak
