// The vector loops for SSE2, which every x86-64 processor has.
#if defined(__x86_64__)

#include "cp932_encode_block.h"
#include "cp932_runs.h"
#include "cp932_window.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace porlak::cp932 {
namespace {

std::uint64_t bits_of(const __m128i (&v)[4])
{
    return std::uint64_t(unsigned(_mm_movemask_epi8(v[0]))) | std::uint64_t(unsigned(_mm_movemask_epi8(v[1]))) << 16 |
           std::uint64_t(unsigned(_mm_movemask_epi8(v[2]))) << 32 |
           std::uint64_t(unsigned(_mm_movemask_epi8(v[3]))) << 48;
}

// Bytes from first to last as 0xFF.
__m128i in_range(__m128i v, unsigned char first, unsigned char last)
{
    __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8(char(first)));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(char(last - first))), offset);
}

// Lead-range bytes, and CRs followed by LF (`next` holds the bytes after `v`).
__m128i can_start_two(__m128i v, __m128i next)
{
    __m128i lead = _mm_or_si128(in_range(v, 0x81, 0x9F), in_range(v, 0xE0, 0xFC));
    __m128i crlf = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(next, _mm_set1_epi8('\n')));
    return _mm_or_si128(lead, crlf);
}

// Stores 16 ASCII bytes as units, CR as LF.
void store_ascii(char16_t* o, __m128i v)
{
    __m128i cr = _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'));
    v = _mm_xor_si128(v, _mm_and_si128(cr, _mm_set1_epi8('\r' ^ '\n')));
    __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
}

// Decodes the characters that start in the window at p, their first bytes marked in
// `firsts`, one table lookup each. Returns false where the table leaves a character to the
// general step, with p and o at that character.
bool decode_characters(const unsigned char*& p, char16_t*& o, std::uint64_t firsts, const Tables& t)
{
    char16_t* const start = o;
    std::uint32_t slow = 0;
    for (std::uint64_t m = firsts; m != 0; m &= m - 1) {
        std::uint16_t word;
        std::memcpy(&word, p + std::countr_zero(m), 2);
        char16_t unit = t.unit[word];
        slow |= unit + 1u;  // bit 16 is set by kSlowUnit alone
        *o++ = unit;
    }
    if (!(slow >> 16)) [[likely]]
        return true;
    std::uint64_t m = firsts;
    for (o = start; *o != kSlowUnit; ++o)
        m &= m - 1;
    p += std::countr_zero(m);
    return false;
}

}  // namespace

void decode_sse2(const unsigned char*& p_ref, const unsigned char* end, char16_t*& o_ref, const Tables& t)
{
    // Kept in registers: the caller's pointers are written back once.
    const unsigned char* p = p_ref;
    char16_t* o = o_ref;
    std::uint64_t carry = 0;
    while (std::size_t(end - p) > kWindow) {
        __m128i v[4], two[4];
        for (int k = 0; k < 4; ++k) {
            v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            two[k] = can_start_two(v[k], _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k + 1)));
        }
        const std::uint64_t can_start = bits_of(two);
        if (carry == 0 && bits_of(v) == 0) {
            // ASCII: stored whole, every CR as LF; the step ends after the first CR LF.
            for (int k = 0; k < 4; ++k)
                store_ascii(o + 16 * k, v[k]);
            unsigned cr = can_start ? unsigned(std::countr_zero(can_start)) : kWindow;
            o += std::min<std::size_t>(cr + 1, kWindow);
            p += cr < kWindow ? cr + 2 : kWindow;
            continue;
        }
        WindowStarts starts = window_starts(can_start, carry);
        if (!decode_characters(p, o, starts.firsts, t)) {
            carry = 0;
            break;
        }
        carry = starts.carry;
        p += kWindow;
    }
    p_ref = p + carry;
    o_ref = o;
    decode_portable(p_ref, end, o_ref, t);
}

void encode_sse2(const char16_t*& u_ref, const char16_t* end, char*& o_ref, const Tables& t)
{
    const char16_t* u = u_ref;
    char* o = o_ref;
    while (end - u >= kEncodeBlock) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 8));
        // ASCII is what fits in 7 bits; CR and LF are left to the table.
        __m128i high = _mm_set1_epi16(short(0xFF80));
        __m128i ascii = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, high), _mm_setzero_si128()),
                                        _mm_cmpeq_epi16(_mm_and_si128(b, high), _mm_setzero_si128()));
        __m128i bytes = _mm_packus_epi16(a, b);
        __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        if (_mm_movemask_epi8(_mm_andnot_si128(breaks, ascii)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
            u += kEncodeBlock;
            o += kEncodeBlock;
        } else if (!encode_block(u, o, t)) {
            break;
        }
    }
    u_ref = u;
    o_ref = o;
    encode_portable(u_ref, end, o_ref, t);
}

}  // namespace porlak::cp932

#endif
