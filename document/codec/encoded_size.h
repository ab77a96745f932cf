#pragma once

#include "codec/piece_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace porlak::cp932 {

// At most two bytes a unit: no UTF-16 unit counts more in encoded_size_bound.
inline constexpr std::uint64_t kMostBytesPerUnit = 2;

// How many bytes encode(text) writes at most, for any text it can write, counted one
// unit at a time so that the count of a text is the sum of the counts of its pieces:
// a line break 2 (its CR LF), a mark 1 and its selector 0, a duplicate selector 0, an
// ASCII or half-width katakana character 1, any other 2. Exact but for U+00A5 and
// U+203E, counted 2 and written as one byte each, and a CR before an LF, counted 2
// and written as none.
std::uint64_t encoded_size_bound(std::u16string_view text);

// How many bytes encode(text) writes, for a text it can write: the bound less what it counts
// too high. `before` is the unit before the text, for a CR LF that the text's start cuts.
std::uint64_t encoded_size(std::u16string_view text, char16_t before = 0);

// The same for [begin, end) of a text held in pieces.
std::size_t encoded_size(const PieceText& text, std::size_t begin, std::size_t end);

}  // namespace porlak::cp932
