#pragma once

#include <cstddef>

namespace porlak::testing {

// While it lives, the nth allocation through operator new of at least `at_least` bytes
// throws std::bad_alloc, as when memory runs out. The program's own containers
// allocate through operator new; Qt's strings use malloc and never fail here.
class FailingAllocation {
public:
    FailingAllocation(std::size_t at_least, long nth);
    ~FailingAllocation();
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;

    // Whether the allocation failed.
    bool happened() const;
};

}  // namespace porlak::testing
