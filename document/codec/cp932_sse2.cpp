// The vector loop for SSE2, which every x86-64 processor has: the encoder's. SSE2 has no
// byte shuffle to pack a window's units with, and the decoders tried without one ran no
// faster than the portable loop, which therefore decodes on this path.
#if defined(__x86_64__)

#include "codec/cp932_encode_block.h"
#include "codec/cp932_runs.h"

#include <emmintrin.h>

namespace porlak::cp932 {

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
        __m128i breaks =
            _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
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
