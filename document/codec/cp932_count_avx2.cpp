// The character count for processors with AVX2: the vector decoder's first step alone, which
// finds where characters start 64 bytes at a time without looking anything up.
#if defined(__x86_64__)

#include "codec/cp932_avx2_starts.h"
#include "codec/cp932_bytes.h"
#include "codec/cp932_count.h"
#include "codec/cp932_window.h"

#include <bit>
#include <cstdint>

namespace porlak::cp932 {

PORLAK_AVX2 std::size_t count_characters_avx2(const unsigned char* p, const unsigned char* end)
{
    // Each character of two bytes is one character less than the bytes: the windows count
    // those alone, and the bytes they cover, up to where the last such character ends.
    const unsigned char* const begin = p;
    std::size_t pairs = 0;
    std::uint64_t carry = 0;
    // A window reads the byte after it too.
    while (std::size_t(end - p) > kWindow) {
        const auto* v = reinterpret_cast<const __m256i*>(p);
        const auto* next = reinterpret_cast<const __m256i*>(p + 1);
        const std::uint64_t can = bits_of(can_start_two(_mm256_loadu_si256(v), _mm256_loadu_si256(next)),
                                          can_start_two(_mm256_loadu_si256(v + 1), _mm256_loadu_si256(next + 1)));
        // The pairs as if the window started a character, which depends on no window before.
        // Where it doesn't, the pairs of a run from its first byte move one byte up: an odd
        // run has one less, and a run through the whole window carries on, or no more.
        const std::uint64_t two = two_byte_starts(can);
        const int run = std::countr_one(can);
        pairs += std::size_t(_mm_popcnt_u64(two)) - (carry & unsigned(run));
        carry = (two >> 63) ^ (carry & (run == 64));
        p += kWindow;
    }
    std::size_t count = std::size_t(p - begin) + carry - pairs;
    const std::size_t size = std::size_t(end - p);
    for (std::size_t i = carry; i < size; ++count)
        i += is_lead_byte(p[i]) || (p[i] == '\r' && i + 1 < size && p[i + 1] == '\n') ? 2 : 1;
    return count;
}

}  // namespace porlak::cp932

#endif
