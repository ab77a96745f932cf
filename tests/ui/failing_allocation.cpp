/*
 * Replaces the program's global operator new and delete with malloc and free, and lets a test make
 * one allocation fail. The constructor arms three atomics that every operator new consults through
 * allocate, and the destructor disarms them. As that state is global, allocations on any thread
 * count, and two overlapping instances would overwrite each other.
 */
#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> at_least{0};  // 0 while no failure is armed
std::atomic<long> countdown{0};
std::atomic<bool> failed{false};

void* allocate(std::size_t size)
{
    const std::size_t limit = at_least.load(std::memory_order_relaxed);
    // Smaller requests don't count down. fetch_sub returns the old value, so with nth 3 it gives
    // 3, 2, 1 and the third throws; later ones see 0 and below and go through.
    if (limit != 0 && size >= limit && countdown.fetch_sub(1) == 1) {
        failed = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for exhausted memory.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* allocate_or_null(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// Every form of new and delete that pairs with malloc and free, so none is left to the
// library's or the sanitizer's own.
// clang-format off
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// clang-format on

namespace porlak::testing {

FailingAllocation::FailingAllocation(std::size_t size, long nth)
{
    failed = false;
    countdown = nth;
    // Stored last, since a nonzero size arms the countdown set above; size 0 arms nothing.
    at_least = size;
}

FailingAllocation::~FailingAllocation()
{
    at_least = 0;
}

bool FailingAllocation::happened() const
{
    return failed;
}

}  // namespace porlak::testing
