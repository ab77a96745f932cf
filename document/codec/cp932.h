#pragma once

#include "codec/utf16.h"
#include "failure.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// Code page 932 (Windows-31J) both ways, lossless for every byte string.
//
// The memo holds Unicode; the file holds bytes, and a save must give back exactly the
// bytes that were loaded. So besides the plain table the codec uses two carriers,
// both made of characters that code page 932 itself can't hold:
// - A byte that is no character (0x80, 0xA0, 0xFD-0xFF, a lead byte without a fitting
//   trail byte, both bytes of an unassigned pair, a CR or LF that trails a lead byte)
//   is U+FFFD followed by variation selector b + 1 (VS1-VS16 are U+FE00-U+FE0F,
//   VS17-VS256 are U+E0100-U+E01EF). It shows as the replacement mark.
// - A code whose character has a preferred code elsewhere (NEC row 13 against JIS X 0208,
//   NEC-selected IBM extensions against IBM extensions, and the rest of row 0xFA) is the
//   character followed by VS256, or VS255 for the second such code of one character.
//   The selector is invisible, so the character shows as itself.
namespace porlak::cp932 {

inline constexpr char16_t kMarkCharacter = 0xFFFD;

// Variation selector n (1..256) as a code point.
constexpr char32_t variation_selector(int n)
{
    return n <= 16 ? char32_t(0xFE00 + n - 1) : char32_t(0xE0100 + n - 17);
}

// Selectors 1-16 are one UTF-16 unit each, in order.
inline constexpr char16_t kSelector1 = char16_t(variation_selector(1));
inline constexpr char16_t kSelector16 = char16_t(variation_selector(16));

// Selectors 17-256 in UTF-16 share their high surrogate; their low surrogates run in order.
inline constexpr char16_t kSelectorHigh = high_surrogate(variation_selector(17));
inline constexpr char16_t kFirstSelectorLow = low_surrogate(variation_selector(17));
inline constexpr char16_t kLastSelectorLow = low_surrogate(variation_selector(256));
static_assert(high_surrogate(variation_selector(256)) == kSelectorHigh);

// The selectors that name the other codes of a character, in order of their code.
inline constexpr char32_t kDuplicateSelectors[] = {variation_selector(256), variation_selector(255)};

// Bytes to memo text. Every line break, CR LF or a lone CR or LF, becomes one U+000A;
// a CR or LF right after a lead byte is no line break but a byte of its own (a mark).
// So bytes that differ only in how their line breaks are written decode alike. A big
// text is cut into chunks decoded on all cores at once.
std::u16string decode(std::string_view bytes);

struct EncodeError {
    char32_t character;  // the first character that has no code (a lone surrogate as itself)
    std::size_t line;    // its line, counted from 1
};

// Memo text to bytes: U+000A (or CR LF, or a lone CR) becomes CR LF, carriers become
// their bytes. For all bytes s, encode(decode(s)) is s with every line break written as
// CR LF: bytes whose line breaks are all CR LF come back exactly.
Result<std::string, EncodeError> encode(std::u16string_view text);

// The same for a text held in pieces, read as one text: a piece may end anywhere, inside a
// surrogate pair or a CR LF, between a mark and its selector. A big text is encoded on all
// cores at once, and an error names the line in the whole text.
Result<std::string, EncodeError> encode(std::span<const std::u16string_view> pieces);

}  // namespace porlak::cp932
