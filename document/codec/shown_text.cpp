#include "codec/shown_text.h"

#include "codec/cp932.h"
#include "codec/cp932_tables.h"
#include "codec/utf16.h"

#include <algorithm>

namespace porlak {
namespace {

enum class Unit {
    Start,   // the first unit of a shown character
    Rest,    // the second half of a shown surrogate pair
    Hidden,  // a carrier's selector
};

// Whether the selector U+DB40 low, right after before, belongs to a carrier: every
// selector does after the mark, a duplicate selector after a character that has the
// code it picks.
bool hides(char16_t before, char16_t low)
{
    if (low < cp932::kFirstSelectorLow || low > cp932::kLastSelectorLow)
        return false;
    if (before == cp932::kMarkCharacter)
        return true;
    const std::uint16_t* others = cp932::tables().other_codes[before];
    for (int k = 0; k < cp932::kMaxOtherCodes; ++k)
        if (low == low_surrogate(cp932::kDuplicateSelectors[k]) && others[k] != cp932::kNoCode)
            return true;
    return false;
}

// What w[k] is. Units outside w count as absent, so w must reach two units before and
// one after the units asked about, unless it ends with the text.
Unit kind(std::u16string_view w, std::size_t k)
{
    char16_t u = w[k];
    // Below the surrogates, or above them and no selector: one test for most text.
    if (u < kFirstSurrogate || (u > kLastSurrogate && (u < cp932::kSelector1 || u > cp932::kSelector16))) [[likely]]
        return Unit::Start;
    if (u >= cp932::kSelector1)
        return k > 0 && w[k - 1] == cp932::kMarkCharacter ? Unit::Hidden : Unit::Start;
    if (u < kFirstLowSurrogate)  // a high surrogate
        return u == cp932::kSelectorHigh && k > 0 && k + 1 < w.size() && hides(w[k - 1], w[k + 1]) ? Unit::Hidden
                                                                                                   : Unit::Start;
    if (k == 0 || w[k - 1] < kFirstSurrogate || w[k - 1] >= kFirstLowSurrogate)
        return Unit::Start;  // a lone low half
    return w[k - 1] == cp932::kSelectorHigh && k >= 2 && hides(w[k - 2], u) ? Unit::Hidden : Unit::Rest;
}

void append_shown(std::u16string_view w, std::size_t from, std::size_t to, std::u16string& out)
{
    for (std::size_t k = from; k < to; ++k)
        if (kind(w, k) != Unit::Hidden)
            out.push_back(w[k]);
}

}  // namespace

std::u16string shown_text(std::u16string_view text, std::size_t from, std::size_t to)
{
    std::u16string out;
    to = std::min(to, text.size());
    if (from < to) {
        out.reserve(to - from);
        append_shown(text, from, to, out);
    }
    return out;
}

std::size_t shown_characters(std::u16string_view window, std::size_t from, std::size_t to)
{
    std::size_t n = 0;
    for (std::size_t k = from; k < to; ++k)
        n += kind(window, k) == Unit::Start;
    return n;
}

std::size_t shown_character_start(std::u16string_view window, std::size_t from, std::size_t to, std::size_t n)
{
    for (std::size_t k = from; k < to; ++k)
        if (kind(window, k) == Unit::Start && n-- == 0)
            return k;
    return to;
}

}  // namespace porlak
