#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-16's surrogate pairs: how a code point above U+FFFF is written as two units and
// read back. Small enough to inline into the codec's loops.
namespace porlak {

// The high surrogates, then the low ones.
inline constexpr char16_t kFirstSurrogate = 0xD800;
inline constexpr char16_t kFirstLowSurrogate = 0xDC00;
inline constexpr char16_t kLastSurrogate = 0xDFFF;

// These take a unit (char16_t) or a code point (char32_t) as it is: a unit compared
// as the int it promotes to makes a shorter loop than one widened to char32_t first.
template <typename Unit>
constexpr bool is_high_surrogate(Unit u)
{
    return u >= kFirstSurrogate && u < kFirstLowSurrogate;
}

template <typename Unit>
constexpr bool is_low_surrogate(Unit u)
{
    return u >= kFirstLowSurrogate && u <= kLastSurrogate;
}

template <typename Unit>
constexpr bool is_surrogate(Unit u)
{
    return u >= kFirstSurrogate && u <= kLastSurrogate;
}

// The two units of a code point from U+10000 on.
constexpr char16_t high_surrogate(char32_t c)
{
    return char16_t(kFirstSurrogate + ((c - 0x10000) >> 10));
}

constexpr char16_t low_surrogate(char32_t c)
{
    return char16_t(kFirstLowSurrogate + ((c - 0x10000) & 0x3FF));
}

// The code point of a high and a low surrogate.
constexpr char32_t code_point_of(char32_t high, char32_t low)
{
    return 0x10000 + ((high - kFirstSurrogate) << 10) + (low - kFirstLowSurrogate);
}

// The code point at text[i]: a surrogate pair joined, any other unit as itself.
constexpr char32_t code_point_at(std::u16string_view text, std::size_t i)
{
    if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1]))
        return code_point_of(text[i], text[i + 1]);
    return text[i];
}

// Writes c as one unit or two; returns the end of what it wrote.
constexpr char16_t* put_code_point(char16_t* out, char32_t c)
{
    if (c < 0x10000) {
        *out++ = char16_t(c);
    } else {
        *out++ = high_surrogate(c);
        *out++ = low_surrogate(c);
    }
    return out;
}

inline void append_code_point(std::u16string& text, char32_t c)
{
    if (c < 0x10000) {
        text += char16_t(c);
    } else {
        text += high_surrogate(c);
        text += low_surrogate(c);
    }
}

// Held against the compiler's own UTF-16.
static_assert(high_surrogate(U'\U00010000') == u"\U00010000"[0] && low_surrogate(U'\U00010000') == u"\U00010000"[1]);
static_assert(high_surrogate(U'\U0010FFFF') == u"\U0010FFFF"[0] && low_surrogate(U'\U0010FFFF') == u"\U0010FFFF"[1]);
static_assert(code_point_of(u"\U0001F600"[0], u"\U0001F600"[1]) == U'\U0001F600');
static_assert(code_point_at(u"a\U000E01EF", 1) == U'\U000E01EF' && code_point_at(u"\xD800", 0) == 0xD800);

}  // namespace porlak
