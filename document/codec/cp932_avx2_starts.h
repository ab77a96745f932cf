#pragma once

// What both AVX2 loops, the decoder's and the character count's, test first: which bytes can
// start a two-byte character. For files built for x86-64 only; the functions need AVX2.
#if defined(__x86_64__)

#include "codec/cp932_bytes.h"

#include <immintrin.h>

#include <cstdint>

#define PORLAK_AVX2 __attribute__((target("avx2,bmi,popcnt")))
// The helpers are small and called in the hot loops, where a call would cost more than they do.
#define PORLAK_AVX2_INLINE PORLAK_AVX2 inline __attribute__((always_inline))

namespace porlak::cp932 {

// Flipping bit 5 moves the two lead ranges next to each other, in this order: one range to test.
inline constexpr unsigned char kLeadFlip = 0x20;
inline constexpr ByteRange kFlippedLeads{kLowLeads.first ^ kLeadFlip, kHighLeads.last ^ kLeadFlip};
static_assert((kLowLeads.last ^ kLeadFlip) + 1 == (kHighLeads.first ^ kLeadFlip));
static_assert(kFlippedLeads.size() == kLeadCount);

// Lead-range bytes, and CRs followed by LF (`next` holds the bytes after `v`), as 0xFF.
PORLAK_AVX2_INLINE __m256i can_start_two(__m256i v, __m256i next)
{
    // Moved so that the range's first is the lowest signed byte.
    __m256i moved = _mm256_add_epi8(_mm256_xor_si256(v, _mm256_set1_epi8(char(kLeadFlip))),
                                    _mm256_set1_epi8(char(0x80 - kFlippedLeads.first)));
    __m256i lead = _mm256_cmpgt_epi8(_mm256_set1_epi8(char(-128 + kFlippedLeads.size())), moved);
    __m256i crlf =
        _mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')), _mm256_cmpeq_epi8(next, _mm256_set1_epi8('\n')));
    return _mm256_or_si256(lead, crlf);
}

// The top bits of the 64 bytes in `low` and `high`, low first.
PORLAK_AVX2_INLINE std::uint64_t bits_of(__m256i low, __m256i high)
{
    return std::uint64_t(unsigned(_mm256_movemask_epi8(low))) | std::uint64_t(unsigned(_mm256_movemask_epi8(high)))
                                                                    << 32;
}

}  // namespace porlak::cp932

#endif
