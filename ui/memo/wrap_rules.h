#pragma once

#include <cstddef>
#include <string_view>

namespace porlak::memo {

// The code point that starts at i (a surrogate pair read as one) and its length in units.
char32_t codePointAt(std::u16string_view text, std::size_t i, std::size_t* units);

// Characters that belong to the one before them and are never split from it: variation
// selectors (which also carry the codec's marks for odd bytes and duplicate codes),
// combining marks, joiners, emoji modifiers and tags.
bool joinsPrevious(char32_t c);

// Whether a row, a segment or a caret stop may begin at i without splitting a
// surrogate pair or a character from what joins it.
bool isClusterStart(std::u16string_view text, std::size_t i);

// Whether a wrapped row may begin at i: after a space, or next to a CJK character, unless
// Japanese line-breaking rules forbid it (no row starts with 。 or ）, none ends with （).
bool mayWrapBefore(std::u16string_view text, std::size_t i);

// Spaces may run past the right edge at the end of a row instead of starting the next.
constexpr bool hangsAtRowEnd(char32_t c)
{
    return c == U' ' || c == U'\t' || c == U'\u3000';
}

}  // namespace porlak::memo
