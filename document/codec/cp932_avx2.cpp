// The vector loops for processors with AVX2, chosen at run time. Most of the work is done
// on 16 bytes at a time, which every such processor does at full speed.
#if defined(__x86_64__)

#include "codec/cp932_avx2_starts.h"
#include "codec/cp932_runs.h"
#include "codec/cp932_window.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace porlak::cp932 {
namespace {

// 256 shuffles of 16 bytes, one for each mask of 8 lanes.
struct Shuffles {
    alignas(16) unsigned char index[256][16];
};

// Builds a table from what each lane puts out: lane(j, bit, put) calls put with each byte of
// the source that lane j's output takes; the rest of each shuffle is zeros.
template <typename Lane>
constexpr Shuffles make_shuffles(Lane lane)
{
    Shuffles s{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        unsigned out = 0;
        auto put = [&](unsigned source) { s.index[mask][out++] = static_cast<unsigned char>(source); };
        for (unsigned j = 0; j < 8; ++j)
            lane(j, (mask >> j & 1) != 0, put);
        while (out < 16)
            put(0x80);
    }
    return s;
}

// Moves the kept units of 8 to the front, by a mask of which to keep.
constexpr Shuffles kUnitPacking = make_shuffles([](unsigned j, bool keep, auto put) {
    if (keep) {
        put(2 * j);
        put(2 * j + 1);
    }
});

// Stores 8 codes as they are written, by a mask of the two-byte ones: each code's first byte
// (the low one), and its second where it has one.
constexpr Shuffles kCodePacking = make_shuffles([](unsigned j, bool two, auto put) {
    put(2 * j);
    if (two)
        put(2 * j + 1);
});

// Writes 8 ASCII bytes (index 0-7) with a CR (index 8) before every LF, by a mask of the LFs.
constexpr Shuffles kLineBreakWidening = make_shuffles([](unsigned j, bool lf, auto put) {
    if (lf)
        put(8);
    put(j);
});

PORLAK_AVX2_INLINE __m128i shuffle(__m128i v, const Shuffles& table, unsigned mask)
{
    return _mm_shuffle_epi8(v, _mm_load_si128(reinterpret_cast<const __m128i*>(table.index[mask])));
}

// The units of the characters that would start at p[0..7], one table lookup each (those
// that start at a second byte are thrown away later).
PORLAK_AVX2_INLINE __m128i look_up_8(const unsigned char* p, const char16_t* unit)
{
    auto word = [p](int k) {
        std::uint16_t w;
        std::memcpy(&w, p + k, 2);
        return w;
    };
    __m128i u = _mm_cvtsi32_si128(unit[word(0)]);
    u = _mm_insert_epi16(u, unit[word(1)], 1);
    u = _mm_insert_epi16(u, unit[word(2)], 2);
    u = _mm_insert_epi16(u, unit[word(3)], 3);
    u = _mm_insert_epi16(u, unit[word(4)], 4);
    u = _mm_insert_epi16(u, unit[word(5)], 5);
    u = _mm_insert_epi16(u, unit[word(6)], 6);
    return _mm_insert_epi16(u, unit[word(7)], 7);
}

PORLAK_AVX2_INLINE unsigned slow_bits(__m128i a, __m128i b)
{
    __m128i slow = _mm_set1_epi16(short(kSlowUnit));
    return unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, slow), _mm_cmpeq_epi16(b, slow))));
}

// The codes of 8 units as they are stored, first byte low; kNoCode where there is none.
PORLAK_AVX2_INLINE __m128i codes_of_8(const char16_t* u, const std::uint16_t* code_bytes)
{
    __m128i c = _mm_cvtsi32_si128(code_bytes[u[0]]);
    c = _mm_insert_epi16(c, code_bytes[u[1]], 1);
    c = _mm_insert_epi16(c, code_bytes[u[2]], 2);
    c = _mm_insert_epi16(c, code_bytes[u[3]], 3);
    c = _mm_insert_epi16(c, code_bytes[u[4]], 4);
    c = _mm_insert_epi16(c, code_bytes[u[5]], 5);
    c = _mm_insert_epi16(c, code_bytes[u[6]], 6);
    return _mm_insert_epi16(c, code_bytes[u[7]], 7);
}

}  // namespace

PORLAK_AVX2 void decode_avx2(const unsigned char*& p_ref, const unsigned char* end, char16_t*& o_ref, const Tables& t)
{
    // Kept in registers: the caller's pointers are written back once.
    const unsigned char* p = p_ref;
    char16_t* o = o_ref;
    std::uint64_t carry = 0;
    while (std::size_t(end - p) > kWindow) {
        __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        __m256i n0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        __m256i n1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 33));
        WindowStarts starts = window_starts(bits_of(can_start_two(v0, n0), can_start_two(v1, n1)), carry);
        const std::uint64_t high = bits_of(v0, v1);
        const __m128i quarters[4] = {_mm256_castsi256_si128(v0), _mm256_extracti128_si256(v0, 1),
                                     _mm256_castsi256_si128(v1), _mm256_extracti128_si256(v1, 1)};
        char16_t* const start = o;
        std::uint64_t slow = 0;
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k) {
            __m128i a, b;
            if ((high >> 16 * k & 0xFFFF) == 0) {
                // ASCII needs no table: CR becomes LF (a LF after it is no first byte).
                __m128i v = quarters[k];
                v = _mm_xor_si128(v, _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_set1_epi8('\r' ^ '\n')));
                a = _mm_unpacklo_epi8(v, _mm_setzero_si128());
                b = _mm_unpackhi_epi8(v, _mm_setzero_si128());
            } else {
                a = look_up_8(p + 16 * k, t.unit);
                b = look_up_8(p + 16 * k + 8, t.unit);
                slow |= std::uint64_t(slow_bits(a, b)) << 16 * k;
            }
            unsigned keep_a = unsigned(starts.firsts >> 16 * k) & 0xFF;
            unsigned keep_b = unsigned(starts.firsts >> (16 * k + 8)) & 0xFF;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), shuffle(a, kUnitPacking, keep_a));
            o += _mm_popcnt_u32(keep_a);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), shuffle(b, kUnitPacking, keep_b));
            o += _mm_popcnt_u32(keep_b);
        }
        if (std::uint64_t first_slow = slow & starts.firsts) [[unlikely]] {
            // Ends before the character the general step must decode.
            std::uint64_t before = (first_slow & -first_slow) - 1;
            o = start + _mm_popcnt_u64(starts.firsts & before);
            p += _mm_popcnt_u64(before);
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

PORLAK_AVX2 void encode_avx2(const char16_t*& u_ref, const char16_t* end, char*& o_ref, const Tables& t)
{
    const char16_t* u = u_ref;
    char* o = o_ref;
    while (end - u >= 16) {
        __m256i units = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u));
        // ASCII is what fits in 7 bits; CR is left to the general step, LF becomes CR LF here.
        __m256i ascii16 =
            _mm256_cmpeq_epi16(_mm256_and_si256(units, _mm256_set1_epi16(short(0xFF80))), _mm256_setzero_si256());
        __m128i ascii = _mm_packs_epi16(_mm256_castsi256_si128(ascii16), _mm256_extracti128_si256(ascii16, 1));
        __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(units), _mm256_extracti128_si256(units, 1));
        __m128i cr = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'));
        if (_mm_movemask_epi8(_mm_andnot_si128(cr, ascii)) == 0xFFFF) {
            unsigned lf = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))));
            if (lf == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
                o += 16;
            } else {
                __m128i crs = _mm_set1_epi8('\r');
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                                 shuffle(_mm_unpacklo_epi64(bytes, crs), kLineBreakWidening, lf & 0xFF));
                o += 8 + _mm_popcnt_u32(lf & 0xFF);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                                 shuffle(_mm_unpackhi_epi64(bytes, crs), kLineBreakWidening, lf >> 8));
                o += 8 + _mm_popcnt_u32(lf >> 8);
            }
            u += 16;
            continue;
        }
        // Anything else goes through the table, 8 units at a time.
        __m128i a = codes_of_8(u, t.code_bytes), b = codes_of_8(u + 8, t.code_bytes);
        __m128i no_code = _mm_set1_epi16(short(kNoCode));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(a, no_code), _mm_cmpeq_epi16(b, no_code))))
            break;
        // A code is one byte when its second byte is 0.
        __m128i second = _mm_set1_epi16(short(0xFF00));
        __m128i one = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, second), _mm_setzero_si128()),
                                      _mm_cmpeq_epi16(_mm_and_si128(b, second), _mm_setzero_si128()));
        unsigned two = ~unsigned(_mm_movemask_epi8(one)) & 0xFFFF;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), shuffle(a, kCodePacking, two & 0xFF));
        o += 8 + _mm_popcnt_u32(two & 0xFF);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), shuffle(b, kCodePacking, two >> 8));
        o += 8 + _mm_popcnt_u32(two >> 8);
        u += 16;
    }
    u_ref = u;
    o_ref = o;
    encode_portable(u_ref, end, o_ref, t);
}

}  // namespace porlak::cp932

#endif
