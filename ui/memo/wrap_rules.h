#pragma once

#include <cstddef>
#include <string_view>

namespace porlak::memo {

// The code point that starts at i (a surrogate pair read as one) and its length in units.
char32_t codePointAt(std::u16string_view text, std::size_t i, std::size_t* units);

// The half-width voiced and semi-voiced marks ﾞ ﾟ: drawn beside the kana before them and
// joined to it, yet a character of their own in Shift-JIS, typed and erased by themselves.
constexpr bool isHalfWidthVoicedMark(char32_t c)
{
    return c == 0xFF9E || c == 0xFF9F;
}

// Characters that belong to the one before them and are never split from it: variation
// selectors (which also carry the codec's marks for odd bytes and duplicate codes),
// combining marks, the half-width voiced marks, joiners, emoji modifiers and tags. Wrapping
// and the word rule go by this, as the caret's clusters do.
bool joinsPrevious(char32_t c);

// Whether a row, a segment or a caret stop may begin at i without splitting a
// surrogate pair or a character from what joins it.
bool isClusterStart(std::u16string_view text, std::size_t i);

// Whether a wrapped row may begin at i: after a space, or next to a CJK character, unless
// Japanese line-breaking rules forbid it (no row starts with 。 or ）, none ends with （; the
// half-width forms as their full-width twins).
bool mayWrapBefore(std::u16string_view text, std::size_t i);

// Spaces may run past the right edge at the end of a row instead of starting the next.
constexpr bool hangsAtRowEnd(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\u3000';
}

}  // namespace porlak::memo
