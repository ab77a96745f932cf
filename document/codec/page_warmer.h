#pragma once

#include <atomic>
#include <thread>

namespace porlak {

// Faults in the pages of a freshly allocated result on another thread, a little ahead of
// the loop that writes it. The kernel's work for a new page (clearing it, mapping it) then
// runs beside the loop instead of stopping it; for the codec that work takes as long as the
// loop itself. Only for big results, and only where there is a second core to do it.
class PageWarmer {
public:
    // Does nothing unless `warm`.
    PageWarmer(void* begin, void* end, bool warm = true);
    ~PageWarmer();
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;

    // The writer has got this far.
    void reached(const void* p)
    {
        if (thread_.joinable()) {
            reached_.store(static_cast<const char*>(p), std::memory_order_relaxed);
            reached_.notify_one();
        }
    }

private:
    void warm(char* next, char* end);

    std::atomic<const char*> reached_;  // null once the writer is done
    std::thread thread_;
};

}  // namespace porlak
