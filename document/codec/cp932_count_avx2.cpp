// The character count for processors with AVX2: the vector decoder's first step alone, which
// finds where characters start 64 bytes at a time without looking anything up.
#if defined(__x86_64__)

#include "codec/cp932_bytes.h"
#include "codec/cp932_count.h"
#include "codec/cp932_window.h"

#include <immintrin.h>

#include <bit>
#include <cstdint>

#define PORLAK_AVX2 __attribute__((target("avx2,bmi,popcnt")))
#define PORLAK_AVX2_INLINE PORLAK_AVX2 inline __attribute__((always_inline))

namespace porlak::cp932 {
namespace {

// Flipping bit 5 moves the two lead ranges next to each other, in this order: one range to test.
constexpr unsigned char kLeadFlip = 0x20;
constexpr ByteRange kFlippedLeads{kLowLeads.first ^ kLeadFlip, kHighLeads.last ^ kLeadFlip};
static_assert((kLowLeads.last ^ kLeadFlip) + 1 == (kHighLeads.first ^ kLeadFlip));
static_assert(kFlippedLeads.size() == kLeadCount);

// Lead-range bytes, and CRs followed by LF (`next` holds the bytes after `v`), as bits.
PORLAK_AVX2_INLINE std::uint32_t can_start_two(__m256i v, __m256i next)
{
    // Moved so that the range's first is the lowest signed byte.
    __m256i moved = _mm256_add_epi8(_mm256_xor_si256(v, _mm256_set1_epi8(char(kLeadFlip))),
                                    _mm256_set1_epi8(char(0x80 - kFlippedLeads.first)));
    __m256i lead = _mm256_cmpgt_epi8(_mm256_set1_epi8(char(-128 + kFlippedLeads.size())), moved);
    __m256i crlf =
        _mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')), _mm256_cmpeq_epi8(next, _mm256_set1_epi8('\n')));
    return std::uint32_t(_mm256_movemask_epi8(_mm256_or_si256(lead, crlf)));
}

}  // namespace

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
        std::uint64_t low = can_start_two(_mm256_loadu_si256(v), _mm256_loadu_si256(next));
        std::uint64_t high = can_start_two(_mm256_loadu_si256(v + 1), _mm256_loadu_si256(next + 1));
        const std::uint64_t can = low | high << 32;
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
