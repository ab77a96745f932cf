#include "codec/saved_size.h"

#include "codec/cp932_bytes.h"
#include "work_threads.h"

#include <algorithm>
#include <vector>

namespace porlak::cp932 {
namespace {

// Every byte outside the lead ranges ends a character, and the bytes of a run inside them
// pair up from its start: the byte at `at` follows a lead byte when the run before it is odd.
bool after_lead(const unsigned char* bytes, std::size_t at)
{
    std::size_t run = 0;
    while (run < at && is_lead_byte(bytes[at - 1 - run]))
        ++run;
    return run % 2 == 1;
}

// The lone line breaks among bytes[from, to): each one byte that is saved as two.
std::uint64_t lone_breaks(const unsigned char* bytes, std::size_t size, std::size_t from, std::size_t to)
{
    std::uint64_t lone = 0;
    for (std::size_t i = from; i < to; ++i) {
        const unsigned char c = bytes[i];
        if (c != '\n' && c != '\r')
            continue;
        if (i > 0 && is_lead_byte(bytes[i - 1]) && after_lead(bytes, i))
            continue;  // a byte of its own, saved as it is
        if (c == '\r')
            lone += i + 1 == size || bytes[i + 1] != '\n';
        else
            lone += i == 0 || bytes[i - 1] != '\r' || (i > 1 && is_lead_byte(bytes[i - 2]) && after_lead(bytes, i - 1));
    }
    return lone;
}

}  // namespace

std::uint64_t saved_size(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // Bound by memory, which one core can't keep busy: a big file is counted in parts at once.
    const unsigned threads = std::max(1u, memory_bound_threads(size));
    std::vector<std::uint64_t> counts(threads);
    run_chunks(0, threads, threads, [&](std::size_t t, unsigned) {
        counts[t] = lone_breaks(bytes, size, t * size / threads, (t + 1) * size / threads);
    });
    std::uint64_t total = size;
    for (std::uint64_t part : counts)
        total += part;
    return total;
}

}  // namespace porlak::cp932
