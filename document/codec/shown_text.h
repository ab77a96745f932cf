#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text as it looks. The codec's carriers end in selectors that show nothing: the
// one after the replacement mark that names its byte, and the one after a character
// that picks another code of it (see cp932.h). The shown text leaves exactly those
// selectors out, so a mark is the mark alone and a duplicate code its character alone;
// every other character, a stray selector too, stays. Shown offsets count characters
// (code points), the way assistive technology counts them.
namespace porlak {

// The shown text of text[from, to). The units just around the range decide whether a
// selector at its edge belongs to a carrier.
std::u16string shown_text(std::u16string_view text, std::size_t from, std::size_t to);
inline std::u16string shown_text(std::u16string_view text)
{
    return shown_text(text, 0, text.size());
}

// Over a window of the text that holds the context shown_text reads around units
// [from, to) (two units before them and one after, unless the text ends there): how many
// shown characters start in [from, to), and where the n-th of them starts, or to. An
// index of a long text counts it a window at a time with these.
std::size_t shown_characters(std::u16string_view window, std::size_t from, std::size_t to);
std::size_t shown_character_start(std::u16string_view window, std::size_t from, std::size_t to, std::size_t n);

// Whether every unit of units starts a shown character whatever text is around them, as
// when none is a low surrogate, a selector U+FE00-U+FE0F or U+DB40 (the high half of the
// selectors beyond U+FFFF): Japanese and ASCII text. It runs at the speed of memory, so a
// count needs the rules above only where this says no.
bool all_units_start_characters(std::u16string_view units);

}  // namespace porlak
